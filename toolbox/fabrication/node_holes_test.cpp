#include "toolbox/fabrication/node_holes.hpp"

#include <cmath>
#include <limits>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;

TEST(NodesY, SharpCornersSmallRingsAndMiddles) {
  struct Case {
    const char* what;
    GeometryList parts;
    double tol;
    std::vector<double> heights;
  } cases[] = {
      {"rectangle", {geo::box(0, 0, 100, 50)}, 1e-6, {0, 50}},
      {"thinned from the lowest up",
       {geo::polygon({{0, 0}, {5, 0.8}, {0, 1.6}, {-5, 2.4}})},
       1.0,
       {0, 1.6}},
      {"a height exactly tol above the last kept one goes",
       {geo::polygon({{0, 0}, {5, 1}, {0, 2}, {-5, 1}})},
       1.0,
       {0, 2}},
      {"four points count even when straight",
       {geo::polygon({{0, 0}, {50, 0}, {100, 0}, {50, 30}})},
       1e-6,
       {0, 30}},
      {"no corner: the middle height", {geo::buffer(geo::point(0, 10), 5)}, 1e-6, {10}},
      {"hole nodes count",
       {geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                     {{{40, 20}, {40, 70}, {60, 70}, {60, 20}}})},
       1e-6,
       {0, 20, 70, 100}},
      {"lines and points", {from_wkt("LINESTRING (0 0, 5 9)"), geo::point(1, 1)}, 1e-6, {}},
      {"nothing", {}, 1e-6, {}},
  };
  for (const Case& c : cases) {
    const std::vector<double> got = _nodes_y(c.parts, c.tol);
    ASSERT_EQ(got.size(), c.heights.size()) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(got[i], c.heights[i], 1e-9) << c.what;
  }
  // A regular pentagon turns 72 degrees at every vertex: all five heights, equal ones merged.
  std::vector<Coord> pentagon;
  for (int k = 0; k < 5; ++k) {
    const double a = std::numbers::pi / 2 + k * 2 * std::numbers::pi / 5;
    pentagon.push_back({std::cos(a), std::sin(a)});
  }
  EXPECT_EQ(_nodes_y({geo::polygon(pentagon)}).size(), 3u);
}

TEST(SegXPairs, OneSpanPerLineLeftToRight) {
  EXPECT_EQ(_seg_x_pairs(from_wkt("LINESTRING (5 0, 1 0)")), (std::vector<Span>{{1, 5}}));
  EXPECT_EQ(_seg_x_pairs(from_wkt("MULTILINESTRING ((4 0, 6 0), (0 0, 2 0))")),
            (std::vector<Span>{{0, 2}, {4, 6}}));
  EXPECT_EQ(_seg_x_pairs(from_wkt("GEOMETRYCOLLECTION (POINT (9 0), LINESTRING (3 0, 8 0, 1 0))")),
            (std::vector<Span>{{1, 8}}));
  EXPECT_TRUE(_seg_x_pairs(from_wkt("POINT (1 1)")).empty());
  EXPECT_TRUE(_seg_x_pairs(geo::box(0, 0, 1, 1)).empty());
  EXPECT_TRUE(_seg_x_pairs(geo::empty(geo::Kind::line_string)).empty());
}

// A part whose shrunk outline spans x 0 … width at the node height 49, which a small
// triangle far off (too small to survive the shrinking) provides.
GeometryList span_fixture(double width) {
  return {geo::box(-3, -3, width + 3, 100), geo::polygon({{2000, 49}, {2002, 50}, {2001, 51}})};
}

std::vector<double> hole_xs(const GeometryList& holes) {
  std::vector<double> xs;
  for (const Geometry& hole : holes) {
    const Bounds b = hole.bounds();
    EXPECT_NEAR((b.y0 + b.y1) / 2, 49, 1e-9);
    xs.push_back((b.x0 + b.x1) / 2);
  }
  return xs;
}

void expect_xs(const GeometryList& holes, const std::vector<double>& expected, const char* what) {
  const std::vector<double> xs = hole_xs(holes);
  ASSERT_EQ(xs.size(), expected.size()) << what;
  for (std::size_t i = 0; i < xs.size(); ++i)
    EXPECT_NEAR(xs[i], expected[i], 1e-8) << what << " hole " << i;
}

