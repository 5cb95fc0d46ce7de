#include "dxf/path.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dxf/testing.hpp"

namespace dxf {
namespace {

using testing::drawing;
using testing::Tags;
constexpr double PI = std::numbers::pi;

std::vector<Entity> entities(const std::string& ents, const std::string& blocks = {}) {
  return read_text(drawing(ents, blocks)).modelspace();
}

Path path_of(const std::string& ent) {
  return to_path(entities(ent).at(0));
}

double distance_to_polyline(Vec3 p, const std::vector<Vec3>& line) {
  double best = INFINITY;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    Vec3 a = line[i], ab = line[i + 1] - a;
    double len2 = dot(ab, ab);
    double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, norm(p - (a + ab * t)));
  }
  return best;
}

// Largest distance from the exact curve, sampled at 1000 parameters, to its flattening.
template <class Curve>
double worst_gap(Curve curve, double t0, double t1, const std::vector<Vec3>& flat) {
  double worst = 0;
  for (int k = 0; k <= 1000; ++k)
    worst = std::max(worst, distance_to_polyline(curve(t0 + (t1 - t0) * k / 1000.0), flat));
  return worst;
}

TEST(Flatten, BulgeOfOneIsTheSemicircleBelowTheChord) {
  for (double bulge : {1.0, -1.0}) {
    Path p = path_of(testing::lwpolyline({{0, 0, bulge}, {10, 0}}, false));
    ASSERT_EQ(p.pieces.size(), 1u);
    std::vector<Vec3> pts = p.pieces[0].flatten(0.02);
    EXPECT_EQ(pts.front(), (Vec3{0, 0, 0}));
    EXPECT_EQ(pts.back(), (Vec3{10, 0, 0}));
    double side = bulge > 0 ? -1 : 1;  // counter-clockwise from left to right passes below
    for (Vec3 q : pts) {
      EXPECT_NEAR(norm(q - Vec3{5, 0, 0}), 5.0, 1e-9);
      EXPECT_GE(q.y * side, -1e-9);
    }
    auto exact = [&](double t) { return Vec3{5 - 5 * std::cos(t), side * 5 * std::sin(t), 0}; };
    EXPECT_LE(worst_gap(exact, 0, PI, pts), 0.02);
    EXPECT_LE(distance_to_polyline({5, side * 5, 0}, pts), 0.02);
  }
  // A smaller bulge: the sagitta is bulge * chord / 2.
  std::vector<Vec3> pts =
      path_of(testing::lwpolyline({{0, 0, 0.5}, {10, 0}}, false)).pieces[0].flatten(0.001);
  double lowest = 0;
  for (Vec3 q : pts)
    lowest = std::min(lowest, q.y);
  EXPECT_NEAR(lowest, -2.5, 0.001);
}

