/*
 * Checks the planner's output in full: the ops with their fields, the counts in order and the
 * exact text of the notes. Tables of small drawings go through autofix_plan first, with sizes
 * picked to fall on or just beside a tolerance, and the node, seam and point-set functions are
 * then tested directly. A randomised test ties the planner's search for repeated shapes to the
 * plain point-set comparison.
 */
#include "toolbox/contours/repair_plan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kd_tools {
namespace {

using Nodes = std::vector<Coord>;
using Fixed = std::vector<std::pair<std::string, long long>>;

// A path that is its own shape.
RepairPath path(const RepairId& key, Nodes nodes, std::vector<bool> straight = {},
                bool closed = false) {
  return {.key = key,
          .owner = key,
          .nodes = std::move(nodes),
          .straight = std::move(straight),
          .closed = closed};
}

// A ends at (10, 0) and B starts at (x0, 0) on the same line, so the gap between them is x0 - 10.
// Their far ends, at 0 and 20, are out of each other's reach.
const RepairPath A = path("A", {{0, 0}, {10, 0}});
RepairPath B(double x0, std::vector<bool> straight = {}) {
  return path("B", {{x0, 0}, {20, 0}}, std::move(straight));
}

// Copied into a list of pairs so that a comparison also checks the order in which the kinds first
// occurred.
Fixed fixed_of(const RepairPlan& plan) {
  return Fixed(plan.fixed.begin(), plan.fixed.end());
}

// Only for failure messages; the comparison itself uses operator== and covers all fields.
std::string describe(const RepairOp& op) {
  return op.op + " owner=" + op.owner + " path=" + op.path + " ie=" + std::to_string(op.ie) +
         " js=" + std::to_string(op.js) + " end=" + std::to_string(op.end) + " to=(" +
         std::to_string(op.to.x) + ", " + std::to_string(op.to.y) + ")";
}

// The size checks use ASSERT so that the loops cannot index past the end. Such a failure leaves
// only this helper, so a caller looping over a table goes on with its next case.
void expect_plan(const RepairPlan& plan, const std::vector<RepairOp>& ops, const Fixed& fixed,
                 const std::vector<RepairNote>& left) {
  ASSERT_EQ(plan.ops.size(), ops.size());
  for (std::size_t k = 0; k < ops.size(); ++k)
    EXPECT_EQ(plan.ops[k], ops[k]) << "op " << k << ": " << describe(plan.ops[k]);
  EXPECT_EQ(fixed_of(plan), fixed);
  ASSERT_EQ(plan.left.size(), left.size());
  for (std::size_t k = 0; k < left.size(); ++k) {
    EXPECT_EQ(plan.left[k].kind, left[k].kind);
    EXPECT_EQ(plan.left[k].message, left[k].message);
  }
}

// Paths given to the planner with default tolerances, and the plan expected of them.
struct PlanCase {
  // Goes into SCOPED_TRACE, because a failure inside expect_plan would not show which case it
  // belongs to.
  const char* what;
  std::vector<RepairPath> paths;
  std::vector<RepairOp> ops;
  Fixed fixed;
  std::vector<RepairNote> left;
};

// ---- autofix_plan: gaps -------------------------------------------------------------------------

TEST(AutofixPlan, EmptyDrawingGivesEmptyPlan) {
  expect_plan(autofix_plan({}), {}, {}, {});
}

TEST(AutofixPlan, GapsBetweenPaths) {
  const RepairOp move_a{.op = "move_end", .path = "A", .end = 1, .to = {10.4, 0}};
  const Fixed one_gap{{"gap", 1}};
  // With the default tolerances, gaps up to 0.5 are joined and gaps up to 1.0 are reported. For a
  // gap of 0.4, a third end makes the join doubtful within 0.8: (10.2, 0.6) is 0.63 from both ends
  // and counts, (10.2, 0.9) is 0.92 away and does not. The case with 0.5 and 1.0 uses values that
  // binary floating point holds exactly, so equality is really tested; its midpoint 10.25 prints
  // as 10.2.
  const PlanCase cases[] = {
      {"gap 0.4: the first path's end moves", {A, B(10.4)}, {move_a}, one_gap, {}},
      {"gap exactly gap_tol",
       {A, B(10.5)},
       {{.op = "move_end", .path = "A", .end = 1, .to = {10.5, 0}}},
       one_gap,
       {}},
      {"a third end nearby",
       {A, B(10.4), path("C", {{10.2, 0.6}, {10.2, 10}})},
       {},
       {},
       {{"gap", "gap 0.40 mm at (10.2, 0.0): several ends nearby, not joined"}}},
      {"a third end exactly twice the gap away",
       {A, B(10.4), path("C", {{10.4, 0.8}, {10.4, 10}})},
       {},
       {},
       {{"gap", "gap 0.40 mm at (10.2, 0.0): several ends nearby, not joined"}}},
      {"a third end exactly twice the gap away, in exact numbers",
       {A, B(10.5), path("C", {{10.5, 1.0}, {10.5, 10}})},
       {},
       {},
       {{"gap", "gap 0.50 mm at (10.2, 0.0): several ends nearby, not joined"}}},
      {"a third end just beyond twice the gap",
       {A, B(10.4), path("C", {{10.2, 0.9}, {10.2, 10}})},
       {move_a},
       one_gap,
       {}},
      {"gap wider than gap_tol",
       {A, B(10.8)},
       {},
       {},
       {{"gap", "gap 0.80 mm at (10.4, 0.0) is larger than 0.5 mm — close it by hand"}}},
      {"gap exactly at the report radius",
       {A, B(11)},
       {},
       {},
       {{"gap", "gap 1.00 mm at (10.5, 0.0) is larger than 0.5 mm — close it by hand"}}},
      {"gap beyond the report radius", {A, B(11.5)}, {}, {}, {}},
      {"ends already meet", {A, B(10.005)}, {}, {}, {}},
      {"two curve ends",
       {path("A", {{0, 0}, {10, 0}}, {false}), B(10.4, {false})},
       {},
       {},
       {{"gap", "gap 0.40 mm at (10.2, 0.0) between two curves — join by hand"}}},
      {"only the first end on a curve: the straight one moves",
       {path("A", {{0, 0}, {10, 0}}, {false}), B(10.4)},
       {{.op = "move_end", .path = "B", .end = 0, .to = {10, 0}}},
       one_gap,
       {}},
      {"both ends of one path",
       {path("P", {{0, 0}, {10, 0}, {10, 10}, {0, 0.3}})},
       {{.op = "close", .path = "P"}},
       one_gap,
       {}},
      {"a short two-node path",
       {path("P", {{0, 0}, {0.3, 0}})},
       {{.op = "close", .path = "P"}},
       one_gap,
       {}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    expect_plan(autofix_plan(c.paths), c.ops, c.fixed, c.left);
  }
}

TEST(AutofixPlan, NotesFollowTheTolerancesGiven) {
  RepairPlan plan = autofix_plan({A, B(10.8)}, {.gap_tol = 0.25});
  // report radius max(0.5, 1.0) = 1.0 still sees the gap; "%.2g" prints the tolerance.
  expect_plan(plan, {}, {},
              {{"gap", "gap 0.80 mm at (10.4, 0.0) is larger than 0.25 mm — close it by hand"}});
  // The same gap of 0.8 is now within gap_tol and is joined instead of reported.
  plan = autofix_plan({A, B(10.8)}, {.gap_tol = 1.0});
  expect_plan(plan, {{.op = "move_end", .path = "A", .end = 1, .to = {10.8, 0}}}, {{"gap", 1}}, {});
}

// ---- autofix_plan: nodes and seams --------------------------------------------------------------

TEST(AutofixPlan, RepeatedNodesAndSeams) {
  // Segments 0 and 3 cross at (0, 0), with one unit sticking out on each side. The overrun of 2
  // equals the default seam_tol, so this seam is still trimmed.
  const Nodes seam{{-1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -1}};
  // Starting at x = -2 makes the overrun 2 + 1 = 3, which is too long to trim.
  const Nodes long_seam{{-2, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -1}};
  // In the closed case the last node is only 0.005 from the first and still stays, since closing
  // neighbours are not compared. With three equal nodes one goes, and the two left meet, so a
  // "close" follows. In the last case Q starts 0.3 from P's end, near enough for a join, and so
  // shows that a reported seam keeps P out of the gap search.
  const PlanCase cases[] = {
      {"a run of near nodes",
       {path("P", {{0, 0}, {0.005, 0}, {0.008, 0}, {10, 0}})},
       {{.op = "dedupe", .path = "P", .nodes = {1, 2}}},
       {{"duplicate_node", 2}},
       {}},
      {"a node exactly node_tol away stays", {path("P", {{0, 0}, {0.01, 0}, {10, 0}})}, {}, {}, {}},
      {"three equal nodes keep two, whose ends meet",
       {path("P", {{1, 1}, {1, 1}, {1, 1}})},
       {{.op = "dedupe", .path = "P", .nodes = {1}}, {.op = "close", .path = "P"}},
       {{"duplicate_node", 1}, {"gap", 1}},
       {}},
      {"closed: the last node is not compared with the first",
       {path("P", {{0, 0}, {0.004, 0}, {10, 0}, {10, 10}, {0.003, 0.004}}, {}, true)},
       {{.op = "dedupe", .path = "P", .nodes = {1}}},
       {{"duplicate_node", 1}},
       {}},
      {"a torn seam within seam_tol",
       {path("P", seam)},
       {{.op = "trim_seam", .path = "P", .ie = 3, .js = 0, .x = {0, 0}}},
       {{"torn_seam", 1}},
       {}},
      {"a torn seam with too long an overrun",
       {path("P", long_seam)},
       {},
       {},
       {{"torn_seam", "overlap 3.00 mm at (0.0, 0.0) — trim by hand"}}},
      {"a torn seam with a curve",
       {path("P", seam, {true, true, false, true})},
       {},
       {},
       {{"torn_seam", "overlap 2.00 mm at (0.0, 0.0) — trim by hand"}}},
      {"a seamed path is not joined even when only reported",
       {path("P", long_seam), path("Q", {{0, -1.3}, {0, -20}})},
       {},
       {},
       {{"torn_seam", "overlap 3.00 mm at (0.0, 0.0) — trim by hand"}}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.what);
    expect_plan(autofix_plan(c.paths), c.ops, c.fixed, c.left);
  }
}

TEST(AutofixPlan, SeamIndicesCountAfterDeduplication) {
  RepairPlan plan =
      autofix_plan({path("P", {{-1, 0}, {10, 0}, {10, 0.001}, {10, 10}, {0, 10}, {0, -1}})});
  // The late segment starts at (0, 10), which is index 4 in the input but 3 once node 2 is gone;
  // the plan must carry the 3.
  expect_plan(plan,
              {{.op = "dedupe", .path = "P", .nodes = {2}},
               {.op = "trim_seam", .path = "P", .ie = 3, .js = 0, .x = {0, 0}}},
              {{"duplicate_node", 1}, {"torn_seam", 1}}, {});
}

// ---- autofix_plan: duplicate shapes -------------------------------------------------------------

TEST(AutofixPlan, LaterCopiesOfAShapeAreDeleted) {
  // Each shape has two paths. dy shifts two points of the first, which sets the distance between
  // copies, and the second has a near-repeated node at index 1, so a shape that stays alive gives
  // itself away by a "dedupe".
  auto shape = [](const RepairId& owner, double dy, bool second_closed = true) {
    return std::vector<RepairPath>{{.key = owner + "1",
                                    .owner = owner,
                                    .nodes = {{0, dy}, {10, dy}, {10, 10}},
                                    .closed = true},
                                   {.key = owner + "2",
                                    .owner = owner,
                                    .nodes = {{2, 2}, {2.002, 2}, {3, 3}},
                                    .closed = second_closed}};
  };
  // The order of the groups is the input order, which decides which copy stays: the first.
  auto concat = [](std::initializer_list<std::vector<RepairPath>> groups) {
    std::vector<RepairPath> all;
    for (const auto& g : groups)
      all.insert(all.end(), g.begin(), g.end());
    return all;
  };

  // The copies' own repeated nodes get no op: their shapes are gone.
  RepairPlan plan = autofix_plan(concat({shape("X", 0), shape("Y", 0.005), shape("Z", 0)}));
  expect_plan(plan,
              {{.op = "delete_shape", .owner = "Y"},
               {.op = "delete_shape", .owner = "Z"},
               {.op = "dedupe", .path = "X2", .nodes = {1}}},
              {{"duplicate", 2}, {"duplicate_node", 1}}, {});

  // Each entry breaks one condition only: a shift of 0.02 is over the tolerance, the second paths
  // disagree in closed, or Y has one path against two.
  struct Case {
    const char* what;
    std::vector<RepairPath> paths;
  } different[] = {
      {"signatures further apart than node_tol", concat({shape("X", 0), shape("Y", 0.02)})},
      {"a path differs in closed", concat({shape("X", 0), shape("Y", 0, false)})},
      {"another number of paths", concat({shape("X", 0), {shape("Y", 0)[0]}})},
  };
  for (const Case& c : different) {
    plan = autofix_plan(c.paths);
    // Other ops are welcome here, since these shapes stay alive and their repeated nodes are still
    // removed.
    for (const RepairOp& op : plan.ops)
      EXPECT_NE(op.op, "delete_shape") << c.what;
  }

  // Signatures exactly node_tol apart are still the same shape.
  plan = autofix_plan(concat({shape("X", 0), shape("Y", 0.5)}), {.node_tol = 0.5});
  ASSERT_FALSE(plan.ops.empty());
  EXPECT_EQ(plan.ops.front(), (RepairOp{.op = "delete_shape", .owner = "Y"}));

  // "sig" stands for the nodes when given.
  std::vector<RepairPath> signed_copies = concat({shape("X", 0), shape("Y", 5)});
  // The nodes are 5 apart, far beyond the tolerance; only the equal signatures can make these
  // shapes match.
  for (RepairPath& p : signed_copies)
    p.sig = {{1, 1}};
  EXPECT_EQ(autofix_plan(signed_copies).ops.front(),
            (RepairOp{.op = "delete_shape", .owner = "Y"}));
}

TEST(AutofixPlan, DuplicateShapesAgreeWithThePointSetTest) {
  // Whatever shortcut the planner takes, a pair of one-path shapes is a duplicate exactly when
  // _af_same says so.
  std::mt19937 rng(11);
  // Points lie on a grid of 0.25 and tolerances are multiples of 0.125 up to 0.5, all exact in
  // binary. Distances therefore often equal the tolerance, which is where a shortcut would most
  // easily disagree.
  std::uniform_int_distribution<int> coord(0, 4);
  std::uniform_int_distribution<int> count(1, 4);
  int duplicates = 0;
  for (int trial = 0; trial < 500; ++trial) {
    auto points = [&] {
      Nodes pts(static_cast<std::size_t>(count(rng)));
      for (Coord& p : pts)
        p = {coord(rng) * 0.25, coord(rng) * 0.25};
      return pts;
    };
    Nodes a = points(), b = points();
    double tol = coord(rng) * 0.125;
    // Closed paths take no part in the seam and gap steps, so little besides the duplicate test
    // can add ops.
    std::vector<RepairPath> paths{path("A", a, {}, true), path("B", b, {}, true)};
    RepairPlan plan = autofix_plan(paths, {.node_tol = tol});
    // Looking at the first op is enough, because deletions are planned before anything else.
    bool deleted = !plan.ops.empty() && plan.ops.front().op == "delete_shape";
    EXPECT_EQ(deleted, _af_same(a, b, tol)) << "trial " << trial;
    duplicates += deleted;
  }
  // Without this the test could pass on drawings that never match, and the positive answer would
  // go untested.
  EXPECT_GT(duplicates, 20);
}

TEST(AutofixPlan, RefusesALivePathWithoutNodes) {
  // One bad path makes the whole call fail, although A alone could be planned.
  EXPECT_THROW(autofix_plan({A, path("E", {})}), std::invalid_argument);
  // In a deleted copy it takes no part and does no harm.
  std::vector<RepairPath> paths{
      {.key = "X1", .owner = "X", .nodes = {{0, 0}, {1, 0}}},
      {.key = "X2", .owner = "X", .nodes = {{1, 0}}},
      {.key = "Y1", .owner = "Y", .nodes = {{0, 0}, {1, 0}}},
      {.key = "Y2", .owner = "Y", .nodes = {}},
  };
  // X gives the points (0, 0), (1, 0), (1, 0) and Y gives (0, 0), (1, 0): as point sets they are
  // equal, and both shapes have two open paths. Y is therefore deleted before its empty path is
  // looked at.
  RepairPlan plan = autofix_plan(paths);
  ASSERT_FALSE(plan.ops.empty());
  EXPECT_EQ(plan.ops.front(), (RepairOp{.op = "delete_shape", .owner = "Y"}));
}

TEST(AutofixPlan, OpsComeInStepOrder) {
  // The input order is deliberately not the order of the steps. The drawings lie far apart, so
  // each defect is found by one step only, and "twin" repeats "gap2" and goes first, before its
  // end could compete for the gap of 0.3.
  RepairPlan plan = autofix_plan({
      path("gap1", {{100, 0}, {110, 0}}),
      path("gap2", {{110.3, 0}, {120, 0}}),
      path("meet", {{0, 50}, {10, 50}, {0, 50.005}}),
      path("seam", {{-1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -1}}),
      path("dup", {{0, 80}, {0.001, 80}, {10, 80}}),
      path("twin", {{110.3, 0}, {120, 0}}),
  });
  std::vector<std::string> ops;
  for (const RepairOp& op : plan.ops)
    ops.push_back(op.op + " " + (op.op == "delete_shape" ? op.owner : op.path));
  EXPECT_EQ(ops, (std::vector<std::string>{"delete_shape twin", "dedupe dup", "trim_seam seam",
                                           "close meet", "move_end gap1"}));
  // "gap" counts 2 because "close" and "move_end" are both recorded under that kind.
  EXPECT_EQ(fixed_of(plan),
            (Fixed{{"duplicate", 1}, {"duplicate_node", 1}, {"torn_seam", 1}, {"gap", 2}}));
}

// ---- _af_dedupe, _af_seam, _af_same -------------------------------------------------------------

TEST(AfDedupe, FlagsFollowTheKeptNodes) {
  // In the first case node 1 is dropped and (10, 0) takes the flag of segment 1, the one arriving
  // at it, so the flag of segment 0 disappears. A closed path has one flag more than an open one
  // for its closing segment, which is why even the single node ends up with a flag.
  struct Case {
    const char* what;
    Nodes nodes;
    std::vector<bool> straight;
    bool closed;
    std::size_t kept;
    std::vector<bool> flags;
    std::vector<long long> deleted;
  } cases[] = {
      {"the next kept node keeps the flag arriving at it",
       {{0, 0}, {0.005, 0}, {10, 0}, {10, 10}},
       {true, false, true},
       false,
       3,
       {false, true},
       {1}},
      {"missing flags are straight",
       {{0, 0}, {5, 0}, {10, 0}},
       {false},
       false,
       3,
       {false, true},
       {}},
      {"closed: the last flag when there are as many as nodes",
       {{0, 0}, {5, 0}, {5, 5}},
       {true, true, false},
       true,
       3,
       {true, true, false},
       {}},
      {"closed: straight when there are fewer",
       {{0, 0}, {5, 0}, {5, 5}},
       {false, false},
       true,
       3,
       {false, false, true},
       {}},
      {"never fewer than two nodes", {{0, 0}, {0, 0}}, {}, false, 2, {true}, {}},
      {"one node", {{0, 0}}, {}, true, 1, {true}, {}},
  };
  for (const Case& c : cases) {
    CleanedNodes got = _af_dedupe(c.nodes, c.straight, c.closed, 0.01);
    EXPECT_EQ(got.nodes.size(), c.kept) << c.what;
    EXPECT_EQ(got.flags, c.flags) << c.what;
    EXPECT_EQ(got.deleted, c.deleted) << c.what;
  }
  // An empty list has no first node to keep, so it is refused instead of giving an empty result.
  EXPECT_THROW(_af_dedupe({}, {}, false, 0.01), std::invalid_argument);
}

TEST(AfSeam, FindsTheCrossingThatCutsLeast) {
  // Three nodes never have a seam.
  EXPECT_FALSE(_af_seam({{0, 0}, {10, 0}, {5, -5}}, true));

  // A crossing on the last and on the first segment: tail and head of two points each.
  std::optional<TornSeam> s = _af_seam({{-1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -3}}, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ie, 3);
  EXPECT_EQ(s->js, 0);
  EXPECT_EQ(s->x, (Coord{0, 0}));
  EXPECT_DOUBLE_EQ(s->overrun, 3 + 1);

  // Overrunning by a further segment: found among the last six with straight segments, but
  // with curves only the last segment is tried against the first.
  Nodes further{{-1, 0}, {10, 0}, {10, 10}, {0, 10}, {0, -1}, {-0.5, -1}};
  s = _af_seam(further, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ie, 3);
  EXPECT_DOUBLE_EQ(s->overrun, 1 + 1 + 0.5);
  // Curves limit the search to the last segment against the first, and these do not cross. Asking
  // for a search of 1 on a straight path gives the same limit.
  EXPECT_FALSE(_af_seam(further, false));
  EXPECT_FALSE(_af_seam(further, true, 1));

  // Two crossings that cut off three segments each, (ie 4, js 2) and (ie 2, js 0): the first
  // found, with the larger ie, stays.
  s = _af_seam({{4, 1}, {1, 7}, {10, 7}, {1, 5}, {1, 6}, {2, 0}}, true);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ie, 4);
  EXPECT_EQ(s->js, 2);
}

TEST(AfSame, ComparesPointSetsInclusively) {
  Nodes square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  // The same corners in another order and with one repeated: neither matters, because sets of
  // points are compared and not paths.
  Nodes shuffled{{1, 1}, {0, 0}, {0, 1}, {1, 0}, {0, 0}};
  EXPECT_TRUE(_af_same(square, shuffled, 0.0));
  // Only the corner (0, 1) differs, moved by 0.5, so the distance is exactly 0.5: equal to this
  // tolerance and over the 0.49 of the next check.
  EXPECT_TRUE(_af_same(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1.5}}, 0.5));
  EXPECT_FALSE(_af_same(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1.5}}, 0.49));
  EXPECT_FALSE(_af_same({}, {}, 1.0));
  EXPECT_FALSE(_af_same(square, {}, 1.0));
  // A NaN coordinate must not match even under a huge tolerance, or a broken shape could cause a
  // sound one to be deleted.
  EXPECT_FALSE(_af_same(square, {{NAN, 0}}, 1e9));
}

}  // namespace
}  // namespace kd_tools
