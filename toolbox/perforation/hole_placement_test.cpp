#include "toolbox/perforation/hole_placement.hpp"

#include <algorithm>
#include <cmath>

#include "common/test_support.hpp"
#include "toolbox/perforation/vent_holes.hpp"

namespace kd_tools {
namespace {

// Square holes of side 2 in a large box, 1 mm of web, nothing random.
PlaceContext squares() {
  return {.region = geo::box(-100, -100, 100, 100), .size = 2.0, .shape = "Square", .web = 1.0};
}

std::vector<double> xs(const VentHoles& h) {
  std::vector<double> out;
  for (const VentSpot& s : h.spots)
    out.push_back(s.x);
  return out;
}

VentHoles place_at(const PlaceContext& ctx, const std::vector<VentCenter>& pts,
                   long long seed = 1) {
  common::Random rnd(seed);
  return place(ctx, pts, rnd);
}

TEST(Place, CrowdedHolesGiveWayToEarlierOnes) {
  struct Case {
    const char* name;
    std::vector<double> at;  // centres along x; squares of side 2
    std::vector<double> kept;
  } cases[] = {
      {"sides exactly a web apart", {0, 3}, {0, 3}},
      {"a thousandth closer", {0, 2.999}, {0}},
      {"the later one goes, whatever its place", {2.5, 0}, {2.5}},
      {"a chain: the middle one goes", {0, 2.9, 5.8}, {0, 5.8}},
      {"removed holes remove nothing", {0, 2.5, 5, 7.5}, {0, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<VentCenter> pts;
    for (double x : c.at)
      pts.push_back({x, 0, 0});
    const VentHoles h = place_at(squares(), pts);
    EXPECT_EQ(xs(h), c.kept);
    EXPECT_EQ(h.holes.size(), h.spots.size());
  }
  // Without a web, overlapping holes all stay.
  PlaceContext open = squares();
  open.web = 0.0;
  EXPECT_EQ(place_at(open, {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}}).holes.size(), 3u);
  EXPECT_TRUE(place_at(squares(), {}).holes.empty());
}

TEST(Place, CrowdingAgreesWithTheRuleOverAllPairs) {
  // Stars of random sizes and turns at random spots, many of them too close.
  PlaceContext ctx{.region = geo::box(0, 0, 60, 60),
                   .size = 5.0,
                   .noise = 0.6,
                   .shape = "Star",
                   .web = 1.5,
                   .turn = "random"};
  std::vector<VentCenter> pts;
  common::Random where(3);
  for (int i = 0; i < 300; ++i)
    pts.push_back({where.uniform(5, 55), where.uniform(5, 55), 0});
  PlaceContext all = ctx;
  all.web = 0.0;
  const VentHoles every = place_at(all, pts);
  std::vector<Geometry> grown;
  std::vector<VentSpot> want;
  for (std::size_t i = 0; i < every.holes.size(); ++i) {
    const Geometry g = geo::buffer(every.holes[i], 1.5 / 2.0 - 1e-06, {.quad_segs = 6});
    const bool crowded = std::any_of(grown.begin(), grown.end(),
                                     [&](const Geometry& k) { return geo::intersects(g, k); });
    if (crowded) continue;
    grown.push_back(g);
    want.push_back(every.spots[i]);
  }
  const VentHoles kept = place_at(ctx, pts);
  EXPECT_EQ(kept.spots, want);
  EXPECT_GT(every.holes.size(), 2 * want.size());
}

TEST(Place, CentresAndHolesMustLieInTheRegion) {
  PlaceContext ctx = squares();
  ctx.region = geo::box(0, 0, 10, 10);
  ctx.web = 0.0;
  // On the edge, outside, and too near the edge for a whole hole.
  EXPECT_EQ(xs(place_at(ctx, {{0, 5, 0}, {-1, 5, 0}, {0.5, 5, 0}, {5, 5, 0}})),
            (std::vector<double>{5}));

  // Clipped holes are kept from min_size² of area up: here 1.125 × 2 = 2.25 = 1.5².
  ctx.fit = "clip";
  ctx.min_size = 1.5;
  const VentHoles clipped = place_at(ctx, {{9.875, 5, 0}, {9.876, 5, 0}});
  ASSERT_EQ(clipped.holes.size(), 1u);
  EXPECT_EQ(clipped.holes[0].area(), 2.25);
  EXPECT_EQ(clipped.spots[0].w, 2.0);

  // A hole cut in two by a gap of the region stays one hole with one spot.
  ctx.region = geo::multi_polygon({geo::box(0, 0, 10, 10), geo::box(10.5, 0, 20, 10)});
  ctx.size = 6.0;
  const VentHoles split = place_at(ctx, {{9, 5, 0}});
  ASSERT_EQ(split.holes.size(), 1u);
  EXPECT_EQ(split.holes[0].num_geometries(), 2u);
  EXPECT_NEAR(split.holes[0].area(), 4 * 6 + 1.5 * 6, 1e-9);
}

TEST(Place, SizeAngleAndOutline) {
  PlaceContext ctx = squares();
  ctx.web = 2.0;
  ctx.pitch = 10.0;
  ctx.size = 9.0;
  ctx.lattice = true;
  ctx.ext = 1.5;
  // On a lattice the size is capped by the pitch less the web; slots never are.
  EXPECT_DOUBLE_EQ(place_at(ctx, {{0, 0, 0}}).spots[0].w, (10.0 - 2.0 - 0.01) / 1.5);
  ctx.shape = "Slot";
  EXPECT_EQ(place_at(ctx, {{0, 0, 0}}).spots[0].w, 9.0);
  ctx.shape = "Square";
  ctx.lattice = false;
  ctx.size_mult = [](double x, double) { return x > 0 ? 0.5 : 1.0; };
  EXPECT_EQ(place_at(ctx, {{10, 0, 0}}).spots[0].w, 4.5);
  ctx.min_size = 4.6;
  EXPECT_TRUE(place_at(ctx, {{10, 0, 0}}).holes.empty());
  ctx.min_size = 4.5;
  EXPECT_EQ(place_at(ctx, {{10, 0, 0}}).holes.size(), 1u);

  // The hole angle: the base, the layout's direction when following, the controls' amount.
  ctx.hole_angle = 10.0;
  ctx.ctrls = {vent_ctrl(geo::point(0, 0), {.rng = 1000, .hard = true, .angle = 5})};
  for (auto [turn, want] : {std::pair{"fixed", 15.0}, {"follow", 45.0}, {"Follow", 15.0}}) {
    ctx.turn = turn;
    const VentHoles h = place_at(ctx, {{10, 0, 30}});
    EXPECT_EQ(h.spots[0].a, want) << turn;
    EXPECT_TRUE(geo::equals_exact(h.holes[0], _vent_hole("Square", 10, 0, 4.5, want), 1e-12));
  }

  // A stamp: scaled so its larger side is w, turned about its bounds' centre onto the spot.
  ctx.turn = "fixed";
  ctx.ctrls.clear();
  ctx.hole_angle = 90.0;
  ctx.stamp = geo::polygon({{0, 0}, {4, 0}, {4, 1}, {1, 1}, {1, 2}, {0, 2}});
  ctx.sw = 4.0;
  ctx.scx = 2.0;
  ctx.scy = 1.0;
  const Geometry stamped = place_at(ctx, {{10, 0, 0}}).holes[0];
  const Bounds b = stamped.bounds();
  EXPECT_NEAR(b.x0, 10 - 1.125, 1e-12);  // 4 × 2 becomes 2.25 wide and 4.5 high
  EXPECT_NEAR(b.x1, 10 + 1.125, 1e-12);
  EXPECT_NEAR(b.y0, -2.25, 1e-12);
  EXPECT_NEAR(b.y1, 2.25, 1e-12);
  EXPECT_NEAR(stamped.area(), 5 * 1.125 * 1.125, 1e-12);
}

TEST(Place, MorphsTowardsTheSecondShapeUnderTheControls) {
  PlaceContext ctx = squares();
  ctx.shape = "Circle";
  ctx.shape2 = "Square";
  ctx.size = 4.0;
  ctx.web = 0.0;
  ctx.ctrls = {vent_ctrl(geo::point(0, 0), {.rng = 10, .morph = 1.0})};
  const std::vector<VentCenter> pts = {{0, 0, 0}, {5, 0, 0}, {9.99, 0, 0}, {20, 0, 0}};
  const VentHoles h = place_at(ctx, pts);
  ASSERT_EQ(h.holes.size(), 4u);
  EXPECT_TRUE(geo::equals_exact(h.holes[0], _vent_hole("Square", 0, 0, 4, 0), 0.0));
  EXPECT_EQ(h.holes[1].exterior_ring().num_points(), 121u);  // half way: a blend of rays
  EXPECT_TRUE(geo::equals_exact(h.holes[2], _vent_hole("Circle", 9.99, 0, 4, 0), 0.0));
  EXPECT_TRUE(geo::equals_exact(h.holes[3], _vent_hole("Circle", 20, 0, 4, 0), 0.0));
  ctx.shape2.reset();
  EXPECT_TRUE(
      geo::equals_exact(place_at(ctx, pts).holes[0], _vent_hole("Circle", 0, 0, 4, 0), 0.0));
}

TEST(Place, DrawsDropoutThenNoiseThenTurnOnlyWhenAsked) {
  PlaceContext ctx = squares();
  ctx.web = 0.0;
  ctx.noise = 0.5;
  ctx.turn = "random";
  const std::vector<VentCenter> pts = {{0, 0, 0}, {10, 0, 0}, {20, 0, 0}};

  // No control acts: dropout draws nothing, so the holes are those without it.
  const VentHoles plain = place_at(ctx, pts, 5);
  ctx.dropout = 0.9;
  const VentHoles with_dropout = place_at(ctx, pts, 5);
  EXPECT_EQ(with_dropout.spots, plain.spots);
  common::Random rnd(5);
  const double v = rnd.uniform(-1.0, 1.0);
  EXPECT_EQ(plain.spots[0].w, 2.0 * (1.0 + 0.5 * v));
  EXPECT_EQ(plain.spots[0].a, rnd.uniform(0.0, 360.0));

  // A size control over the first centre: its dropout draw comes first, and a dropped centre
  // draws nothing more.
  ctx.ctrls = {vent_ctrl(geo::point(0, 0), {.size = 0.9, .rng = 5, .hard = true})};
  common::Random draws(5);
  const bool dropped = draws.random() < 0.9;
  std::vector<VentSpot> want;
  if (!dropped) {
    const double w = 2.0 * 0.9 * (1.0 + 0.5 * draws.uniform(-1.0, 1.0));
    want.push_back({0, 0, w, draws.uniform(0.0, 360.0)});
  }
  for (double x : {10.0, 20.0}) {
    const double w = 2.0 * (1.0 + 0.5 * draws.uniform(-1.0, 1.0));
    want.push_back({x, 0, w, draws.uniform(0.0, 360.0)});
  }
  EXPECT_EQ(place_at(ctx, pts, 5).spots, want);
  // Half-way out of a linear control's range t is 0.5, so a centre drops when its draw is below
  // dropout · (1 - 0.5 · 0.5) = 0.75: replayed over the twelve whole-numbered points 5 mm from
  // the anchor.
  PlaceContext fade = squares();
  fade.web = 0.0;
  fade.dropout = 1.0;
  fade.ctrls = {vent_ctrl(geo::point(0, 0), {.size = 0.9, .rng = 10, .curve = "linear"})};
  std::vector<VentCenter> rim;
  for (auto [x, y] : {std::pair{5, 0}, {4, 3}, {3, 4}, {0, 5}, {-3, 4}, {-4, 3}, {-5, 0}, {-4, -3},
                      {-3, -4}, {0, -5}, {3, -4}, {4, -3}})
    rim.push_back({static_cast<double>(x), static_cast<double>(y), 0});
  common::Random u(5);
  std::vector<double> kept;
  for (const VentCenter& c : rim)
    if (!(u.random() < 0.75)) kept.push_back(c.x);
  EXPECT_EQ(xs(place_at(fade, rim, 5)), kept);

  // The spacing fade stands in where no size control acts.
  ctx.ctrls = {vent_ctrl(geo::point(0, 0), {.spacing = 0.999, .rng = 5, .hard = true})};
  ctx.dropout = 1.0;
  EXPECT_EQ(place_at(ctx, pts, 5).spots.size(), 2u);
}

}  // namespace
}  // namespace kd_tools
