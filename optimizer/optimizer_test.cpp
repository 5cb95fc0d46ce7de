#include "optimizer/optimizer.hpp"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>

#include "optimizer/layout_check.hpp"

namespace optimizer {
namespace {

std::vector<Point> rect(double w, double h) {
  return {{0, 0}, {w, 0}, {w, h}, {0, h}, {0, 0}};
}

// A star-like polygon around (cx, cy): concave, with `n` points, not closed.
std::vector<Point> blob(std::mt19937& rng, double size, int n, double cx, double cy) {
  std::uniform_real_distribution<double> radius(0.35 * size, size);
  std::vector<Point> pts;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    const double r = radius(rng);
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

// Search threads of every call here: as many as the test command gives each test.
constexpr int WORKERS = TWK_TEST_PROCESSORS;

// Processor time spent by the whole process so far (every thread), in seconds. A call that
// keeps its time limit spends at most its limit on each of its threads, whatever the load of the
// machine; its wall time, by contrast, grows without bound when the sanitizers and a full
// parallel test run leave it little of a processor, so the tests of the limit bound this.
double processor_seconds() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
  return sec(u.ru_utime) + sec(u.ru_stime);
}

StripPackingConfig quick(std::optional<double> gap = std::nullopt, std::int64_t seed = 1,
                         std::int64_t iterations = 40) {
  return {.total_computation_time = 1,
          .min_items_separation = gap,
          .seed = seed,
          .max_iterations = iterations,
          .workers = WORKERS};
}

int demand_sum(const StripPackingInstance& inst) {
  int n = 0;
  for (const Item& it : inst.items)
    n += it.demand;
  return n;
}

void expect_feasible(const StripPackingInstance& inst, const StripPackingConfig& cfg,
                     const StripPackingSolution& sol) {
  const check::Report rep = check::check_layout(inst, cfg, sol);
  EXPECT_TRUE(rep.ok()) << rep.summary();
  // The check rebuilds the shapes on its own; its last bit may differ from the optimizer's.
  EXPECT_GE(sol.width + 1e-9, rep.max_x);
  if (sol.width > 0) {
    EXPECT_NEAR(sol.density, rep.item_area / (inst.strip_height * sol.width), 1e-9);
  }
}

StripPackingInstance random_mix(std::uint32_t seed, int types, double height) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> size(3, 12), offset(-20, 20);
  std::uniform_int_distribution<int> points(3, 14), demand(1, 3);
  StripPackingInstance inst{"mix", height, {}};
  for (int t = 0; t < types; ++t) {
    std::vector<Point> shape = t % 3 == 0
                                   ? rect(size(rng) * 2, size(rng))
                                   : blob(rng, size(rng), points(rng), offset(rng), offset(rng));
    if (t % 2 == 1) shape = {shape.rbegin(), shape.rend()};  // clockwise
    std::optional<std::vector<double>> orient;
    if (t % 4 == 1) orient = std::vector<double>{0, 90, 180, 270};
    if (t % 4 == 2) orient = std::vector<double>{0, 180};
    inst.items.push_back({"t" + std::to_string(t), shape, demand(rng), orient});
  }
  return inst;
}

// Parts like a workshop's: rectangles, L-shapes, triangles and leaning quadrilaterals of sizes
// 10 to 300 by 10 to 200, one item each (as the command-line tool gives them), on a 1500 roll.
StripPackingInstance workshop(std::uint32_t seed, int count) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> width(10, 300), height(10, 200), unit(0, 1);
  StripPackingInstance inst{"workshop", 1500, {}};
  for (int k = 0; k < count; ++k) {
    const double w = width(rng), h = height(rng);
    std::vector<Point> ring;
    switch (k % 4) {
      case 0:
        ring = rect(w, h);
        break;
      case 1: {
        const double a = w * (0.3 + 0.4 * unit(rng)), b = h * (0.3 + 0.4 * unit(rng));
        ring = {{0, 0}, {w, 0}, {w, b}, {a, b}, {a, h}, {0, h}};
        break;
      }
      case 2:
        ring = {{0, 0}, {w, 0}, {w * unit(rng), h}};
        break;
      default: {
        const double lean = (unit(rng) - 0.5) * 0.8 * w;
        ring = {{0, 0}, {w, 0}, {w + lean, h}, {lean, h}};
      }
    }
    inst.items.push_back({std::to_string(k), ring, 1, std::vector<double>{0, 90, 180, 270}});
  }
  return inst;
}

