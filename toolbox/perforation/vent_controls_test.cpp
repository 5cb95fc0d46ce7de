/*
 * Checks how vent_ctrl turns a geometry and options into a control, and what lists of controls do
 * at a point. A list goes to _ctrl_value for faded multipliers, to _ctrl_amount for angle and
 * morph, and to _ctrl_warp for moved points, while _ctrl_anchor gives the anchor and distance of a
 * single control. The expected numbers follow from small geometries near the origin. The last test
 * shares one list between threads and expects equal results from each.
 */
#include "toolbox/perforation/vent_controls.hpp"

#include <cmath>
#include <stdexcept>
#include <thread>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

const Geometry ORIGIN = geo::point(0, 0);

// A closed linear ring and a multi polygon fall to the point kind even though they enclose area,
// so they get neither a ring nor prepared geometry.
TEST(VentCtrl, KindsFieldsAndTheirLimits) {
  struct Case {
    Geometry geom;
    CtrlKind kind;
    const char* name;
  } cases[] = {
      {geo::box(0, 0, 5, 5), CtrlKind::zone, "zone"},
      {geo::line_string({{0, 0}, {1, 0}}), CtrlKind::line, "line"},
      {ORIGIN, CtrlKind::point, "point"},
      {geo::linear_ring({{0, 0}, {1, 0}, {1, 1}}), CtrlKind::point, "point"},
      {geo::multi_polygon({geo::box(0, 0, 1, 1)}), CtrlKind::point, "point"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const VentControl v = vent_ctrl(c.geom);
    EXPECT_EQ(v.kind(), c.kind);
    EXPECT_EQ(v.kind_name(), c.name);
    EXPECT_EQ(v.line().has_value(), c.kind == CtrlKind::line);
    EXPECT_EQ(v.ring().has_value(), c.kind == CtrlKind::zone);
    EXPECT_EQ(v.has_prep(), c.kind == CtrlKind::zone);
  }

  // Construction limits the options: a range of 0, below 0 or NaN becomes 0.01, morph is held to
  // 0..1, and side is cut towards zero, so 0.7 gives 0 and -1.9 gives -1. The 50.0 in the last two
  // rows is the range when none is given.
  struct Limit {
    VentCtrlOptions options;
    double range, morph;
    long long side;
  } limits[] = {
      {{.rng = 0}, 0.01, 0.0, 0},
      {{.rng = -4, .morph = 1.7}, 0.01, 1.0, 0},
      {{.rng = std::nan(""), .morph = -0.5}, 0.01, 0.0, 0},
      {{.side = 0.7}, 50.0, 0.0, 0},
      {{.side = -1.9, .morph = 0.25}, 50.0, 0.25, -1},
  };
  for (const auto& l : limits) {
    const VentControl v = vent_ctrl(ORIGIN, l.options);
    EXPECT_EQ(v.range(), l.range);
    EXPECT_EQ(v.morph(), l.morph);
    EXPECT_EQ(v.side(), l.side);
  }
  EXPECT_THROW(vent_ctrl(ORIGIN, {.side = std::nan("")}), std::domain_error);
  EXPECT_THROW(vent_ctrl(geo::empty(geo::Kind::line_string), {.infinite = true}),
               std::invalid_argument);
  // A point control on something that is not one point fails where it is evaluated.
  const VentControl many = vent_ctrl(geo::multi_point({{0, 0}, {1, 1}}), {.size = 0.5});
  EXPECT_THROW(_ctrl_value({many}, CtrlField::size, 0, 0), std::invalid_argument);
}

// With size 0.5 and range 10, the multiplier is 0.5 + 0.5 · tb. At 2.5 the linear curve has tb =
// 0.25, giving 0.625; the default one has 6t⁵ - 15t⁴ + 10t³ = 0.103515625 at t = 0.25. Both agree
// at 5, so that distance alone cannot tell them apart. A missing tb means no control reaches the
// point, unlike tb = 0 at the anchor.
TEST(VentCtrl, FadesFromTheAnchorToTheRange) {
  const VentControl smooth = vent_ctrl(ORIGIN, {.size = 0.5, .rng = 10});
  const VentControl linear = vent_ctrl(ORIGIN, {.size = 0.5, .rng = 10, .curve = "linear"});
  const VentControl hard = vent_ctrl(ORIGIN, {.size = 0.5, .rng = 10, .hard = true});
  struct Case {
    const VentControl* c;
    double x;
    double mult;
    std::optional<double> tb;
  } cases[] = {
      {&smooth, 5, 0.75, 0.5},
      {&linear, 5, 0.75, 0.5},
      {&smooth, 2.5, 0.5517578125, 0.103515625},
      {&linear, 2.5, 0.625, 0.25},
      {&smooth, 0, 0.5, 0.0},
      {&smooth, 10, 1.0, std::nullopt},  // the range itself is out of reach
      {&hard, 9.999, 0.5, 0.0},
      {&hard, 10, 1.0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    const CtrlValue v = _ctrl_value({*c.c}, CtrlField::size, c.x, 0);
    EXPECT_DOUBLE_EQ(v.mult, c.mult);
    EXPECT_EQ(v.tb, c.tb);
  }
  EXPECT_GT(_ctrl_value({smooth}, CtrlField::size, 9.999, 0).mult, 0.99);
  EXPECT_LT(_ctrl_value({smooth}, CtrlField::size, 9.999, 0).mult, 1.0);
}

TEST(VentCtrl, OverlappingControlsCombine) {
  auto at = [](double size, double angle, double morph) {
    return vent_ctrl(ORIGIN, {.size = size, .hard = true, .angle = angle, .morph = morph});
  };
  // Two equal shrinking controls give 0.5, not the product 0.25, while 2.0 against 0.5 cancels to
  // 1.0. Angles add with their signs, 30 - 10 = 20, and morph takes the larger amount, 0.6 rather
  // than the sum 0.9.
  EXPECT_EQ(_ctrl_value({at(0.5, 0, 0), at(0.5, 0, 0)}, CtrlField::size, 1, 1).mult, 0.5);
  EXPECT_EQ(_ctrl_value({at(2.0, 0, 0), at(0.5, 0, 0)}, CtrlField::size, 1, 1).mult, 1.0);
  EXPECT_EQ(_ctrl_amount({at(1, 30, 0), at(1, -10, 0)}, CtrlField::angle, 1, 1), 20.0);
  EXPECT_EQ(_ctrl_amount({at(1, 0, 0.3), at(1, 0, 0.6)}, CtrlField::morph, 1, 1), 0.6);
  EXPECT_EQ(_ctrl_amount({at(1, -40, 0)}, CtrlField::angle, 1, 1), -40.0);

  // A neutral field takes no part, not even in tb.
  const CtrlValue neutral = _ctrl_value({at(1.0, 45, 0.5)}, CtrlField::size, 1, 1);
  EXPECT_EQ(neutral.mult, 1.0);
  EXPECT_FALSE(neutral.tb);
  const CtrlValue spacing =
      _ctrl_value({vent_ctrl(ORIGIN, {.spacing = 0.5, .rng = 10})}, CtrlField::spacing, 5, 0);
  EXPECT_DOUBLE_EQ(spacing.mult, 0.75);

  // An empty list leaves value, amount and warp neutral, so a caller need not test for controls
  // before evaluating.
  const VentControls none;
  EXPECT_EQ(_ctrl_value(none, CtrlField::size, 3, 4).mult, 1.0);
  EXPECT_FALSE(_ctrl_value(none, CtrlField::spacing, 3, 4).tb);
  EXPECT_EQ(_ctrl_amount(none, CtrlField::angle, 3, 4), 0.0);
  const CtrlWarp still = _ctrl_warp(none, 3, 4);
  EXPECT_EQ(still.x, 3);
  EXPECT_EQ(still.y, 4);
  EXPECT_EQ(still.lm, 1.0);
}

TEST(VentCtrl, WarpMovesPointsAlongTheLineToTheirAnchor) {
  const CtrlWarp hard =
      _ctrl_warp({vent_ctrl(ORIGIN, {.spacing = 0.5, .rng = 10, .hard = true})}, 8, 0);
  EXPECT_EQ(hard.x, 4.0);
  EXPECT_EQ(hard.y, 0.0);
  EXPECT_EQ(hard.lm, 0.5);

  // Soft: the distance 5 scales by 0.75; the moved distance d·m grows more slowly than d there.
  const CtrlWarp soft = _ctrl_warp({vent_ctrl(ORIGIN, {.spacing = 0.5, .rng = 10})}, 3, 4);
  EXPECT_DOUBLE_EQ(soft.x, 3 * 0.75);
  EXPECT_DOUBLE_EQ(soft.y, 4 * 0.75);
  EXPECT_GT(soft.lm, 0.5);
  EXPECT_LT(soft.lm, 1.5);
  EXPECT_LE(soft.lm, 0.75);

  // A pushing control spreads the lattice at its anchor but crowds it towards the rim: half-way
  // out, the moved distance d·m grows by only 1.5 - 5 · 1.875 / 10 = 0.5625 per mm.
  const CtrlWarp push = _ctrl_warp({vent_ctrl(ORIGIN, {.spacing = 2.0, .rng = 10})}, 3, 4);
  EXPECT_DOUBLE_EQ(push.x, 3 * 1.5);
  EXPECT_NEAR(push.lm, 0.5625, 0.005);

  // In a filled zone a point stays but lowers lm; a second control moves the point the first one
  // left.
  const VentControl zone = vent_ctrl(geo::box(0, 0, 10, 10), {.spacing = 0.6});
  const CtrlWarp inside = _ctrl_warp({zone}, 5, 5);
  EXPECT_EQ(inside.x, 5);
  EXPECT_EQ(inside.lm, 0.6);
  // The pull halves the way from (5, 5) to (0, 20), which gives (2.5, 12.5). lm ends at the
  // smaller of 0.6 and 0.5, not at their product 0.3.
  const VentControl pull = vent_ctrl(geo::point(0, 20), {.spacing = 0.5, .rng = 100, .hard = true});
  const CtrlWarp both = _ctrl_warp({zone, pull}, 5, 5);
  EXPECT_EQ(both.x, 2.5);
  EXPECT_EQ(both.y, 12.5);
  EXPECT_EQ(both.lm, 0.5);
}

TEST(VentCtrl, AnchorsOfZonesAndLines) {
  const Geometry square = geo::box(0, 0, 10, 10);
  const auto filled = _ctrl_anchor(vent_ctrl(square), 3, 2);
  EXPECT_EQ(filled->d, 0.0);
  EXPECT_EQ(filled->q, (Coord{3, 2}));
  // Unfilled: an inside point 2 from the outline behaves like an outside one 2 from it.
  const VentControl hollow = vent_ctrl(square, {.fill = false});
  EXPECT_NEAR(_ctrl_anchor(hollow, 5, 2)->d, 2.0, 1e-12);
  EXPECT_NEAR(_ctrl_anchor(hollow, 5, -2)->d, 2.0, 1e-12);
  // Holes count for containment, distances go to the exterior only.
  const VentControl holed = vent_ctrl(
      geo::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{4, 4}, {6, 4}, {6, 6}, {4, 6}}}));
  // (5, 5) lies in the hole and so counts as outside the zone; its distance is 5 to the outer
  // square, not 1 to the hole's edge.
  EXPECT_NEAR(_ctrl_anchor(holed, 5, 5)->d, 5.0, 1e-12);

  const Geometry seg = geo::line_string({{0, 0}, {10, 0}});
  // Prolonged, the line runs below x = -50 and the anchor is straight down at distance 3. The
  // finite line stops at (0, 0), which gives √(50² + 3²) = √2509.
  const auto endless = _ctrl_anchor(vent_ctrl(seg, {.infinite = true}), -50, 3);
  EXPECT_EQ(endless->q, (Coord{-50, 0}));
  EXPECT_EQ(endless->d, 3.0);
  const auto finite = _ctrl_anchor(vent_ctrl(seg), -50, 3);
  EXPECT_EQ(finite->q, (Coord{0, 0}));
  EXPECT_EQ(finite->d, std::sqrt(2509.0));
  // Coinciding first points: no prolongation at the start.
  const VentControl stub =
      vent_ctrl(geo::line_string({{0, 0}, {0, 0}, {10, 0}}), {.infinite = true});
  // The repeated first point gives no direction to extend in, so the start stays put, while the
  // end moves 100000 beyond x = 10.
  EXPECT_EQ(stub.line()->coords().front(), (Coord{0, 0}));
  EXPECT_EQ(stub.line()->coords().back(), (Coord{100010, 0}));

  // Sides: +1 acts to the left of the direction of travel, -1 to the right, both on the line.
  for (auto [side, x, y, acts] : {std::tuple{1.0, 5.0, 2.0, true},
                                  {1.0, 5.0, -2.0, false},
                                  {-1.0, 5.0, -2.0, true},
                                  {-1.0, 5.0, 2.0, false},
                                  {1.0, 5.0, 0.0, true},
                                  {-1.0, 5.0, 0.0, true},
                                  {0.0, 5.0, -2.0, true}}) {
    // The segment runs towards +x, so its left is y > 0. A control that does not act on a side
    // returns no anchor at all rather than a distant one.
    EXPECT_EQ(_ctrl_anchor(vent_ctrl(seg, {.side = side}), x, y).has_value(), acts)
        << side << " at " << x << ", " << y;
  }
}

