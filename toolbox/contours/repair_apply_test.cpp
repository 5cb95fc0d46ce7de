/*
 * Checks that the ops of a plan turn a list of paths into the repaired list, and that closed
 * sub-paths are cut open between known ends. Plans are written out by hand, so a failure points at
 * the applying side, except in two tests that let autofix_plan make the plan to see that both
 * halves fit together. Results are compared with the defaulted operator==, so nodes have to match
 * exactly, not just within a tolerance.
 */
#include "toolbox/contours/repair_apply.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kd_tools {
namespace {

using Nodes = std::vector<Coord>;

// The key doubles as the owner, which makes each path a shape of its own: a "delete_shape" naming
// that key removes this path and no other.
RepairPath path(const RepairId& key, Nodes nodes, bool closed = false) {
  return {.key = key, .owner = key, .nodes = std::move(nodes), .closed = closed};
}

// Counts and notes stay empty, as the tests expect the ops alone to decide the result.
RepairPlan plan_of(std::vector<RepairOp> ops) {
  RepairPlan plan;
  plan.ops = std::move(ops);
  return plan;
}

// ---- autofix_apply ------------------------------------------------------------------------------

TEST(AutofixApply, CarriesOutEachKindOfOp) {
  // The first segment runs along y = 0 from x = -1 and the last runs down x = 0 to y = -1, so
  // segments 0 and 3 cross at (0, 0). Trimming there drops nodes 0 and 4 and gives square_open.
  const Nodes seam{{-1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -1}};
  const Nodes square_open{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct Case {
    const char* what;
    Nodes nodes;
    RepairOp op;
    Nodes after;
    bool closed;
  } cases[] = {
      {"dedupe",
       {{0, 0}, {0.005, 0}, {0.008, 0}, {10, 0}},
       {.op = "dedupe", .path = "P", .nodes = {1, 2}},
       {{0, 0}, {10, 0}},
       false},
      {"dedupe names each node once",
       {{0, 0}, {1, 0}, {2, 0}, {3, 0}},
       {.op = "dedupe", .path = "P", .nodes = {1, 1}},
       {{0, 0}, {2, 0}, {3, 0}},
       false},
      {"trim_seam",
       seam,
       {.op = "trim_seam", .path = "P", .ie = 3, .js = 0, .x = {0, 0}},
       square_open,
       true},
      {"close keeps two nodes",
       {{0, 0}, {0, 0.005}},
       {.op = "close", .path = "P"},
       {{0, 0}, {0, 0.005}},
       true},
      {"close drops a last node within 0.01 of the first",
       {{0, 0}, {5, 0}, {5, 5}, {0.01, 0}},
       {.op = "close", .path = "P"},
       {{0, 0}, {5, 0}, {5, 5}},
       true},
      {"close keeps ends 0.5 apart",
       {{0, 0}, {5, 0}, {5, 5}, {0.5, 0}},
       {.op = "close", .path = "P"},
       {{0, 0}, {5, 0}, {5, 5}, {0.5, 0}},
       true},
      {"move_end 0",
       {{0, 0}, {10, 0}},
       {.op = "move_end", .path = "P", .end = 0, .to = {-1, 1}},
       {{-1, 1}, {10, 0}},
       false},
      {"move_end 1",
       {{0, 0}, {10, 0}},
       {.op = "move_end", .path = "P", .end = 1, .to = {11, 1}},
       {{0, 0}, {11, 1}},
       false},
      {"move_end -1 moves the last node too",
       {{0, 0}, {10, 0}},
       {.op = "move_end", .path = "P", .end = -1, .to = {11, 1}},
       {{0, 0}, {11, 1}},
       false},
      {"an unknown kind is ignored",
       {{0, 0}, {10, 0}},
       {.op = "Close", .path = "P"},
       {{0, 0}, {10, 0}},
       false},
  };
  // Each case starts from an open path named "P", so a closed result can only come from the op.
  // The last case differs from "close" by its capital letter alone, which shows that kinds are
  // matched exactly.
  for (const Case& c : cases) {
    std::vector<RepairedPath> out = autofix_apply({path("P", c.nodes)}, plan_of({c.op}));
    ASSERT_EQ(out.size(), 1u) << c.what;
    EXPECT_EQ(out[0], (RepairedPath{"P", "P", c.after, c.closed})) << c.what;
  }
}

TEST(AutofixApply, DedupeRunsBeforeEverythingElse) {
  // The trim's indices count after the dedupe, which comes after it in the plan.
  RepairPath p = path("P", {{-1, 0}, {10, 0}, {10, 0.001}, {10, 10}, {0, 10}, {0, -1}});
  // With node 2 gone, ie = 3 names (0, 10). Were the ops run in plan order, index 3 would still be
  // (10, 10), and the result would keep (10, 0.001) and lose (0, 10).
  std::vector<RepairedPath> out =
      autofix_apply({p}, plan_of({{.op = "trim_seam", .path = "P", .ie = 3, .js = 0, .x = {0, 0}},
                                  {.op = "dedupe", .path = "P", .nodes = {2}}}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nodes, (Nodes{{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
  EXPECT_TRUE(out[0].closed);
}

TEST(AutofixApply, KeysOwnersAndDeletedShapes) {
  RepairPath first = path("K", {{0, 0}, {1, 0}});
  RepairPath other = path("L", {{5, 5}, {6, 5}});
  // It shares only its key with `first`; owner, nodes and closed all differ, so a record mixed
  // from the two would show.
  RepairPath again{.key = "K", .owner = "O", .nodes = {{2, 2}, {3, 3}}, .closed = true};
  // One record per key: the second's data in the first's place.
  std::vector<RepairedPath> out = autofix_apply({first, other, again}, plan_of({}));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (RepairedPath{"K", "O", {{2, 2}, {3, 3}}, true}));
  EXPECT_EQ(out[1], (RepairedPath{"L", "L", {{5, 5}, {6, 5}}, false}));

  // A deleted shape's paths go, after their own ops have run without complaint.
  out = autofix_apply({first, other}, plan_of({{.op = "move_end", .path = "L", .end = 0},
                                               {.op = "delete_shape", .owner = "L"}}));
  // The deletion matches "L" as an owner; "K" belongs to another owner and stays.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, "K");
}

TEST(AutofixApply, RefusesOpsThatNameWhatIsNotThere) {
  // "P" has the valid indices 0 to 2. "E" has no nodes at all, so even its last node cannot be
  // moved.
  const std::vector<RepairPath> paths{path("P", {{0, 0}, {1, 0}, {2, 0}}), path("E", {})};
  // The bad indices lie just outside the range on either side, -1 and 3, to catch a bound that is
  // off by one as well as a negative value turned into a huge unsigned one.
  const RepairOp bad[] = {
      {.op = "close", .path = "nope"},
      {.op = "dedupe", .path = "nope", .nodes = {1}},
      {.op = "dedupe", .path = "P", .nodes = {3}},
      {.op = "dedupe", .path = "P", .nodes = {-1}},
      {.op = "trim_seam", .path = "P", .ie = 3, .js = 0},
      {.op = "trim_seam", .path = "P", .ie = 2, .js = -1},
      {.op = "trim_seam", .path = "P", .ie = 2, .js = 3},
      {.op = "move_end", .path = "E", .end = 1},
  };
  for (const RepairOp& op : bad) {
    // A valid op before the bad one changes nothing the caller could see.
    RepairPlan plan = plan_of({{.op = "close", .path = "P"}, op});
    EXPECT_THROW(autofix_apply(paths, plan), std::out_of_range) << op.op << " " << op.path;
  }
  // The ops work on copies, so the "close" that came before the failing op must not have reached
  // the caller's list.
  EXPECT_EQ(paths[0].nodes.size(), 3u);
  EXPECT_FALSE(paths[0].closed);
}

TEST(AutofixApply, CloseUsesTheFixedNodeToleranceWhateverThePlanUsed) {
  // Planned with a node tolerance of 0.1 the ends 0.05 apart already meet; applying keeps both
  // nodes and closes with a short segment.
  std::vector<RepairPath> paths{path("P", {{0, 0}, {10, 0}, {10, 10}, {0, 0.05}})};
  RepairPlan plan = autofix_plan(paths, {.node_tol = 0.1});
  // The op carries no tolerance, so nothing in the plan tells the applying side that 0.1 was used.
  ASSERT_EQ(plan.ops, (std::vector<RepairOp>{{.op = "close", .path = "P"}}));
  std::vector<RepairedPath> out = autofix_apply(paths, plan);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].nodes.size(), 4u);
  EXPECT_TRUE(out[0].closed);
}

TEST(AutofixApply, APlanOfTheRepairPlannerJoinsTheGap) {
  // The copy has its own key and therefore its own owner, so the planner deletes it as a repeated
  // shape. If it stayed, its end at (10, 0) would lie at distance 0 from A's end and be nearer
  // than B's.
  std::vector<RepairPath> paths{path("A", {{0, 0}, {10, 0}}), path("B", {{10.4, 0}, {20, 0}}),
                                path("A copy", {{0, 0}, {10, 0}})};
  std::vector<RepairedPath> out = autofix_apply(paths, autofix_plan(paths));
  ASSERT_EQ(out.size(), 2u);
  // A's last node is moved onto B's first, (10.4, 0), by copying the point, so the two are equal
  // and not merely close.
  EXPECT_EQ(out[0].nodes.back(), out[1].nodes.front());
}

// ---- mark_open ----------------------------------------------------------------------------------

TEST(MarkOpen, OpensTheRunBetweenBothEnds) {
  const Nodes square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  // Wraps one sub-path in one object. A `want` given as points alone is an open sub-path, because
  // closed defaults to false.
  auto check = [](const char* what, const SubPath& sub, const std::vector<OpenEnds>& ends,
                  const SubPath& want) {
    SCOPED_TRACE(what);
    auto out = mark_open({{sub}}, ends);
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 1u);
    EXPECT_EQ(out[0][0], want);
  };
  check("forward from a to b", {square, true}, {{{10, 0}, {0, 10}}},
        {{{10, 0}, {10, 10}, {0, 10}}});
  // Here ia = 3 and ib = 1, so the run goes past the end of the list: points 3, 0, 1.
  check("round past the start", {square, true}, {{{0, 10}, {10, 0}}}, {{{0, 10}, {0, 0}, {10, 0}}});
  // The result holds the sub-path's own point (10, 0), not the end (10, 0.01) that was searched
  // for.
  check("a point exactly tol away counts", {square, true}, {{{10, 0.01}, {0, 10}}},
        {{{10, 0}, {10, 10}, {0, 10}}});
  // Point 2 is nearer to the end (0.001 against 0.004), but point 1 is also within tol and has the
  // lower index.
  check("the lower index wins", {{{0, 0}, {10, 0}, {10, 0.005}, {10, 10}}, true},
        {{{10, 0.004}, {10, 10}}}, {{{10, 0}, {10, 0.005}, {10, 10}}});
  // Both ends of the first pair find point 0, so ia == ib and no run exists; the second pair then
  // gives points 0 to 1.
  check("both ends on one point: the next pair is tried", {square, true},
        {{{0, 0}, {0.001, 0}}, {{0, 0}, {10, 0}}}, {{{0, 0}, {10, 0}}});
  check("an end not on the path", {square, true}, {{{0, 0}, {5, 5}}}, {square, true});
  check("open sub-paths stay", {square, false}, {{{10, 0}, {0, 10}}}, {square, false});
  check("one point stays", {{{10, 0}}, true}, {{{10, 0}, {10, 0}}}, {{{10, 0}}, true});
  // The repeat of the first point is an ordinary point with index 4, so the run from 3 to 1 visits
  // 3, 4, 0, 1.
  check("a repeated first point shows twice", {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, true},
        {{{0, 10}, {10, 0}}}, {{{0, 10}, {0, 0}, {0, 0}, {10, 0}}});
}

TEST(MarkOpen, KeepsTheNestingAndReusesPairs) {
  const Nodes square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  std::vector<std::vector<SubPath>> objects{
      {{square, true}, {square, false}}, {}, {{square, true}}};
  auto out = mark_open(objects, {{{10, 0}, {0, 10}}}, {.tol = 0.5});
  // The empty object keeps its place, so positions in the result still match those in the input.
  ASSERT_EQ(out.size(), 3u);
  ASSERT_EQ(out[0].size(), 2u);
  EXPECT_TRUE(out[1].empty());
  ASSERT_EQ(out[2].size(), 1u);
  EXPECT_FALSE(out[0][0].closed);
  EXPECT_EQ(out[0][1], (SubPath{square, false}));
  // The same single pair has opened a sub-path in the first object and in the third, so it was not
  // used up.
  EXPECT_EQ(out[2][0], out[0][0]);
}

}  // namespace
}  // namespace kd_tools
