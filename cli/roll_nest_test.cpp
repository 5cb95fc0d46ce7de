#include "cli/roll_nest.hpp"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <sstream>

#include "cli/test_helpers.hpp"
#include "common/files.hpp"
#include "common/test_support.hpp"
#include "common/text.hpp"
#include "geometry/crossings.hpp"
#include "optimizer/layout_check.hpp"

namespace tw_nest {
namespace {

using optimizer::PlacedItem;
using optimizer::StripPackingConfig;
using optimizer::StripPackingInstance;
using optimizer::StripPackingSolution;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::filesystem::path TESTDATA = std::filesystem::path(CLI_TESTDATA);

Contour square(double x0, double y0, double side) {
  return {{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}};
}

// The settings are the process's; every test starts from the program's own.
class RollNest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override { reset(); }
  static void reset() {
    ROLL_WIDTH = 1500.0;
    GAP = 3.0;
    TIME_S = 15;
    ROTATIONS = {0, 90, 180, 270};
    SEED = 1;
  }
};

TEST_F(RollNest, TheOuterContourIsTheLargestAndTheFirstOfEqualOnes) {
  Contour ccw = square(0, 0, 10);
  Contour cw(ccw.rbegin(), ccw.rend());
  Contour closed = ccw;
  closed.push_back(ccw[0]);
  EXPECT_EQ(_area(ccw), 100.0);
  EXPECT_EQ(_area(cw), 100.0);
  EXPECT_EQ(_area(closed), 100.0);
  EXPECT_EQ(_area({}), 0.0);

  Part plate = {square(25, 25, 50), square(0, 0, 100)};
  EXPECT_EQ(&outer(plate), &plate[1]);
  Part twins = {square(0, 0, 10), square(50, 0, 10)};
  EXPECT_EQ(&outer(twins), &twins[0]);
}

TEST_F(RollNest, SolveHandsTheOptimizerOneItemPerPartAndTheSettings) {
  Parts parts = {{square(25, 25, 50), square(0, 0, 100)}, {square(5, 5, 1), square(0, 0, 10)}};
  StripPackingInstance seen;
  StripPackingConfig seen_config;
  auto spy = [&](const StripPackingInstance& inst, const StripPackingConfig& config,
                 std::stop_token) {
    seen = inst;
    seen_config = config;
    return StripPackingSolution{};
  };
  solve(parts, {.time_s = 40.9}, spy);
  EXPECT_EQ(seen.name, "ppf");
  EXPECT_EQ(seen.strip_height, 1500.0);
  ASSERT_EQ(seen.items.size(), 2u);
  EXPECT_EQ(seen.items[1].id, "1");
  EXPECT_EQ(seen.items[1].demand, 1);
  EXPECT_EQ(seen.items[0].shape.size(), 4u);  // the outer square, not closed
  EXPECT_EQ(seen.items[0].shape[2].x, 100.0);
  EXPECT_EQ(seen.items[0].allowed_orientations, (std::vector<double>{0, 90, 180, 270}));
  EXPECT_EQ(seen_config.total_computation_time, 40);
  EXPECT_EQ(seen_config.min_items_separation, 3.0);
  EXPECT_EQ(seen_config.seed, 1);

  // No gap means no separation at all, not a separation of 0; the settings stay replaced.
  solve(parts, {.roll_width = 1000, .gap = 0, .rotations = std::vector<double>{0}, .seed = 9}, spy);
  EXPECT_FALSE(seen_config.min_items_separation);
  EXPECT_EQ(seen.strip_height, 1000.0);
  EXPECT_EQ(seen_config.seed, 9);
  EXPECT_EQ(seen_config.total_computation_time, 40);
  EXPECT_THAT(svg_text({}, {.width = 10}), HasSubstr("height=\"1000.00mm\""));
}

// The time before the search (the outline checks) counts against the run's limit.
TEST_F(RollNest, TheOptimizerGetsTheTimeLeftBeforeTheDeadlineAndIsStoppedThere) {
  using namespace std::chrono_literals;
  const Parts parts = {{square(0, 0, 10)}};
  struct Case {
    std::optional<std::chrono::steady_clock::duration> left;
    int seconds;  // what the optimizer is given of a 15 s limit
  };
  for (const Case& c : {Case{std::nullopt, 15}, Case{100s, 15}, Case{3500ms, 4}, Case{-1s, 0}}) {
    StripPackingConfig seen;
    bool stopped = false;
    auto spy = [&](const StripPackingInstance&, const StripPackingConfig& config,
                   std::stop_token stop) {
      seen = config;
      if (c.left && *c.left < 0s) {  // returns only once the stop comes
        std::mutex m;
        std::condition_variable_any cv;
        std::unique_lock lock(m);
        stopped = cv.wait(lock, stop, [] { return false; }) || stop.stop_requested();
      } else {
        stopped = stop.stop_requested();
        EXPECT_EQ(stop.stop_possible(), c.left.has_value());
      }
      return StripPackingSolution{};
    };
    std::optional<std::chrono::steady_clock::time_point> deadline;
    if (c.left) deadline = std::chrono::steady_clock::now() + *c.left;
    solve(parts, {.time_s = 15, .deadline = deadline}, spy);
    EXPECT_EQ(seen.total_computation_time, c.seconds);
    EXPECT_EQ(stopped, c.seconds == 0);
  }
}

TEST_F(RollNest, AnOptimizerFailureBecomesTheEngineFailure) {
  auto failing = [](const StripPackingInstance&, const StripPackingConfig&,
                    std::stop_token) -> StripPackingSolution {
    throw std::logic_error("first\nsecond");
  };
  EXPECT_THROW_MSG(solve({}, {}, failing), std::runtime_error, "Nesting engine failed: first");
}

TEST_F(RollNest, ApplyTurnsAboutTheOriginThenMoves) {
  Part moved = apply({{{10, 0}, {0, 10}}}, 90, {200, 0});
  EXPECT_THAT(moved[0], ElementsAre(Point{200, 10}, Point{190, 0}));
}

TEST_F(RollNest, TheDrawingHoldsTheFrameAndEveryContourOfThePlacedParts) {
  Parts parts = {{square(0, 0, 100), square(25, 25, 50)}, {{{0, 0}, {10, 0}, {0, 10}}}};
  StripPackingSolution sol{.placed_items = {{"1", 90, {200, 0}}, {"0", 0, {0.004, 0}}},
                           .width = 2345.678};
  EXPECT_EQ(svg_text(parts, sol),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2345.68mm\" height=\"1500.00mm\" "
            "viewBox=\"0 0 2345.68 1500.00\">\n"
            "<rect x=\"0\" y=\"0\" width=\"2345.68\" height=\"1500.00\" fill=\"none\" "
            "stroke=\"red\" stroke-width=\"2\"/>\n"
            "<polygon points=\"200.00,0.00 200.00,10.00 190.00,0.00\" fill=\"none\" "
            "stroke=\"black\" stroke-width=\"0.5\"/>\n"
            "<polygon points=\"0.00,0.00 100.00,0.00 100.00,100.00 0.00,100.00\" fill=\"none\" "
            "stroke=\"black\" stroke-width=\"0.5\"/>\n"
            "<polygon points=\"25.00,25.00 75.00,25.00 75.00,75.00 25.00,75.00\" fill=\"none\" "
            "stroke=\"black\" stroke-width=\"0.5\"/>\n"
            "</svg>");
  EXPECT_EQ(unplaced(parts, {.placed_items = {{"1", 0, {}}}}), (std::vector<std::size_t>{0}));
}

TEST_F(RollNest, RefusesAnIdThatIsNotAPartIndex) {
  Parts parts = {{square(0, 0, 1)}, {square(0, 0, 1)}};
  for (const char* id : {"2", "-1", "01", " 1", "x", ""}) {
    EXPECT_THROW_MSG(
        svg_text(parts, {.placed_items = {{id, 0, {}}}}), std::runtime_error,
        "the optimizer placed an item whose id " + common::repr_str(id) + " is not a part index");
  }
  EXPECT_THROW_MSG(svg_text(parts, {.placed_items = {{"1", 0, {}}, {"1", 0, {}}}}),
                   std::runtime_error, "the optimizer placed part 1 twice");
}

// Runs the program in a folder of its own with an optimizer double.
class NestMain : public RollNest {
 protected:
  void SetUp() override {
    RollNest::SetUp();
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    std::filesystem::copy_file(TESTDATA / "three_parts.svg", dir / "parts.svg");
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir_);
    RollNest::TearDown();
  }
  int run(const std::vector<std::string>& args, const Solver& solver) {
    return main(args, out, err, solver);
  }
  common::TempDir dir;
  std::ostringstream out, err;
  StripPackingConfig config;

