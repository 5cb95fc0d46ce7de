#include <gtest/gtest.h>

#include <limits>
#include <stop_token>

#include "common/test_support.hpp"
#include "engine/checks.hpp"
#include "engine/nester.hpp"
#include "engine/testing.hpp"

namespace twk_core {
namespace {

using testing::FakeClock;
using testing::grid;
using testing::ScriptedSolver;
using testing::SMALL_SHEET;

using Texts = std::vector<std::string>;

twk_core::Part square(int qty, std::string name = "sq") {
  return {std::move(name), geo::box(0, 0, 20, 20), qty};
}

Settings with_seconds(Settings s, int seconds) {
  s.seconds = seconds;
  return s;
}

// Runs on the scripted optimizer and the fake clock; the usable sheet is 100 × 50 mm.
class Run : public ::testing::Test {
 protected:
  Result run(std::vector<twk_core::Part> parts, Settings s = SMALL_SHEET,
             std::stop_token stop = {}) {
    Nester n(std::move(parts), s,
             [this](const std::string& t) {
               seen.push_back(t);
               if (on_progress) on_progress(t);
             },
             {.solver = fake.solver(), .clock = clock.clock(), .stop = stop});
    return n.run();
  }
  FakeClock clock;
  ScriptedSolver fake{&clock};
  Texts seen;
  std::function<void(const std::string&)> on_progress;
};

std::vector<int> pieces_per_sheet(const Result& res) {
  std::vector<int> out;
  for (const Sheet& s : res.sheets)
    out.push_back(static_cast<int>(s.placed.size()));
  return out;
}

TEST_F(Run, AJobOfDefaultSettingsIsNestedOnASheetOf3000By1500) {
  // 5 mm margins and gaps, quarter turns, seed 1, and of the 20 s budget three quarters shared
  // between the one sheet estimated and one more.
  fake.answer(grid({0}), 20);
  Result res = run({square(1)}, Settings{});
  ASSERT_EQ(fake.calls().size(), 1u);
  const ScriptedSolver::Call& call = fake.calls()[0];
  EXPECT_EQ(call.instance.strip_height, 1490.0);
  ASSERT_EQ(call.instance.items.size(), 1u);
  EXPECT_EQ(call.instance.items[0].allowed_orientations, (std::vector<double>{0, 90, 180, 270}));
  EXPECT_EQ(call.config.min_items_separation, 5.0);
  EXPECT_EQ(call.config.seed, 1);
  EXPECT_EQ(call.config.total_computation_time, 7);
  EXPECT_EQ(res.sheet_area(), 3000.0 * 1500.0);
  EXPECT_EQ(res.sheets.at(0).placed.at(0).geom.bounds(), (geo::Bounds{5, 5, 25, 25}));
}

TEST_F(Run, PartsThatFitNoSheet) {
  Settings big{.sheet_length = 3000, .sheet_width = 1500, .margin = 5, .rotation = "90"};
  fake.answer(grid({2}), 20);
  Result res = run({{"plate", geo::box(0, 0, 1600.4, 1550), 2}, square(0), square(1)}, big);
  EXPECT_EQ(res.notes, Texts{"plate (1600 × 1550 mm) is larger than the sheet"});
  EXPECT_EQ(res.unplaced, (Counts{{0, 2}}));  // the part of quantity 0 is nowhere
  EXPECT_EQ(pieces_per_sheet(res), std::vector<int>{1});
  EXPECT_EQ(res.sheets[0].placed[0].part, 2);
}

TEST_F(Run, EarlyEndsSendNoProgressAndCheckNoGap) {
  struct Case {
    Settings s;
    Texts notes;
  };
  std::vector<twk_core::Part> parts{{"big", geo::box(0, 0, 60, 60), 1}, square(0), square(3)};
  for (const Case& c : std::vector<Case>{
           // Nothing fits the sheet.
           {{.sheet_length = 110, .sheet_width = 24, .margin = 5},
            {"big (60 × 60 mm) is larger than the sheet",
             "sq (20 × 20 mm) is larger than the sheet"}},
           // No usable width: every part is larger than the sheet.
           {{.sheet_length = 110, .sheet_width = 10, .margin = 5},
            {"big (60 × 60 mm) is larger than the sheet",
             "sq (20 × 20 mm) is larger than the sheet"}},
           // No usable length, after the notes of the parts that do not fit across.
           {{.sheet_length = 8, .sheet_width = 60, .margin = 5},
            {"big (60 × 60 mm) is larger than the sheet",
             "The sheet is shorter than twice the margin"}},
       }) {
    Result res = run(parts, c.s);
    EXPECT_EQ(res.notes, c.notes);
    EXPECT_EQ(res.unplaced, (Counts{{0, 1}, {2, 3}}));
    EXPECT_TRUE(res.sheets.empty());
  }
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(Run, RollTakesTheWholeBudgetInOneCall) {
  Settings roll{.sheet_length = 0, .sheet_width = 60, .margin = 5, .seconds = 1};
  std::vector<int> twelve(12, 0);
  fake.answer(grid(twelve), 1000);
  Result res = run({square(12)}, roll);
  EXPECT_EQ(seen, Texts{"Nesting 12 parts on the roll…"});
  EXPECT_EQ(fake.limits(), std::vector<int>{3});  // a search time of 1 s is raised to 3
  ASSERT_EQ(res.sheets.size(), 1u);
  EXPECT_EQ(res.sheets[0].used_length, 1010.0);
  EXPECT_EQ(res.sheets[0].placed[1].geom.bounds(), (geo::Bounds{5, 30, 25, 50}));
  EXPECT_TRUE(res.unplaced.empty());
  EXPECT_TRUE(res.notes.empty());
}

TEST_F(Run, RollPiecesTheOptimizerLeftOutAreUnplaced) {
  Settings roll{.sheet_length = 0, .sheet_width = 60, .margin = 5, .gap = 5};
  // Four pieces touching in a row (three pairs too close); one piece of part 2 is missing.
  fake.answer({{"1", 0, {0, 0}}, {"2", 0, {20, 0}}, {"1", 0, {40, 0}}, {"2", 0, {60, 0}}}, 80);
  Result res = run({{"big", geo::box(0, 0, 60, 60), 1}, square(2), square(3)}, roll);
  EXPECT_EQ(res.unplaced, (Counts{{0, 1}, {2, 1}}));
  EXPECT_EQ(res.notes, (Texts{"big (60 × 60 mm) is larger than the sheet",
                              "Some parts could not be placed on a sheet",
                              "Warning: 3 pair(s) of parts closer than the gap"}));
  EXPECT_EQ(pieces_per_sheet(res), std::vector<int>{4});
}

TEST_F(Run, BudgetSharedAmongTheEstimatedSheets) {
  struct Case {
    int seconds, pieces, per;
  };
  // Eight squares are 3200 mm², below 0.7 of the sheet: one sheet; nine make two.
  for (const Case& c : std::vector<Case>{
           {1, 1, 2}, {20, 1, 7}, {20, 8, 7}, {20, 9, 5}, {30, 1, 11}, {100, 1, 37}}) {
    fake = ScriptedSolver(&clock);
    fake.answer(grid(std::vector<int>(static_cast<std::size_t>(c.pieces), 0)), 50);
    Result res = run({square(c.pieces)}, with_seconds(SMALL_SHEET, c.seconds));
    EXPECT_EQ(fake.limits(), std::vector<int>{c.per}) << c.seconds << " s, " << c.pieces;
  }
}

TEST_F(Run, AStripPastTheSheetIsCutFilledAndCompared) {
  // Ten squares, budget 20 s, two sheets estimated: 5 s per sheet.
  std::vector<optimizer::PlacedItem> strip = grid({0, 0, 0, 0, 0, 0, 0});
  double edge = SMALL_SHEET.sheet_length - 10 + 1e-6;  // L + 1e-6
  strip.push_back({"0", 0, {edge - 20, 25}});          // ends exactly there: stays
  strip.push_back({"0", 0, {81, 0}});                  // ends at 101: back to the rest
  strip.push_back({"0", 0, {110, 0}});
  fake.answer(strip, 130);
  fake.answer({}, 0);                               // fill with 2 more pieces
  fake.answer({}, 0);                               // fill with 1
  fake.answer({}, 0);                               // area pick of 10
  fake.answer(grid({0, 0, 0, 0, 0, 0, 0, 0}), 95);  // area pick of 8: not larger, not taken
  fake.answer(grid({0, 0}), 45);                    // the second sheet fits whole
  fake.answer({}, 0);  // emptying the last sheet: 2 s left after the budget
  Result res = run({square(10)}, with_seconds(SMALL_SHEET, 20));

  EXPECT_EQ(fake.sent(),
            (std::vector<Counts>{
                {{0, 10}}, {{0, 10}}, {{0, 9}}, {{0, 10}}, {{0, 8}}, {{0, 2}}, {{0, 10}}}));
  EXPECT_EQ(fake.limits(), (std::vector<int>{5, 2, 2, 5, 5, 5, 2}));
  EXPECT_EQ(seen, (Texts{"Sheet 1: nesting 10 parts…", "Sheet 2: nesting 2 parts…"}));
  ASSERT_EQ(pieces_per_sheet(res), (std::vector<int>{8, 2}));
  EXPECT_DOUBLE_EQ(res.sheets[0].placed[7].geom.bounds().x1, edge + 5);
  EXPECT_DOUBLE_EQ(res.sheets[0].used_length, edge + 5);  // one margin, not two
  EXPECT_EQ(res.sheets[1].used_length, 25.0);
  EXPECT_TRUE(res.notes.empty());
  EXPECT_TRUE(res.unplaced.empty());
}

TEST_F(Run, LatePassesPickByAreaThenSolveForOneSecond) {
  // The budget is spent during the first pass.
  on_progress = [this](const std::string& t) {
    if (t.rfind("Sheet 1", 0) == 0) clock.t += 100;
  };
  fake.answer(grid({0, 0, 0, 0, 0, 0, 0, 0}), 95);           // fits whole: no fill, no alternative
  fake.answer({}, 0);                                        // area pick of 2
  fake.answer({}, 0);                                        // area pick of 1
  fake.answer({{"0", 0, {0, 0}}, {"0", 0, {90, 25}}}, 110);  // cut, neither filled nor compared
  fake.answer(grid({0}), 20);                                // area pick of the last piece
  fake.answer(grid({0, 0}), 45);                             // the last sheet moves into the second
  Result res = run({square(10)}, with_seconds(SMALL_SHEET, 3));

  EXPECT_EQ(fake.sent(),
            (std::vector<Counts>{{{0, 10}}, {{0, 2}}, {{0, 1}}, {{0, 2}}, {{0, 1}}, {{0, 2}}}));
  EXPECT_EQ(fake.limits(), (std::vector<int>{2, 3, 3, 1, 3, 2}));
  EXPECT_EQ(seen, (Texts{"Sheet 1: nesting 10 parts…", "Sheet 2: nesting 2 parts…",
                         "Sheet 3: nesting 1 parts…", "Saved a sheet: 2 sheets now"}));
  EXPECT_EQ(pieces_per_sheet(res), (std::vector<int>{8, 2}));
}

TEST_F(Run, DenseSheetsRepeatWithoutASolve) {
  fake.answer(grid({0, 0, 0, 0, 0, 0, 0, 0}), 95);
  for (int k = 0; k < 4; ++k)
    fake.answer({}, 0);  // every offer of the last sheet's pieces fails
  Result res = run({square(24)});
  EXPECT_EQ(pieces_per_sheet(res), (std::vector<int>{8, 8, 8}));
  EXPECT_EQ(seen, (Texts{"Sheet 1: nesting 24 parts…", "Sheet 2: nesting 16 parts…",
                         "Sheet 3: nesting 8 parts…"}));
  EXPECT_EQ(fake.calls().size(), 5u);
  EXPECT_EQ(res.sheets[2].placed[3].geom.bounds(), res.sheets[0].placed[3].geom.bounds());
}

TEST_F(Run, EmptyingTheLastSheetGetsItsDeadline) {
  // Budget 20 s: a quarter of it past the budget when reached in time, 2 s when late. Six
  // repeated sheets leave ten offers of 2 s each; the deadline decides how many are made.
  struct Case {
    double reached;  // seconds after the start
    std::size_t offers;
  };
  for (const Case& c : std::vector<Case>{{12, 7}, {30, 1}}) {
    fake = ScriptedSolver(&clock);
    double start = clock.t;
    on_progress = [&](const std::string& t) {
      if (t.rfind("Sheet 6", 0) == 0) clock.t = start + c.reached;
    };
    fake.answer(grid({0, 0, 0, 0, 0, 0, 0, 0}), 95);
    for (int k = 0; k < 10; ++k)
      fake.answer({}, 0);
    Result res = run({square(48)}, with_seconds(SMALL_SHEET, 20));
    EXPECT_EQ(res.sheets.size(), 6u);
    EXPECT_EQ(fake.calls().size(), 1 + c.offers) << c.reached;
  }
}

TEST_F(Run, AtMostFiveHundredSheets) {
  struct Case {
    int pieces;
    Counts unplaced;
    Texts notes;
  };
  for (const Case& c : std::vector<Case>{
           {501, {{0, 1}}, {"Too many sheets: stopped after 500"}},
           {500, {}, {}},
       }) {
    fake = ScriptedSolver(&clock);
    fake.answer({{"0", 0, {0, 0}}}, 80);  // one piece per sheet, dense enough to repeat
    Result res = run({{"slab", geo::box(0, 0, 80, 40), c.pieces}});
    EXPECT_EQ(res.sheets.size(), 500u);
    EXPECT_EQ(res.unplaced, c.unplaced);
    EXPECT_EQ(res.notes, c.notes);
    EXPECT_EQ(fake.calls().size(), 1u);
  }
}

TEST_F(Run, APassThatPlacesNothingEndsTheSheets) {
  fake.answer(grid({1, 1, 1, 1, 1, 1, 1, 1}), 95);
  fake.answer({}, 0);
  Result res = run({{"big", geo::box(0, 0, 60, 60), 1}, square(10)});
  EXPECT_EQ(pieces_per_sheet(res), std::vector<int>{8});
  EXPECT_EQ(res.unplaced, (Counts{{0, 1}, {1, 2}}));
  EXPECT_EQ(res.notes, (Texts{"big (60 × 60 mm) is larger than the sheet",
                              "Some parts could not be placed on a sheet"}));
}

TEST_F(Run, AStopRequestEndsTheRunAfterThePassItInterrupts) {
  std::stop_source stop;
  on_progress = [&](const std::string&) { stop.request_stop(); };
  fake.answer(grid({0, 0, 0, 0, 0, 0, 0, 0}), 95);
  Result res = run({square(10)}, SMALL_SHEET, stop.get_token());
  ASSERT_EQ(fake.calls().size(), 1u);
  EXPECT_TRUE(fake.calls()[0].stop.stop_requested());
  EXPECT_EQ(pieces_per_sheet(res), std::vector<int>{8});
  EXPECT_EQ(res.unplaced, (Counts{{0, 2}}));
  EXPECT_EQ(res.notes, Texts{"Some parts could not be placed on a sheet"});
}

TEST_F(Run, MoreThanAMillionPiecesEndTheRunBeforeAnyWork) {
  // Two quantities of the largest int: their sum needs 64 bits.
  const int most = std::numeric_limits<int>::max();
  EXPECT_THROW_MSG(run({square(most), square(most)}), std::runtime_error,
                   "Too many pieces to nest: 4294967294 (at most 1000000 in one run)");
  EXPECT_THROW_MSG(run({square(600000), square(400001)}), std::runtime_error,
                   "Too many pieces to nest: 1000001 (at most 1000000 in one run)");
  EXPECT_TRUE(fake.calls().empty());
  EXPECT_TRUE(seen.empty());
  // Pieces of a part that fits no sheet are never laid out, so they do not count.
  Result res = run({square(most)}, {.sheet_length = 110, .sheet_width = 24, .margin = 5});
  EXPECT_EQ(res.unplaced, (Counts{{0, most}}));
}

TEST_F(Run, AnEngineFailureEndsTheRun) {
  fake.answer(grid({0, 0, 0, 0, 0, 0, 0, 0}), 95);
  fake.fail("out of memory");
  EXPECT_THROW_MSG(run({square(10)}), std::runtime_error, "Nesting engine failed: out of memory");
}

// Our own optimizer with a short budget, searching on the threads the test command gives.
TEST(RunWithOurOptimizer, FortyRectanglesOnSheets) {
  Settings s{.sheet_length = 3000,
             .sheet_width = 1500,
             .margin = 5,
             .gap = 5,
             .rotation = "90",
             .seconds = 1};
  Nester n({{"rect", geo::box(0, 0, 400, 300), 40}}, s, {}, {.workers = TWK_TEST_PROCESSORS});
  Result res = n.run();
  int placed = 0;
  for (const Sheet& sheet : res.sheets) {
    placed += static_cast<int>(sheet.placed.size());
    EXPECT_TRUE(conflicts(sheet, s).empty());
  }
  EXPECT_EQ(placed, 40);
  EXPECT_TRUE(res.unplaced.empty());
  EXPECT_EQ(check(res), 0);
  EXPECT_LE(res.sheets.size(), 4u);
  EXPECT_TRUE(res.notes.empty());
}

}  // namespace
}  // namespace twk_core
