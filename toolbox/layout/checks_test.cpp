#include "toolbox/layout/checks.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;
using ::testing::ElementsAre;

Geometry square(double x0, double y0, double side) {
  return geo::box(x0, y0, x0 + side, y0 + side);
}

// ---- intersections ----------------------------------------------------------------------------

TEST(Intersections, CountsOverlapsAndTouchesInPairOrder) {
  std::set<long long> involved{7};
  Intersections r = intersections({square(0, 0, 10), square(9, 9, 10)}, {.involved = &involved});
  ASSERT_EQ(r.pairs, 1);
  ASSERT_EQ(r.regions.size(), 1u);
  EXPECT_DOUBLE_EQ(r.regions[0].area(), 1);
  EXPECT_THAT(involved, ElementsAre(0, 1, 7));
  EXPECT_TRUE(r.invalid.empty());

  struct Case {
    const char* name;
    GeometryList parts;
    long long pairs;
  } cases[] = {
      {"an edge shared", {square(0, 0, 10), square(10, 0, 10)}, 1},
      {"a corner shared", {square(0, 0, 10), square(10, 10, 10)}, 1},
      {"apart", {square(0, 0, 10), square(20, 0, 10)}, 0},
      {"a sliver of 1e-10 mm²", {square(0, 0, 10), geo::box(10 - 1e-11, 0, 20, 10)}, 0},
      // An edge piece and a point shared: a collection of a line and a point.
      {"a line and a point shared",
       {square(0, 0, 10), geo::polygon({{10, 0}, {20, 0}, {20, 12}, {10, 10}, {14, 7}, {10, 4}})},
       1},
      {"one part", {square(0, 0, 10)}, 0},
      {"no parts", {}, 0},
  };
  for (const Case& c : cases) {
    r = intersections(c.parts);
    EXPECT_EQ(r.pairs, c.pairs) << c.name;
    EXPECT_EQ(r.regions.size(), static_cast<std::size_t>(c.pairs)) << c.name;
  }

  // Only parts 0 and 2 meet.
  std::set<long long> seen;
  r = intersections({square(0, 0, 10), square(50, 0, 10), square(5, 5, 10)}, {.involved = &seen});
  EXPECT_EQ(r.pairs, 1);
  EXPECT_THAT(seen, ElementsAre(0, 2));

  // Four mutually overlapping squares: (0,1), (0,2), (0,3), (1,2), (1,3), (2,3).
  r = intersections({square(0, 0, 10), square(1, 0, 10), square(2, 0, 10), square(3, 0, 10)});
  ASSERT_EQ(r.pairs, 6);
  const double widths[] = {9, 8, 7, 9, 8, 9};
  for (std::size_t k = 0; k < 6; ++k)
    EXPECT_DOUBLE_EQ(r.regions[k].area(), widths[k] * 10) << k;
}

TEST(Intersections, ListsInvalidPartsAndSkipsPairsThatCannotBeIntersected) {
  const Geometry bowtie = from_wkt("POLYGON ((0 0, 10 10, 10 0, 0 10, 0 0))");
  Intersections r =
      intersections({square(100, 100, 5), bowtie, Geometry(), square(101, 101, 2), bowtie});
  EXPECT_THAT(r.invalid, ElementsAre(1, 4));
  // The bow-ties meet each other only through GEOS, which refuses them: skipped, no failure.
  EXPECT_EQ(r.pairs, 1);
  EXPECT_DOUBLE_EQ(r.regions[0].area(), 4);
}

// ---- separate_by_height -----------------------------------------------------------------------