TEST(ExtendNodes, HolesAlongEachSpan) {
  expect_xs(extend_nodes(span_fixture(35)), {0, 8.7500025, 17.500005, 26.2500075, 35.00001},
            "defaults");
  expect_xs(extend_nodes(span_fixture(35), {.distribute = false}), {-2.5, 7.5, 17.5, 27.5, 37.5},
            "pitch kept, centred");
  expect_xs(extend_nodes(span_fixture(35), {.add_length = 5}),
            {5, 13.33333667, 21.66667333, 30.00001}, "ends held back");
  expect_xs(extend_nodes(span_fixture(9)), {4.5}, "shorter than the gap");
  expect_xs(extend_nodes(span_fixture(10)), {0, 10.00001}, "exactly the gap");
  expect_xs(extend_nodes(span_fixture(12), {.max_holes = 1}), {6}, "one hole at most");
  expect_xs(extend_nodes(span_fixture(9), {.gap = -1}), {4.5}, "negative gap");
  expect_xs(extend_nodes(span_fixture(35), {.add_length = 20}), {17.5}, "no usable length");

  GeometryList holes = extend_nodes(span_fixture(1000));
  ASSERT_EQ(holes.size(), 20u);
  EXPECT_NEAR(hole_xs(holes).back(), 1000.00001, 1e-8);
  holes = extend_nodes(span_fixture(1000), {.distribute = false});
  EXPECT_NEAR(hole_xs(holes).front(), 405, 1e-9);
  EXPECT_NEAR(hole_xs(holes).back(), 595, 1e-9);
  EXPECT_NEAR(holes[0].bounds().x1 - holes[0].bounds().x0, 3, 1e-9);

  EXPECT_THROW(extend_nodes(span_fixture(35), {.gap = 0}), std::domain_error);
  EXPECT_THROW(extend_nodes(span_fixture(3e6), {.gap = 1, .max_holes = 5'000'000}),
               std::invalid_argument);
}

TEST(ExtendNodes, MaxHolesOfOneOrLessGivesOneCentredHole) {
  for (long long most : {1LL, 0LL, -5LL, std::numeric_limits<long long>::min()})
    expect_xs(extend_nodes(span_fixture(1000), {.max_holes = most}), {500}, "at most one");
}

TEST(ExtendNodes, RowsAtTheNodeHeights) {
  // The rows of a rectangle lie on its edges and miss the shrunk rectangle.
  EXPECT_TRUE(extend_nodes({geo::box(0, 0, 100, 50)}).empty());
  EXPECT_TRUE(extend_nodes({}).empty());
  EXPECT_TRUE(extend_nodes({from_wkt("LINESTRING (0 0, 100 0)")}).empty());
  // A shrinking the geometry layer refuses passes the part over instead of failing the call.
  EXPECT_TRUE(extend_nodes(span_fixture(35), {.tool = INFINITY}).empty());
  // A round part gets one row through its middle.
  const GeometryList holes = extend_nodes({geo::buffer(geo::point(50, 50), 40)});
  ASSERT_FALSE(holes.empty());
  for (const Geometry& hole : holes)
    EXPECT_NEAR((hole.bounds().y0 + hole.bounds().y1) / 2, 50, 1e-9);
  // Two spans on one row, left first. The triangle's heights 50 and 51 lie within one
  // hole size of 49 and make no rows of their own.
  const GeometryList two{geo::box(-3, -3, 9 + 3, 100), geo::box(97, -3, 109 + 3, 100),
                         geo::polygon({{2000, 49}, {2002, 50}, {2001, 51}})};
  EXPECT_EQ(hole_xs(extend_nodes(two)), (std::vector<double>{4.5, 104.5}));
  // A hole size of 0 thins by 1e-6 only, so all three heights make rows, of empty discs.
  const GeometryList dots = extend_nodes(two, {.hole_size = 0});
  ASSERT_EQ(dots.size(), 6u);
  for (const Geometry& dot : dots)
    EXPECT_TRUE(dot.is_empty());
}

}  // namespace
}  // namespace kd_tools