TEST(Flatten, BulgeTooSmallToBendItsSegmentDrawsItStraight) {
  struct Case {
    double bulge;
    Vec3 a, b;
  };
  const Case cases[] = {
      {1e-20, {0, 0, 0}, {10, 0, 0}},
      {-1e-20, {0, 0, 0}, {10, 0, 0}},
      {1e-300, {0, 0, 0}, {10, 0, 0}},
      {5e-324, {0, 0, 0}, {10, 0, 0}},
      {1e-12, {1e6, 1e6, 0}, {1e6 + 10, 1e6 + 10, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bulge);
    Path p = path_of(testing::lwpolyline({{c.a.x, c.a.y, c.bulge}, {c.b.x, c.b.y}}, false));
    ASSERT_EQ(p.pieces.size(), 1u);
    // Even a bound far below the sagitta's precision gives the one chord, never a chord count
    // taken from a vanishing step.
    for (double tol : {0.02, 1e-9}) {
      std::vector<Vec3> pts = p.pieces[0].flatten(tol, 100);
      EXPECT_EQ(pts, (std::vector<Vec3>{c.a, c.b}));
    }
  }
  // A small bulge that still bends the segment stays an arc through its midpoint.
  std::vector<Vec3> pts =
      path_of(testing::lwpolyline({{0, 0, 1e-3}, {10, 0}}, false)).pieces[0].flatten(1e-4);
  EXPECT_GT(pts.size(), 2u);
  EXPECT_LE(distance_to_polyline({5, -5e-3, 0}, pts), 1e-4);
}

TEST(Flatten, CircleChordsStayWithinTheBound) {
  Path p = path_of(testing::circle(3, 4, 10));
  ASSERT_EQ(p.pieces.size(), 1u);
  EXPECT_TRUE(p.pieces[0].closed());
  std::vector<Vec3> pts = p.pieces[0].flatten(0.02);
  EXPECT_EQ(pts.front(), pts.back());
  EXPECT_GT(pts.size(), 20u);
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    Vec3 mid = (pts[i] + pts[i + 1]) * 0.5;
    EXPECT_LE(10 - norm(mid - Vec3{3, 4, 0}), 0.02);
  }
  // A finer bound gives more chords.
  EXPECT_GT(p.pieces[0].flatten(0.002).size(), pts.size());
  // A bound far too fine for the budget of vertices is refused, not followed.
  EXPECT_EQ(p.pieces[0].flatten(0.02, pts.size()).size(), pts.size());
  EXPECT_THROW(p.pieces[0].flatten(0.02, pts.size() - 1), TooComplexError);
  EXPECT_THROW(p.pieces[0].flatten(0.0), Error);
}

TEST(Flatten, EllipseStaysWithinTheBoundOfTheExactCurve) {
  std::string e = Tags()(0, "ELLIPSE")(8, "0")
                      .point(10, 5.0, 5.0, 0.0)
                      .point(11, 30.0, 40.0, 0.0)(40, 0.3)(41, 0.5)(42, 5.5);
  Path p = path_of(e);
  std::vector<Vec3> pts = p.pieces[0].flatten(0.02);
  Vec3 u{30, 40, 0}, v{-12, 9, 0};
  auto exact = [&](double t) { return Vec3{5, 5, 0} + u * std::cos(t) + v * std::sin(t); };
  EXPECT_LE(worst_gap(exact, 0.5, 5.5, pts), 0.02);
  EXPECT_LT(norm(pts.front() - exact(0.5)), 1e-12);
  EXPECT_LT(norm(pts.back() - exact(5.5)), 1e-12);
  EXPECT_FALSE(p.pieces[0].closed());
}

// Rational B-spline evaluation straight from the Cox–de Boor basis functions.
Vec3 nurbs_point(int p, const std::vector<double>& U, const std::vector<Vec3>& P,
                 const std::vector<double>& W, double t) {
  std::size_t n = P.size();
  auto basis = [&](auto&& self, std::size_t i, int k) -> double {
    if (k == 0) {
      bool last = t == U[n] && U[i] < U[i + 1] && U[i + 1] == U[n];
      return (U[i] <= t && t < U[i + 1]) || last ? 1.0 : 0.0;
    }
    double a = U[i + k] > U[i] ? (t - U[i]) / (U[i + k] - U[i]) * self(self, i, k - 1) : 0.0;
    double b = U[i + k + 1] > U[i + 1]
                   ? (U[i + k + 1] - t) / (U[i + k + 1] - U[i + 1]) * self(self, i + 1, k - 1)
                   : 0.0;
    return a + b;
  };
  Vec3 sum;
  double wsum = 0;
  for (std::size_t i = 0; i < n; ++i) {
    double b = basis(basis, i, p) * W[i];
    sum = sum + P[i] * b;
    wsum += b;
  }
  return sum * (1.0 / wsum);
}

std::string spline_entity(int degree, const std::vector<double>& knots,
                          const std::vector<Vec3>& ctrl, const std::vector<double>& weights,
                          int flags = 4) {
  Tags t;
  t(0, "SPLINE")(8, "0")(100, "AcDbSpline")
      .point(210, 0.0, 0.0, 1.0)(70, flags)(71, degree)(72, static_cast<int>(knots.size()))(
          73, static_cast<int>(ctrl.size()))(74, 0);
  for (double k : knots)
    t(40, k);
  for (double w : weights)
    t(41, w);
  for (Vec3 c : ctrl)
    t.point(10, c.x, c.y, c.z);
  return t;
}

