#pragma once

// Drawing repair, first half: the records that describe a drawing's vector paths and the
// planner that finds what is broken in them. The host asks autofix_plan for a plan, may show
// its counts and notes, and hands the same paths with the plan to autofix_apply
// (repair_apply.hpp).

#include <optional>
#include <string>
#include <vector>

#include "common/ordered_map.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools {

// Repair tolerances: node snapping (mm), gap closing (mm), seam joining (mm), and how much
// better the best candidate must be than the next one to be taken without doubt.
inline constexpr double AF_NODE_TOL = 0.01;
inline constexpr double AF_GAP_TOL = 0.5;
inline constexpr double AF_SEAM_TOL = 2.0;
inline constexpr double AF_AMBIGUITY = 2.0;

// Paths and shapes are named by text; a host that numbers them passes the numbers as text.
using RepairId = std::string;

// One path of the drawing. Segment k runs from node k to node k + 1; a closed path also has a
// closing segment from its last node back to its first, which `nodes` does not spell out.
struct RepairPath {
  RepairId key;              // unique within one call (not checked); ops name paths by it
  RepairId owner;            // the shape; all paths of one owner form one shape
  std::vector<Coord> nodes;  // in drawing order, at least one
  // Entry k for segment k, true = straight, false = part of a curve; for a closed path the
  // entry after the last ordinary segment is the closing segment's. Missing entries are
  // straight.
  std::vector<bool> straight;
  bool closed = false;
  std::vector<Coord> sig;  // stands for `nodes` in the duplicate-shape test when not empty
};

// One repair. Which fields count depends on `op`:
//   "delete_shape": owner           every path of the shape goes; it repeats an earlier shape
//   "dedupe":       path, nodes     these node indices (of the input list, ascending) go
//   "trim_seam":    path, ie, js, x segment ie crosses segment js at x: the path becomes x,
//                                   nodes js + 1 … ie, closed (indices after the path's dedupe)
//   "close":        path            the path becomes closed
//   "move_end":     path, end, to   its first (end 0) or last (any other end) node moves to `to`
struct RepairOp {
  std::string op;
  RepairId owner;
  RepairId path;
  std::vector<long long> nodes;
  long long ie = 0;
  long long js = 0;
  Coord x;
  long long end = 0;
  Coord to;
  friend bool operator==(const RepairOp&, const RepairOp&) = default;
};

// A defect left to the user: kind ("torn_seam" or "gap") and an English sentence.
struct RepairNote {
  std::string kind;
  std::string message;
  friend bool operator==(const RepairNote&, const RepairNote&) = default;
};

struct RepairPlan {
  std::vector<RepairOp> ops;
  // Repaired defects by kind ("duplicate", "duplicate_node", "torn_seam", "gap"), in the order
  // the kinds first occurred; only counts above 0.
  common::OrderedMap<std::string, long long> fixed;
  std::vector<RepairNote> left;  // in the order found
};

struct AutofixPlanOptions {
  double gap_tol = AF_GAP_TOL;      // mm: the widest gap closed automatically
  double node_tol = AF_NODE_TOL;    // mm: nodes this near repeat; ends this near meet
  double seam_tol = AF_SEAM_TOL;    // mm: the longest overrun of a torn seam trimmed
  double ambiguity = AF_AMBIGUITY;  // another end within this many gaps makes a join doubtful
};

// Plans the repair of `paths`, looking in this order for:
//  1. shapes drawn twice: of two owners with equally many paths, agreeing path by path in
//     `closed`, whose signatures (sig or nodes of all their paths) lie within node_tol
//     (Hausdorff, inclusive), the later one gets "delete_shape"; its paths take no further part;
//  2. repeated nodes (_af_dedupe with node_tol): "dedupe" with the input indices;
//  3. torn seams of open paths whose ends do not already meet (_af_seam): "trim_seam" when every
//     segment is straight and the overrun is at most seam_tol, else a "torn_seam" note; a
//     seamed path is not joined in step 4 either way;
//  4. open ends: a path whose ends lie within node_tol gets "close"; then every pair of ends that
//     are each other's nearest, at most report = max(2 gap_tol, 1) apart, is decided: a gap
//     above gap_tol, or another end within ambiguity × the gap of either, is a "gap" note; two
//     ends of one path give "close"; else the end on a straight segment moves onto the other
//     ("move_end", the lower end index first), and two curve ends give a note. Ends of two paths
//     within node_tol already meet and are left alone; ends farther than report apart, or not
//     mutual nearest, are neither joined nor reported.
// Ops come in the order of these steps. A live path without nodes throws std::invalid_argument
// and no plan is made. All searches are pairwise, quadratic in shapes and open ends.
RepairPlan autofix_plan(const std::vector<RepairPath>& paths,
                        const AutofixPlanOptions& options = {});

struct CleanedNodes {
  std::vector<Coord> nodes;        // kept nodes
  std::vector<bool> flags;         // K - 1 flags for K kept nodes, K when closed
  std::vector<long long> deleted;  // input indices removed, ascending
};

// Drops every node nearer than tol (strict) to the last kept node, as long as more than two
// would remain; a closed path's last node is not compared with its first. A kept node takes
// the flag of the input segment that arrives at it; a closed path adds the closing segment's
// flag (the last input flag when there are at least as many flags as nodes, else true). An
// empty node list throws std::invalid_argument.
CleanedNodes _af_dedupe(const std::vector<Coord>& nodes, const std::vector<bool>& straight,
                        bool closed, double tol);

struct TornSeam {
  long long ie = 0;      // the late segment
  long long js = 0;      // the early segment it crosses
  Coord x;               // the crossing
  double overrun = 0.0;  // length cut off at both ends by trimming at x
};

// The crossing of one of the last `search` segments (never segment 0) with one of the first
// `search` segments, non-neighbouring and not parallel (|cross| below 1e-12), end points
// included; of several, the one that cuts off the fewest segments ((n - 1 - ie) + js; the
// first found on a tie: larger ie, then smaller js). With curves (all_straight false) only the
// last segment is tried against the first. Paths of fewer than 4 nodes have none.
std::optional<TornSeam> _af_seam(const std::vector<Coord>& nodes, bool all_straight,
                                 long long search = 6);

// Whether two point sets lie within tol of each other (discrete Hausdorff distance of the two
// multipoints, inclusive). Empty lists, and sets the geometry layer refuses, are not the same.
bool _af_same(const std::vector<Coord>& a, const std::vector<Coord>& b, double tol);

}  // namespace kd_tools
