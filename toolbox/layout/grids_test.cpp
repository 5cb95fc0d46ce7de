#include "toolbox/layout/grids.hpp"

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