// Leaning quadrilaterals and triangles in four copies each: edges at all angles, so that slides
// stop against slanted edges.
StripPackingInstance leaning(std::uint32_t seed, double scale, double offset) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  StripPackingInstance inst{"leaning", 100 * scale, {}};
  for (int t = 0; t < 6; ++t) {
    const double w = 10 + 20 * unit(rng), h = 10 + 20 * unit(rng), lean = (unit(rng) - 0.5) * w;
    std::vector<Point> ring{{0, 0}, {w, 0}, {w + lean, h}, {lean, h}};
    if (t % 2 == 1) ring = {{0, 0}, {w, 0}, {w * unit(rng), h}};
    for (Point& p : ring)
      p = {p.x * scale + offset, p.y * scale + offset};
    inst.items.push_back({std::to_string(t), ring, 4, std::vector<double>{0, 90, 180, 270}});
  }
  return inst;
}

TEST(StripPacking, TenSquaresFitTwoRows) {
  StripPackingInstance inst{"squares", 200, {{"sq", rect(100, 100), 10, std::vector<double>{0}}}};
  const StripPackingConfig cfg = quick();
  const StripPackingSolution sol = inst.solve(cfg);
  expect_feasible(inst, cfg, sol);
  EXPECT_EQ(sol.placed_items.size(), 10u);
  EXPECT_LE(sol.width, 500 + 1e-6);
}

TEST(StripPacking, EmptyItemListGivesEmptyLayout) {
  const StripPackingSolution sol = StripPackingInstance{"none", 100, {}}.solve(quick());
  EXPECT_TRUE(sol.placed_items.empty());
  EXPECT_EQ(sol.width, 0.0);
  EXPECT_EQ(sol.density, 0.0);
}

TEST(StripPacking, ItemThatFitsNoAllowedOrientationIsLeftOut) {
  // 30 x 10 fits a strip of 20 only when turned.
  StripPackingInstance inst{"tall",
                            20,
                            {{"long", rect(10, 30), 2, std::vector<double>{0}},
                             {"turnable", rect(10, 30), 1, std::vector<double>{0, 90}},
                             {"small", rect(5, 5), 1, std::nullopt}}};
  const StripPackingConfig cfg = quick();
  const StripPackingSolution sol = inst.solve(cfg);
  expect_feasible(inst, cfg, sol);
  std::map<std::string, int> count;
  for (const PlacedItem& p : sol.placed_items)
    ++count[p.id];
  EXPECT_EQ(count["long"], 0);
  EXPECT_EQ(count["turnable"], 1);
  EXPECT_EQ(count["small"], 1);
}

TEST(StripPacking, MalformedInputIsRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> zero{0};
  struct Case {
    const char* name;
    StripPackingInstance inst;
    StripPackingConfig cfg;
    const char* message;
  };
  const Case cases[] = {
      {"nan point", {"x", 10, {{"a", {{0, 0}, {1, 0}, {NAN, 1}}, 1, zero}}}, {}, "finite"},
      {"infinite point", {"x", 10, {{"a", {{0, 0}, {inf, 0}, {0, 1}}, 1, zero}}}, {}, "finite"},
      {"zero demand", {"x", 10, {{"a", rect(1, 1), 0, zero}}}, {}, "demand"},
      {"negative demand", {"x", 10, {{"a", rect(1, 1), -2, zero}}}, {}, "demand"},
      {"flat shape", {"x", 10, {{"a", {{0, 0}, {1, 1}, {2, 2}}, 1, zero}}}, {}, "no area"},
      {"two points", {"x", 10, {{"a", {{0, 0}, {1, 1}}, 1, zero}}}, {}, "no area"},
      {"zero height", {"x", 0, {{"a", rect(1, 1), 1, zero}}}, {}, "strip height"},
      {"negative height", {"x", -5, {}}, {}, "strip height"},
      {"nan height", {"x", NAN, {}}, {}, "strip height"},
      {"nan angle", {"x", 10, {{"a", rect(1, 1), 1, std::vector<double>{NAN}}}}, {}, "orientation"},
      {"negative gap", {"x", 10, {}}, {.min_items_separation = -1.0}, "separation"},
      {"negative time", {"x", 10, {}}, {.total_computation_time = -1}, "time"},
  };
  for (const Case& c : cases) {
    try {
      c.inst.solve(c.cfg);
      ADD_FAILURE() << c.name << ": no exception";
    } catch (const InvalidInput& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
          << c.name << ": " << e.what();
    }
  }
}

