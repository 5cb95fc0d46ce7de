/*
 * Plays a repair plan onto copies of the paths and, separately, turns closed subpaths into open
 * runs between given end points. Plan operations find their path by key in a table and edit it in
 * place. They run in two passes, because trimming reads node indices after duplicates have gone.
 * Invalid paths or nodes throw, and no partial result is returned.
 */
#include "toolbox/contours/repair_apply.hpp"

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace kd_tools {

namespace {

using Table = common::OrderedMap<RepairId, RepairedPath>;

// delete_shape never comes through here: it works by owner, so it needs no existing path.
RepairedPath& path_of(Table& table, const RepairOp& op) {
  auto it = table.find(op.path);
  if (it == table.end())
    throw std::out_of_range("autofix_apply: " + op.op + " names no path '" + op.path + "'");
  return it->second;
}

// Index i of the path's current nodes, refused when there is no such node.
std::size_t node_index(const RepairedPath& p, long long i, const RepairOp& op) {
  if (i < 0 || static_cast<unsigned long long>(i) >= p.nodes.size()) {
    throw std::out_of_range("autofix_apply: " + op.op + " of path '" + p.key + "' names node " +
                            std::to_string(i) + " of " + std::to_string(p.nodes.size()));
  }
  return static_cast<std::size_t>(i);
}

void dedupe(RepairedPath& p, const RepairOp& op) {
  // The set erases a node named twice only once, and every index is checked before the first
  // erase. Removing nodes 1 and 3 of five takes 3 first, then 1, leaving 0, 2 and 4.
  std::set<std::size_t, std::greater<>> doomed;
  for (long long i : op.nodes)
    doomed.insert(node_index(p, i, op));
  // Highest first, so every index still names the node it named before this op.
  for (std::size_t i : doomed)
    p.nodes.erase(p.nodes.begin() + static_cast<std::ptrdiff_t>(i));
}

void trim_seam(RepairedPath& p, const RepairOp& op) {
  std::size_t js = node_index(p, op.js, op);
  std::size_t ie = node_index(p, op.ie, op);
  // op.x takes the place of node js, and everything before js or after ie is dropped: js = 1 and
  // ie = 4 give op.x, 2, 3, 4.
  std::vector<Coord> nodes{op.x};
  for (std::size_t k = js + 1; k <= ie; ++k)
    nodes.push_back(p.nodes[k]);
  p.nodes = std::move(nodes);
  p.closed = true;
}

void close(RepairedPath& p) {
  // A last node repeating the first is redundant once the path is flagged closed. Paths of one or
  // two nodes keep them all.
  if (p.nodes.size() > 2 && _dist(p.nodes.front(), p.nodes.back()) <= AF_NODE_TOL)
    p.nodes.pop_back();
  p.closed = true;
}

void move_end(RepairedPath& p, const RepairOp& op) {
  // An end value of 0 means the first node, any other value the last.
  if (p.nodes.empty())
    throw std::out_of_range("autofix_apply: move_end of path '" + p.key + "', which has no nodes");
  (op.end == 0 ? p.nodes.front() : p.nodes.back()) = op.to;
}

// The lowest index of a point within tol of `end`.
std::optional<std::size_t> first_near(const std::vector<Coord>& pts, Coord end, double tol) {
  for (std::size_t k = 0; k < pts.size(); ++k)
    if (_dist(pts[k], end) <= tol) return k;
  return std::nullopt;
}

// The first pair whose two ends match different points decides; later pairs are not tried. Without
// such a pair the subpath comes back as it was.
SubPath opened(const SubPath& sub, const std::vector<OpenEnds>& open_ends, double tol) {
  if (!sub.closed || sub.points.size() < 2) return sub;
  const std::size_t n = sub.points.size();
  for (const OpenEnds& ends : open_ends) {
    std::optional<std::size_t> ia = first_near(sub.points, ends.a, tol);
    std::optional<std::size_t> ib = first_near(sub.points, ends.b, tol);
    if (!ia || !ib || *ia == *ib) continue;
    // Adding n first keeps the unsigned subtraction from wrapping. With n = 5, a at 3 and b at 1,
    // k is 3 and the run is 3, 4, 0, 1, so point 2, between b and a, falls out.
    std::size_t k = (*ib + n - *ia) % n;
    SubPath run{.closed = false};
    for (std::size_t s = 0; s <= k; ++s)
      run.points.push_back(sub.points[(*ia + s) % n]);
    return run;
  }
  return sub;
}

}  // namespace

std::vector<RepairedPath> autofix_apply(const std::vector<RepairPath>& paths,
                                        const RepairPlan& plan) {
  Table table;
  for (const RepairPath& p : paths)
    table[p.key] = {p.key, p.owner, p.nodes, p.closed};

  // Deleted owners are only collected here and filtered at the end, so operations on their paths
  // still run and can still throw.
  std::set<RepairId> dead;
  for (const RepairOp& op : plan.ops) {
    if (op.op == "delete_shape") dead.insert(op.owner);
    if (op.op == "dedupe") dedupe(path_of(table, op), op);
  }
  for (const RepairOp& op : plan.ops) {
    if (op.op == "trim_seam") trim_seam(path_of(table, op), op);
    if (op.op == "close") close(path_of(table, op));
    if (op.op == "move_end") move_end(path_of(table, op), op);
  }

  std::vector<RepairedPath> result;
  // The owner is tested before the path is moved out.
  for (auto& [key, p] : table)
    if (!dead.contains(p.owner)) result.push_back(std::move(p));
  return result;
}

// Objects and subpaths keep their count and order, so positions pair up with the input. Each
// subpath is tried against the full list, so one pair can open several.
std::vector<std::vector<SubPath>> mark_open(const std::vector<std::vector<SubPath>>& objects,
                                            const std::vector<OpenEnds>& open_ends,
                                            const MarkOpenOptions& options) {
  std::vector<std::vector<SubPath>> result;
  result.reserve(objects.size());
  for (const std::vector<SubPath>& object : objects) {
    std::vector<SubPath> subs;
    subs.reserve(object.size());
    for (const SubPath& sub : object)
      subs.push_back(opened(sub, open_ends, options.tol));
    result.push_back(std::move(subs));
  }
  return result;
}

}  // namespace kd_tools
