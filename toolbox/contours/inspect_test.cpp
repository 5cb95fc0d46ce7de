#include "toolbox/contours/inspect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace kd_tools {
namespace {

using geo::from_wkt;

// ---- corner_angles ------------------------------------------------------------------------------

TEST(CornerAngles, CountsPolygonCornersOnly) {
  struct Case {
    const char* wkt;
    double min_inner;
    long long n_sharp, n_corners;
  } cases[] = {
      {"POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))", 90, 0, 4},
      // L shape: the reflex corner measures 90 as well.
      {"POLYGON ((0 0, 20 0, 20 10, 10 10, 10 20, 0 20, 0 0))", 90, 0, 6},
      // Right isosceles triangle: two corners of exactly 45 are not sharp.
      {"POLYGON ((0 0, 10 0, 0 10, 0 0))", 45, 0, 3},
      // A vertex in the middle of an edge is no corner.
      {"POLYGON ((0 0, 5 0, 10 0, 10 10, 0 10, 0 0))", 90, 0, 4},
      // A spike that turns fully back: its tip is no corner, its two feet are right angles.
      {"POLYGON ((0 0, 10 0, 10 10, 5 10, 5 20, 5 10, 0 10, 0 0))", 90, 0, 6},
      // Holes count, with their own corners (two of atan(2/5) = 21.8 degrees).
      {"POLYGON ((0 0, 30 0, 30 30, 0 30, 0 0), (10 10, 20 10, 15 12, 10 10))",
       std::atan2(2.0, 5.0) * 180 / std::numbers::pi, 2, 7},
      // A repeated vertex is not cleaned away: its zero-length edge points along +x, so the
      // corner at (10, 10) gives 90 and 45 instead of one 45.
      {"POLYGON ((0 0, 10 0, 10 10, 10 10, 0 0))", 45, 0, 4},
      {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((5 5, 6 5, 6 6, 5 6, 5 5)))", 45, 0, 7},
  };
  for (const Case& c : cases) {
    ToolReport r = corner_angles({from_wkt(c.wkt)});
    ASSERT_EQ(r.keys(), (std::vector<std::string>{"min_inner", "n_sharp", "n_corners"}));
    EXPECT_NEAR(r.real("min_inner"), c.min_inner, 1e-9) << c.wkt;
    EXPECT_EQ(r.integer("n_sharp"), c.n_sharp) << c.wkt;
    EXPECT_EQ(r.integer("n_corners"), c.n_corners) << c.wkt;
  }
}

TEST(CornerAngles, AlmostStraightVerticesAndSpikeTipsAreNoCorners) {
  // A corner must turn by more than 0.5 degrees and less than 179.5.
  struct Case {
    const char* what;
    const char* wkt;
    long long n_corners;
  } cases[] = {
      // The bottom edge bends at (50, -y) by 2·atan(y / 50): 0.46 and 0.69 degrees.
      {"bend of 0.46", "POLYGON ((0 0, 50 -0.2, 100 0, 100 100, 0 100, 0 0))", 4},
      {"bend of 0.69", "POLYGON ((0 0, 50 -0.3, 100 0, 100 100, 0 100, 0 0))", 5},
      // The spike's tip at (5, 20) turns back by 180 - atan(dx / 10): 179.54 and 179.43.
      {"spike tip of 0.46", "POLYGON ((0 0, 10 0, 10 10, 5.08 10, 5 20, 5 10, 0 10, 0 0))", 6},
      {"spike tip of 0.57", "POLYGON ((0 0, 10 0, 10 10, 5.1 10, 5 20, 5 10, 0 10, 0 0))", 7},
  };
  for (const Case& c : cases)
    EXPECT_EQ(corner_angles({from_wkt(c.wkt)}).integer("n_corners"), c.n_corners) << c.what;
}

TEST(CornerAngles, WithoutCornersTheReportHoldsZeros) {
  ToolReport none{{"min_inner", 0.0}, {"n_sharp", 0}, {"n_corners", 0}};
  EXPECT_EQ(corner_angles({}), none);
  EXPECT_EQ(corner_angles({from_wkt("LINESTRING (0 0, 10 0, 10 10)"),
                           from_wkt("LINEARRING (0 0, 10 0, 10 10, 0 0)"), geo::point(1, 1),
                           from_wkt("POLYGON EMPTY"), Geometry()}),
            none);
  // A ring of two distinct points reverses twice; those are no corners either.
  EXPECT_EQ(corner_angles({from_wkt("POLYGON ((0 0, 10 0, 0 0, 0 0))")}), none);
}

TEST(CornerAngles, SharpLimitIsStrict) {
  Geometry triangle = from_wkt("POLYGON ((0 0, 10 0, 0 10, 0 0))");
  EXPECT_EQ(corner_angles({triangle}, {.sharp_below = 45.0}).integer("n_sharp"), 0);
  EXPECT_EQ(corner_angles({triangle}, {.sharp_below = 45.000001}).integer("n_sharp"), 2);
  EXPECT_EQ(corner_angles({triangle}, {.sharp_below = 91}).integer("n_sharp"), 3);
}

// ---- remove_duplicates --------------------------------------------------------------------------

TEST(RemoveDuplicates, FirstOfNearEqualShapesStays) {
  Geometry a = from_wkt("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))");
  Geometry reversed = from_wkt("POLYGON ((10 10, 10 0, 0 0, 0 10, 10 10))");
  Geometry other = from_wkt("POLYGON ((20 0, 30 0, 30 10, 20 10, 20 0))");

  Deduplicated d = remove_duplicates({a, other, reversed, a});
  EXPECT_EQ(d.removed, 2u);
  ASSERT_EQ(d.kept.size(), 2u);
  EXPECT_EQ(geo::to_wkt(d.kept[0]), geo::to_wkt(a));
  EXPECT_EQ(geo::to_wkt(d.kept[1]), geo::to_wkt(other));

  // A tolerance of 0 or less keeps everything, exact copies included.
  for (double tol : {0.0, -1.0}) {
    d = remove_duplicates({a, a, reversed}, {.tol = tol});
    EXPECT_EQ(d.removed, 0u);
    EXPECT_EQ(d.kept.size(), 3u);
  }
}

TEST(RemoveDuplicates, ComparesWithKeptShapesOnly) {
  // B is 0.3 from A and C 0.3 from B, but C is 0.6 from A: B goes, C stays.
  Geometry a = from_wkt("LINESTRING (0 0, 10 0)");
  Geometry b = from_wkt("LINESTRING (0 0.3, 10 0.3)");
  Geometry c = from_wkt("LINESTRING (0 0.6, 10 0.6)");
  Deduplicated d = remove_duplicates({a, b, c});
  EXPECT_EQ(d.removed, 1u);
  ASSERT_EQ(d.kept.size(), 2u);
  EXPECT_EQ(geo::to_wkt(d.kept[1]), geo::to_wkt(c));

  // The distance must be strictly below the tolerance.
  EXPECT_EQ(remove_duplicates({a, b}, {.tol = 0.3}).removed, 0u);
}

TEST(RemoveDuplicates, UncomparablePairsCountAsDifferent) {
  Geometry empty = from_wkt("POLYGON EMPTY");
  Geometry square = from_wkt("POLYGON ((0 0, 1 0, 1 1, 0 1, 0 0))");
  Deduplicated d = remove_duplicates({empty, empty, Geometry(), Geometry(), square, square});
  EXPECT_EQ(d.removed, 1u);
  EXPECT_EQ(d.kept.size(), 5u);

  d = remove_duplicates({});
  EXPECT_TRUE(d.kept.empty());
  EXPECT_EQ(d.removed, 0u);
}

TEST(RemoveDuplicates, KeepsWhatComparingEveryPairKeeps) {
  // Forty shapes on a coarse grid, each with copies shifted by less than the tolerance, by
  // exactly it and by more, mixed through the list with lines, points, empty and null entries
  // and a far-off pair.
  const std::vector<double> shifts{0.0, 0.2, 0.49, 0.5, 0.51, 2.0};
  GeometryList parts;
  for (int n = 0; n < 240; ++n) {
    const int i = (n * 37) % 240;  // every shape and shift once, in a scrambled order
    const int base = i / 6;
    const double x = (base % 8) * 10.0;
    const double y = (base / 8) * 10.0;
    const double shift = shifts[i % 6];
    switch (base % 4) {
      case 0:
        parts.push_back(geo::box(x + shift, y, x + 3, y + 2 + shift));
        break;
      case 1:
        parts.push_back(geo::line_string({{x, y + shift}, {x + 4, y + 1}}));
        break;
      case 2:
        parts.push_back(geo::point(x + shift, y - shift));
        break;
      default:
        parts.push_back(geo::rotate(geo::box(x, y, x + 3, y + 2), shift * 5, {x, y}));
    }
    if (n % 50 == 0) parts.push_back(n % 100 ? Geometry() : from_wkt("POLYGON EMPTY"));
  }
  parts.push_back(geo::box(1e9, 1e9, 1e9 + 3, 1e9 + 2));
  parts.push_back(geo::box(1e9 + 0.3, 1e9, 1e9 + 3, 1e9 + 2));
  for (double tol : {0.5, 0.2, 3.0}) {
    GeometryList kept;
    std::size_t removed = 0;
    for (const Geometry& g : parts) {
      bool duplicate = false;
      for (const Geometry& k : kept) {
        if (g.is_null() || k.is_null()) continue;
        const double d = geo::hausdorff_distance(g, k);
        duplicate = duplicate || d < tol;
      }
      if (duplicate)
        ++removed;
      else
        kept.push_back(g);
    }
    const Deduplicated d = remove_duplicates(parts, {.tol = tol});
    EXPECT_EQ(d.removed, removed) << tol;
    ASSERT_EQ(d.kept.size(), kept.size()) << tol;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      ASSERT_EQ(d.kept[i].is_null(), kept[i].is_null()) << tol << " " << i;
      if (!kept[i].is_null()) {
        EXPECT_EQ(geo::to_wkt(d.kept[i]), geo::to_wkt(kept[i])) << tol;
      }
    }
    EXPECT_GT(removed, 20u) << tol;
  }
}

}  // namespace
}  // namespace kd_tools