TEST(StripPacking, RotationRuleMapsQuarterTurnsExactly) {
  EXPECT_EQ(rotate({10, 0}, 90).x, 0.0);
  EXPECT_EQ(rotate({10, 0}, 90).y, 10.0);
  EXPECT_EQ(rotate({0, 10}, 90).x, -10.0);
  EXPECT_EQ(rotate({3, 4}, 180).x, -3.0);
  EXPECT_EQ(rotate({3, 4}, 180).y, -4.0);
  EXPECT_EQ(rotate({3, 4}, 270).x, 4.0);
  EXPECT_EQ(rotate({3, 4}, 270).y, -3.0);
}

TEST(StripPacking, RandomMixesAreFeasibleWithAndWithoutSeparation) {
  for (std::uint32_t seed : {1u, 2u, 3u}) {
    for (std::optional<double> gap :
         {std::optional<double>{}, std::optional<double>{0.0}, std::optional<double>{0.8}}) {
      const StripPackingInstance inst = random_mix(seed, 9, 40);
      const StripPackingConfig cfg = quick(gap, seed);
      const StripPackingSolution sol = inst.solve(cfg);
      SCOPED_TRACE("seed " + std::to_string(seed) + " gap " + std::to_string(gap.value_or(-1)));
      expect_feasible(inst, cfg, sol);
      EXPECT_EQ(static_cast<int>(sol.placed_items.size()), demand_sum(inst));
    }
  }
}

TEST(StripPacking, DetailedOutlinesStayApart) {
  // Wavy rings of 300 points: the search works on coarser rings, which must cover the real ones.
  StripPackingInstance inst{"wavy", 50, {}};
  for (int t = 0; t < 2; ++t) {
    std::vector<Point> pts;
    for (int k = 0; k < 300; ++k) {
      const double a = 2 * std::numbers::pi * k / 300;
      const double r = 8 + 2.5 * std::sin(7 * a + t) + 0.3 * std::sin(41 * a);
      pts.push_back({r * std::cos(a) * (1 + 0.2 * t), r * std::sin(a)});
    }
    inst.items.push_back({"w" + std::to_string(t), pts, 3, std::vector<double>{0, 180}});
  }
  for (std::optional<double> gap : {std::optional<double>{}, std::optional<double>{0.3}}) {
    const StripPackingConfig cfg = quick(gap, 5, 20);
    const StripPackingSolution sol = inst.solve(cfg);
    expect_feasible(inst, cfg, sol);
    EXPECT_EQ(sol.placed_items.size(), 6u);
  }
}

TEST(StripPacking, SeparationIsKeptBetweenStackedSquares) {
  StripPackingInstance inst{"gap", 10, {{"sq", rect(4, 4), 6, std::vector<double>{0}}}};
  const StripPackingConfig cfg = quick(2.0);
  const StripPackingSolution sol = inst.solve(cfg);
  expect_feasible(inst, cfg, sol);
  EXPECT_EQ(sol.placed_items.size(), 6u);
  const check::Report rep = check::check_layout(inst, cfg, sol);
  EXPECT_GE(rep.min_distance, 2.0);
  EXPECT_LE(sol.width, 3 * 4 + 2 * 2 + 1e-3);  // two rows of three
}

