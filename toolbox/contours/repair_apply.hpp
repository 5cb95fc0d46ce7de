#pragma once

// Drawing repair, second half: carrying out a plan of autofix_plan, and reopening closed
// sub-paths between the known ends of open paths.

#include <vector>

#include "toolbox/contours/repair_plan.hpp"

namespace kd_tools {

// A path after the repair. "straight" and "sig" are not carried over.
struct RepairedPath {
  RepairId key;
  RepairId owner;
  std::vector<Coord> nodes;
  bool closed = false;
  friend bool operator==(const RepairedPath&, const RepairedPath&) = default;
};

// Carries out plan.ops on copies of `paths` (the list the plan was made from) and returns them
// in input order, a later path with a key already seen replacing that record in its place.
// Every "dedupe" runs first, whatever its place in the plan (its indices name distinct input
// nodes; each goes once); then, in plan order, "trim_seam" (x, then nodes js + 1 … ie, closed),
// "close" (the last node goes when there are more than 2 and it lies within AF_NODE_TOL of the
// first, whatever tolerance the plan was made with; closed either way) and "move_end" (end 0
// the first node, any other value the last). Other kinds do nothing. Paths of an owner named
// by "delete_shape" are left out. An op that names a key not among the paths, or a node index
// outside the path as it stands (negative ones included), throws std::out_of_range and nothing
// is returned.
std::vector<RepairedPath> autofix_apply(const std::vector<RepairPath>& paths,
                                        const RepairPlan& plan);

// A sub-path of a host object: points, and whether it closes back to its first point.
struct SubPath {
  std::vector<Coord> points;
  bool closed = false;
  friend bool operator==(const SubPath&, const SubPath&) = default;
};

// The start and end point of a path that is known to be open.
struct OpenEnds {
  Coord a;
  Coord b;
};

struct MarkOpenOptions {
  double tol = 0.01;  // mm; a point this near an end (inclusive) lies on it
};

// Reopens every closed sub-path (of at least 2 points) that runs through both ends of one of
// `open_ends`, tried in order: with ia and ib the lowest indices of points within tol of a and
// of b, and ia != ib, the sub-path becomes the open run from point ia forward to point ib. A
// pair is not used up by a match. Other sub-paths come back as they are; the nesting of
// `objects` is kept.
std::vector<std::vector<SubPath>> mark_open(const std::vector<std::vector<SubPath>>& objects,
                                            const std::vector<OpenEnds>& open_ends,
                                            const MarkOpenOptions& options = {});

}  // namespace kd_tools
