/*
 * Checks stamp outlines vertex by vertex against rings written as radius and angle pairs, and
 * checks the stamp transform through its coefficients and the points it maps. The helpers build
 * the expected rings independently of the code under test.
 */
#include "toolbox/decoration/stamps.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

Coord polar(double r, double deg) {
  double a = deg * std::numbers::pi / 180.0;
  return {r * std::cos(a), r * std::sin(a)};
}

// Builds a closed expected ring around `at` from pairs of radius and angle in degrees.
geo::Coords ring_of(std::initializer_list<std::pair<double, double>> radius_angle, Coord at = {}) {
  geo::Coords out;
  for (auto [r, a] : radius_angle) {
    Coord p = polar(r, a);
    out.push_back({at.x + p.x, at.y + p.y});
  }
  // Repeats the first point because an exterior ring ends where it starts.
  out.push_back(out.front());
  return out;
}

TEST(StampShape, PolygonStampsStartAtTheirFirstCornerAndRunCounterClockwise) {
  // Expected angles are left unreduced, so they follow the generator's own steps: the star's ninth
  // vertex is 90 + 36·8 = 378 degrees, and its inner radius is 0.45·10 = 4.5. The turned square
  // starts at 45 + 45 = 90.
  struct Case {
    const char* kind;
    double x, y, r, angle;
    geo::Coords ring;
  } cases[] = {
      {"Square", 0, 0, 1, 0, ring_of({{1, 45}, {1, 135}, {1, 225}, {1, 315}})},
      {"Diamond", 0, 0, 1, 0, ring_of({{1, 45}, {1, 135}, {1, 225}, {1, 315}})},
      {"circle", 0, 0, 1, 0, ring_of({{1, 45}, {1, 135}, {1, 225}, {1, 315}})},
      {"Square", 3, 4, 2, 45, ring_of({{2, 90}, {2, 180}, {2, 270}, {2, 360}}, {3, 4})},
      {"Hexagon", 0, 0, 2, 0, ring_of({{2, 90}, {2, 150}, {2, 210}, {2, 270}, {2, 330}, {2, 390}})},
      {"Triangle", 5, 5, 2, 0, ring_of({{2, 90}, {2, 210}, {2, 330}}, {5, 5})},
      {"Star", 0, 0, 10, 0,
       ring_of({{10, 90},
                {4.5, 126},
                {10, 162},
                {4.5, 198},
                {10, 234},
                {4.5, 270},
                {10, 306},
                {4.5, 342},
                {10, 378},
                {4.5, 414}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    Geometry g = stamp_shape(c.kind, c.x, c.y, c.r, {.angle = c.angle});
    test::expect_path(g.exterior_ring(), c.ring);
    EXPECT_TRUE(geo::is_ccw(g.exterior_ring()));
  }
  // The triangle's base lies r/2 below the centre.
  EXPECT_NEAR(stamp_shape("Triangle", 0, 0, 2).bounds().y0, -1.0, 1e-12);
}

TEST(StampShape, CirclesIgnoreTheAngle) {
  Geometry c = stamp_shape("Circle", 1, 2, 3);
  // Four quarters of 24 segments give 96 points, and the closing point makes 97.
  EXPECT_EQ(c.exterior_ring().num_points(), 97u);  // 24 segments per quarter circle
  // A tolerance of 0 demands identical coordinates, so even a rotation that only shifted rounding
  // would fail here.
  EXPECT_TRUE(geo::equals_exact(c, stamp_shape("Circle", 1, 2, 3, {.angle = 33}), 0.0));
  EXPECT_NEAR(c.bounds().x1, 4.0, 1e-12);
  // Every kind offered to callers is a stamp.
  for (std::string_view kind : STAMPS)
    EXPECT_GT(stamp_shape(kind, 0, 0, 1).area(), 0.5) << kind;
}

TEST(StampMatrix, ScalesAboutTheBoundsCentreToTheStampRadius) {
  // The box's corners lie at √2 from its centre, so this radius gives a scale of 1 and leaves a
  // pure move to (5, 5).
  AffineMatrix m = stamp_matrix(geo::box(-1, -1, 1, 1), 5, 5, std::sqrt(2.0));
  const AffineMatrix expected{1, 0, 0, 1, 5, 5};
  for (auto [got, want] : {std::pair{m.a, expected.a},
                           {m.b, expected.b},
                           {m.d, expected.d},
                           {m.e, expected.e},
                           {m.xoff, expected.xoff},
                           {m.yoff, expected.yoff}})
    EXPECT_NEAR(got, want, 1e-12);

  // A collection of a polygon and a line: the whole bounds give the centre (10, 0), only the
  // polygon's corners are measured (farthest: (0, ±1), at hypot(10, 1)). Turned by 90 degrees,
  // the corner (0, 1) goes to r from (0, 0), straight below it.
  Geometry src = geo::collection({geo::box(0, -1, 2, 1), geo::line_string({{0, 0}, {20, 0}})});
  double r = 3.0;
  AffineMatrix t = stamp_matrix(src, 0, 0, r, {.angle = 90});
  Coord corner = geo::transform(t, {0, 1});
  double k = r / std::hypot(10.0, 1.0);
  // Relative to the centre (10, 0) the corner is (-10, 1). A quarter turn counter-clockwise takes
  // (x, y) to (-y, x), which gives (-1, -10) before scaling by k.
  EXPECT_NEAR(corner.x, -1.0 * k, 1e-12);
  EXPECT_NEAR(corner.y, -10.0 * k, 1e-12);
  // The centre of the bounds must land on the target point whatever the scale and the turn.
  Coord centre = geo::transform(t, {10, 0});
  EXPECT_NEAR(centre.x, 0.0, 1e-12);
  EXPECT_NEAR(centre.y, 0.0, 1e-12);
}

TEST(StampMatrix, ASourceWithoutPolygonsIsRefused) {
  for (const Geometry& g : {geo::line_string({{0, 0}, {1, 1}}), geo::point(1, 1),
                            geo::empty(geo::Kind::polygon), Geometry()})
    EXPECT_THROW(stamp_matrix(g, 0, 0, 1), std::invalid_argument);
  // All vertices on the centre: the radius counts as 1, so k is r itself.
  Geometry dot = geo::polygon({{2, 2}, {2, 2}, {2, 2}, {2, 2}});
  AffineMatrix m = stamp_matrix(dot, 0, 0, 7);
  EXPECT_EQ(m.a, 7.0);
  // The centre (2, 2) scaled by 7 lies at 14, so an offset of -14 brings it to 0.
  EXPECT_EQ(m.xoff, -14.0);
}

}  // namespace
}  // namespace kd_tools