TEST(StripPacking, AnyAngleUsesQuarterTurnsOrTheMinimumRectangle) {
  // A rectangle 20 x 4 tilted by 30 degrees: only an alignment of its minimum rectangle lets it
  // lie flat in a strip of height 5.
  std::vector<Point> tilted;
  for (const Point& p : rect(20, 4))
    tilted.push_back(rotate(p, 30));
  StripPackingInstance inst{"tilt", 5, {{"r", tilted, 3, std::nullopt}}};
  const StripPackingConfig cfg = quick();
  const StripPackingSolution sol = inst.solve(cfg);
  expect_feasible(inst, cfg, sol);
  ASSERT_EQ(sol.placed_items.size(), 3u);
  for (const PlacedItem& p : sol.placed_items) {
    const double r = std::fmod(p.rotation - 330 + 720, 90.0);
    EXPECT_NEAR(std::min(r, 90 - r), 0.0, 1e-6) << p.rotation;
  }
  EXPECT_LE(sol.width, 60 + 1e-6);
}

TEST(StripPacking, FixedSeedAndIterationBudgetRepeat) {
  const StripPackingInstance inst = random_mix(7, 8, 30);
  const StripPackingSolution a = inst.solve(quick(0.5, 11, 60));
  const StripPackingSolution b = inst.solve(quick(0.5, 11, 60));
  ASSERT_EQ(a.placed_items.size(), b.placed_items.size());
  for (std::size_t i = 0; i < a.placed_items.size(); ++i) {
    EXPECT_EQ(a.placed_items[i].id, b.placed_items[i].id);
    EXPECT_EQ(a.placed_items[i].rotation, b.placed_items[i].rotation);
    EXPECT_EQ(a.placed_items[i].translation.x, b.placed_items[i].translation.x);
    EXPECT_EQ(a.placed_items[i].translation.y, b.placed_items[i].translation.y);
  }
  EXPECT_EQ(a.width, b.width);
}

TEST(StripPacking, DifferentSeedsGiveDifferentLayouts) {
  const StripPackingInstance inst = random_mix(8, 8, 30);
  std::vector<double> widths;
  for (std::int64_t seed : {1, 2, 3}) {
    const StripPackingConfig cfg = quick(std::nullopt, seed, 60);
    const StripPackingSolution sol = inst.solve(cfg);
    expect_feasible(inst, cfg, sol);
    widths.push_back(sol.width);
  }
  EXPECT_FALSE(widths[0] == widths[1] && widths[1] == widths[2]);
}

TEST(StripPacking, TimeLimitIsKept) {
  const StripPackingInstance inst = random_mix(9, 12, 40);
  const StripPackingConfig cfg{.total_computation_time = 1, .seed = 2, .workers = WORKERS};
  const double start = processor_seconds();
  const StripPackingSolution sol = inst.solve(cfg);
  // Only a gross overrun fails here: the sanitizers slow every step down. The benchmark
  // measures the real margin.
  EXPECT_LT(processor_seconds() - start, 3.0 * WORKERS);
  expect_feasible(inst, cfg, sol);
}

TEST(StripPacking, LayoutAtTheLowerBoundEndsTheCall) {
  // Nothing shorter exists, so a call an hour long, or one bounded by more iterations than could
  // ever run, returns at once. A watchdog stops a call that searches on anyway: it comes back
  // stopped, long after the layout was found.
  const std::vector<double> level{0, 180}, quarters{0, 90};
  struct Case {
    const char* name;
    StripPackingInstance inst;
    double bound;
  };
  const Case cases[] = {
      // The bar decides the length; the squares fit beside it.
      {"longest piece",
       {"bar", 10, {{"bar", rect(100, 6), 1, level}, {"sq", rect(4, 4), 5, std::nullopt}}},
       100},
      // The pieces fill the strip: the area decides.
      {"strip filled", {"fill", 10, {{"r", rect(5, 10), 4, std::vector<double>{0}}}}, 20},
      // Only turned pieces fill it.
      {"strip filled when turned", {"turned", 10, {{"r", rect(10, 4), 3, quarters}}}, 12},
  };
  for (const Case& c : cases)
    for (const bool timed : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (timed ? ", timed" : ", iterations"));
      StripPackingConfig cfg{.total_computation_time = 3600, .seed = 1, .workers = WORKERS};
      if (!timed) cfg.max_iterations = std::numeric_limits<std::int64_t>::max();
      std::stop_source stop;
      std::atomic<bool> stopped{false};
      StripPackingSolution sol;
      {
        std::jthread watchdog([&](std::stop_token done) {
          std::mutex m;
          std::condition_variable_any cv;
          std::unique_lock lock(m);
          if (!cv.wait_for(lock, done, std::chrono::seconds(30), [] { return false; }) &&
              !done.stop_requested()) {
            stopped = true;
            stop.request_stop();
          }
        });
        sol = c.inst.solve(cfg, stop.get_token());
      }
      EXPECT_FALSE(stopped);
      expect_feasible(c.inst, cfg, sol);
      EXPECT_EQ(static_cast<int>(sol.placed_items.size()), demand_sum(c.inst));
      EXPECT_NEAR(sol.width, c.bound, 1e-6);
    }
}

