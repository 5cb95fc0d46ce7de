#include "toolbox/decoration/tessellation.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "common/random.hpp"
#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::box;

Coord centre(const Geometry& cell) {
  Bounds b = cell.bounds();
  return {(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0};
}

bool same_cells(const GeometryList& a, const GeometryList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!geo::equals_exact(a[i], b[i], 0.0)) return false;
  return true;
}

TEST(TessCells, SquaresStartAtTheLowerLeftCornerAndCoverTheBounds) {
  GeometryList two = _tess_cells(box(0, 0, 60, 30), "square", 30, 1);
  ASSERT_EQ(two.size(), 2u);
  test::expect_path(two[0].exterior_ring(), {{30, 0}, {30, 30}, {0, 30}, {0, 0}, {30, 0}});
  test::expect_path(two[1].exterior_ring(), {{60, 0}, {60, 30}, {30, 30}, {30, 0}, {60, 0}});
  GeometryList three = _tess_cells(box(0, 0, 61, 30), "square", 30, 1);
  ASSERT_EQ(three.size(), 3u);
  EXPECT_EQ(three[2].bounds(), (Bounds{60, 0, 90, 30}));
}

TEST(TessCells, TriangleRowsAlternateTheirStart) {
  GeometryList t = _tess_cells(box(0, 0, 30, 30), "triangle", 30, 1);
  ASSERT_EQ(t.size(), 24u);
  const double h = 30 * std::sqrt(3.0) / 2.0;
  for (int row = 0; row < 4; ++row) {
    const Geometry& up = t[static_cast<std::size_t>(row) * 6];
    const Geometry& down = t[static_cast<std::size_t>(row) * 6 + 1];
    Coord first = up.exterior_ring().coords()[0];
    EXPECT_NEAR(first.y, -h + row * h, 1e-9) << row;
    EXPECT_NEAR(first.x, row % 2 == 1 ? -15.0 : -30.0, 1e-9) << row;
    // An upward triangle (apex above the base), then a downward one over the same step.
    EXPECT_NEAR(up.bounds().y1, first.y + h, 1e-9);
    EXPECT_NEAR(down.exterior_ring().coords()[0].y, first.y + h, 1e-9);
    EXPECT_NEAR(up.area(), 30 * 30 * std::sqrt(3.0) / 4.0, 1e-9);
    EXPECT_NEAR(down.area(), up.area(), 1e-9);
  }
}

TEST(TessCells, AnyOtherPatternGivesInterlockingHexagons) {
  GeometryList hex = _tess_cells(box(100, 200, 160, 260), "hex", 30, 1);
  const double r = 30 / std::sqrt(3.0);
  Coord c0 = centre(hex[0]);
  EXPECT_NEAR(c0.x, 100 - r, 1e-9);
  EXPECT_NEAR(c0.y, 200 - 30, 1e-9);
  EXPECT_NEAR(centre(hex[1]).y - c0.y, 30, 1e-9);  // up the first column
  EXPECT_NEAR(hex[0].area(), 30 * 30 * std::sqrt(3.0) / 2.0, 1e-9);
  test::expect_path(hex[0].exterior_ring(), {{c0.x + r, c0.y},
                                             {c0.x + r / 2, c0.y + 15},
                                             {c0.x - r / 2, c0.y + 15},
                                             {c0.x - r, c0.y},
                                             {c0.x - r / 2, c0.y - 15},
                                             {c0.x + r / 2, c0.y - 15},
                                             {c0.x + r, c0.y}});
  // The second column: 1.5 R to the right and half a cell higher.
  std::size_t col = 0;
  while (col < hex.size() && std::abs(centre(hex[col]).x - c0.x) < 1e-9)
    ++col;
  ASSERT_LT(col, hex.size());
  EXPECT_NEAR(centre(hex[col]).x - c0.x, 1.5 * r, 1e-9);
  EXPECT_NEAR(centre(hex[col]).y - c0.y, 15, 1e-9);
  // Together they leave no gap over the bounds.
  EXPECT_NEAR(geo::intersection(geo::unary_union(hex), box(100, 200, 160, 260)).area(), 3600, 1e-6);

  for (const char* other : {"Hex", "", "hexagon"})
    EXPECT_TRUE(same_cells(_tess_cells(box(100, 200, 160, 260), other, 30, 7), hex)) << other;
}

