#include <gtest/gtest.h>

#include <cmath>

#include "geometry/geometry.hpp"

namespace geo {
namespace {

const Coords L_SHAPE{{0, 0}, {3, 0}, {3, 1}, {1, 1}, {1, 2}, {0, 2}};

// Coordinates after turning (x, y) by each multiple of 90 degrees, counter-clockwise.
Point quarter_turned(Point p, int quarters) {
  switch (((quarters % 4) + 4) % 4) {
    case 0:
      return p;
    case 1:
      return {-p.y, p.x};
    case 2:
      return {-p.x, -p.y};
    default:
      return {p.y, -p.x};
  }
}

TEST(rotate, quarter_turns_are_exact) {
  const Coords odd{{0.1, 0.7}, {123.456, -0.3}, {1e6 + 0.1, 3.3}};
  Geometry line = line_string(odd);
  for (int quarters = -5; quarters <= 8; ++quarters) {
    Coords turned = rotate(line, 90.0 * quarters, {0, 0}).coords();
    for (std::size_t i = 0; i < odd.size(); ++i) {
      Point want = quarter_turned(odd[i], quarters);
      // Exact equality on purpose: part outlines must not drift off the axes.
      EXPECT_EQ(turned[i].x, want.x) << quarters * 90 << " degrees, point " << i;
      EXPECT_EQ(turned[i].y, want.y) << quarters * 90 << " degrees, point " << i;
    }
  }
}

TEST(rotate, other_angles_and_origin) {
  Geometry p = point(1, 0);
  Point half = rotate(p, 45, {0, 0}).xy();
  EXPECT_DOUBLE_EQ(half.x, std::sqrt(0.5));
  EXPECT_DOUBLE_EQ(half.y, std::sqrt(0.5));
  // About (1, 1), a turn of 180 degrees maps (0, 0) to (2, 2).
  EXPECT_EQ(rotate(point(0, 0), 180, {1, 1}).xy(), (Point{2, 2}));
  EXPECT_EQ(rotate(point(2, 1), 90, {1, 1}).xy(), (Point{1, 2}));
  Geometry shape = polygon(L_SHAPE);
  EXPECT_NEAR(rotate(shape, 33.3, {5, -2}).area(), shape.area(), 1e-12);
}

TEST(affine, matrix_order_and_helpers) {
  // x' = a x + b y + xoff, y' = d x + e y + yoff.
  AffineMatrix m{.a = 1, .b = 2, .d = 3, .e = 4, .xoff = 5, .yoff = 6};
  EXPECT_EQ(transform(m, {1, 1}), (Point{8, 13}));
  EXPECT_EQ(affine_transform(point(1, 1), m).xy(), (Point{8, 13}));
  EXPECT_EQ(affine_transform(point(3, 4), AffineMatrix{}).xy(), (Point{3, 4}));

  // Swapping the axes mirrors a counter-clockwise ring into a clockwise one.
  Geometry swapped = affine_transform(polygon(L_SHAPE), {.a = 0, .b = 1, .d = 1, .e = 0});
  EXPECT_FALSE(is_ccw(swapped.exterior_ring()));

  EXPECT_EQ(translate(box(0, 0, 1, 1), 5, -2).bounds(), (Bounds{5, -2, 6, -1}));
  EXPECT_EQ(scale(box(1, 1, 3, 3), 2, 0.5, {1, 1}).bounds(), (Bounds{1, 1, 5, 2}));

  Geometry holed =
      polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}}});
  Geometry moved = translate(holed, 100, 0);
  EXPECT_EQ(moved.num_interior_rings(), 1u);
  EXPECT_EQ(moved.interior_ring(0).bounds(), (Bounds{104, 4, 106, 6}));
}

// A product applies its right factor first: mapping through p · q is mapping through q, then p.
TEST(affine, products_apply_the_right_factor_first) {
  const AffineMatrix p{.a = 1, .b = 2, .d = 3, .e = 4, .xoff = 5, .yoff = 6};
  const AffineMatrix q{.a = -2, .b = 0.5, .d = 7, .e = 1, .xoff = -3, .yoff = 8};
  for (Point x : {Point{0, 0}, Point{1, 0}, Point{0, 1}, Point{2.5, -4}})
    EXPECT_EQ(transform(p * q, x), transform(p, transform(q, x)));
  EXPECT_EQ(p * AffineMatrix{}, p);
  EXPECT_EQ(AffineMatrix{} * p, p);
  EXPECT_TRUE(is_finite(p));
  EXPECT_FALSE(is_finite(AffineMatrix{.a = 1e200} * AffineMatrix{.a = 1e200}));
}

TEST(affine, rotation_matrix_matches_rotate) {
  AffineMatrix m = rotation_matrix(90, {2, 0});
  EXPECT_EQ(m.a, 0.0);
  EXPECT_EQ(m.e, 0.0);
  EXPECT_EQ(transform(m, {3, 0}), (Point{2, 1}));
  EXPECT_THROW(rotation_matrix(std::nan(""), {0, 0}), std::invalid_argument);
  EXPECT_THROW(translate(point(0, 0), INFINITY, 0), std::invalid_argument);
}

}  // namespace
}  // namespace geo
