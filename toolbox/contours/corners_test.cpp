#include "toolbox/contours/corners.hpp"

#include <cmath>
#include <numbers>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;

const double PI = std::numbers::pi;

const geo::Coords SQUARE{{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};

// Area lost at one right-angled corner rounded with radius r by an arc of `segments` chords.
double corner_loss(double r, int segments) {
  double sector = 0.5 * r * r * segments * std::sin(PI / 2 / segments);
  return r * r - sector;
}

void expect_near(Coord got, Coord want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-9) << what;
  EXPECT_NEAR(got.y, want.y, 1e-9) << what;
}

// ---- _corner_ring -------------------------------------------------------------------------------

TEST(CornerRing, RoundCornersBecomeTangentArcs) {
  geo::Coords out = _corner_ring(SQUARE, "round", 5, 5, 10, 1);
  ASSERT_EQ(out.size(), 53u);
  expect_near(out.front(), {0, 5}, "first point");
  EXPECT_EQ(out.back(), out.front());
  // The arc of the corner at (0, 0): 13 points on the circle about (5, 5), ending at (5, 0).
  for (int k = 0; k < 13; ++k)
    EXPECT_NEAR(_dist(out[k], {5, 5}), 5.0, 1e-9) << k;
  expect_near(out[12], {5, 0}, "end of the first arc");
  expect_near(out[13], {95, 0}, "start of the second arc");

  // Any method name that is not one of the others rounds.
  EXPECT_EQ(_corner_ring(SQUARE, "fillet", 5, 5, 10, 1), out);
  EXPECT_EQ(_corner_ring(SQUARE, "Chamfer", 5, 5, 10, 1), out);
}

TEST(CornerRing, ChamfersCutBackAlongBothEdges) {
  geo::Coords out = _corner_ring(SQUARE, "chamfer", 5, 5, 10, 1);
  geo::Coords want{{0, 5},    {5, 0},   {95, 0}, {100, 5}, {100, 95},
                   {95, 100}, {5, 100}, {0, 95}, {0, 5}};
  ASSERT_EQ(out.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k)
    expect_near(out[k], want[k], "chamfer");

  out = _corner_ring(SQUARE, "chamfer2", 5, 2, 10, 1);
  expect_near(out[0], {0, 5}, "chamfer2 in");
  expect_near(out[1], {2, 0}, "chamfer2 out");
  // Cut-backs are clamped to half an edge.
  out = _corner_ring(SQUARE, "chamfer", 80, 5, 10, 1);
  expect_near(out[0], {0, 50}, "clamped");
  expect_near(out[1], {50, 0}, "clamped");
}

