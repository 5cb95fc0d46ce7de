#include "toolbox/layout/grids.hpp"

#include <cmath>
#include <limits>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;

TEST(Grid, DefaultsGiveSixLinesEachWayAndNoCells) {
  Grid g = grid();
  ASSERT_EQ(g.lines.size(), 12u);
  EXPECT_TRUE(g.cells.empty());
  for (int i = 0; i <= 5; ++i) {
    expect_path(g.lines[i], {{50.0 * i, 0}, {50.0 * i, 250}});
    expect_path(g.lines[6 + i], {{0, 50.0 * i}, {250, 50.0 * i}});
  }
}

TEST(Grid, CountsAreTruncatedAndAtLeastOne) {
  struct Case {
    double cols;
    double rows;
    std::size_t lines;
  } cases[] = {{2.9, 1, 3 + 2}, {0, 2, 2 + 3}, {-3, -0.5, 2 + 2}, {1, 3.99, 2 + 4}};
  for (const Case& c : cases)
    EXPECT_EQ(grid({.cols = c.cols, .rows = c.rows}).lines.size(), c.lines) << c.cols;
}

TEST(Grid, CellsComeColumnByColumnFromTheirTwoCorners) {
  Grid g =
      grid({.cell_w = 10, .cell_h = 5, .cols = 2, .rows = 3, .as_cells = true, .x0 = 1, .y0 = 2});
  ASSERT_EQ(g.lines.size(), 7u);
  expect_path(g.lines[2], {{21, 2}, {21, 17}});
  expect_path(g.lines[6], {{1, 17}, {21, 17}});
  ASSERT_EQ(g.cells.size(), 6u);
  expect_path(g.cells[0].exterior_ring(), {{11, 2}, {11, 7}, {1, 7}, {1, 2}, {11, 2}});
  expect_path(g.cells[1].exterior_ring(), {{11, 7}, {11, 12}, {1, 12}, {1, 7}, {11, 7}});
  expect_path(g.cells[3].exterior_ring(), {{21, 2}, {21, 7}, {11, 7}, {11, 2}, {21, 2}});

  // A negative width draws to the left of x0, the boxes still built from the two corners.
  g = grid({.cell_w = -10, .cols = 1, .rows = 1, .as_cells = true});
  expect_path(g.lines[1], {{-10, 0}, {-10, 50}});
  expect_path(g.cells[0].exterior_ring(), {{-10, 0}, {-10, 50}, {0, 50}, {0, 0}, {-10, 0}});
}

TEST(Grid, RefusesMoreThanTheCapOfLinesAndCells) {
  EXPECT_THROW(grid({.cols = 999998, .rows = 0}), std::invalid_argument);  // 1000001 lines
  EXPECT_THROW(grid({.cols = 1000, .rows = 1000, .as_cells = true}), std::invalid_argument);
  EXPECT_THROW(grid({.cols = 1e300}), std::out_of_range);
  EXPECT_THROW(grid({.rows = std::numeric_limits<double>::quiet_NaN()}), std::domain_error);
}

TEST(Puzzle, DefaultsGiveTheFrameAndKnobbedCutsInACheckerboard) {
  GeometryList lines = puzzle();
  ASSERT_EQ(lines.size(), 6u);
  expect_path(lines[0], {{0, 0}, {400, 0}, {400, 300}, {0, 300}, {0, 0}});
  for (std::size_t i = 1; i <= 3; ++i) {
    geo::Coords pts = lines[i].coords();
    ASSERT_EQ(pts.size(), 41u);  // 2 + 13 per row
    EXPECT_EQ(pts.front(), (Coord{100.0 * i, 0}));
    EXPECT_EQ(pts.back(), (Coord{100.0 * i, 300}));
  }
  EXPECT_EQ(lines[4].coords().size(), 54u);
  EXPECT_EQ(lines[5].coords().front(), (Coord{0, 200}));
  // Point 7 is the apex of the first knob: radius 18, to the right of the upward cut at x 100
  // (column 1 + row 0 is odd), below the cut at y 100 (column 0 + row 1).
  auto near = [](Coord p, Coord q) { return std::hypot(p.x - q.x, p.y - q.y) < 1e-9; };
  EXPECT_TRUE(near(lines[1].coords()[7], {118, 50}));
  EXPECT_TRUE(near(lines[4].coords()[7], {50, 82}));
  EXPECT_TRUE(near(lines[1].coords()[20], {100 - 18, 150}));  // the next row's knob: left
  EXPECT_TRUE(near(lines[2].coords()[7], {200 - 18, 50}));    // the next column's: left
}

