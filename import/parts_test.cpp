#include "import/parts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

namespace twk_dxf {
namespace {

Ring rect(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Ring square(double x, double y, double side) {
  return rect(x, y, x + side, y + side);
}

Ring circle(double cx, double cy, double r, int n = 64) {
  Ring out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * i / n;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

// The same ring drawn the other way round from another start point.
Ring reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  std::rotate(r.begin(), r.begin() + 1, r.end());
  return r;
}

geo::Geometry poly(const Ring& r) {
  geo::Coords c;
  for (const Point& p : r)
    c.push_back({p.x, p.y});
  return geo::polygon(c);
}

// ---- build_parts

TEST(BuildParts, ContoursInsideOutlinesBecomeHolesAndIslandsBecomeParts) {
  struct Case {
    std::string name;
    std::vector<Ring> rings;
    std::vector<double> areas;  // of the parts, largest first
    std::vector<std::size_t> holes;
  };
  const double disc = poly(circle(50, 25, 10)).area();
  const std::vector<Case> cases = {
      {"rectangle with a circle", {circle(50, 25, 10), rect(0, 0, 100, 50)}, {5000 - disc}, {1}},
      {"ring in a ring in a rectangle",
       {rect(0, 0, 100, 100), square(10, 10, 80), square(20, 20, 60)},
       {10000 - 6400, 3600},
       {1, 0}},
      {"five nested squares",
       {square(40, 40, 20), square(0, 0, 100), square(20, 20, 60), square(10, 10, 80),
        square(30, 30, 40)},
       {10000 - 6400, 3600 - 1600, 400},
       {1, 1, 0}},
      {"two holes side by side",
       {rect(0, 0, 100, 50), square(10, 10, 20), square(60, 10, 20)},
       {5000 - 800},
       {2}},
      {"one contour drawn twice", {square(0, 0, 10), reversed(square(0, 0, 10))}, {100}, {0}},
      {"a bow tie gives two triangles", {{{0, 0}, {10, 10}, {10, 0}, {0, 10}}}, {25, 25}, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    geo::GeometryList parts = build_parts(c.rings);
    ASSERT_EQ(parts.size(), c.areas.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].kind(), geo::Kind::polygon);
      EXPECT_TRUE(parts[i].is_valid());
      EXPECT_NEAR(parts[i].area(), c.areas[i], 1e-6) << "part " << i;
      EXPECT_EQ(parts[i].num_interior_rings(), c.holes[i]) << "part " << i;
    }
  }
}

TEST(BuildParts, FiveNestedSquaresPairUpWithTheirDirectContainers) {
  geo::GeometryList parts = build_parts({square(0, 0, 100), square(10, 10, 80), square(20, 20, 60),
                                         square(30, 30, 40), square(40, 40, 20)});
  ASSERT_EQ(parts.size(), 3u);
  EXPECT_EQ(parts[0].interior_ring(0).bounds(), (geo::Bounds{10, 10, 90, 90}));
  EXPECT_EQ(parts[1].exterior_ring().bounds(), (geo::Bounds{20, 20, 80, 80}));
  EXPECT_EQ(parts[1].interior_ring(0).bounds(), (geo::Bounds{30, 30, 70, 70}));
  EXPECT_EQ(parts[2].bounds(), (geo::Bounds{40, 40, 60, 60}));
}

TEST(BuildParts, ANotchSharingTheOutlineIsRepairedIntoOnePolygon) {
  // The notch runs along the bottom edge, so as a hole it touches the outline over a stretch
  // and the part needs the repair; its largest polygon is the part.
  geo::GeometryList parts =
      build_parts({rect(0, 0, 100, 50), rect(40, 0, 60, 10), square(200, 0, 5)});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].kind(), geo::Kind::polygon);
  EXPECT_TRUE(parts[0].is_valid());
  EXPECT_EQ(parts[0].bounds(), (geo::Bounds{0, 0, 100, 50}));
  EXPECT_EQ(parts[1].bounds(), (geo::Bounds{200, 0, 205, 5}));
}

TEST(BuildParts, ARepairWithoutAPolygonLeavesThePartOut) {
  // Outlines tiled exactly by contours of their own still come through the repair whole, and
  // their neighbours stay.
  geo::GeometryList parts =
      build_parts({square(0, 0, 10), rect(0, 0, 5, 10), rect(5, 0, 10, 10), square(20, 0, 4)});
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].bounds(), (geo::Bounds{20, 0, 24, 4}));
}