TEST(CornerRing, LargeRadiiAreClampedToHalfAnEdge) {
  geo::Coords small{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  geo::Coords out = _corner_ring(small, "round", 20, 20, 10, 1);
  ASSERT_EQ(out.size(), 53u);
  for (int k = 0; k < 13; ++k)
    EXPECT_NEAR(_dist(out[k], {5, 5}), 5.0, 1e-9) << k;
  expect_near(out[0], {0, 5}, "arcs meet at the edge midpoints");
  expect_near(out[12], {5, 0}, "arcs meet at the edge midpoints");
}

TEST(CornerRing, ScoopBitesConvexCornersOnly) {
  // An L: five corners turn left (convex), the one at (10, 10) turns right.
  geo::Coords l{{0, 0}, {20, 0}, {20, 10}, {10, 10}, {10, 20}, {0, 20}, {0, 0}};
  geo::Coords out = _corner_ring(l, "scoop", 2, 2, 10, 1);
  ASSERT_EQ(out.size(), 5u * 13 + 1 + 1);
  // The bite at (0, 0) is centred on the corner itself.
  for (int k = 0; k < 13; ++k)
    EXPECT_NEAR(_dist(out[k], {0, 0}), 2.0, 1e-9) << k;
  expect_near(out[0], {0, 2}, "scoop start");
  expect_near(out[12], {2, 0}, "scoop end");
  EXPECT_EQ(std::count(out.begin(), out.end(), Coord{10, 10}), 1);

  // With the other sign every corner but the inward one counts as concave.
  out = _corner_ring(l, "scoop", 2, 2, 10, -1);
  EXPECT_EQ(out.size(), 5u + 13 + 1);
}

TEST(CornerRing, ShallowCornersAndShortRingsStay) {
  geo::Coords octagon;
  for (int i = 0; i <= 8; ++i)
    octagon.push_back({std::round(1e6 * std::cos(PI * (i % 8) / 4)) / 1e6,
                       std::round(1e6 * std::sin(PI * (i % 8) / 4)) / 1e6});
  EXPECT_EQ(_corner_ring(octagon, "round", 0.1, 0.1, 50, 1), octagon);
  EXPECT_EQ(_corner_ring(octagon, "round", 0.1, 0.1, 45.5, 1), octagon);
  EXPECT_GT(_corner_ring(octagon, "round", 0.1, 0.1, 44.5, 1).size(), 9u);

  // A bend of 0.9 degrees stays even with min_turn 0.5; one of 1.1 degrees is treated.
  auto bent = [](double degrees) {
    double t = degrees * PI / 180;
    return geo::Coords{{0, 0}, {50, 0}, {50 + 50 * std::cos(t), 50 * std::sin(t)}, {0, 50}, {0, 0}};
  };
  EXPECT_EQ(_corner_ring(bent(0.9), "chamfer", 1, 1, 0.5, 1).size(), 1u + 2 + 2 + 2 + 1);
  EXPECT_EQ(_corner_ring(bent(1.1), "chamfer", 1, 1, 0.5, 1).size(), 2u + 2 + 2 + 2 + 1);

  geo::Coords two{{0, 0}, {1, 0}, {0, 0}};
  EXPECT_EQ(_corner_ring(two, "round", 5, 5, 10, 1), two);
  EXPECT_TRUE(_corner_ring({}, "round", 5, 5, 10, 1).empty());
}

TEST(CornerRing, ArcSegmentsCountTheComputedSweep) {
  // The bite at (0, 0) sweeps from +x to 97.5 degrees; as computed, the sweep lies a hair below
  // 97.5 (13 x 7.5), so it takes 12 segments, 13 points. The other corners turn left and, with
  // convex_sign -1, are left alone.
  const Coord tip{-1.305261922200516, 9.914448613738104};  // 10 x (cos, sin) of 97.5 degrees
  geo::Coords ring{{10, 0}, {0, 0}, tip, {-20, 12}, {-20, -20}, {20, -20}, {20, 0}, {10, 0}};
  geo::Coords out = _corner_ring(ring, "scoop", 2, 2, 10, -1);
  EXPECT_EQ(out.size(), 6u + 13 + 1);
}

TEST(CornerRing, RepeatedPointsLoseBothCopies) {
  geo::Coords doubled{{0, 0}, {50, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}};
  EXPECT_EQ(_corner_ring(doubled, "round", 5, 5, 10, 1),
            _corner_ring(SQUARE, "round", 5, 5, 10, 1));
}

TEST(CornerRing, RefusesWhatHasNoAnswer) {
  // Every vertex on a zero-length edge: nothing to close the ring with.
  EXPECT_THROW(_corner_ring({{1, 1}, {1, 1}, {1, 1}, {1, 1}}, "round", 5, 5, 10, 1),
               std::invalid_argument);
  // A ring that doubles back on itself: both edges at (0, 0) leave along +x.
  geo::Coords reversal{{0, 0}, {10, 0}, {5, 0}, {0, 0}};
  EXPECT_THROW(_corner_ring(reversal, "round", 5, 5, 10, 1), std::invalid_argument);
  EXPECT_EQ(_corner_ring(reversal, "chamfer", 1, 1, 10, 1).size(), 2u + 2 + 1 + 1);
  EXPECT_EQ(_corner_ring(reversal, "scoop", 1, 1, 10, 1), reversal);
  // A distance that would turn every point of a treated corner into NaN.
  EXPECT_THROW(_corner_ring(SQUARE, "round", NAN, 5, 10, 1), std::invalid_argument);
  EXPECT_THROW(_corner_ring(SQUARE, "chamfer2", 5, -INFINITY, 10, 1), std::invalid_argument);
  EXPECT_NO_THROW(_corner_ring(SQUARE, "chamfer", 5, NAN, 10, 1));  // r2 is not read
  EXPECT_EQ(_corner_ring(SQUARE, "round", NAN, 5, 95, 1), SQUARE);  // no corner treated
}

TEST(CornerRing, RefusesNegativeDistancesAndANaNThreshold) {
  // A negative radius would turn a 100 mm square into a 120 mm rounded one; a negative
  // cut-back or scoop would reach beyond the corner.
  for (const char* method : {"round", "chamfer", "chamfer2", "scoop", "fillet"})
    EXPECT_THROW_MSG(_corner_ring(SQUARE, method, -10, 5, 10, 1), std::invalid_argument,
                     "_corner_ring: r1 must be a distance of 0 or more, not -10.0")
        << method;
  EXPECT_THROW(_corner_ring(SQUARE, "chamfer2", 5, -1, 10, 1), std::invalid_argument);
  EXPECT_NO_THROW(_corner_ring(SQUARE, "chamfer", 5, -1, 10, 1));  // r2 is not read
  // A NaN threshold would treat straight-through vertices as corners.
  EXPECT_THROW_MSG(_corner_ring(SQUARE, "chamfer", 5, 5, NAN, 1), std::invalid_argument,
                   "_corner_ring: min_turn is not a number");
  const Geometry square = geo::polygon({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}});
  EXPECT_THROW(corner_process({square}, {.r1 = -10}), std::invalid_argument);
  EXPECT_THROW(corner_process({square}, {.method = "chamfer", .min_turn = NAN}),
               std::invalid_argument);
  // Zero is a distance: the corners stay where they are.
  EXPECT_NEAR(corner_process({square}, {.r1 = 0})[0].area(), 10000, 1e-9);
}

