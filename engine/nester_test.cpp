#include "engine/nester.hpp"

#include <gtest/gtest.h>

#include <stop_token>

#include "common/test_support.hpp"
#include "engine/outline.hpp"
#include "engine/testing.hpp"

namespace twk_core {
namespace {

using testing::FakeClock;
using testing::ScriptedSolver;

std::vector<twk_core::Part> three_parts() {
  return {{"a", geo::box(0, 0, 10, 5)},
          {"b", geo::polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}},
                             {{{10, 10}, {30, 10}, {30, 30}, {10, 30}}})},
          {"c", geo::box(0, 0, 20, 20), 0}};
}

TEST(NesterSetUp, RotationsOfEachMode) {
  struct Case {
    std::string mode;
    Angles rots;
  };
  for (const Case& c : std::vector<Case>{{"90", std::vector<double>{0, 90, 180, 270}},
                                         {"180", std::vector<double>{0, 180}},
                                         {"none", std::vector<double>{0}},
                                         {"any", std::nullopt},
                                         {"sideways", std::vector<double>{0, 90, 180, 270}}}) {
    Nester n({}, Settings{.rotation = c.mode});
    EXPECT_EQ(n.rots, c.rots) << c.mode;
  }
}

TEST(NesterSetUp, UsableLengthAndWidth) {
  struct Case {
    double length, width, margin, L, W;
  };
  for (const Case& c : std::vector<Case>{{0, 1500, 5, 0, 1490},
                                         {-5, 1500, 5, 0, 1490},
                                         {8, 1500, 5, -2, 1490},
                                         {3000, 1500, 5, 2990, 1490},
                                         {3000, 8, 5, 2990, -2}}) {
    Nester n({}, Settings{.sheet_length = c.length, .sheet_width = c.width, .margin = c.margin});
    EXPECT_EQ(n.L, c.L) << c.length;
    EXPECT_EQ(n.W, c.W) << c.width;
  }
}

TEST(NesterSetUp, OneOutlinePerPartQuantityZeroIncluded) {
  Nester n(three_parts(), Settings{});
  ASSERT_EQ(n.outl.size(), 3u);
  EXPECT_DOUBLE_EQ(n.outl[1].area(), 1600.0);  // the hole is filled
  EXPECT_DOUBLE_EQ(n.outl[2].area(), 400.0);
  n.progress("nobody listens");  // no callback given: ignored
}

TEST(NesterSetUp, KeepsItsOwnPartsListAndTheGivenClock) {
  std::vector<twk_core::Part> window = three_parts();
  FakeClock clock;
  Nester n(window, Settings{}, {}, {.clock = clock.clock()});
  window[0].qty = 7;
  window.clear();
  EXPECT_EQ(n.parts[0].qty, 1);
  EXPECT_EQ(n.parts.size(), 3u);
  clock.t = 42.5;
  EXPECT_EQ(n.now(), 42.5);
}

TEST(NesterSetUp, ProgressReachesTheCallback) {
  std::vector<std::string> seen;
  Nester n({}, Settings{}, [&](const std::string& text) { seen.push_back(text); });
  n.progress("Sheet 1");
  EXPECT_EQ(seen, std::vector<std::string>{"Sheet 1"});
}

class Solve : public ::testing::Test {
 protected:
  Nester nester(Settings s = {}, std::stop_token stop = {}) {
    return Nester(three_parts(), s, {}, {.solver = fake.solver(), .stop = stop});
  }
  ScriptedSolver fake;
};

TEST_F(Solve, ItemsFollowTheCountMapAndSkipEmptyEntries) {
  std::vector<twk_core::Part> parts = three_parts();
  parts.push_back({"d", geo::box(0, 0, 3, 3)});
  parts.push_back({"e", geo::box(0, 0, 4, 4)});
  parts.push_back({"f", geo::box(0, 0, 5, 5)});
  Nester n(parts, Settings{.sheet_width = 1250, .margin = 10, .rotation = "180", .seed = 7}, {},
           {.solver = fake.solver(), .workers = 3});
  fake.answer({}, 0);
  n._solve(Counts{{0, 3}, {2, 0}, {5, 1}}, 10);

  ASSERT_EQ(fake.calls().size(), 1u);
  const auto& inst = fake.calls()[0].instance;
  EXPECT_EQ(inst.name, "twk");
  EXPECT_EQ(inst.strip_height, 1230.0);
  ASSERT_EQ(inst.items.size(), 2u);
  EXPECT_EQ(inst.items[0].id, "0");
  EXPECT_EQ(inst.items[0].demand, 3);
  EXPECT_EQ(inst.items[1].id, "5");
  EXPECT_EQ(inst.items[1].demand, 1);
  EXPECT_EQ(inst.items[1].allowed_orientations, (std::vector<double>{0, 180}));
  EXPECT_EQ(fake.calls()[0].config.seed, 7);
  EXPECT_EQ(fake.calls()[0].config.workers, 3);

  // The shape is the outline's exterior ring as stored, closed.
  geo::Coords ring = n.outl[0].exterior_ring().coords();
  const auto& shape = inst.items[0].shape;
  ASSERT_EQ(shape.size(), ring.size());
  for (std::size_t k = 0; k < ring.size(); ++k) {
    EXPECT_EQ(shape[k].x, ring[k].x);
    EXPECT_EQ(shape[k].y, ring[k].y);
  }
  EXPECT_EQ(shape.front().x, shape.back().x);
  EXPECT_EQ(shape.front().y, shape.back().y);
}