TEST(TessCells, VoronoiCellsAreRepeatableAndRelaxed) {
  const Geometry region = geo::polygon({{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 90}, {0, 90}});
  GeometryList a = _tess_cells(region, "voronoi", 20, 3);
  EXPECT_TRUE(same_cells(a, _tess_cells(region, "voronoi", 20, 3)));
  EXPECT_FALSE(same_cells(a, _tess_cells(region, "voronoi", 20, 4)));
  // area / cell² = 17 seeds; the cells together cover the bounds grown by one cell.
  EXPECT_EQ(a.size(), 17u);
  EXPECT_NEAR(geo::intersection(geo::unary_union(a), box(-20, -20, 140, 110)).area(), 160 * 130,
              1e-6);

  // However small the region, at least four seeds are sought.
  EXPECT_EQ(_tess_cells(box(0, 0, 1, 1), "voronoi", 30, 1).size(), 4u);
  // A region no seed can land in (no interior) has no cells.
  EXPECT_TRUE(_tess_cells(geo::line_string({{0, 0}, {50, 50}}), "voronoi", 10, 1).empty());
  EXPECT_TRUE(_tess_cells(geo::empty(geo::Kind::polygon), "square", 10, 1).empty());
}

TEST(TessCells, VoronoiSeedsAreRelaxedTwice) {
  // The seeds drawn as the tool draws them (x then y, kept inside the region), then moved twice
  // to the centroids of their cells' shares of the region.
  const Geometry region = geo::polygon({{0, 0}, {120, 0}, {120, 40}, {40, 40}, {40, 90}, {0, 90}});
  const double cell = 20;
  common::Random rnd(3);
  std::vector<Coord> pts;
  for (int tries = 0; pts.size() < 17 && tries < 17 * 50; ++tries) {
    const double x = rnd.uniform(0, 120);
    const double y = rnd.uniform(0, 90);
    if (geo::contains(region, geo::point(x, y))) pts.push_back({x, y});
  }
  const Geometry env = box(-cell, -cell, 120 + cell, 90 + cell);
  auto cells_of = [&] { return geo::voronoi_diagram(geo::multi_point(pts), env).members(); };
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<Coord> moved;
    for (const Geometry& c : cells_of()) {
      const Geometry piece = geo::intersection(c, region);
      if (!piece.is_empty()) moved.push_back(geo::centroid(piece).xy());
    }
    ASSERT_GE(moved.size(), 4u);
    pts = moved;
  }
  EXPECT_TRUE(same_cells(_tess_cells(region, "voronoi", cell, 3), cells_of()));
}