 private:
  std::filesystem::path old_dir_;
};

TEST_F(NestMain, ReportsTheLayoutAndNamesThePartsLeftOut) {
  auto one_placed = [&](const StripPackingInstance&, const StripPackingConfig& c, std::stop_token) {
    config = c;
    return StripPackingSolution{
        .placed_items = {{"2", 90, {200, 0}}}, .width = 2345.678, .density = 0.8125};
  };
  EXPECT_EQ(run({}, one_placed), 1);
  EXPECT_EQ(out.str(),
            "Parts: 3, solving 15s ...\n"
            "Nest: length 2346 mm (2.35 m), density 81.2%  -> nested.svg\n");
  EXPECT_EQ(err.str(),
            "Part 0 was not placed: the optimizer found no room for it\n"
            "Part 1 was not placed: the optimizer found no room for it\n");
  EXPECT_EQ(config.total_computation_time, 15);
  std::string svg = common::read_file(dir / "nested.svg");
  EXPECT_THAT(svg, HasSubstr("width=\"2345.68mm\" height=\"1500.00mm\" "
                             "viewBox=\"0 0 2345.68 1500.00\""));
  // The bar's corner (10, 0) turned a quarter and moved by (200, 0).
  EXPECT_THAT(svg, HasSubstr("<polygon points=\"200.00,10.00 "));
}