TEST(VentCtrl, OneControlListServesSeveralThreads) {
  const VentControls cs = {vent_ctrl(geo::buffer(geo::point(50, 50), 30), {.size = 0.4, .rng = 20}),
                           vent_ctrl(geo::box(0, 0, 20, 100), {.spacing = 0.7, .rng = 15})};
  auto sweep = [&] {
    std::vector<double> out;
    for (int i = 0; i < 400; ++i) {
      // 37 and 53 share no factor with 100, so x and y each take every value from 0 to 99 in
      // scattered order, and the same 100 points come round four times.
      const double x = (i * 37) % 100;
      const double y = (i * 53) % 100;
      out.push_back(_ctrl_value(cs, CtrlField::size, x, y).mult);
      out.push_back(_ctrl_warp(cs, x, y).x);
    }
    return out;
  };
  // got has its full size before the threads start, so the references to its entries stay valid,
  // and each thread writes only its own entry. They are compared after the joins.
  std::vector<std::vector<double>> got(8);
  std::vector<std::thread> threads;
  for (auto& g : got)
    threads.emplace_back([&g, &sweep] { g = sweep(); });
  for (auto& t : threads)
    t.join();
  for (const auto& g : got)
    EXPECT_EQ(g, got[0]);
}

}  // namespace
}  // namespace kd_tools