TEST(BuildParts, NoRingsOrOnlyTinyOnesGiveNoParts) {
  EXPECT_TRUE(build_parts({}).empty());
  EXPECT_TRUE(build_parts({rect(0, 0, 1, 0.49), {{0, 0}, {5, 0}, {9, 0}}}).empty());
}

// ---- _polys

TEST(Polys, KeepsPiecesFromHalfASquareMillimetreUp) {
  ASSERT_EQ(_polys({rect(0, 0, 1, 0.5)}).size(), 1u);
  EXPECT_TRUE(_polys({rect(0, 0, 1, 0.49)}).empty());
  // A bow tie drawn over a 2 x 1 rectangle has two lobes of exactly 0.5 mm²; over 2 x 0.98
  // they are 0.49 mm² and vanish.
  EXPECT_EQ(_polys({{{0, 0}, {2, 1}, {2, 0}, {0, 1}}}).size(), 2u);
  EXPECT_TRUE(_polys({{{0, 0}, {2, 0.98}, {2, 0}, {0, 0.98}}}).empty());
}

TEST(Polys, SetsAsideRingsTooShortToEncloseAnything) {
  // A closed polyline of two vertices: three points, the last on the first.
  geo::GeometryList polys = _polys({{{0, 0}, {10, 0}, {0, 0}}, square(0, 0, 10), {{1, 1}}});
  ASSERT_EQ(polys.size(), 1u);
  EXPECT_NEAR(polys[0].area(), 100, 1e-12);
}

TEST(Polys, DropsHolesThatARepairFormsInsideAPiece) {
  // One ring that runs round the outside, in to the inner square and round it the other way.
  Ring loop = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {3, 3}, {3, 7}, {7, 7}, {7, 3}, {3, 3}};
  geo::GeometryList polys = _polys({loop});
  ASSERT_FALSE(polys.empty());
  for (const geo::Geometry& p : polys)
    EXPECT_EQ(p.num_interior_rings(), 0u);
  EXPECT_NEAR(polys.back().area(), 100, 1e-9);
}

// ---- _dedupe

TEST(Dedupe, DropsNearCopiesOnly) {
  struct Case {
    std::string name;
    geo::GeometryList polys;
    std::size_t kept;
  };
  const Ring ell = {{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}};
  const Ring mirrored = {{10, 0}, {0, 0}, {0, 2}, {8, 2}, {8, 10}, {10, 10}};
  const std::vector<Case> cases = {
      {"1 x 1 squares 0.02 apart", {poly(square(0, 0, 1)), poly(square(0.02, 0, 1))}, 1},
      {"100 x 100 squares 0.04 apart", {poly(square(0, 0, 100)), poly(square(0.04, 0, 100))}, 1},
      {"100 x 100 squares 0.06 apart", {poly(square(0, 0, 100)), poly(square(0.06, 0, 100))}, 2},
      {"an L and its mirror image", {poly(ell), poly(mirrored)}, 2},
      {"equal squares side by side", {poly(square(0, 0, 10)), poly(square(10, 0, 10))}, 2},
      {"a square inside a slightly larger one",
       {poly(square(0, 0, 10)), poly(square(0, 0, 10.004))},
       1},
      {"three copies", {poly(square(0, 0, 5)), poly(square(0, 0, 5)), poly(square(0, 0, 5))}, 1},
      // Copies whose boxes do not even touch, their bounds still within the tolerance.
      {"0.01 x 0.01 squares 0.03 apart",
       {poly(square(0, 0, 0.01)), poly(square(0.04, 0, 0.01))},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_dedupe(c.polys).size(), c.kept);
  }
}

TEST(Dedupe, KeepsTheSmallestOfACopyGroupAndReturnsAscendingAreas) {
  geo::Geometry big = poly(square(0, 0, 10.004));
  geo::Geometry small = poly(square(0, 0, 10));
  geo::Geometry other = poly(square(50, 0, 3));
  geo::GeometryList kept = _dedupe({big, other, small});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_NEAR(kept[0].area(), 9, 1e-12);
  EXPECT_NEAR(kept[1].area(), 100, 1e-12);
  // Equal areas: the first given stays.
  geo::Geometry shifted = poly(square(0.004, 0, 10));
  kept = _dedupe({shifted, small});
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].bounds().x0, 0.004);
}

TEST(Dedupe, ATighterToleranceKeepsBoth) {
  geo::GeometryList two = {poly(square(0, 0, 1)), poly(square(0.02, 0, 1))};
  EXPECT_EQ(_dedupe(two, 0.01).size(), 2u);
}

}  // namespace
}  // namespace twk_dxf