TEST_F(NestMain, TakesOutputAndTimeFromTheCommandLine) {
  auto all_placed = [&](const StripPackingInstance& inst, const StripPackingConfig& c,
                        std::stop_token) {
    config = c;
    StripPackingSolution sol{.width = 10};
    for (const optimizer::Item& item : inst.items)
      sol.placed_items.push_back({item.id, 0, {}});
    return sol;
  };
  EXPECT_EQ(run({"parts.svg", "b.svg", "40", "more"}, all_placed), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Parts: 3, solving 40s ...\nNest: length 10 mm (0.01 m), density 0.0%  -> b.svg\n");
  EXPECT_EQ(config.total_computation_time, 40);
  EXPECT_TRUE(std::filesystem::exists(dir / "b.svg"));
}

TEST_F(NestMain, FailuresEndTheRunWithTheirMessage) {
  bool called = false;
  auto never = [&](const StripPackingInstance&, const StripPackingConfig&, std::stop_token) {
    called = true;
    return StripPackingSolution{};
  };
  for (const char* time : {"soon", "1.5", "", "99999999999999999999"}) {
    err.str("");
    EXPECT_EQ(run({"missing.svg", "out.svg", time}, never), 1);
    EXPECT_EQ(err.str(), "tw_nest: the time limit must be a whole number of seconds: '" +
                             std::string(time) + "'\n");
  }
  EXPECT_EQ(out.str(), "");  // the time is read before the drawing
  EXPECT_FALSE(called);

  // Too many parts end the run before the optimizer sees any.
  common::atomic_write(dir / "many.svg", tw_raster::many_parts(tw_raster::MAX_PARTS + 1));
  err.str("");
  EXPECT_EQ(run({"many.svg"}, never), 1);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "tw_nest: the drawing holds more than 100000 parts, more than one run can nest\n");
  EXPECT_FALSE(called);

  // An outline that crosses itself ends the run before the optimizer sees any part; one that
  // only touches itself (a vertex on a side) is nested.
  const std::string crossing =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\"><g>"
      "<g><polygon points=\"0,0 10,0 10,10 0,10\"/></g>"
      "<g><polygon points=\"0,0 20,0 20,10 5,-5 0,10\"/></g></g></svg>";
  common::atomic_write(dir / "crossing.svg", crossing);
  err.str("");
  out.str("");
  EXPECT_EQ(run({"crossing.svg", "crossing_out.svg"}, never), 1);
  EXPECT_EQ(out.str(), "Parts: 2, solving 15s ...\n");
  EXPECT_EQ(err.str(), "tw_nest: part 1: its outline crosses itself\n");
  EXPECT_FALSE(called);
  EXPECT_FALSE(std::filesystem::exists(dir / "crossing_out.svg"));

  auto failing = [](const StripPackingInstance&, const StripPackingConfig&,
                    std::stop_token) -> StripPackingSolution {
    throw optimizer::InvalidInput("bad\nworse");
  };
  err.str("");
  EXPECT_EQ(run({}, failing), 1);
  EXPECT_EQ(err.str(), "tw_nest: Nesting engine failed: bad\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "nested.svg"));
}

TEST_F(NestMain, RepairsHairlineCrossingsAndLeavesOutWhatHasNoArea) {
  common::atomic_write(
      dir / "parts.svg",
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\"><g>"
      "<g><polygon points=\"0,0 100,0 100,100 0,100 1e-6,-1e-6\"/></g>"  // crosses by a hair
      "<g><polygon points=\"0,0 10,0 20,0\"/></g>"                       // no area
      "<g><polygon points=\"0,0 10,0\"/></g>"                            // two points: no part
      "<polygon points=\"0,0 10,0 10,10 0,10\"/><polygon points=\"5,5\"/></g></svg>");
  std::vector<std::string> ids;
  auto all_placed = [&](const StripPackingInstance& inst, const StripPackingConfig&,
                        std::stop_token) {
    StripPackingSolution sol{.width = 120};
    for (const optimizer::Item& item : inst.items) {
      ids.push_back(item.id);
      sol.placed_items.push_back({item.id, 0, {}});
    }
    return sol;
  };
  EXPECT_EQ(run({}, all_placed), 1);
  EXPECT_EQ(out.str(),
            "Parts: 3, solving 15s ...\n"
            "1 outline crossed itself by a hair and was repaired\n"
            "Nest: length 120 mm (0.12 m), density 0.0%  -> nested.svg\n");
  EXPECT_EQ(err.str(),
            "2 polygons have fewer than three points and are left out\n"
            "Part 1 has no area: it is left out\n");
  EXPECT_THAT(ids, ElementsAre("0", "2"));
  Parts written = tw_raster::parse_svg("nested.svg");
  ASSERT_EQ(written.size(), 2u);
  EXPECT_FALSE(geo::crosses_itself(written[0][0]));
  EXPECT_NEAR(tw_raster::part_polygon(written[0]).area(), 10000, 1e-9);
}

// With the real optimizer on a short budget, the written parts must not overlap, holes and all.
TEST_F(NestMain, TheRealOptimizerGivesALayoutWithoutOverlaps) {
  auto bounded = [](const StripPackingInstance& inst, const StripPackingConfig& c,
                    std::stop_token) {
    StripPackingConfig quick = c;
    quick.max_iterations = 50;
    quick.workers = 1;
    StripPackingSolution sol = inst.solve(quick);
    optimizer::check::Report report = optimizer::check::check_layout(inst, quick, sol);
    EXPECT_TRUE(report.ok()) << report.summary();
    return sol;
  };
  ASSERT_EQ(run({"parts.svg", "out.svg", "1"}, bounded), 0) << err.str();
  Parts input = tw_raster::parse_svg("parts.svg");
  Parts written = tw_raster::parse_svg("out.svg");
  ASSERT_EQ(written.size(), 4u);  // the plate's hole is written too
  geo::Geometry plate = tw_raster::part_polygon({written[0][0], written[1][0]});
  EXPECT_NEAR(plate.area(), 7500, 1e-6);
  EXPECT_LT(geo::intersection(plate, tw_raster::part_polygon(written[2])).area(), 1e-6);
  EXPECT_LT(geo::intersection(plate, tw_raster::part_polygon(written[3])).area(), 1e-6);
}

}  // namespace
}  // namespace tw_nest