TEST(Puzzle, GridCountsAndKnobRadii) {
  EXPECT_EQ(puzzle({.cols = 1, .rows = 1}).size(), 1u);
  EXPECT_EQ(puzzle({.cols = 0, .rows = -3}).size(), 1u);
  GeometryList lines = puzzle({.cols = 2.9, .rows = 1});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].coords().front(), (Coord{200, 0}));

  // A given knob is cut down to 0.35 of the cell: 35 on every line of the default grid.
  lines = puzzle({.knob = 50.0});
  EXPECT_NEAR(lines[1].coords()[7].x, 135, 1e-9);
  EXPECT_NEAR(lines[4].coords()[7].y, 65, 1e-9);
  // No knob: straight lines with all their points, the knob points at the cell middles.
  lines = puzzle({.knob = 0.0});
  ASSERT_EQ(lines[1].coords().size(), 41u);
  for (Coord p : lines[1].coords())
    EXPECT_EQ(p.x, 100);
  EXPECT_EQ(lines[1].coords()[7].y, 50);
  // A cut of no length is its two ends.
  lines = puzzle({.height = 0});
  EXPECT_EQ(lines[1].coords().size(), 2u);

  EXPECT_THROW(puzzle({.cols = 1000, .rows = 1000}), std::invalid_argument);
}

TEST(Puzzle, JigLineTakesItsSidesCyclically) {
  // Pattern (+1) alone: every knob on the left of a line drawn to the right, that is above it.
  geo::Coords pts = _jig_line(0, 0, 30, 0, 3, 2, {1});
  ASSERT_EQ(pts.size(), 2u + 13 * 3);
  for (std::size_t k = 0; k < 3; ++k)
    EXPECT_NEAR(pts[7 + 13 * k].y, 2, 1e-12) << k;
  pts = _jig_line(0, 0, 30, 0, 3, 2, {1, -1});
  EXPECT_NEAR(pts[20].y, -2, 1e-12);
  EXPECT_NEAR(pts[33].y, 2, 1e-12);
  EXPECT_THROW(_jig_line(0, 0, 30, 0, 0, 2, {1}), std::invalid_argument);
  EXPECT_THROW(_jig_line(0, 0, 30, 0, 3, 2, {}), std::invalid_argument);
}

TEST(DivideShape, BreaksPartsIntoTheirPolygons) {
  Division d =
      divide_shape({from_wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((2 0, 3 0, 3 1, 2 0)), "
                             "((4 0, 8 0, 8 4, 4 4, 4 0), (5 1, 6 1, 6 2, 5 1)))"),
                    from_wkt("LINESTRING (0 0, 1 1)")});
  EXPECT_EQ(d.items, 2);
  EXPECT_EQ(d.count, 3);
  ASSERT_EQ(d.polygons.size(), 3u);
  EXPECT_EQ(d.polygons[2].num_interior_rings(), 1u);  // holes stay

  d = divide_shape({from_wkt("GEOMETRYCOLLECTION (POINT (0 0), POLYGON ((0 0, 1 0, 0 1, 0 0)))"),
                    from_wkt("POLYGON EMPTY"), Geometry(), geo::box(0, 0, 1, 1)});
  EXPECT_EQ(d.items, 4);
  EXPECT_EQ(d.count, 2);

  d = divide_shape({});
  EXPECT_EQ(d.items, 0);
  EXPECT_EQ(d.count, 0);
}

}  // namespace
}  // namespace kd_tools
