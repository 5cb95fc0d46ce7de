#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/nester.hpp"
#include "engine/testing.hpp"

namespace twk_core {
namespace {

using testing::grid;
using testing::placements;
using testing::ScriptedSolver;
using testing::sized_parts;
using testing::SMALL_SHEET;

class Strategies : public ::testing::Test {
 protected:
  ScriptedSolver fake;  // before the nester, which takes its solver
  Nester n{sized_parts(), SMALL_SHEET, {}, {.solver = fake.solver()}};

  // The next call places only the given pieces, within the sheet.
  void places(const std::vector<int>& parts) { fake.answer(grid(parts), 50); }
};

TEST_F(Strategies, CountsKeepFirstAppearanceOrder) {
  EXPECT_TRUE(Nester::_counts({}).empty());
  Counts c = Nester::_counts(placements({3, 1, 3}));
  EXPECT_EQ(c, (Counts{{3, 2}, {1, 1}}));
  EXPECT_EQ(c.keys(), (std::vector<int>{3, 1}));
}

TEST_F(Strategies, CountsLeftDropsWhatReachesZeroOrBelow) {
  Counts left{{0, 2}, {5, 1}};
  EXPECT_EQ(n._counts_left(left, placements({0, 5})), (Counts{{0, 1}}));
  EXPECT_TRUE(n._counts_left(Counts{{4, 1}}, placements({4, 4})).empty());
  EXPECT_EQ(n._counts_left(Counts{{5, 1}, {0, 3}, {2, 1}}, placements({2})),
            (Counts{{5, 1}, {0, 3}}));
  // A piece that was never asked for is a fault of the caller, not a negative count.
  EXPECT_THROW(n._counts_left(Counts{{0, 1}}, placements({3})), std::out_of_range);
}

TEST_F(Strategies, PickIsAGreedyFirstFitByArea) {
  struct Case {
    Counts pool;
    double free;
    PickList want;
  };
  for (const Case& c : std::vector<Case>{
           {{{0, 1}, {1, 3}}, 1000, {0, 1}},      // 600 + 250, the other 250s do not fit
           {{{2, 2}, {3, 1}}, 1000, {2, 3}},      // a smaller piece fits exactly after a skip
           {{{1, 2}, {0, 1}}, 10000, {0, 1, 1}},  // largest first, whatever the pool order
           {{{5, 2}, {4, 1}}, 10000, {5, 5, 4}},  // equal areas: pool order, parts together
           {{{4, 1}, {5, 2}}, 10000, {4, 5, 5}},
           {{{0, 0}, {3, -1}}, 10000, {}},
           {{}, 1000, {}},
           {{{3, 1}}, 0, {}},
           {{{3, 1}}, -5, {}},
       }) {
    EXPECT_EQ(n._pick(c.pool, c.free), c.want) << c.free;
  }
}

TEST_F(Strategies, TrySendsBaseFirstThenNewParts) {
  places({2, 2, 5});
  ASSERT_TRUE(n._try(Counts{{2, 1}}, {5, 2}, 3));
  EXPECT_EQ(fake.sent(), (std::vector<Counts>{{{2, 2}, {5, 1}}}));
  EXPECT_EQ(fake.sent()[0].keys(), (std::vector<int>{2, 5}));
  EXPECT_EQ(fake.limits(), (std::vector<int>{3}));
}

TEST_F(Strategies, TryAcceptsOnlyEveryPieceWithinTheLength) {
  fake.answer(grid({4, 4}), n.L + 1e-6);
  auto got = n._try({}, {4, 4}, 1);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 2u);

  fake.answer(grid({4, 4}), n.L + 2e-6);
  EXPECT_FALSE(n._try({}, {4, 4}, 1));

