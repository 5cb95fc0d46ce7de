#include "toolbox/perforation/vent_centers.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/random.hpp"
#include "common/test_support.hpp"

namespace kd_tools {
namespace {

constexpr double PI = std::numbers::pi;
const std::optional<Geometry> NO_RAIL;

double polar_deg(const VentCenter& c, Coord o) {
  return std::atan2(c.y - o.y, c.x - o.x) * 180 / PI;
}

TEST(VentCenters, RingsStartAtTheCentroidAndGrowBySixPerRing) {
  // Diagonal 40√2: R = 28.3 + 10 holds three rings.
  const auto c = _vent_centers(geo::box(0, 0, 40, 40), "rings", 10, 15, 1, NO_RAIL);
  ASSERT_EQ(c.size(), 1u + 6 + 12 + 18);
  EXPECT_EQ(c[0], (VentCenter{20, 20, 15}));
  std::size_t at = 1;
  for (int k = 1; k <= 3; ++k) {
    const int n = 6 * k;
    for (int i = 0; i < n; ++i, ++at) {
      SCOPED_TRACE(at);
      EXPECT_NEAR(std::hypot(c[at].x - 20, c[at].y - 20), 10.0 * k, 1e-9);
      const double t = 360.0 * i / n + 15 + (k % 2 == 1 ? 180.0 / n : 0.0);
      EXPECT_NEAR(c[at].tang, t + 90, 1e-9);
      EXPECT_NEAR(std::remainder(polar_deg(c[at], {20, 20}) - t, 360.0), 0.0, 1e-9);
    }
  }
}

TEST(VentCenters, FittedLatticeSpansTheBoundsLessHalfAHole) {
  const Geometry box = geo::box(0, 0, 100, 50);
  const auto c = _vent_centers(box, "grid", 10, 0, 1, NO_RAIL, 6.0);
  // sx = 93.98: 9 steps of 10.4422...; sy = 43.98: 4 steps of 10.995.
  ASSERT_EQ(c.size(), 10u * 5u);
  EXPECT_NEAR(c[0].x, 3.01, 1e-12);
  EXPECT_NEAR(c[0].y, 3.01, 1e-12);
  EXPECT_NEAR(c[1].x - c[0].x, 93.98 / 9, 1e-12);
  EXPECT_NEAR(c[9].x, 100 - 3.01, 1e-9);
  EXPECT_NEAR(c.back().y, 50 - 3.01, 1e-9);
  EXPECT_TRUE(std::all_of(c.begin(), c.end(), [](const VentCenter& v) { return v.tang == 0; }));

  // Staggered: rows of pitch·√3/2 stretched, odd rows one centre short and half a step over.
  const auto s = _vent_centers(box, "staggered", 10, 180, 1, NO_RAIL, 6.0);
  const double dy0 = 10 * std::sqrt(3.0) / 2;
  const auto ny = static_cast<std::size_t>(43.98 / dy0);
  ASSERT_EQ(s.size(), 10 * (ny / 2 + 1) + 9 * ((ny + 1) / 2));
  EXPECT_NEAR(s[10].x, 3.01 + 93.98 / 18, 1e-9);
  EXPECT_NEAR(s[10].y, 3.01 + 43.98 / static_cast<double>(ny), 1e-9);
  EXPECT_EQ(s[10].tang, 180);

  // Too narrow for a step: one centre per row at the centroid's x; staggered odd rows empty.
  const auto thin =
      _vent_centers(geo::box(0, 0, 15, 50), "staggered", 10, 0, 1, NO_RAIL, 6.0, {0.5, 0.5});
  ASSERT_EQ(thin.size(), (ny / 2 + 1));
  for (const VentCenter& v : thin)
    EXPECT_EQ(v.x, 7.5);
}

TEST(VentCenters, QuarterTurnsWithAFitWidthMirrorTheFittedLattice) {
  const Geometry box = geo::box(0, 0, 100, 50);
  for (const char* layout : {"grid", "staggered"}) {
    const auto upright = _vent_centers(affine_transform_xy(box), layout, 10, 0, 1, NO_RAIL, 6.0);
    for (double angle : {90.0, 270.0, -90.0, 90.0 + 1e-10}) {
      SCOPED_TRACE(std::string(layout) + " " + std::to_string(angle));
      const auto c = _vent_centers(box, layout, 10, angle, 1, NO_RAIL, 6.0);
      ASSERT_EQ(c.size(), upright.size());
      for (std::size_t i = 0; i < c.size(); ++i)
        EXPECT_EQ(c[i], (VentCenter{upright[i].y, upright[i].x, angle}));
    }
  }
  // The stagger now runs along y: the first two columns.
  const auto c = _vent_centers(box, "staggered", 10, 90, 1, NO_RAIL, 6.0);
  EXPECT_EQ(c[0].x, c[1].x);
  EXPECT_NEAR(c[0].x, 3.01, 1e-12);

  // Any other angle, or no fit width, gives the turned lattice about the centroid.
  for (auto [angle, fit] : {std::pair{45.0, std::optional<double>(6.0)}, {90.0, std::nullopt}}) {
    const auto t = _vent_centers(box, "grid", 10, angle, 1, NO_RAIL, fit);
    const double r = std::hypot(100.0, 50.0) / 2 + 10;
    const auto n = static_cast<std::size_t>(r / 10) + 2;
    ASSERT_EQ(t.size(), (2 * n + 1) * (2 * n + 1));
    const VentCenter& next = t[t.size() / 2 + 1];  // i = 1 on the middle row
    EXPECT_NEAR(next.x, 50 + 10 * std::cos(angle * PI / 180), 1e-9);
    EXPECT_NEAR(next.y, 25 + 10 * std::sin(angle * PI / 180), 1e-9);
  }
}

TEST(VentCenters, PhaseShiftsTheTurnedLatticeAlongItsOwnAxes) {
  const Geometry box = geo::box(0, 0, 60, 40);
  const auto plain = _vent_centers(box, "staggered", 10, 30, 1, NO_RAIL);
  const auto moved = _vent_centers(box, "staggered", 10, 30, 1, NO_RAIL, std::nullopt, {0.5, 0.5});
  ASSERT_EQ(moved.size(), plain.size());
  const double a = 30 * PI / 180;
  const double du = 5.0;
  const double dv = 10 * std::sqrt(3.0) / 2;  // one row step
  for (std::size_t i = 0; i < plain.size(); ++i) {
    EXPECT_NEAR(moved[i].x - plain[i].x, du * std::cos(a) - dv * std::sin(a), 1e-9);
    EXPECT_NEAR(moved[i].y - plain[i].y, du * std::sin(a) + dv * std::cos(a), 1e-9);
  }
}

TEST(VentCenters, SpiralAndSunflowerStayWithinReach) {
  const Geometry box = geo::box(0, 0, 80, 60);  // R = 50 + 10
  const auto sp = _vent_centers(box, "spiral", 10, 20, 1, NO_RAIL);
  ASSERT_GT(sp.size(), 2u);
  EXPECT_EQ(sp[0], (VentCenter{40, 30, 110}));
  // The first step from the centre is 2 radians: r = 2·pitch/2π.
  const double b = 10 / (2 * PI);
  EXPECT_NEAR(std::hypot(sp[1].x - 40, sp[1].y - 30), 2 * b, 1e-12);
  EXPECT_NEAR(sp[1].tang, (2.0 + 20 * PI / 180) * 180 / PI + 90, 1e-9);

  const auto sf = _vent_centers(box, "sunflower", 10, 20, 1, NO_RAIL);
  const double c = 10 * std::sqrt(std::sqrt(3.0) / (2 * PI));
  EXPECT_NEAR(std::hypot(sf[0].x - 40, sf[0].y - 30), c * std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(polar_deg(sf[0], {40, 30}), 20, 1e-9);
  EXPECT_EQ(sf.size(), static_cast<std::size_t>(std::floor((60 / c) * (60 / c) - 0.5)) + 1);
  for (const auto* list : {&sp, &sf})
    for (const VentCenter& v : *list)
      EXPECT_LE(std::hypot(v.x - 40, v.y - 30), 60.0 + 1e-9);
}

TEST(VentCenters, RandomDrawsXYThenTheTurnOfEachKeptCentre) {
  const Geometry region = geo::polygon({{0, 0}, {50, 0}, {50, 30}, {0, 5}});
  const auto a = _vent_centers(region, "random", 4, 0, 7, NO_RAIL);
  EXPECT_EQ(a, _vent_centers(region, "random", 4, 99, 7, NO_RAIL));  // angle plays no part
  EXPECT_NE(a, _vent_centers(region, "random", 4, 0, 8, NO_RAIL));

  // Replayed: each try draws x and y over the bounds (not only the region), and a turn only when
  // no kept centre lies closer than the pitch.
  common::Random rnd(7);
  std::vector<VentCenter> replay;
  while (replay.size() < 8) {
    const double x = 50 * rnd.random();
    const double y = 30 * rnd.random();
    if (std::all_of(replay.begin(), replay.end(),
                    [&](const VentCenter& v) { return std::hypot(v.x - x, v.y - y) >= 4; }))
      replay.push_back({x, y, 360 * rnd.random()});
  }
  ASSERT_GE(a.size(), replay.size());
  EXPECT_EQ(std::vector<VentCenter>(a.begin(), a.begin() + 8), replay);

  for (std::size_t i = 0; i < a.size(); ++i)
    for (std::size_t j = i + 1; j < a.size(); ++j)
      ASSERT_GE(std::hypot(a[i].x - a[j].x, a[i].y - a[j].y), 4.0);
  // 40 · (int(950 / 16 · 1.3) + 10) tries fill the box well: far more than the region holds.
  EXPECT_GT(a.size(), 60u);
}

TEST(VentCenters, OutlineWalksTheInwardOffsetsFromOutsideIn) {
  // Rings of a box have sharp corners inside: an 18.75 box first offset by 5 leaves a ring of
  // perimeter 35 (3.5 steps round to 4), a 16.25 box one of 25 (2.5 round to 2).
  EXPECT_EQ(_vent_centers(geo::box(0, 0, 18.75, 18.75), "outline", 10, 0, 1, NO_RAIL).size(), 4u);
  EXPECT_EQ(_vent_centers(geo::box(0, 0, 16.25, 16.25), "outline", 10, 0, 1, NO_RAIL).size(), 2u);
  EXPECT_TRUE(_vent_centers(geo::box(0, 0, 100, 9), "outline", 10, 0, 1, NO_RAIL).empty());

  // A 40 × 40 box: rings at 5 (30 × 30, 12 centres) and 15 (10 × 10, 4 centres, shifted by half
  // a step along the ring).
  const auto c = _vent_centers(geo::box(0, 0, 40, 40), "outline", 10, 0, 1, NO_RAIL);
  ASSERT_EQ(c.size(), 16u);
  // GEOS decides where the offset rings start and which way they run.
  const Geometry box = geo::box(0, 0, 40, 40);
  const Geometry outer = geo::buffer(box, -5).exterior_ring();
  const Geometry inner = geo::buffer(box, -15).exterior_ring();
  EXPECT_EQ(geo::envelope(inner).bounds(), (Bounds{15, 15, 25, 25}));
  for (std::size_t i = 0; i < c.size(); ++i)
    EXPECT_NEAR(geo::distance(geo::point(c[i].x, c[i].y), i < 12 ? outer : inner), 0.0, 1e-9);
  // Each ring starts at its first vertex and runs the way it is stored; the inner one half a
  // step (5) further on.
  const Coord o0 = outer.coords()[0];
  const Coord i0 = inner.coords()[0];
  const Coord i1 = inner.coords()[1];
  EXPECT_NEAR(c[0].x, o0.x, 1e-9);
  EXPECT_NEAR(c[0].y, o0.y, 1e-9);
  EXPECT_NEAR(c[12].x, i0.x + (i1.x - i0.x) / 2, 1e-9);
  EXPECT_NEAR(c[12].y, i0.y + (i1.y - i0.y) / 2, 1e-9);
  EXPECT_NEAR(c[12].tang, std::atan2(i1.y - i0.y, i1.x - i0.x) * 180 / PI, 1e-9);
}

TEST(VentCenters, PathFollowsTheRailLines) {
  const Geometry box = geo::box(0, 0, 30, 30);
  EXPECT_TRUE(_vent_centers(box, "path", 10, 0, 1, NO_RAIL).empty());
  for (const char* other : {"cracks", "flow lines", "Grid", ""})
    EXPECT_TRUE(_vent_centers(box, other, 10, 0, 1, geo::line_string({{0, 0}, {1, 0}})).empty());

  // A rail along x at y = 15: the base line is row 0, unshifted, heading along +x.
  const auto c = _vent_centers(box, "path", 10, 0, 1, geo::line_string({{0, 15}, {30, 15}}));
  const double len = 30 + 2 * (std::hypot(30.0, 30.0) + 20);
  const double st = len / std::round(len / 10);
  EXPECT_NEAR(c[0].x, -(std::hypot(30.0, 30.0) + 20), 1e-9);
  EXPECT_EQ(c[0].y, 15);
  EXPECT_NEAR(c[0].tang, 0.0, 1e-12);
  EXPECT_NEAR(c[1].x - c[0].x, st, 1e-9);
  const auto row1 = std::find_if(c.begin(), c.end(), [](const VentCenter& v) { return v.y != 15; });
  ASSERT_NE(row1, c.end());
  EXPECT_NEAR(row1->y, 25, 1e-9);  // the left offset, one pitch over
}

TEST(VentCenters, RefusesPitchesItCannotStepByAndAnswersEmptyRegionsWithNothing) {
  const Geometry box = geo::box(0, 0, 10, 10);
  EXPECT_THROW_MSG(_vent_centers(box, "grid", 0, 0, 1, NO_RAIL), std::domain_error,
                   "division by zero");
  for (double pitch : {-1.0, std::nan(""), HUGE_VAL})
    EXPECT_THROW(_vent_centers(box, "rings", pitch, 0, 1, NO_RAIL), std::invalid_argument) << pitch;
  for (const char* layout : {"grid", "random", "outline", "sunflower"})
    EXPECT_TRUE(_vent_centers(geo::empty(geo::Kind::polygon), layout, 5, 0, 1, NO_RAIL).empty());
  // A turned lattice or a sunflower of millions of centres is refused before it is laid out.
  EXPECT_THROW(_vent_centers(box, "grid", 0.005, 0, 1, NO_RAIL), std::invalid_argument);
  EXPECT_THROW(_vent_centers(box, "sunflower", 0.005, 0, 1, NO_RAIL), std::invalid_argument);
  EXPECT_THROW(_vent_centers(box, "random", 0.005, 0, 1, NO_RAIL), std::invalid_argument);
}

TEST(AffineTransformXY, MirrorsInTheDiagonal) {
  const Geometry g = geo::polygon({{0, 0}, {4, 0}, {4, 1}, {0, 0}});
  EXPECT_EQ(affine_transform_xy(g).exterior_ring().coords(),
            (geo::Coords{{0, 0}, {0, 4}, {1, 4}, {0, 0}}));
  EXPECT_EQ(affine_transform_xy(geo::point(2, 3)).xy(), (Coord{3, 2}));
}

}  // namespace
}  // namespace kd_tools