// ---- corner_process -----------------------------------------------------------------------------

TEST(CornerProcess, TreatsPolygonsAndPassesTheRestThrough) {
  Geometry square = geo::polygon(SQUARE);
  Geometry line = from_wkt("LINESTRING (0 0, 10 0, 10 10)");
  GeometryList out = corner_process({square, line, Geometry(), geo::point(3, 3)});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0].kind(), geo::Kind::polygon);
  EXPECT_NEAR(out[0].area(), 10000 - 4 * corner_loss(5, 12), 1e-6);
  EXPECT_EQ(geo::to_wkt(out[1]), geo::to_wkt(line));
  EXPECT_TRUE(out[2].is_null());
  EXPECT_EQ(geo::to_wkt(out[3]), "POINT (3 3)");
}

TEST(CornerProcess, OrientsRingsSoScoopSparesHoles) {
  // Clockwise shell: orientation first, so its corners still count as convex.
  Geometry plate =
      from_wkt("POLYGON ((0 0, 0 40, 40 40, 40 0, 0 0), (10 10, 20 10, 20 20, 10 20, 10 10))");
  GeometryList out = corner_process({plate}, {.method = "scoop", .r1 = 2});
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].num_interior_rings(), 1u);
  EXPECT_NEAR(out[0].area(), 1600 - 100 - 4 * 4 * (1 - corner_loss(1, 12)), 1e-6);
  EXPECT_NEAR(out[0].interior_ring(0).length(), 40, 1e-9);  // the hole's corners stay

  // "round" treats the hole's corners as well: they are concave corners of the material.
  out = corner_process({plate}, {.r1 = 2});
  EXPECT_NEAR(out[0].area(), 1600 - 100 - 4 * corner_loss(2, 12) + 4 * corner_loss(2, 12), 1e-6);
  EXPECT_LT(out[0].interior_ring(0).length(), 40);
}

