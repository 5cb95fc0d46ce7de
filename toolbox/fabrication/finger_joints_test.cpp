#include "toolbox/fabrication/finger_joints.hpp"

#include <cmath>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

Geometry square(double side) {
  return geo::polygon({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

// The usual call: t 3, w 10, minf 3, min_angle 10, corner clearance, first finger a tooth.
struct Fj {
  double t = 3.0;
  double w = 10.0;
  double minf = 3.0;
  double k = 0.0;
  bool slots = false;
  bool start_tooth = true;
  bool corner_clearance = true;
};

Geometry joint(const Geometry& poly, const Fj& p = {}) {
  return _fj_polygon(poly, p.t, p.w, p.minf, p.k, 10.0, p.slots, p.corner_clearance, p.start_tooth);
}

TEST(RingPoints, DropOnlyAnExactClosingRepeat) {
  EXPECT_EQ(_ring_pts(square(1).exterior_ring()).size(), 4u);
  EXPECT_EQ(_ring_pts(geo::from_wkt("LINESTRING (0 0, 1 0, 1 1)")).size(), 3u);
  EXPECT_EQ(_ring_pts(geo::from_wkt("LINESTRING (0 0, 1 0, 1e-12 0)")).size(), 3u);
  EXPECT_TRUE(_ring_pts(geo::empty(geo::Kind::line_string)).empty());
  EXPECT_DOUBLE_EQ(_signed_area(_ring_pts(square(2).exterior_ring())), 4.0);
  EXPECT_DOUBLE_EQ(_signed_area({{0, 0}, {0, 2}, {2, 2}, {2, 0}}), -4.0);
  EXPECT_EQ(_signed_area({{3, 4}}), 0.0);
}

TEST(FingerJoint, TeethAndSlotsOnSquares) {
  const Geometry clockwise = geo::polygon({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  struct Case {
    const char* what;
    Geometry poly;
    Fj params;
    double area;
  } cases[] = {
      {"ten fingers, teeth 0 2 4 6 8", square(100), {}, 10600},
      {"teeth at the odd fingers", square(100), {.start_tooth = false}, 10600},
      {"clockwise ring, teeth still outward", clockwise, {}, 10600},
      {"kerf takes 0.1 off each flank", square(100), {.k = 0.2}, 10588},
      {"slots cut the same places inward", square(100), {.slots = true}, 9400},
      {"eleven fingers, teeth meet in the corners", square(110), {}, 12820},
      // Finger counts round half to even: 2.5 -> 2 fingers, 3.5 -> 4 fingers.
      {"25 mm sides: two fingers of 12.5", square(25), {}, 625 + 4 * 12.5 * 3},
      {"35 mm sides: four fingers of 8.75", square(35), {}, 1225 + 4 * 2 * 8.75 * 3},
      // 7 / 2 = 3.5 -> 4 fingers, lowered to 2 so that none is below minf 3.
      {"fingers lowered to minf", square(7), {.w = 2}, 49 + 4 * 3.5 * 3},
      // A tiny w asks for 10^8 fingers; 33 is the most that keeps them 3 wide.
      {"tiny finger width", square(100), {.w = 1e-6}, 1e4 + 4 * 17 * (100.0 / 33) * 3},
  };
  for (const Case& c : cases) {
    const Geometry out = joint(c.poly, c.params);
    EXPECT_NEAR(out.area(), c.area, 1e-6) << c.what;
    EXPECT_TRUE(out.is_valid()) << c.what;
  }
  // 4 sides x (corner, 5 teeth of 4 points, chord end): the ring has 88 points.
  const Geometry out = joint(square(100));
  EXPECT_EQ(out.exterior_ring().num_points(), 88u);
  EXPECT_EQ(out.kind(), geo::Kind::polygon);
  // The slots leave the square's own corners where they were.
  const Geometry slotted = joint(square(100), {.slots = true});
  EXPECT_EQ(slotted.bounds(), (Bounds{0, 0, 100, 100}));
}

TEST(FingerJoint, AcuteCornersAreTrimmedForTheKerf) {
  const std::vector<Coord> tri{{0, 0}, {100, 0}, {50, 50 * std::sqrt(3.0)}};
  const auto trims = _fj_edge_trims(tri, {0, 1, 2}, 0.2, true);
  ASSERT_EQ(trims.size(), 3u);
  for (const auto& [v, trim] : trims)
    EXPECT_NEAR(trim, 0.12376, 1e-5) << v;
  EXPECT_EQ(_fj_edge_trims(tri, {0, 1, 2}, 0.2, false).at(1), 0.0);
  EXPECT_EQ(_fj_edge_trims(tri, {0, 1, 2}, 0.0, true).at(1), 0.0);
  // 45 and 30 degree openings; the right angle of the first triangle is not trimmed.
  const std::vector<Coord> right{{0, 0}, {100, 0}, {0, 100}};
  EXPECT_NEAR(_fj_edge_trims(right, {0, 1, 2}, 0.2, true).at(1), 0.33137, 1e-5);
  EXPECT_EQ(_fj_edge_trims(right, {0, 1, 2}, 0.2, true).at(0), 0.0);
  const std::vector<Coord> thirty{{0, 0}, {100, 0}, {0, 100 / std::sqrt(3.0)}};
  EXPECT_NEAR(_fj_edge_trims(thirty, {0, 1, 2}, 0.2, true).at(1), 0.8, 1e-9);
  // A single corner has itself for both neighbours: no opening, no trim.
  EXPECT_EQ(_fj_edge_trims(tri, {1}, 0.2, true).at(1), 0.0);

  // Each side keeps 99.75248 mm: ten fingers, five teeth, and the trimmed base point.
  const Geometry out = joint(geo::polygon(tri), {.k = 0.2});
  EXPECT_EQ(out.exterior_ring().num_points(), 3u * (1 + 1 + 5 * 4 + 1) + 1);
  const double fw = (100 - 2 * 0.1237604307) / 10;
  EXPECT_NEAR(out.area(), geo::polygon(tri).area() + 3 * 5 * (fw - 0.2) * 3, 1e-4);
}

TEST(FingerJoint, CornersAndDegenerateOutlines) {
  EXPECT_EQ(_fj_corners({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}, 10),
            (std::vector<std::size_t>{0, 2, 3, 4}));
  // Outlines without two corners come back as they are.
  const Geometry circle = geo::buffer(geo::point(0, 0), 50);
  EXPECT_TRUE(geo::equals_exact(joint(circle), circle, 0));
  const Geometry empty = geo::empty(geo::Kind::polygon);
  EXPECT_TRUE(joint(empty).is_empty());
  // A repeated vertex makes two coincident corners; the zero-length side between them is
  // skipped.
  const Geometry repeated = geo::polygon({{0, 0}, {100, 0}, {100, 0}, {100, 100}, {0, 100}});
  EXPECT_NEAR(joint(repeated).area(), 10600, 1e-6);
}

TEST(FingerJoint, HolesStayAndCrossingOutlinesAreRepaired) {
  const Geometry holed = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                      {{{40, 40}, {40, 60}, {60, 60}, {60, 40}}});
  for (bool slots : {false, true}) {
    const Geometry out = joint(holed, {.slots = slots});
    ASSERT_EQ(out.num_interior_rings(), 1u) << slots;
    EXPECT_EQ(out.interior_ring(0).bounds(), (Bounds{40, 40, 60, 60}));
    EXPECT_NEAR(out.area(), (slots ? 9400 : 10600) - 400, 1e-6);
  }
  // At the reflex corner of an L the teeth run over the other side; the outline comes back
  // repaired.
  const Geometry ell = geo::polygon({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}});
  const Geometry out = joint(ell);
  EXPECT_TRUE(out.is_valid());
  EXPECT_GT(out.area(), ell.area());
}

TEST(FingerJoint, RefusesSidesTooShortAndAZeroFingerWidth) {
  const Geometry narrow = geo::polygon({{0, 0}, {5, 0}, {5, 100}, {0, 100}});
  EXPECT_THROW_MSG(joint(narrow), std::invalid_argument,
                   "Bad shapes or parameters! Cannot process.");
  EXPECT_THROW(joint(square(100), {.w = 0}), std::invalid_argument);
  // Without two corners no side is laid out, so nothing divides by w.
  EXPECT_NO_THROW(joint(geo::buffer(geo::point(0, 0), 50), {.w = 0}));
  EXPECT_THROW(joint(square(1e6), {.w = 1e-3, .minf = 0}), std::invalid_argument);
}

TEST(Fingerjoint, ChecksItsParametersFirst) {
  const GeometryList parts{square(100)};
  EXPECT_THROW_MSG(fingerjoint(parts, 3, 2.5), std::invalid_argument,
                   "Finger width must be >= min finger (2.500 < 3.000)");
  EXPECT_THROW_MSG(fingerjoint(parts, 0.4, 10, {.kerf = 0.2}), std::invalid_argument,
                   "Thickness must be > 2*kerf (0.400 <= 0.400)");
  EXPECT_THROW_MSG(fingerjoint(parts, 0.4, 2.5, {.kerf = 0.2}), std::invalid_argument,
                   "Finger width must be >= min finger (2.500 < 3.000)");
  // The checks come before any geometry: an empty list fails them just the same.
  EXPECT_THROW(fingerjoint({}, 3, 2.5), std::invalid_argument);
  EXPECT_NO_THROW(fingerjoint(parts, 3, 3));
  EXPECT_NO_THROW(fingerjoint(parts, 0.1, 10, {.kerf = -5}));
}

TEST(Fingerjoint, OneResultPerPolygon) {
  const GeometryList parts{
      geo::multi_polygon({square(100), geo::polygon({{200, 0}, {310, 0}, {310, 110}, {200, 110}})}),
      geo::from_wkt("LINESTRING (0 0, 50 50)"), geo::point(1, 1)};
  const GeometryList out = fingerjoint(parts, 3, 10);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].area(), 10600, 1e-6);
  EXPECT_NEAR(out[1].area(), 12820, 1e-6);
  EXPECT_NEAR(fingerjoint(parts, 3, 10, {.create_slots = true})[0].area(), 9400, 1e-6);
  EXPECT_TRUE(fingerjoint({}, 3, 10).empty());
  // One polygon that cannot be jointed fails the whole call.
  EXPECT_THROW_MSG(
      fingerjoint({square(100), geo::polygon({{0, 0}, {5, 0}, {5, 100}, {0, 100}})}, 3, 10),
      std::invalid_argument, "Bad shapes or parameters! Cannot process.");
}

}  // namespace
}  // namespace kd_tools
