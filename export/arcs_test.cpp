#include "export/arcs.hpp"

#include <cmath>
#include <numbers>

#include "common/test_support.hpp"

namespace twk_arcs {
namespace {

constexpr double PI = std::numbers::pi;

// n points from angle a0 in steps of `step` radians on a circle.
Points on_circle(double cx, double cy, double r, std::size_t n, double a0, double step) {
  Points p;
  for (std::size_t k = 0; k < n; ++k) {
    double a = a0 + step * static_cast<double>(k);
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

Points regular(double r, std::size_t n) {
  return on_circle(0, 0, r, n, 0.0, 2 * PI / n);
}

Points reversed(Points p) {
  return {p.rbegin(), p.rend()};
}

TEST(FitRing, CircleFoundWithOrWithoutClosingPointAndInEitherDirection) {
  Points ccw = on_circle(5, 3, 10, 64, 0.0, 2 * PI / 64);
  Points closed = ccw;
  closed.push_back(ccw.front());
  for (const Points& p : {ccw, closed, reversed(closed)}) {
    Shape s = fit_ring(p);
    ASSERT_EQ(s.kind, "circle");
    EXPECT_NEAR(s.circle.cx, 5.0, 1e-9);
    EXPECT_NEAR(s.circle.cy, 3.0, 1e-9);
    EXPECT_NEAR(s.circle.r, 10.0, 1e-9);
  }
  EXPECT_EQ(fit_ring(regular(0.25, 8)).kind, "circle");
}

TEST(FitRing, PolygonsOnACircleStayPolygons) {
  // Seven points are too few for the circle test; the chords of the 7- and 16-gon of radius 10
  // stray too far from the circle.
  Points seven = regular(0.25, 7);
  Points seven_closed = seven;
  seven_closed.push_back(seven.front());
  EXPECT_EQ(fit_ring(seven).kind, "poly");
  EXPECT_EQ(fit_ring(seven_closed).kind, "poly");
  for (std::size_t n : {7u, 16u}) {
    Shape s = fit_ring(regular(10, n));
    ASSERT_EQ(s.kind, "poly");
    ASSERT_EQ(s.vertices.size(), n);
    for (const Vertex& v : s.vertices)
      EXPECT_EQ(v.bulge, 0.0);
  }
}

TEST(FitRing, TinyHeptagonIsOneArcAndOneSegment) {
  Shape s = fit_ring(regular(0.05, 7));
  ASSERT_EQ(s.kind, "poly");
  ASSERT_EQ(s.vertices.size(), 2u);
  EXPECT_NEAR(s.vertices[0].bulge, std::tan(6 * 2 * PI / 7 / 4), 1e-9);
  EXPECT_NEAR(s.vertices[0].bulge, 4.38, 0.01);
  EXPECT_EQ(s.vertices[1].bulge, 0.0);
}

TEST(FitRing, CornersKeptStartingAtTheSharpest) {
  struct Case {
    Points ring;
    Vertices want;
  };
  const Case cases[] = {
      {{{0, 0}, {100, 0}, {100, 50}, {0, 50}, {0, 0}},
       {{0, 0, 0}, {100, 0, 0}, {100, 50, 0}, {0, 50, 0}}},
      {{{0, 0}, {10, 0}, {3, 7}}, {{10, 0, 0}, {3, 7, 0}, {0, 0, 0}}},
      {{{0, 0}, {5, 0}, {0, 0}}, {{0, 0, 0}, {5, 0, 0}}},
      {{{2, 3}}, {{2, 3, 0}}},
  };
  for (const Case& c : cases) {
    Shape s = fit_ring(c.ring);
    EXPECT_EQ(s.kind, "poly");
    EXPECT_EQ(s.vertices, c.want);
  }
}

TEST(FitOpen, StraightRunsAndDoublingBack) {
  EXPECT_EQ(fit_open({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}), (Vertices{{0, 0, 0}, {4, 0, 0}}));
  EXPECT_EQ(fit_open({{0, 0}, {2, 0}, {1, 0}, {3, 0}}),
            (Vertices{{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(fit_open({{0, 0}, {1, 1}}), (Vertices{{0, 0, 0}, {1, 1, 0}}));
  EXPECT_EQ(fit_open({{7, 8}}), (Vertices{{7, 8, 0}}));
}

TEST(FitOpen, HalfCircleIsOneArcUnlessChordsAreTooLong) {
  Points half = on_circle(0, 0, 10, 41, 0.0, PI / 40);
  Vertices v = fit_open(half);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NEAR(v[0].bulge, 1.0, 1e-9);
  EXPECT_EQ(v[1].bulge, 0.0);
  EXPECT_EQ(v[1].x, half.back().x);  // end points are the given points, unmoved
  EXPECT_NEAR(fit_open(reversed(half))[0].bulge, -1.0, 1e-9);

  // Chords of 1.57 mm stray 0.0308 mm from the arc, above the 0.03 allowed.
  Vertices coarse = fit_open(on_circle(0, 0, 10, 21, 0.0, PI / 20));
  ASSERT_EQ(coarse.size(), 21u);
  for (const Vertex& x : coarse)
    EXPECT_EQ(x.bulge, 0.0);
}

TEST(FitOpen, NoArcSweepsMoreThan350Degrees) {
  const double step = 4 * PI / 180;
  Vertices v = fit_open(on_circle(0, 0, 10, 89, 0.0, step));  // 352 degrees
  ASSERT_EQ(v.size(), 3u);
  EXPECT_NEAR(v[0].bulge, std::tan(87 * PI / 180), 1e-6);
  EXPECT_EQ(v[1].bulge, 0.0);

  Vertices full = fit_open(on_circle(0, 0, 10, 91, 0.0, step));  // 360 degrees, open
  ASSERT_EQ(full.size(), 3u);
  EXPECT_NEAR(full[0].bulge, std::tan(87 * PI / 180), 1e-6);
  EXPECT_NEAR(full[1].bulge, std::tan(3 * PI / 180), 1e-9);
}

TEST(FitOpen, ToleranceDecidesAnArc) {
  // One point 0.02 mm off the circle: an arc at tol 0.03, no arc at 0.01.
  Points p = on_circle(0, 0, 50, 9, 0.0, PI / 64);
  p[1].x += 0.02 * std::cos(PI / 64);
  p[1].y += 0.02 * std::sin(PI / 64);
  EXPECT_EQ(fit_open(p, 0.03).size(), 2u);
  EXPECT_GT(fit_open(p, 0.01).size(), 2u);
}

TEST(Arcs, EmptyInputIsAnError) {
  EXPECT_THROW_MSG(fit_open({}), std::invalid_argument,
                   "fit_open: a polyline needs at least one point");
  EXPECT_THROW_MSG(fit_ring({}), std::invalid_argument,
                   "fit_ring: a ring needs at least one point");
}

TEST(PolyPoints, HalfCircleBelowOrAboveTheChord) {
  Points below = poly_points({{0, 0, 1.0}, {2, 0, 0.0}}, false);
  ASSERT_EQ(below.size(), 63u);
  EXPECT_EQ(below.front(), (Point{0, 0}));
  EXPECT_EQ(below.back(), (Point{2, 0}));
  EXPECT_NEAR(below[31].x, 1.0, 1e-12);
  EXPECT_NEAR(below[31].y, -1.0, 1e-12);
  for (const Point& p : below)
    EXPECT_NEAR(std::hypot(p.x - 1, p.y), 1.0, 1e-12);

  Points above = poly_points({{0, 0, -1.0}, {2, 0, 0.0}}, false);
  EXPECT_NEAR(above[31].y, 1.0, 1e-12);
  EXPECT_EQ(poly_points({{0, 0, 1.0}, {0.05, 0, 0.0}}, false).size(), 3u);  // steps = 2
}

TEST(PolyPoints, StraightSpansAndEmptyLists) {
  Vertices sq{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  EXPECT_EQ(poly_points(sq), (Points{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_EQ(poly_points(sq, false), (Points{{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_TRUE(poly_points({}).empty());
  EXPECT_THROW_MSG(poly_points({}, false), std::invalid_argument,
                   "poly_points: an open polyline needs at least one vertex");
  EXPECT_THROW_MSG(poly_points({{1, 1, 0.5}, {1, 1, 0}}, false), std::invalid_argument,
                   "poly_points: a bulge on a segment of zero length has no arc");
}

TEST(PolyPoints, FittedRingExpandsBackOntoTheCircle) {
  // Seven points on a small circle come back as arcs through them, sampled every 0.001 mm, with
  // at most a side of the heptagon between two samples (the fit may keep a side straight where
  // it stays within the tolerance), and every sample on the circle.
  Points pts = regular(0.05, 7);
  Points back = poly_points(fit_ring(pts).vertices, true, 0.001);
  ASSERT_GT(back.size(), 100u);
  const double side = 2 * 0.05 * std::sin(PI / 7);
  for (std::size_t k = 0; k < back.size(); ++k) {
    const Point& p = back[k];
    const Point& next = back[(k + 1) % back.size()];
    EXPECT_LE(std::abs(std::hypot(p.x, p.y) - 0.05), 1e-12);
    EXPECT_LE(std::hypot(next.x - p.x, next.y - p.y), side + 1e-12) << k;
  }
}

TEST(FitCircle, DependentColumnsGiveTheMinimumNormSolution) {
  // Every point at the origin: the system is all zeros; the minimum-norm answer is 0, 0, 0.
  CircleFit f = _fit_circle({{0, 0}, {0, 0}, {0, 0}});
  EXPECT_EQ(f.r, 0.0);
  EXPECT_NEAR(f.cx, 0.0, 1e-15);
  EXPECT_NEAR(f.cy, 0.0, 1e-15);
  // A ring of one repeated point sweeps no angle, so it is no circle.
  EXPECT_EQ(fit_ring(Points(9, Point{3, 3})).kind, "poly");
}

}  // namespace
}  // namespace twk_arcs