TEST(StripPacking, CallsInSeveralThreadsAtOnce) {
  // One search thread per call, so that the calls together keep to the test's processors.
  std::vector<StripPackingSolution> out(WORKERS);
  std::vector<StripPackingInstance> inst;
  for (std::uint32_t k = 0; k < out.size(); ++k)
    inst.push_back(random_mix(20 + k, 6, 35));
  StripPackingConfig alone = quick(std::nullopt, 3);
  alone.workers = 1;
  {
    std::vector<std::jthread> threads;
    for (std::size_t k = 0; k < out.size(); ++k)
      threads.emplace_back([&, k] { out[k] = inst[k].solve(alone); });
  }
  for (std::size_t k = 0; k < out.size(); ++k) {
    expect_feasible(inst[k], quick(), out[k]);
    EXPECT_EQ(static_cast<int>(out[k].placed_items.size()), demand_sum(inst[k]));
  }
}

TEST(StripPacking, TimeLimitZeroAndStopRequestReturnACompleteLayout) {
  const StripPackingInstance inst = random_mix(5, 10, 40);
  const StripPackingConfig zero{.total_computation_time = 0, .seed = 4, .workers = WORKERS};
  const StripPackingSolution first = inst.solve(zero);
  expect_feasible(inst, zero, first);
  EXPECT_EQ(static_cast<int>(first.placed_items.size()), demand_sum(inst));

  // A stop requested while the search runs ends it with the best layout so far.
  std::stop_source stop;
  const StripPackingConfig long_run{.total_computation_time = 60, .seed = 4, .workers = WORKERS};
  const double start = processor_seconds();
  std::jthread closer([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    stop.request_stop();
  });
  const StripPackingSolution early = inst.solve(long_run, stop.get_token());
  EXPECT_LT(processor_seconds() - start, 5.0 * WORKERS);
  expect_feasible(inst, long_run, early);
  EXPECT_EQ(static_cast<int>(early.placed_items.size()), demand_sum(inst));
}

TEST(StripPacking, FirstLayoutInLargeNumbersIsKept) {
  // Far from the origin and at large scales the rounding of the coordinates is a visible share
  // of the touch gap; the first layout must still pass the final check instead of giving way
  // to the fallback of one piece per column (below 30 % dense here).
  for (const auto& [scale, offset] : {std::pair{1e4, 0.0}, std::pair{1e5, 1e7}})
    for (std::uint32_t seed : {0u, 1u, 2u}) {
      const StripPackingInstance inst = leaning(seed, scale, offset);
      const StripPackingConfig cfg{.total_computation_time = 0, .workers = WORKERS};
      const StripPackingSolution sol = inst.solve(cfg);
      SCOPED_TRACE("scale " + std::to_string(scale) + " seed " + std::to_string(seed));
      expect_feasible(inst, cfg, sol);
      EXPECT_GT(sol.density, 0.5);
    }
}

TEST(StripPacking, StopBeforeTheCallStillPlacesEveryPiece) {
  // The first layout is cut short at once: the fallback appends every piece at the right end.
  std::stop_source stop;
  stop.request_stop();
  for (std::optional<double> gap : {std::optional<double>{}, std::optional<double>{1.5}}) {
    const StripPackingInstance inst = random_mix(12, 12, 40);
    const StripPackingConfig cfg{
        .total_computation_time = 5, .min_items_separation = gap, .workers = WORKERS};
    const StripPackingSolution sol = inst.solve(cfg, stop.get_token());
    SCOPED_TRACE("gap " + std::to_string(gap.value_or(-1)));
    expect_feasible(inst, cfg, sol);
    EXPECT_EQ(static_cast<int>(sol.placed_items.size()), demand_sum(inst));
  }
}