  fake.answer(grid({4}), 20);  // one piece left out
  EXPECT_FALSE(n._try({}, {4, 4}, 1));
}

TEST_F(Strategies, TrySkipsPiecesThatCannotFitTheSheet) {
  // Six 30 × 30 squares cover 5400 mm² of the 5000: no layout fits, none is searched for.
  EXPECT_FALSE(n._try(Counts{{2, 1}}, {2, 2, 2, 2, 2}, 3));
  EXPECT_TRUE(fake.calls().empty());
  // Five of them may still fit.
  places({2, 2, 2, 2, 2});
  EXPECT_TRUE(n._try(Counts{{2, 1}}, {2, 2, 2, 2}, 3));
  EXPECT_EQ(fake.calls().size(), 1u);
}

TEST_F(Strategies, TryPassesAnEngineFailureOn) {
  fake.fail("boom");
  EXPECT_THROW(n._try({}, {4}, 1), std::runtime_error);
}

TEST_F(Strategies, RepeatTakesTheDensestSheetTheRestCanFill) {
  // 0.6 of the sheet is 3000 mm²: five pieces of part 0 (600 each) reach it exactly.
  PlacementList exact = placements({0, 0, 0, 0, 0});
  PlacementList dense = placements({2, 2, 2, 2});         // 3600
  PlacementList dense_too = placements({2, 2, 0, 0, 0});  // 3600, other parts
  PlacementList thin = placements({0, 0, 0, 0, 1});       // 2650
  struct Case {
    std::vector<PlacementList> raw;
    Counts left;
    std::optional<PlacementList> want;
  };
  for (const Case& c : std::vector<Case>{
           {{}, {{0, 9}}, std::nullopt},
           {{exact}, {{0, 5}}, exact},
           {{exact}, {{0, 4}}, std::nullopt},                  // one piece short
           {{thin}, {{0, 9}, {1, 9}}, std::nullopt},           // not dense enough
           {{dense, exact}, {{0, 9}, {2, 9}}, dense},          // the larger wins
           {{dense, dense_too}, {{0, 9}, {2, 9}}, dense_too},  // equal: the later one
           {{dense, dense_too}, {{0, 9}, {2, 3}}, dense_too},  // dense lacks a piece of part 2
           {{dense_too, dense}, {{0, 9}, {2, 3}}, dense_too},
           {{dense, dense_too}, {{0, 9}, {2, 1}}, std::nullopt},
           {{exact, dense}, {{0, 9}, {2, 3}}, exact},
       }) {
    EXPECT_EQ(n._repeat(c.raw, c.left), c.want);
  }
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(Strategies, SheetByAreaShrinksThePickTwice) {
  // Ten pieces of 400 mm² make 4000 of the 4250 offered.
  for (int k = 0; k < 3; ++k)
    places({4});
  EXPECT_FALSE(n._sheet_by_area(Counts{{4, 12}}, 4));
  std::vector<int> sizes;
  for (const Counts& c : fake.sent())
    sizes.push_back(c.at(4));
  EXPECT_EQ(sizes, (std::vector<int>{10, 8, 6}));
  EXPECT_EQ(fake.limits(), (std::vector<int>{4, 4, 4}));
}

TEST_F(Strategies, SheetByAreaStopsWhenATrialSucceedsOrNothingIsLeft) {
  places({});
  places({2, 2, 2, 3, 3});
  auto got = n._sheet_by_area(Counts{{3, 4}, {2, 3}}, 2);  // picks 2, 2, 2, 3, 3, 3, 3
  ASSERT_TRUE(got);
  EXPECT_EQ(got->size(), 5u);
  EXPECT_EQ(fake.sent()[1], (Counts{{2, 3}, {3, 2}}));  // int(0.8 × 7) = 5: the largest pieces

  fake.answer({}, 0);
  EXPECT_FALSE(n._sheet_by_area(Counts{{2, 1}}, 2));  // one piece: shrinking leaves nothing
  EXPECT_EQ(fake.calls().size(), 3u);
  EXPECT_FALSE(n._sheet_by_area(Counts{}, 2));
  EXPECT_EQ(fake.calls().size(), 3u);
}

TEST_F(Strategies, LargestKeptTriesToLeaveTheSmallestPiecesOver) {
  // The sheet took a 600 and a 100 and left a 900 over: the 900 alone is tried (the fill adds
  // further pieces), in the time of a whole sheet.
  places({2});
  EXPECT_EQ(n._largest_kept(placements({0, 3}), {{0, 1}, {3, 1}, {2, 1}}, 6), placements({2}));
  EXPECT_EQ(fake.sent(), (std::vector<Counts>{{{2, 1}}}));
  EXPECT_EQ(fake.limits(), (std::vector<int>{6}));

  // A sheet of one piece tries the largest instead; when it does not fit, the sheet keeps what
  // it took.
  places({});
  EXPECT_EQ(n._largest_kept(placements({3}), {{3, 1}, {2, 1}}, 6), placements({3}));
  EXPECT_EQ(fake.sent().back(), (Counts{{2, 1}}));

  // No trial when the sheet holds the largest pieces already, or ones as large (parts 4 and 5
  // are both 400 mm²).
  EXPECT_EQ(n._largest_kept(placements({2, 0}), {{0, 1}, {3, 1}, {2, 1}}, 6), placements({2, 0}));
  EXPECT_EQ(n._largest_kept(placements({4}), {{5, 1}, {4, 1}}, 6), placements({4}));
  EXPECT_EQ(fake.calls().size(), 2u);
}

TEST_F(Strategies, FillTrialTimeIsAThirdOfPerAtLeastTwo) {
  for (auto [per, secs] : std::vector<std::pair<int, int>>{{5, 2}, {12, 4}, {2, 2}}) {
    places({4});  // refused: one piece short, and a pick of one is not halved into another
    EXPECT_EQ(n._fill(placements({4}), Counts{{5, 1}}, per), placements({4}));
    EXPECT_EQ(fake.limits().back(), secs) << per;
  }
}

TEST_F(Strategies, FillWithNothingLeftMakesNoTrial) {
  EXPECT_EQ(n._fill(placements({0}), {}, 5), placements({0}));
  EXPECT_TRUE(fake.calls().empty());
}

TEST_F(Strategies, FillHalvesAFailedPickAndGivesUpAfterTwoTrials) {
  places({});
  places({});
  EXPECT_EQ(n._fill(placements({0}), Counts{{3, 2}, {4, 3}}, 5), placements({0}));
  EXPECT_EQ(fake.sent(), (std::vector<Counts>{{{0, 1}, {4, 3}, {3, 2}}, {{0, 1}, {4, 2}}}));
}

TEST_F(Strategies, FillTakesANewLayoutOfTheWholeSheet) {
  places({0, 4, 4});
  EXPECT_EQ(n._fill(placements({0}), Counts{{4, 2}}, 5),
            (PlacementList{{0, 0, {0, 0}}, {4, 0, {0, 25}}, {4, 0, {25, 0}}}));
  EXPECT_EQ(fake.calls().size(), 1u);  // everything placed: no second pass
}

TEST_F(Strategies, FillKeepsTheFirstPassWhenTheSecondFails) {
  // First pass: 0.8 × (5000 − 900) = 3280 takes four 600s and two 400s.
  places({2, 0, 0, 0, 0, 4, 4});
  // Second pass: 0.8 × (5000 − 4100) = 720 takes 400 and 250; both trials fail.
  places({});
  places({});
  PlacementList got = n._fill(placements({2}), Counts{{0, 4}, {4, 3}, {1, 1}}, 6);
  EXPECT_EQ(Nester::_counts(got), (Counts{{2, 1}, {0, 4}, {4, 2}}));
  EXPECT_EQ(fake.sent(), (std::vector<Counts>{{{2, 1}, {0, 4}, {4, 2}},
                                              {{2, 1}, {0, 4}, {4, 3}, {1, 1}},
                                              {{2, 1}, {0, 4}, {4, 3}}}));
}

}  // namespace
}  // namespace twk_core