TEST_F(Solve, AllEmptyCountsStillCallTheOptimizer) {
  Nester n = nester(Settings{.rotation = "any"});
  fake.answer({}, 0);
  Solved got = n._solve(Counts{{0, 0}}, 1);
  ASSERT_EQ(fake.calls().size(), 1u);
  EXPECT_TRUE(fake.calls()[0].instance.items.empty());
  EXPECT_TRUE(got.placements.empty());
}

TEST_F(Solve, AnyAngleSendsNoOrientationList) {
  Nester n = nester(Settings{.rotation = "any"});
  fake.answer({}, 0);
  n._solve(Counts{{1, 2}}, 1);
  EXPECT_FALSE(fake.calls()[0].instance.items[0].allowed_orientations.has_value());
}

TEST_F(Solve, GapBecomesTheSeparation) {
  struct Case {
    double gap;
    std::optional<double> separation;
  };
  for (const Case& c : std::vector<Case>{{0, std::nullopt}, {-1, std::nullopt}, {0.5, 0.5}}) {
    Nester n = nester(Settings{.gap = c.gap});
    fake.answer({}, 0);
    n._solve(Counts{{0, 1}}, 1);
    EXPECT_EQ(fake.calls().back().config.min_items_separation, c.separation) << c.gap;
  }
}

TEST_F(Solve, SecondsBecomeAWholeTimeLimitOfAtLeastOne) {
  struct Case {
    double seconds;
    int limit;
  };
  for (const Case& c : std::vector<Case>{{2.9, 2}, {0.4, 1}, {0, 1}, {-3, 1}, {45, 45}}) {
    Nester n = nester();
    fake.answer({}, 0);
    n._solve(Counts{{0, 1}}, c.seconds);
    EXPECT_EQ(fake.calls().back().config.total_computation_time, c.limit) << c.seconds;
  }
}

TEST_F(Solve, ReadsPlacementsInTheOptimizersOrder) {
  Nester n = nester();
  fake.answer({{"1", 90.0, {3.5, 4}}, {"0", 0.0, {60, 0}}}, 100.5);
  Solved got = n._solve(Counts{{0, 1}, {1, 1}}, 5);
  EXPECT_EQ(got.placements, (PlacementList{{1, 90.0, {3.5, 4}}, {0, 0.0, {60, 0}}}));
  EXPECT_EQ(got.length, 100.5);
}

TEST_F(Solve, OptimizerFailureBecomesTheEngineFailure) {
  Nester n = nester();
  fake.fail("first\r\nsecond");
  EXPECT_THROW_MSG(n._solve(Counts{{0, 1}}, 1), std::runtime_error, "Nesting engine failed: first");
}

TEST_F(Solve, TheStopTokenReachesTheOptimizer) {
  std::stop_source source;
  Nester n = nester(Settings{}, source.get_token());
  fake.answer({}, 0);
  source.request_stop();
  n._solve(Counts{{0, 1}}, 1);
  EXPECT_TRUE(fake.calls()[0].stop.stop_requested());
}

TEST(SolveWithOurOptimizer, PlacementsRebuildTheLayout) {
  // A stop request already made: our optimizer returns its first complete layout at once.
  std::stop_source source;
  source.request_stop();
  std::vector<twk_core::Part> parts = three_parts();
  Settings s{.sheet_length = 0, .sheet_width = 60, .margin = 5, .gap = 2};
  Nester n(parts, s, {}, {.stop = source.get_token(), .workers = TWK_TEST_PROCESSORS});
  Solved got = n._solve(Counts{{0, 4}, {1, 2}}, 1);
  ASSERT_EQ(got.placements.size(), 6u);

  std::vector<geo::Geometry> placed;
  for (const StripPlacement& p : got.placements) {
    geo::Geometry g = n._place(p.part, p.rotation, p.translation);
    geo::Bounds b = g.bounds();
    EXPECT_GE(b.y0, 5 - 1e-6);
    EXPECT_LE(b.y1, 55 + 1e-6);
    EXPECT_LE(n._xmax(p.part, p.rotation, p.translation), got.length + 1e-6);
    for (const geo::Geometry& other : placed)
      EXPECT_GE(geo::distance(g, other), 2 - 1e-6);
    placed.push_back(g);
  }
}

TEST(Placement, QuarterTurnMapsExactly) {
  Nester n({{"p", geo::box(0, 0, 10, 5)}}, Settings{.margin = 5});
  geo::Geometry g = n._place(0, 90, {100, 20});
  EXPECT_EQ(g.bounds(), (geo::Bounds{100, 25, 105, 35}));
  EXPECT_EQ(n._xmax(0, 90, {100, 20}), 100.0);
}

TEST(Placement, NoTurnMovesByTheMarginAndKeepsHoles) {
  std::vector<twk_core::Part> parts = three_parts();
  Nester n(parts, Settings{.margin = 5});
  geo::Geometry g = n._place(1, 0, {0, 0});
  EXPECT_TRUE(geo::equals(g, geo::translate(parts[1].geom, 5, 5)));
  EXPECT_EQ(g.num_interior_rings(), 1u);
  EXPECT_EQ(n._xmax(1, 0, {0, 0}), n.outl[1].bounds().x1);
}

TEST(Placement, RightEndUsesTheTurnedOutline) {
  Nester n({{"p", geo::box(0, 0, 10, 5)}}, Settings{.margin = 5});
  EXPECT_NEAR(n._xmax(0, 180, {50, 0}), 50.0, 1e-12);
  EXPECT_NEAR(n._xmax(0, 270, {50, 0}), 55.0, 1e-12);
  EXPECT_NEAR(n._xmax(0, 45, {0, 0}), 10 * std::sqrt(0.5), 1e-9);
}

}  // namespace
}  // namespace twk_core