TEST(SeparateByHeight, CutsRingsAtTheBandLines) {
  const Geometry sq = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  GeometryList out = separate_by_height({sq}, 50);
  ASSERT_EQ(out.size(), 2u);
  expect_path(out[0], {{0, 50}, {0, 0}, {100, 0}, {100, 50}});
  expect_path(out[1], {{100, 50}, {100, 100}, {0, 100}, {0, 50}});

  for (double block_h : {100.0, 250.0}) {
    out = separate_by_height({sq}, block_h);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(out[0].is_closed());
    expect_path(out[0], {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  }
  // Bands count from the bottom of all parts; a line gives nothing but widens the bounds, and
  // a part within one band stays whole.
  out = separate_by_height({from_wkt("LINESTRING (0 -20, 1 -20)"), geo::box(0, 10, 5, 20), sq}, 40);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(out[0].is_closed());
  expect_path(out[1], {{0, 20}, {0, 0}, {100, 0}, {100, 20}});
  expect_path(out[2], {{100, 20}, {100, 60}});
  // The exterior's pieces first, then the hole's.
  const Geometry holed = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                      {{{20, 20}, {20, 80}, {80, 80}, {80, 20}}});
  out = separate_by_height({holed}, 50);
  ASSERT_EQ(out.size(), 4u);
  expect_path(out[2], {{80, 50}, {80, 20}, {20, 20}, {20, 50}});
  expect_path(out[3], {{20, 50}, {20, 80}, {80, 80}, {80, 50}});

  // 4.2 / 1.4 is a hair above 3 in floating point: three bands, not a fourth whose cut line
  // runs just under the top edge.
  EXPECT_EQ(separate_by_height({geo::box(0, 0, 10, 4.2)}, 1.4).size(), 4u);

  EXPECT_TRUE(separate_by_height({}, 50).empty());
  EXPECT_TRUE(separate_by_height({sq}, 0).empty());
  EXPECT_TRUE(separate_by_height({sq}, -5).empty());
  EXPECT_THROW(separate_by_height({sq}, 1e-6), std::invalid_argument);
}

TEST(SeparateByHeight, ARingAlongACutLineIsStillCutAtTheOthers) {
  // Q runs along y = 50 and back up: no cut there, but cuts at y = 100 and 150.
  const GeometryList parts{geo::box(0, 0, 100, 50),
                           geo::polygon({{0, 50}, {100, 50}, {100, 200}, {0, 200}})};
  GeometryList out = separate_by_height(parts, 50);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_TRUE(out[0].is_closed());  // the box only touches y = 50 along its top
  expect_path(out[1], {{0, 100}, {0, 50}, {100, 50}, {100, 100}});
  expect_path(out[2], {{100, 100}, {100, 150}});
  expect_path(out[3], {{100, 150}, {100, 200}, {0, 200}, {0, 150}});
  expect_path(out[4], {{0, 150}, {0, 100}});
  // Each piece within one band, the length of the ring all kept.
  double total = 0.0;
  for (std::size_t i = 1; i < out.size(); ++i) {
    Bounds b = out[i].bounds();
    EXPECT_LE(b.y1 - b.y0, 50) << i;
    total += out[i].length();
  }
  EXPECT_DOUBLE_EQ(total, parts[1].length());
}

TEST(SeparateByHeight, AStretchAlongALineStaysWithThePieceThatRanOntoIt) {
  // A step: up to the line y = 50, along it, and on up (leaving to the other side).
  const Geometry step = geo::polygon({{0, 0}, {60, 0}, {60, 50}, {80, 50}, {80, 100}, {0, 100}});
  GeometryList out = separate_by_height({step}, 50);
  ASSERT_EQ(out.size(), 2u);
  expect_path(out[0], {{0, 50}, {0, 0}, {60, 0}, {60, 50}, {80, 50}});
  expect_path(out[1], {{80, 50}, {80, 100}, {0, 100}, {0, 50}});

  // Crossing at corners cuts there; touching at one corner as well, and the ring then runs
  // from that corner round to it.
  const Geometry crossing = geo::polygon({{10, 0}, {20, 50}, {10, 60}, {0, 50}});
  const Geometry touching = geo::polygon({{10, 0}, {20, 25}, {10, 50}, {0, 25}});
  out = separate_by_height({crossing, touching, geo::box(30, 0, 40, 100)}, 50);
  ASSERT_EQ(out.size(), 5u);
  expect_path(out[0], {{0, 50}, {10, 0}, {20, 50}});
  expect_path(out[1], {{20, 50}, {10, 60}, {0, 50}});
  expect_path(out[2], {{10, 50}, {0, 25}, {10, 0}, {20, 25}, {10, 50}});

  // A ring that starts on a cut point is not joined through its start.
  const Geometry from_cut = geo::polygon({{0, 50}, {0, 0}, {100, 0}, {100, 100}, {0, 100}});
  out = separate_by_height({from_cut}, 50);
  ASSERT_EQ(out.size(), 2u);
  expect_path(out[0], {{0, 50}, {0, 0}, {100, 0}, {100, 50}});
  expect_path(out[1], {{100, 50}, {100, 100}, {0, 100}, {0, 50}});
}

// ---- separate_by_length -----------------------------------------------------------------------

TEST(SeparateByLength, CutsEveryRingIntoEqualPieces) {
  const Geometry sq = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  GeometryList out = separate_by_length({sq}, 150);
  ASSERT_EQ(out.size(), 3u);
  const double t = 400.0 / 3 - 100;
  expect_path(out[0], {{0, 0}, {100, 0}, {100, t}});
  expect_path(out[1], {{100, t}, {100, 100}, {t, 100}});
  expect_path(out[2], {{t, 100}, {0, 100}, {0, 0}});

  EXPECT_EQ(separate_by_length({sq}, 100).size(), 4u);
  EXPECT_EQ(separate_by_length({sq}, 100 - 1e-12).size(), 5u);  // no tolerance
  for (double max_len : {500.0, 0.0, -1.0}) {
    out = separate_by_length({sq}, max_len);
    ASSERT_EQ(out.size(), 1u);
    expect_path(out[0], {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}});
  }
  // Members one level down, in order; lines, nested multi-parts and null parts give nothing.
  out = separate_by_length(
      {from_wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 1, 0 0)), ((5 0, 6 0, 6 1, 5 1, 5 0)))"),
       from_wkt("LINESTRING (0 0, 10 0)"), Geometry(),
       from_wkt("GEOMETRYCOLLECTION (MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0))), POLYGON ((9 9, 10 9, "
                "10 10, 9 9)))")},
      10);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[1].coords().front(), (Coord{5, 0}));
  EXPECT_EQ(out[2].coords().front(), (Coord{9, 9}));
  EXPECT_THROW(separate_by_length({sq}, 1e-4), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