TEST(StripPacking, FirstLayoutOfManyPiecesKeepsTheTimeLimit) {
  // Six hundred parts of their own type: the first layout adapts its effort to the time, and
  // what it has not placed by the limit is appended cheaply. Only a gross overrun fails here,
  // as in TimeLimitIsKept; the benchmark measures the real margin.
  const StripPackingInstance inst = workshop(3, 600);
  const StripPackingConfig cfg{
      .total_computation_time = 1, .min_items_separation = 3.0, .seed = 1, .workers = WORKERS};
  const double start = processor_seconds();
  const StripPackingSolution sol = inst.solve(cfg);
  EXPECT_LT(processor_seconds() - start, 3.0 * WORKERS);
  expect_feasible(inst, cfg, sol);
  EXPECT_EQ(sol.placed_items.size(), 600u);
}

TEST(StripPacking, ItemsOfThousandsOfTypesKeepTheTimeLimit) {
  // Three thousand items of their own type: the items begun after the preparation's share of
  // the time are prepared in a hurry, and the pieces that the first layout has not placed by
  // its deadline are appended at the right end; the set-up for exact fits is cut short too.
  // Before, every item was prepared in full whatever the limit, and a limit of 0 had no bound.
  StripPackingInstance inst = random_mix(41, 3000, 300);
  for (Item& item : inst.items)
    item.demand = 1;
  for (const int limit : {1, 0}) {
    SCOPED_TRACE(limit);
    const StripPackingConfig cfg{.total_computation_time = limit, .seed = 1, .workers = WORKERS};
    const double start = processor_seconds();
    const StripPackingSolution sol = inst.solve(cfg);
    EXPECT_LT(processor_seconds() - start, 3.0 * WORKERS);
    expect_feasible(inst, cfg, sol);
    EXPECT_EQ(sol.placed_items.size(), 3000u);
  }
}

TEST(StripPacking, OutlineOfManyPointsKeepsTheTimeLimit) {
  // Two hundred thousand points in one ring: the preparation of the items counts against the
  // limit too. Only a gross overrun fails here, as in TimeLimitIsKept. A limit of 0 prepares
  // the first layout in the time a limit of 1 s gives it, so it takes about as long as that
  // call, whatever the load of the machine (before, it simplified the whole ring however long
  // that took: four times as long here).
  std::vector<Point> ring;
  for (int k = 0; k < 200000; ++k) {
    const double a = 2 * std::numbers::pi * k / 200000;
    const double r = 300 + 30 * std::sin(12 * a) + 5 * std::sin(173 * a);
    ring.push_back({r * std::cos(a), r * std::sin(a)});
  }
  const StripPackingInstance inst{
      "dense", 1000, {{"dense", ring, 1, std::nullopt}, {"sq", rect(60, 60), 20, std::nullopt}}};
  std::vector<double> seconds;
  for (const int limit : {1, 0}) {
    SCOPED_TRACE(limit);
    const StripPackingConfig cfg{.total_computation_time = limit, .seed = 1, .workers = WORKERS};
    const double start = processor_seconds();
    const StripPackingSolution sol = inst.solve(cfg);
    seconds.push_back(processor_seconds() - start);
    expect_feasible(inst, cfg, sol);
    EXPECT_EQ(sol.placed_items.size(), 21u);
  }
  EXPECT_LT(seconds[0], 3.0 * WORKERS);
  EXPECT_LT(seconds[1], 2 * seconds[0] + 0.5 * WORKERS);
}