TEST(CornerProcess, UnitesTheMembersOfOneGeometry) {
  Geometry pair = from_wkt(
      "GEOMETRYCOLLECTION (POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0)),"
      " LINESTRING (50 50, 60 60), POLYGON ((20 0, 30 0, 30 10, 20 10, 20 0)))");
  GeometryList out = corner_process({pair}, {.r1 = 1});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind(), geo::Kind::multi_polygon);
  EXPECT_NEAR(out[0].area(), 200 - 8 * corner_loss(1, 12), 1e-6);
}

TEST(CornerProcess, RingErrorsEndTheCall) {
  EXPECT_THROW(corner_process({geo::box(0, 0, 1, 1), from_wkt("POLYGON ((0 0, 10 0, 5 0, 0 0))")}),
               std::invalid_argument);
}

// ---- fillet -------------------------------------------------------------------------------------

TEST(Fillet, RoundsConvexAndConcaveCorners) {
  Geometry rect = geo::box(0, 0, 100, 50);
  GeometryList out = fillet({rect}, 5);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].area(), 5000 - 4 * corner_loss(5, 16), 1e-6);

  // The L's inner corner gains a concave arc as well (offset chords, so not quite the same
  // area as a convex one).
  Geometry l = from_wkt("POLYGON ((0 0, 40 0, 40 20, 20 20, 20 40, 0 40, 0 0))");
  out = fillet({l}, 5);
  EXPECT_NEAR(out[0].area(), 1200 - 5 * corner_loss(5, 16) + corner_loss(5, 16), 0.1);
  EXPECT_TRUE(geo::covers(out[0], geo::point(20.5, 20.5)));
  EXPECT_FALSE(geo::covers(out[0], geo::point(23.5, 23.5)));

  // Bevels: each corner loses a right triangle with legs r.
  out = fillet({rect}, 5, {.chamfer = true});
  EXPECT_NEAR(out[0].area(), 5000 - 4 * 12.5, 1e-9);
  EXPECT_EQ(out[0].num_points(), 9u);
}

TEST(Fillet, NarrowThingsFillOrComeBackUnchanged) {
  Geometry slotted =
      from_wkt("POLYGON ((0 0, 100 0, 100 50, 52 50, 52 30, 48 30, 48 50, 0 50, 0 0))");
  Geometry strip = geo::box(0, 0, 100, 6);
  Geometry line = from_wkt("LINESTRING (0 0, 10 0)");
  GeometryList out = fillet({slotted, strip, line, Geometry(), geo::point(1, 1)}, 3);
  ASSERT_EQ(out.size(), 5u);
  // The 4 mm slot is filled; a shallow dip stays at its mouth, where the closing's round
  // corners did not reach across.
  EXPECT_TRUE(geo::covers(out[0], geo::box(48, 30, 52, 49)));
  EXPECT_NEAR(out[0].area(), 5000 - 4 * corner_loss(3, 16), 3.0);
  EXPECT_EQ(geo::to_wkt(out[1]), geo::to_wkt(strip));
  EXPECT_EQ(geo::to_wkt(out[2]), geo::to_wkt(line));
  EXPECT_TRUE(out[3].is_null());
  EXPECT_EQ(geo::to_wkt(out[4]), "POINT (1 1)");

  out = fillet({strip}, 5);
  EXPECT_EQ(geo::to_wkt(out[0]), geo::to_wkt(strip));
}

TEST(Fillet, RadiusThatIsNoNumberChangesNothing) {
  Geometry rect = geo::box(0, 0, 100, 50);
  for (double r : {double(NAN), double(INFINITY), -double(INFINITY)}) {
    GeometryList out = fillet({rect, rect}, r);
    ASSERT_EQ(out.size(), 2u) << r;
    EXPECT_EQ(geo::to_wkt(out[0]), geo::to_wkt(rect)) << r;
  }
  // Radius 0: three zero buffers only clean; the repeated vertex goes.
  GeometryList out = fillet({from_wkt("POLYGON ((0 0, 10 0, 10 0, 10 10, 0 10, 0 0))")}, 0);
  EXPECT_EQ(out[0].num_points(), 5u);
  EXPECT_NEAR(out[0].area(), 100, 1e-9);
}

}  // namespace
}  // namespace kd_tools