TEST(Flatten, WeightedSplineStaysWithinTheBoundOfTheExactCurve) {
  // A cubic with uneven knots and strong weights.
  std::vector<double> U = {0, 0, 0, 0, 1, 1.5, 4, 4, 4, 4};
  std::vector<Vec3> P = {{0, 0, 0},    {10, 30, 0}, {40, 35, 0},
                         {50, -20, 0}, {80, 0, 0},  {90, 40, 0}};
  std::vector<double> W = {1, 4, 0.3, 2, 0.7, 1};
  std::vector<Vec3> pts = path_of(spline_entity(3, U, P, W)).pieces[0].flatten(0.02);
  auto exact = [&](double t) { return nurbs_point(3, U, P, W, t); };
  EXPECT_LE(worst_gap(exact, 0, 4, pts), 0.02);
  EXPECT_THROW(path_of(spline_entity(3, U, P, W)).pieces[0].flatten(1e-6, 1000), TooComplexError);
  EXPECT_LT(norm(pts.front() - P.front()), 1e-12);
  EXPECT_LT(norm(pts.back() - P.back()), 1e-12);

  // The rational quadratic circle: every vertex of the flattening lies on the circle.
  const double h = std::sqrt(0.5);
  std::vector<double> Uc = {0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 4};
  std::vector<Vec3> Pc = {{10, 0, 0},    {10, 10, 0}, {0, 10, 0},   {-10, 10, 0}, {-10, 0, 0},
                          {-10, -10, 0}, {0, -10, 0}, {10, -10, 0}, {10, 0, 0}};
  std::vector<double> Wc = {1, h, 1, h, 1, h, 1, h, 1};
  SubPath circle = path_of(spline_entity(2, Uc, Pc, Wc, 5)).pieces[0];
  EXPECT_TRUE(circle.closed());
  std::vector<Vec3> cpts = circle.flatten(0.02);
  for (Vec3 q : cpts)
    EXPECT_NEAR(norm(q), 10.0, 1e-9);
  auto round = [](double t) { return Vec3{10 * std::cos(t), 10 * std::sin(t), 0}; };
  EXPECT_LE(worst_gap(round, 0, 2 * PI, cpts), 0.02);
}

TEST(Flatten, FitPointSplinePassesThroughItsPoints) {
  std::vector<Vec3> fit = {{0, 0, 0}, {10, 5, 0}, {20, 0, 0}, {30, 8, 0}};
  Tags t;
  t(0, "SPLINE")(8, "0")(70, 8)(71, 3)(72, 0)(73, 0)(74, 4);
  for (Vec3 f : fit)
    t.point(11, f.x, f.y, f.z);
  std::vector<Vec3> pts = path_of(t).pieces[0].flatten(0.01);
  for (Vec3 f : fit)
    EXPECT_LT(distance_to_polyline(f, pts), 1e-9);
  EXPECT_EQ(pts.front(), fit.front());
  EXPECT_EQ(pts.back(), fit.back());
}

struct Shape {
  std::size_t pieces;
  bool closed;
  Vec3 start;
  Vec3 end;
};

Shape shape(const Path& p) {
  const SubPath& s = p.pieces.front();
  std::vector<Vec3> pts = s.flatten(0.01);
  return {p.pieces.size(), s.closed(), pts.front(), pts.back()};
}