TEST(TessCells, CellsThatCannotTileAreRefused) {
  const Geometry region = box(0, 0, 60, 30);
  for (double cell : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    for (const char* pattern : {"square", "triangle", "voronoi", "hex"})
      EXPECT_THROW(_tess_cells(region, pattern, cell, 1), std::invalid_argument)
          << pattern << " " << cell;
  // A cell below the precision of the coordinates would never move them.
  EXPECT_THROW(_tess_cells(box(1e16, 0, 1e16 + 4, 4), "square", 0.5, 1), std::invalid_argument);
  // Too many cells.
  EXPECT_THROW(_tess_cells(box(0, 0, 1e4, 1e4), "hex", 0.01, 1), std::invalid_argument);
  EXPECT_THROW(_tess_cells(box(0, 0, 1e4, 1e4), "voronoi", 0.001, 1), std::invalid_argument);
  EXPECT_THROW(tessellate({}, {.cell = 0.0}), std::invalid_argument);
}

TEST(Tessellate, DefaultHexagonOpeningsStayInsideTheFrame) {
  GeometryList holes = tessellate({box(0, 0, 200, 100)});
  ASSERT_GT(holes.size(), 10u);
  const double full = 30 * 30 * std::sqrt(3.0) / 2.0;
  const Geometry frame = geo::buffer(box(10, 10, 190, 90), 1e-9);
  for (const Geometry& h : holes) {
    EXPECT_GE(h.area(), 0.2 * full);
    EXPECT_TRUE(geo::covers(frame, h)) << geo::to_wkt(h, 3);
    EXPECT_EQ(h.kind(), geo::Kind::polygon);
  }
  // Neighbouring openings keep the web between them.
  for (std::size_t i = 0; i < holes.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(geo::distance(holes[i], holes[j]), 4.0 - 1e-6) << i << ", " << j;
}

TEST(Tessellate, WebBorderRadiusAndLimitsShapeTheOpenings) {
  const GeometryList part{box(0, 0, 200, 100)};
  // With no web and no frame the openings are the cells clipped to the part: they fill it.
  double sum = 0;
  for (const Geometry& h :
       tessellate(part, {.pattern = "square", .web = 0.0, .border = 0.0, .min_frac = 0.0}))
    sum += h.area();
  EXPECT_NEAR(sum, 200 * 100, 1e-6);
  // Triangles whose web is twice their inradius or more leave nothing.
  EXPECT_TRUE(tessellate(part, {.pattern = "triangle", .web = 30 / std::sqrt(3.0)}).empty());
  EXPECT_TRUE(tessellate(part, {.pattern = "triangle", .web = 18}).empty());
  // A radius of half an opening's width removes it; a smaller one only rounds the corners.
  EXPECT_TRUE(tessellate(part, {.radius = 13.0}).empty());
  GeometryList sharp = tessellate(part, {.pattern = "square"});
  GeometryList round = tessellate(part, {.pattern = "square", .radius = 5.0});
  ASSERT_EQ(round.size(), sharp.size());
  EXPECT_LT(round[0].area(), sharp[0].area());
  EXPECT_NEAR(sharp[0].area() - round[0].area(), 4 * 25 - std::numbers::pi * 25, 0.2);
  // A part smaller than the least share of a cell gives nothing; lines give nothing.
  EXPECT_TRUE(tessellate({box(0, 0, 25, 25)}).empty());
  EXPECT_TRUE(tessellate({geo::line_string({{0, 0}, {300, 300}})}, {.border = 0}).empty());
}

TEST(Tessellate, VoronoiOpeningsAreMeasuredAgainstTheirOwnCell) {
  // The outer Voronoi cells reach far past the part, so their openings are small shares of
  // them: an opening stays when it is min_frac of the cell it was made from.
  const Geometry part = box(0, 0, 200, 100);
  const GeometryList cells = _tess_cells(geo::buffer(part, -10.0), "voronoi", 30, 1);
  auto own_cell_area = [&](const Geometry& opening) {
    for (const Geometry& c : cells)
      if (geo::covers(c, opening)) return c.area();
    ADD_FAILURE() << "no cell holds " << geo::to_wkt(opening, 3);
    return 0.0;
  };
  const GeometryList all = tessellate({part}, {.pattern = "voronoi", .min_frac = 0.0});
  std::size_t large = 0;
  for (const Geometry& opening : all)
    large += opening.area() >= 0.2 * own_cell_area(opening);
  EXPECT_GT(large, 0u);
  EXPECT_LT(large, all.size());
  EXPECT_EQ(tessellate({part}, {.pattern = "voronoi"}).size(), large);
}

TEST(Tessellate, EachPartGetsItsOwnLattice) {
  const Geometry a = box(0, 0, 150, 100);
  const Geometry b = geo::polygon({{200, 0}, {400, 0}, {300, 150}});
  for (const char* pattern : {"voronoi", "hex"}) {
    GeometryList both = tessellate({a, b}, {.pattern = pattern});
    GeometryList first = tessellate({a}, {.pattern = pattern});
    GeometryList second = tessellate({b}, {.pattern = pattern});
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_TRUE(same_cells(both, first)) << pattern;
  }
}

}  // namespace
}  // namespace kd_tools
