#include "cli/raster.hpp"

#include <cmath>

#include "cli/test_helpers.hpp"
#include "common/random.hpp"
#include "common/test_support.hpp"

namespace tw_raster {
namespace {

Part square(double x0, double y0, double side) {
  return {{{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}}};
}

std::vector<Cell> block(int c0, int c1, int r0, int r1) {
  std::vector<Cell> out;
  for (int cx = c0; cx <= c1; ++cx)
    for (int cy = r0; cy <= r1; ++cy)
      out.push_back({cx, cy});
  return out;
}

TEST(Rot, ZeroReturnsThePartUntouchedAndOtherAnglesTurnAboutTheOrigin) {
  Part p = {{{1.5, 2.25}, {3, 4}, {-7, 0.1}}};
  EXPECT_EQ(rot(p, 0), p);
  Part half = rot(p, 180);
  for (std::size_t k = 0; k < p[0].size(); ++k) {
    EXPECT_NEAR(half[0][k].x, -p[0][k].x, 1e-15);
    EXPECT_NEAR(half[0][k].y, -p[0][k].y, 1e-15);
  }
  Part quarter = rot(square(0, 0, 10), 90);  // +x turns towards +y
  EXPECT_NEAR(quarter[0][1].x, 0, 1e-14);
  EXPECT_NEAR(quarter[0][1].y, 10, 1e-14);
  EXPECT_NEAR(quarter[0][2].x, -10, 1e-14);
}

TEST(Rasterize, CoversTheInsideOfEveryRowAndEveryCellAnEdgeTouches) {
  // 10 mm square, 4 mm cells: rows 0 and 1 from the centre lines with the ceiling column 3;
  // row 2 holds the top 2 mm, reached by the sides and the top edge.
  RasterRecord r = rasterize(square(0, 0, 10), 4, 0);
  std::vector<Cell> want = block(0, 3, 0, 1);
  for (Cell c : block(0, 2, 2, 2))
    want.push_back(c);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(r.cells, want);
  EXPECT_EQ(r.w, 4);
  EXPECT_EQ(r.h, 3);

  RasterRecord grown = rasterize(square(0, 0, 10), 4, 1);
  EXPECT_EQ(grown.cells.size(), 29u);  // columns -1..4 of rows -1..2, columns -1..3 of row 3
  EXPECT_EQ(grown.w, 5);
  EXPECT_EQ(grown.h, 4);
  EXPECT_EQ(grown.cells.front(), (Cell{-1, -1}));

  // Turned a quarter the square lies left of the origin; its record is measured from its own
  // least corner, so only the rounding traces of the turn may shift a boundary cell.
  RasterRecord turned = rasterize(rot(square(0, 0, 10), 90), 4, 0);
  EXPECT_EQ(turned.w, 4);
  EXPECT_EQ(turned.h, 3);
}

TEST(Rasterize, LeavesTheInsideOfAHoleFree) {
  Part frame = square(0, 0, 40);
  frame.push_back(square(10, 10, 20)[0]);
  RasterRecord r = rasterize(frame, 4, 0);
  EXPECT_EQ(r.w, 11);
  EXPECT_EQ(r.h, 11);
  EXPECT_EQ(r.cells.size(), 109u);  // 11 x 11 less the 3 x 4 cells wholly inside the hole
  for (Cell c : block(4, 6, 3, 6))
    EXPECT_FALSE(std::binary_search(r.cells.begin(), r.cells.end(), c));
  // The hole's lower edge runs through row 2, whose lower band is material.
  EXPECT_TRUE(std::binary_search(r.cells.begin(), r.cells.end(), Cell{5, 2}));
}

TEST(Rasterize, AThinPartStillGetsCells) {
  Part strip = {{{0, 0}, {10, 0}, {10, 1}, {0, 1}}};
  EXPECT_EQ(rasterize(strip, 4, 0).cells, block(0, 2, 0, 0));
  RasterRecord grown = rasterize(strip, 4, 1);
  EXPECT_EQ(grown.cells.size(), 15u);
  EXPECT_EQ(grown.w, 4);
  EXPECT_EQ(grown.h, 2);
  // All points on one line: the edges alone give the cells.
  EXPECT_EQ(rasterize({{{1, 1}, {9, 1}, {5, 1}}}, 4, 0).cells, block(0, 2, 0, 0));
}

TEST(Rasterize, ARepeatedClosingPointChangesNothing) {
  Part open = {{{0, 0}, {23, 3}, {17, 31}, {2, 14}}};
  Part closed = open;
  closed[0].push_back(closed[0][0]);
  EXPECT_EQ(rasterize(open, 4, 1).cells, rasterize(closed, 4, 1).cells);
}

TEST(Rasterize, RefusesAPartWithoutPointsOrTooLargeForItsCells) {
  EXPECT_THROW(rasterize({}, 4, 1), std::invalid_argument);
  EXPECT_THROW(rasterize({{}}, 4, 1), std::invalid_argument);
  EXPECT_THROW_MSG(rasterize(square(0, 0, 123456789), 4, 1), std::runtime_error,
                   "a part of 1.23457e+08 x 1.23457e+08 mm is too large for 4 mm cells");
  EXPECT_THROW_MSG(rasterize(square(0, 0, 1e308), 4, 1), std::runtime_error,
                   "a part of 1e+308 x 1e+308 mm is too large for 4 mm cells");
  EXPECT_THROW_MSG(rasterize(square(-1e308, 0, 1.5e308), 0.5, 1), std::runtime_error,
                   "a part of 1.5e+308 x 1.5e+308 mm is too large for 0.5 mm cells");
}

// The cells, as squares, must cover the part whatever its shape and angle: otherwise two parts
// whose cells are apart could still overlap.
TEST(Rasterize, CellsCoverThePartAtAnyAngle) {
  common::Random rng(7);
  for (int trial = 0; trial < 40; ++trial) {
    Contour outline;
    int n = 3 + static_cast<int>(rng.randbelow(6));
    for (int k = 0; k < n; ++k) {
      double a = 2 * M_PI * k / n;
      double radius = rng.uniform(0.5, 30);
      outline.push_back({50 + radius * std::cos(a), 50 + 0.2 * radius * std::sin(a)});
    }
    Part part = rot({outline}, rng.uniform(0, 360));
    double step = rng.uniform(1, 6);
    RasterRecord r = rasterize(part, step, 0);

    double minx = part[0][0].x, miny = part[0][0].y;
    for (const Point& p : part[0])
      minx = std::min(minx, p.x), miny = std::min(miny, p.y);
    geo::GeometryList boxes;
    for (Cell c : r.cells)
      boxes.push_back(geo::box(minx + c.cx * step, miny + c.cy * step, minx + (c.cx + 1) * step,
                               miny + (c.cy + 1) * step));
    geo::Geometry poly = geo::make_valid(part_polygon(part));
    double uncovered = geo::difference(poly, geo::unary_union(boxes)).area();
    EXPECT_LT(uncovered, 1e-9 * poly.area() + 1e-12) << "trial " << trial;
  }
}

}  // namespace
}  // namespace tw_raster