TEST(Convert, GivesPiecesEndsAndTheClosedFlag) {
  struct Case {
    const char* name;
    std::string entity;
    Shape want;
  };
  const Vec3 o{0, 0, 0};
  std::vector<Case> cases = {
      {"line", testing::line(1, 2, 3, 4), {1, false, {1, 2, 0}, {3, 4, 0}}},
      {"arc", testing::arc(0, 0, 10, 90, 0), {1, false, {0, 10, 0}, {10, 0, 0}}},
      {"arc across 0", testing::arc(0, 0, 10, 270, 90), {1, false, {0, -10, 0}, {0, 10, 0}}},
      {"circle", testing::circle(0, 0, 10), {1, true, {10, 0, 0}, {10, 0, 0}}},
      {"mirrored circle",
       testing::circle(5, 0, 1) + Tags().point(210, 0.0, 0.0, -1.0).str(),
       {1, true, {-6, 0, 0}, {-6, 0, 0}}},
      {"mirrored arc",
       testing::arc(0, 0, 10, 0, 90) + Tags().point(210, 0.0, 0.0, -1.0).str(),
       {1, false, {-10, 0, 0}, {0, 10, 0}}},
      {"closed lwpolyline", testing::square(0, 0, 10), {1, true, o, o}},
      {"open lwpolyline",
       testing::lwpolyline({{0, 0}, {10, 0}, {10, 10}}, false),
       {1, false, o, {10, 10, 0}}},
      {"2-D polyline",
       Tags()(0, "POLYLINE")(8, "0")(66, 1)(70, 1)
           .point(10, 0.0, 0.0, 2.0)
           .raw(Tags()(0, "VERTEX")(8, "0").point(10, 1.0, 1.0)(42, 1.0))
           .raw(Tags()(0, "VERTEX")(8, "0").point(10, 3.0, 1.0))(0, "SEQEND"),
       {1, true, {1, 1, 2}, {1, 1, 2}}},
      {"3-D polyline",
       Tags()(0, "POLYLINE")(8, "0")(66, 1)(70, 8)
           .raw(Tags()(0, "VERTEX")(8, "0").point(10, 1.0, 1.0, 5.0)(70, 32))
           .raw(Tags()(0, "VERTEX")(8, "0").point(10, 3.0, 1.0, 7.0)(70, 32))(0, "SEQEND"),
       {1, false, {1, 1, 5}, {3, 1, 7}}},
      {"trace",
       Tags()(0, "TRACE")(8, "0")
           .point(10, 0.0, 0.0)
           .point(11, 4.0, 0.0)
           .point(12, 0.0, 1.0)
           .point(13, 4.0, 1.0),
       {1, true, o, o}},
      {"helix",
       spline_entity(1, {0, 0, 1, 1}, {{0, 0, 0}, {5, 0, 3}}, {}, 0) +
           Tags()(100, "AcDbHelix").point(10, 9.0, 9.0, 9.0)(40, 7.0).str(),
       {1, false, o, {5, 0, 3}}},
  };
  for (const Case& c : cases) {
    Shape got = shape(path_of(c.entity));
    EXPECT_EQ(got.pieces, c.want.pieces) << c.name;
    EXPECT_EQ(got.closed, c.want.closed) << c.name;
    EXPECT_LT(norm(got.start - c.want.start), 1e-12) << c.name;
    EXPECT_LT(norm(got.end - c.want.end), 1e-12) << c.name;
  }
}