TEST(StripPacking, ExtremeNumbersAreRefusedOrKeepTheTimeLimit) {
  // Numbers far beyond a workshop's: the call either refuses them with its invalid-input error,
  // or lays the job out within the time limit (a gross overrun fails here, as in
  // TimeLimitIsKept). Before, a separation of 3e307 crashed, 1e10 ran out of memory, a
  // sliver and a very long part spent seconds to minutes on the circles inside them, and
  // angles and rings beyond the range of a double gave pieces at spots that are no numbers.
  const double huge = 1.7e308;
  std::vector<Point> wide_wave;  // detailed enough to be simplified, and too wide to measure
  for (int k = 0; k < 60; ++k)
    wide_wave.push_back({(k - 30) * (huge / 30), k % 2 == 0 ? 0.0 : 1.0});
  wide_wave.push_back({huge, -5});
  wide_wave.push_back({-huge, -5});
  const std::vector<double> quarters{0, 90, 180, 270};
  auto with = [](std::vector<Item> items) {
    items.push_back({"sq", rect(40, 30), 6, std::vector<double>{0, 90, 180, 270}});
    return items;
  };
  struct Case {
    const char* name;
    StripPackingInstance inst;
    std::optional<double> separation;
    const char* refusal;  // none when the job must be laid out
  };
  const Case cases[] = {
      {"separation 3e307", {"x", 1500, with({})}, 3e307, "separation"},
      {"separation 1e300", {"x", 1500, with({})}, 1e300, "separation"},
      {"separation 1e12", {"x", 1500, with({})}, 1e12, "separation"},
      {"separation 1e10", {"x", 1500, with({})}, 1e10, nullptr},
      {"sliver of 1e-9", {"x", 1500, with({{"s", rect(1e-9, 100), 2, quarters}})}, {}, nullptr},
      {"part of 1e15", {"x", 1500, with({{"p", rect(1e15, 10), 1, quarters}})}, {}, nullptr},
      {"thin part of 1e150",
       {"x", 1500, with({{"p", rect(1e150, 1e-100), 1, quarters}})},
       {},
       nullptr},
      {"strip of 1e15", {"x", 1e15, with({{"p", rect(1e15, 1e15), 2, quarters}})}, {}, nullptr},
      {"strip of 1e300", {"x", 1e300, with({})}, {}, "strip height"},
      {"ring too wide", {"x", 1500, with({{"w", wide_wave, 1, std::nullopt}})}, {}, "across"},
      {"angle beyond radians",
       {"x", 1500, with({{"a", rect(5, 5), 1, std::vector{-huge}}})},
       {},
       "orientation"},
      {"ring flat once moved",
       {"x", 1500, with({{"f", {{1, -1e308}, {0.5, -1e308}, {-1, -1e308}, {0, -1e308}}, 1, {}}})},
       {},
       "no area"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StripPackingConfig cfg{
        .total_computation_time = 1, .min_items_separation = c.separation, .workers = WORKERS};
    const double start = processor_seconds();
    try {
      const StripPackingSolution sol = c.inst.solve(cfg);
      EXPECT_EQ(c.refusal, nullptr) << "laid out";
      EXPECT_LT(processor_seconds() - start, 3.0 * WORKERS);
      expect_feasible(c.inst, cfg, sol);
      EXPECT_EQ(static_cast<int>(sol.placed_items.size()), demand_sum(c.inst));
    } catch (const InvalidInput& e) {
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
    }
  }
}

TEST(StripPacking, StopDuringTheFirstLayoutOfManyPieces) {
  const StripPackingInstance inst = workshop(4, 600);
  const StripPackingConfig cfg{.total_computation_time = 60, .seed = 1, .workers = WORKERS};
  std::stop_source stop;
  const double start = processor_seconds();
  std::jthread closer([&stop] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    stop.request_stop();
  });
  const StripPackingSolution sol = inst.solve(cfg, stop.get_token());
  EXPECT_LT(processor_seconds() - start, 5.0 * WORKERS);
  expect_feasible(inst, cfg, sol);
  EXPECT_EQ(sol.placed_items.size(), 600u);
}

TEST(StripPacking, ManyPiecesImprovedByWindowsStayFeasible) {
  // Three hundred small pieces on a long strip: further first layouts, then packing window by
  // window, whose joined layouts must keep every guarantee.
  for (std::optional<double> gap : {std::optional<double>{}, std::optional<double>{0.5}}) {
    StripPackingInstance inst = random_mix(31, 60, 30);
    for (Item& item : inst.items)
      item.demand = 5;
    const StripPackingConfig cfg{
        .total_computation_time = 2, .min_items_separation = gap, .workers = WORKERS};
    const StripPackingSolution sol = inst.solve(cfg);
    SCOPED_TRACE("gap " + std::to_string(gap.value_or(-1)));
    expect_feasible(inst, cfg, sol);
    EXPECT_EQ(static_cast<int>(sol.placed_items.size()), demand_sum(inst));
  }
}

}  // namespace
}  // namespace optimizer
