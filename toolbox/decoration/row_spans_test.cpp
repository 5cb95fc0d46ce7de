#include "toolbox/decoration/row_spans.hpp"

#include <cmath>

#include "common/test_support.hpp"
#include "geometry/prepared.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;

// Rows `step` apart over the bounds of `area`, points `step` apart along each, odd rows
// shifted by half a step: the grid the dense stone packing lays.
std::vector<GridRow> grid_over(const Geometry& area, double step) {
  const Bounds b = area.bounds();
  std::vector<GridRow> rows;
  const auto n = static_cast<long long>(std::ceil((b.x1 + step - b.x0) / step));
  for (long long m = 0; b.y0 + static_cast<double>(m) * step < b.y1 + step; ++m)
    rows.push_back(
        {b.y0 + static_cast<double>(m) * step, b.x0 + (m % 2 ? step / 2 : 0.0), step, n});
  return rows;
}

bool covered(const IndexRanges& ranges, long long i) {
  for (const auto& [first, last] : ranges)
    if (first <= i && i <= last) return true;
  return false;
}

TEST(CoverRows, EveryPointInsideIsCoveredAndLittleElse) {
  const Geometry shapes[] = {
      geo::box(0, 0, 10, 6),
      from_wkt("POLYGON ((0 0, 40 0, 40 10, 10 10, 10 40, 0 40, 0 0))"),
      from_wkt("POLYGON ((0 0, 20 0, 20 20, 0 20, 0 0), (5 5, 15 5, 15 15, 5 15, 5 5))"),
      from_wkt("MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((20 0, 35 0, 27 12, 20 0)))"),
      // Vertices on the rows: a diamond whose corners lie on grid heights.
      from_wkt("POLYGON ((5 0, 10 5, 5 10, 0 5, 5 0))"),
      geo::buffer(geo::point(3, 4), 7),
      geo::buffer(geo::line_string({{0, 0}, {100, 100}}), 1.5),
  };
  for (const Geometry& area : shapes) {
    const std::vector<GridRow> rows = grid_over(area, 0.5);
    const GridCover cover = cover_rows(area, rows);
    ASSERT_EQ(cover.rows.size(), rows.size());
    const geo::PreparedGeometry inside(area);
    double in = 0;
    for (std::size_t m = 0; m < rows.size(); ++m) {
      for (long long i = 0; i < rows[m].n; ++i) {
        const double x = rows[m].a + static_cast<double>(i) * rows[m].step;
        if (!inside.contains(Coord{x, rows[m].y})) continue;
        ++in;
        EXPECT_TRUE(covered(cover.rows[m], i)) << geo::to_wkt(area) << " row " << m << " x " << x;
      }
    }
    // A stretch is widened by a point or two at either end, nothing more.
    double ranges = 0;
    for (const IndexRanges& r : cover.rows)
      ranges += static_cast<double>(r.size());
    EXPECT_LE(cover.points, in + 5.0 * ranges) << geo::to_wkt(area);
  }
}

TEST(CoverRows, AThinDiagonalStrokeCoversItselfNotItsBox) {
  // 1500 × 3 mm at 45°: about 1.1 million grid points in its box, some 72,000 inside.
  const Geometry stroke = geo::rotate(geo::box(0, 0, 1500, 3), 45, {0, 0});
  const std::vector<GridRow> rows = grid_over(stroke, 0.25);
  const GridCover cover = cover_rows(stroke, rows);
  EXPECT_GT(cover.points, 70000.0);
  EXPECT_LT(cover.points, 110000.0);
}

TEST(CoverRows, AreasWithoutRingsCoverNothing) {
  for (const Geometry& g : {from_wkt("LINESTRING (0 0, 10 10)"), geo::point(1, 1),
                            geo::empty(geo::Kind::polygon), Geometry()}) {
    const GridCover cover = cover_rows(g, {{0.0, 0.0, 1.0, 10}, {5.0, 0.0, 1.0, 10}});
    EXPECT_EQ(cover.points, 0.0);
    ASSERT_EQ(cover.rows.size(), 2u);
    EXPECT_TRUE(cover.rows[0].empty() && cover.rows[1].empty());
  }
}

}  // namespace
}  // namespace kd_tools