TEST(Convert, TraceGoesRoundItsCornersInZigZagOrder) {
  std::string t = Tags()(0, "TRACE")(8, "0")
                      .point(10, 0.0, 0.0)
                      .point(11, 4.0, 0.0)
                      .point(12, 0.0, 1.0)
                      .point(13, 4.0, 1.0);
  std::vector<Vec3> pts = path_of(t).pieces[0].flatten(1);
  EXPECT_EQ(pts, (std::vector<Vec3>{{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
}

TEST(Convert, MultipolygonGivesOnePiecePerBoundary) {
  Tags t;
  t(0, "MPOLYGON")(8, "0")(100, "AcDbMPolygon")(70, 1)
      .point(10, 0.0, 0.0, 0.0)
      .point(210, 0.0, 0.0, 1.0)(2, "")(71, 1)(91, 2);
  // A polyline boundary: square 0..10 with a bulged top edge.
  t(92, 3)(72, 1)(73, 1)(93, 4)
      .point(10, 0.0, 0.0)(42, 0.0)
      .point(10, 10.0, 0.0)(42, 0.0)
      .point(10, 10.0, 10.0)(42, 1.0)
      .point(10, 0.0, 10.0)(42, 0.0);
  // An edge boundary: a line and a clockwise half circle of radius 2 round (5, 5).
  t(92, 0)(93, 2)(72, 1)
      .point(10, 3.0, 5.0)
      .point(11, 7.0, 5.0)(72, 2)
      .point(10, 5.0, 5.0)(40, 2.0)(50, 0.0)(51, 180.0)(73, 0);
  t(75, 0)(76, 1)(11, 0.0)(21, 0.0)(99, 0);
  Path p = path_of(t);
  ASSERT_EQ(p.pieces.size(), 2u);
  for (const SubPath& s : p.pieces)
    EXPECT_TRUE(s.closed());
  std::vector<Vec3> outer = p.pieces[0].flatten(0.01);
  double top = 0;
  for (Vec3 q : outer)
    top = std::max(top, q.y);
  EXPECT_NEAR(top, 15.0, 0.01);  // the bulge of 1 adds a half circle of radius 5
  std::vector<Vec3> hole = p.pieces[1].flatten(0.01);
  double low = 10;
  for (Vec3 q : hole)
    low = std::min(low, q.y);
  EXPECT_NEAR(low, 3.0, 0.01);  // clockwise from 0 to -180 degrees passes below the centre
}

TEST(Convert, ResolvesReferenceTransformsWithoutApproximation) {
  // A circle in a block inserted with unequal scales becomes an exact ellipse.
  std::vector<Entity> ms =
      entities(testing::insert("B", 100, 0, "0", Tags()(41, 3.0)(42, 1.0)(50, 90.0)),
               testing::block("B", testing::circle(0, 0, 10)));
  Entity circle = ms[0].expand().at(0);
  std::vector<Vec3> pts = to_path(circle).pieces[0].flatten(0.02);
  auto exact = [](double t) { return Vec3{100 - 10 * std::sin(t), 30 * std::cos(t), 0}; };
  EXPECT_LE(worst_gap(exact, 0, 2 * PI, pts), 0.02);
  for (Vec3 q : pts) {
    double r = std::hypot((q.x - 100) / 10, q.y / 30);
    EXPECT_LE(r, 1.0 + 1e-12);
  }
}

TEST(Convert, RefusesWhatHasNoContour) {
  std::vector<std::string> refused = {
      Tags()(0, "POLYLINE")(8, "0")(70, 64)(71, 3)(72, 1).raw(
          Tags()(0, "VERTEX")(8, "0").point(10, 0.0, 0.0)(70, 192))(0, "SEQEND"),
      Tags()(0, "POLYLINE")(8, "0")(70, 16)(71, 2)(72, 2).raw(
          Tags()(0, "VERTEX")(8, "0").point(10, 0.0, 0.0)(70, 64))(0, "SEQEND"),
      Tags()(0, "3DSOLID")(8, "0")(1, "data"),
      Tags()(0, "TEXT")(8, "0").point(10, 0.0, 0.0)(1, "hello"),
      testing::insert("B", 0, 0),
      testing::circle(0, 0, 0),
      Tags()(0, "LWPOLYLINE")(8, "0")(90, 0)(70, 1),
      spline_entity(3, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {}),
      spline_entity(2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, {1, -1, 1}),
      Tags()(0, "SPLINE")(8, "0")(71, 3),
      Tags()(0, "MPOLYGON")(8, "0")(91, 1)(92, 0)(93, 1)(72, 9),
  };
  std::string blocks = testing::block("B", "");
  for (const std::string& text : refused) {
    std::vector<Entity> es = entities(text, blocks);
    ASSERT_EQ(es.size(), 1u) << text;
    EXPECT_THROW(to_path(es[0]), ConversionError) << text;
  }
  // Numbers that overflow once a reference is applied never reach the geometry.
  std::vector<Entity> ms = entities(testing::insert("B", 0, 0, "0", Tags()(41, 1e300)),
                                    testing::block("B", testing::circle(0, 0, 1e300)));
  EXPECT_THROW(to_path(ms[0].expand().at(0)), ConversionError);
}

}  // namespace
}  // namespace dxf
