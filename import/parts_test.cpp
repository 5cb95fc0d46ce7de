#include "import/parts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

TEST(BuildParts, HolesOverlappingOneAnotherAreCutAsOne) {
  // The plate of the real drawings: a round hole, and beside it a circle and a square that
  // overlap, the square's corner on the round hole and the circle's lowest point on the edge.
  const double disc = poly(circle(0, 0, 5)).area();
  struct Case {
    std::string name;
    std::vector<Ring> holes;
    double area;
    std::size_t holes_left;
  };
  const std::vector<Case> cases = {
      {"two squares overlapping", {square(5, 5, 10), square(10, 10, 10)}, 1200 - 175, 1},
      {"a chain of three squares",
       {square(5, 5, 10), square(12, 5, 10), square(19, 5, 10)},
       1200 - 240,
       1},
      {"an overlapping pair beside a hole of its own",
       {square(5, 5, 10), square(10, 10, 10), square(28, 5, 5)},
       1200 - 175 - 25,
       2},
      // The circle's quarter inside the square is a quarter of the 64-gon exactly.
      {"circles and a square touching",
       {circle(20, 15, 5), circle(25, 5, 5), square(25, 5, 10)},
       1200 - disc - 100 - 0.75 * disc,
       2},
      // Not within the outline: the repair cuts the hole's inner part as a notch.
      {"a hole crossing the outline", {rect(30, 10, 42, 20)}, 1200 - 100, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Ring> rings = {rect(0, 0, 40, 30)};
    rings.insert(rings.end(), c.holes.begin(), c.holes.end());
    const geo::GeometryList parts = build_parts(rings);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_TRUE(parts[0].is_valid());
    EXPECT_NEAR(parts[0].area(), c.area, 1e-9);
    EXPECT_EQ(parts[0].num_interior_rings(), c.holes_left);
    // The same part as the largest piece of the outline with its holes repaired.
    geo::GeometryList hole_rings;
    for (const Ring& h : c.holes)
      hole_rings.push_back(poly(h).exterior_ring());
    const std::optional<geo::Geometry> repaired = geo::largest_polygon(
        geo::make_valid(geo::polygon(poly(rings[0]).exterior_ring(), hole_rings)));
    ASSERT_TRUE(repaired);
    EXPECT_NEAR(geo::sym_difference(parts[0], *repaired).area(), 0, 1e-9);
  }
}

// The star polygon {n/m} of radius r: n points on a circle, each joined to the m-th next,
// crossing itself n · (m − 1) times.
Ring star(double cx, double cy, double r, int n, int m) {
  Ring out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * ((i * m) % n) / n;
    out.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return out;
}

// A figure eight whose two lobes are 0.49 mm² each: nothing is left once repaired.
Ring sliver_eight(double x, double y) {
  return {{x, y}, {x + 2, y + 0.98}, {x + 2, y}, {x, y + 0.98}};
}

TEST(BuildParts, RepairsOutlinesWhileTheDrawingsBudgetLasts) {
  // Crossings in drawing order: 7, 14, 1, 7, 7 and 1 against a budget of 16: the second star
  // does not fit (7 + 14), the figure eight does (8), the next star too (15), the last star not,
  // and the small figure eight takes the last crossing. Valid outlines cost nothing.
  const std::vector<Ring> rings = {star(0, 0, 10, 7, 2),  square(100, 0, 10),
                                   star(30, 0, 10, 7, 3), {{60, 0}, {70, 10}, {70, 0}, {60, 10}},
                                   star(0, 30, 10, 7, 2), star(30, 30, 10, 7, 2),
                                   sliver_eight(200, 0)};
  LeftOut left_out;
  const geo::GeometryList polys = _polys(rings, &left_out, {.threads = 1, .repair_crossings = 16});
  EXPECT_EQ(left_out.crossing_too_often, 2u);
  EXPECT_EQ(left_out.only_slivers, 1u);
  std::vector<geo::Bounds> boxes;
  for (const geo::Geometry& p : polys)
    boxes.push_back(p.bounds());
  auto somewhere_in = [&](double x0, double y0, double x1, double y1) {
    return std::count_if(boxes.begin(), boxes.end(), [&](const geo::Bounds& b) {
      return b.x0 >= x0 && b.y0 >= y0 && b.x1 <= x1 && b.y1 <= y1;
    });
  };
  EXPECT_GT(somewhere_in(-10, -10, 10, 10), 0);
  EXPECT_EQ(somewhere_in(20, -10, 40, 10), 0);
  EXPECT_EQ(somewhere_in(60, 0, 70, 10), 2);
  EXPECT_GT(somewhere_in(-10, 20, 10, 40), 0);
  EXPECT_EQ(somewhere_in(20, 20, 40, 40), 0);
  EXPECT_EQ(somewhere_in(100, 0, 110, 10), 1);
}

// A drawing of many plates that needs every kind of work: holes that overlap, outlines that
// cross themselves (some beyond a small budget, some leaving only slivers), islands in holes,
// near-copies and rings too short to count.
std::vector<Ring> mixed_drawing(int plates) {
  std::vector<Ring> rings;
  for (int i = 0; i < plates; ++i) {
    const double x = (i % 20) * 50.0, y = (i / 20) * 50.0;
    rings.push_back(rect(x, y, x + 40, y + 30));
    switch (i % 6) {
      case 0:
        rings.push_back(circle(x + 20, y + 15, 5, 32));
        rings.push_back(circle(x + 25, y + 5, 5, 32));
        rings.push_back(square(x + 25, y + 5, 10));
        break;
      case 1:
        rings.push_back(star(x + 12, y + 15, 8, 7, 2 + i % 2));
        rings.push_back(sliver_eight(x + 30, y + 20));
        break;
      case 2:
        rings.push_back(square(x + 5, y + 5, 20));
        rings.push_back(square(x + 10, y + 10, 10));
        rings.push_back(square(x + 10.01, y + 10, 10));
        break;
      case 3:
        rings.push_back({{x + 2, y + 2}, {x + 20, y + 20}, {x + 20, y + 2}, {x + 2, y + 20}});
        rings.push_back({{x + 30, y + 5}, {x + 35, y + 5}, {x + 30, y + 5}});
        break;
      case 4:
        rings.push_back(rect(x + 30, y + 10, x + 42, y + 20));
        break;
      default:
        rings.push_back(star(x + 20, y + 15, 10, 9, 4));
        break;
    }
  }
  return rings;
}

TEST(BuildParts, TheSamePartsAndCountsOnAnyNumberOfThreads) {
  const std::vector<Ring> rings = mixed_drawing(120);
  auto build = [&](unsigned threads, LeftOut& left_out) {
    std::vector<std::string> out;
    for (const geo::Geometry& p :
         build_parts(rings, &left_out, {.threads = threads, .repair_crossings = 600}))
      out.push_back(geo::to_wkt(p));
    return out;
  };
  LeftOut alone;
  const std::vector<std::string> one = build(1, alone);
  // The drawing must exercise both notes and the budget must run out part way.
  EXPECT_GT(alone.crossing_too_often, 0u);
  EXPECT_GT(alone.only_slivers, 0u);
  EXPECT_GT(one.size(), 120u);
  for (unsigned threads : {2u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    LeftOut spread;
    EXPECT_EQ(build(threads, spread), one);
    EXPECT_EQ(spread.crossing_too_often, alone.crossing_too_often);
    EXPECT_EQ(spread.only_slivers, alone.only_slivers);
  }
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
