#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/geometry.hpp"

namespace geo {
namespace {

double side(Point a, Point b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

struct Search {
  double least_area = INFINITY;
  double least_width = INFINITY;
  double area_at_least_width = INFINITY;  // the rectangle a minimum-width search would give
};

// Rectangles along the directions of the hull's edges, each found by projecting every hull
// vertex: the textbook O(n^2) search that the calipers must match.
Search brute_force(const Geometry& points) {
  Coords hull = convex_hull(points).exterior_ring().coords();
  Search best;
  for (std::size_t i = 0; i + 1 < hull.size(); ++i) {
    double dx = hull[i + 1].x - hull[i].x, dy = hull[i + 1].y - hull[i].y;
    double len = std::hypot(dx, dy);
    if (len == 0) continue;
    double ux = dx / len, uy = dy / len;
    double u0 = INFINITY, u1 = -INFINITY, v0 = INFINITY, v1 = -INFINITY;
    for (const Point& p : hull) {
      double u = (p.x - hull[i].x) * ux + (p.y - hull[i].y) * uy;
      double v = -(p.x - hull[i].x) * uy + (p.y - hull[i].y) * ux;
      u0 = std::min(u0, u), u1 = std::max(u1, u), v0 = std::min(v0, v), v1 = std::max(v1, v);
    }
    double area = (u1 - u0) * (v1 - v0);
    best.least_area = std::min(best.least_area, area);
    if (v1 - v0 < best.least_width) {
      best.least_width = v1 - v0;
      best.area_at_least_width = area;
    }
  }
  return best;
}

TEST(minimum_area_rectangle, matches_brute_force_on_random_point_sets) {
  std::mt19937 rng(20240517);
  std::uniform_real_distribution<double> coord(-50.0, 50.0);
  std::uniform_int_distribution<int> count(3, 40);
  int checked = 0;
  int width_larger = 0;
  for (int set = 0; set < 400; ++set) {
    Coords pts(static_cast<std::size_t>(count(rng)));
    // Stretch some sets so that long thin hulls are covered too.
    double stretch = set % 3 == 0 ? 0.05 : 1.0;
    for (Point& p : pts)
      p = {coord(rng), stretch * coord(rng)};
    Geometry cloud = multi_point(pts);
    if (convex_hull(cloud).kind() != Kind::polygon) continue;

    Geometry rect = minimum_area_rectangle(cloud);
    Coords c = rect.exterior_ring().coords();
    ASSERT_EQ(c.size(), 5u);
    double sides = side(c[0], c[1]) * side(c[1], c[2]);
    Search search = brute_force(cloud);
    double want = search.least_area;
    if (search.area_at_least_width > want * (1 + 1e-6)) ++width_larger;
    EXPECT_NEAR(sides, want, 1e-9 * want) << "set " << set;
    EXPECT_NEAR(rect.area(), want, 1e-9 * want) << "set " << set;
    // Corners in counter-clockwise order with right angles.
    EXPECT_GT(signed_area(rect.exterior_ring()), 0.0);
    double turn = (c[1].x - c[0].x) * (c[2].x - c[1].x) + (c[1].y - c[0].y) * (c[2].y - c[1].y);
    EXPECT_NEAR(turn, 0.0, 1e-9 * want);
    // Every point lies in the rectangle (up to rounding).
    EXPECT_LT(distance(rect, cloud), 1e-9);
    EXPECT_TRUE(covers(buffer(rect, 1e-9), cloud));
    ++checked;
  }
  EXPECT_GT(checked, 390);
  // Why the calipers minimise area: the thinnest rectangle is often not the smallest.
  EXPECT_GT(width_larger, 10);
}

TEST(minimum_area_rectangle, turned_rectangle_is_found_again) {
  Geometry r = rotate(box(0, 0, 4, 2), 30, {0, 0});
  Coords c = minimum_area_rectangle(r).exterior_ring().coords();
  double a = side(c[0], c[1]), b = side(c[1], c[2]);
  EXPECT_NEAR(std::min(a, b), 2.0, 1e-12);
  EXPECT_NEAR(std::max(a, b), 4.0, 1e-12);
}

TEST(minimum_area_rectangle, degenerate_inputs) {
  struct Case {
    const char* wkt;
    Point c0, c1;
    double side1, side2;
  };
  const Case cases[] = {
      {"POINT (3 4)", {3, 4}, {3, 4}, 0, 0},
      {"MULTIPOINT (3 4, 3 4)", {3, 4}, {3, 4}, 0, 0},
      {"LINESTRING (1 1, 4 5)", {1, 1}, {4, 5}, 5, 0},
      {"MULTIPOINT (0 0, 1 1, 3 3, 2 2)", {0, 0}, {3, 3}, 3 * std::sqrt(2.0), 0},
  };
  for (const Case& c : cases) {
    Geometry rect = minimum_area_rectangle(from_wkt(c.wkt));
    ASSERT_EQ(rect.kind(), Kind::polygon) << c.wkt;
    Coords k = rect.exterior_ring().coords();
    ASSERT_EQ(k.size(), 5u) << c.wkt;
    EXPECT_EQ(k[0], c.c0) << c.wkt;
    EXPECT_EQ(k[1], c.c1) << c.wkt;
    EXPECT_DOUBLE_EQ(side(k[0], k[1]), c.side1) << c.wkt;
    EXPECT_DOUBLE_EQ(side(k[1], k[2]), c.side2) << c.wkt;
    EXPECT_EQ(k[3], c.c0) << c.wkt;
  }
  Geometry none = minimum_area_rectangle(empty(Kind::multi_point));
  EXPECT_TRUE(none.is_empty());
  EXPECT_EQ(none.kind(), Kind::polygon);
}

TEST(minimum_width_rectangle, short_side_is_the_least_width) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> coord(-50.0, 50.0);
  for (int set = 0; set < 100; ++set) {
    Coords pts(12);
    for (Point& p : pts)
      p = {coord(rng), 0.2 * coord(rng)};
    Geometry cloud = multi_point(pts);
    Geometry rect = minimum_width_rectangle(cloud);
    ASSERT_EQ(rect.kind(), Kind::polygon) << "set " << set;
    Coords c = rect.exterior_ring().coords();
    ASSERT_EQ(c.size(), 5u);
    double width = std::min(side(c[0], c[1]), side(c[1], c[2]));
    EXPECT_NEAR(width, brute_force(cloud).least_width, 1e-9) << "set " << set;
    EXPECT_TRUE(covers(buffer(rect, 1e-9), cloud)) << "set " << set;
  }
}

TEST(minimum_width_rectangle, collinear_input_gives_a_line) {
  Geometry rect = minimum_width_rectangle(from_wkt("MULTIPOINT (0 0, 1 1, 3 3)"));
  EXPECT_EQ(rect.kind(), Kind::line_string);
  EXPECT_NEAR(rect.length(), 3 * std::sqrt(2.0), 1e-12);
}

}  // namespace
}  // namespace geo
