/*
 * Finds the defects in a list of paths and writes a plan of ops and notes, without changing the
 * paths. A Planner made for one call runs the steps in a fixed order, each relying on what the
 * earlier ones stored: deleted owners, cleaned node lists, and keys of paths with a torn seam.
 * Repairs go through add, which also counts them, and defects left to the user go through note.
 * The geometric tests at the end are free functions that hold no state, so they can be tested by
 * themselves.
 */
#include "toolbox/contours/repair_plan.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <utility>

#include "common/numbers.hpp"
#include "toolbox/contours/support.hpp"

namespace kd_tools {

namespace {

bool all_true(const std::vector<bool>& flags) {
  return std::all_of(flags.begin(), flags.end(), [](bool f) { return f; });
}

// One open end of a path that takes part in the gap search.
struct End {
  RepairId key;
  long long which = 0;  // 0 first node, 1 last node
  Coord point;
  // decide moves an end only when this is set; an end on a curve stays where it is.
  bool straight = true;  // the flag of the segment at this end
};

// One owner's paths (indices into the input) and their signature.
struct Shape {
  RepairId owner;
  std::vector<std::size_t> members;
  // The points of all members strung together in input order; the extremes are taken from this
  // list and let same_shape reject most distant pairs cheaply.
  std::vector<Coord> sig;
  Bounds extremes;
};

// (distance, end index), nearest first, ties to the lower index.
using Candidates = std::vector<std::pair<double, std::size_t>>;

// The planner's state for one call: the plan being built and the cleaned paths.
class Planner {
 public:
  Planner(const std::vector<RepairPath>& paths, const AutofixPlanOptions& o)
      : paths_(paths), o_(o) {}

  // The order of the steps matters: cleaning needs the deleted owners, the seam search needs
  // cleaned nodes, and gap joining must know which paths have a seam.
  RepairPlan run() {
    find_duplicate_shapes();
    clean_nodes();
    std::vector<std::size_t> open = open_paths();
    find_torn_seams(open);
    join_gaps(open);
    // A member is not moved on return by itself, hence the explicit move. It leaves the plan
    // emptied, so run is good for one call per Planner.
    return std::move(plan_);
  }

 private:
  void done(const std::string& kind, long long n = 1) { plan_.fixed[kind] += n; }

  // n counts defects, not ops: a "dedupe" that removes two nodes is one op but adds 2 to
  // "duplicate_node".
  void add(RepairOp op, const std::string& kind, long long n = 1) {
    plan_.ops.push_back(std::move(op));
    done(kind, n);
  }

  void note(const std::string& kind, std::string message) {
    plan_.left.push_back({kind, std::move(message)});
  }

  // Owners in the order of their first path, each with its paths in input order.
  void find_duplicate_shapes() {
    common::OrderedMap<RepairId, std::vector<std::size_t>> owners;
    for (std::size_t i = 0; i < paths_.size(); ++i)
      owners[paths_[i].owner].push_back(i);

    std::vector<Shape> shapes;
    for (const auto& [owner, members] : owners) {
      Shape shape{.owner = owner, .members = members};
      for (std::size_t i : members) {
        const RepairPath& p = paths_[i];
        // The choice is made path by path, so one shape may mix signatures and plain nodes.
        const std::vector<Coord>& pts = p.sig.empty() ? p.nodes : p.sig;
        shape.sig.insert(shape.sig.end(), pts.begin(), pts.end());
      }
      shape.extremes = detail::extremes_of(shape.sig);
      shapes.push_back(std::move(shape));
    }

    // A deleted shape is never used as the model for a later one. With node_tol 0.01 and copies
    // shifted by 0, 0.008 and 0.016, the second goes, but the third stays because it is 0.016 from
    // the first.
    for (std::size_t a = 0; a < shapes.size(); ++a) {
      if (dead_.contains(shapes[a].owner)) continue;
      for (std::size_t b = a + 1; b < shapes.size(); ++b) {
        if (dead_.contains(shapes[b].owner) || !same_shape(shapes[a], shapes[b])) continue;
        dead_.insert(shapes[b].owner);
        add({.op = "delete_shape", .owner = shapes[b].owner}, "duplicate");
      }
    }
  }

  bool same_shape(const Shape& a, const Shape& b) const {
    // This has to come before the loop, which indexes b's members with a's count.
    if (a.members.size() != b.members.size()) return false;
    for (std::size_t k = 0; k < a.members.size(); ++k)
      if (paths_[a.members[k]].closed != paths_[b.members[k]].closed) return false;
    // A shortcut past the costlier point-set test. It must not reject a pair that _af_same would
    // accept, or copies would be missed.
    if (detail::apart(a.extremes, b.extremes, detail::apart_limit(o_.node_tol))) return false;
    return _af_same(a.sig, b.sig, o_.node_tol);
  }

  bool live(const RepairPath& p) const { return !dead_.contains(p.owner); }

  void clean_nodes() {
    for (const RepairPath& p : paths_) {
      // Tested before the check for nodes, so an empty path in a deleted shape does not make the
      // call throw.
      if (!live(p)) continue;
      if (p.nodes.empty())
        throw std::invalid_argument("autofix_plan: path '" + p.key + "' has no nodes");
      CleanedNodes c = _af_dedupe(p.nodes, p.straight, p.closed, o_.node_tol);
      if (!c.deleted.empty()) {
        auto n = static_cast<long long>(c.deleted.size());
        add({.op = "dedupe", .path = p.key, .nodes = c.deleted}, "duplicate_node", n);
      }
      // Every live path gets an entry, closed ones too. The later steps look entries up with at(),
      // which throws for a missing key.
      cleaned_[p.key] = std::move(c);
    }
  }

  // Live open paths with at least two nodes left, in input order.
  std::vector<std::size_t> open_paths() const {
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < paths_.size(); ++i) {
      const RepairPath& p = paths_[i];
      // live has to be tested first, since cleaned_ is not filled for paths of deleted shapes.
      if (live(p) && !p.closed && cleaned_.at(p.key).nodes.size() >= 2) open.push_back(i);
    }
    return open;
  }

  bool ends_meet(const CleanedNodes& c) const {
    // Inclusive, unlike the strict test in _af_dedupe: neighbours exactly node_tol apart both
    // stay, while path ends exactly that far apart meet.
    return _dist(c.nodes.front(), c.nodes.back()) <= o_.node_tol;
  }

  void find_torn_seams(const std::vector<std::size_t>& open) {
    for (std::size_t i : open) {
      const RepairId& key = paths_[i].key;
      const CleanedNodes& c = cleaned_.at(key);
      // Such a path is left for join_gaps, which closes it.
      if (ends_meet(c)) continue;
      bool straight = all_true(c.flags);
      std::optional<TornSeam> seam = _af_seam(c.nodes, straight);
      if (!seam) continue;
      // Recorded before the choice between trimming and reporting, so join_gaps leaves the path
      // alone in both cases.
      seamed_.insert(key);
      if (straight && seam->overrun <= o_.seam_tol) {
        add({.op = "trim_seam", .path = key, .ie = seam->ie, .js = seam->js, .x = seam->x},
            "torn_seam");
      } else {
        note("torn_seam", common::strprintf("overlap %.2f mm at (%.1f, %.1f) — trim by hand",
                                            seam->overrun, seam->x.x, seam->x.y));
      }
    }
  }

  // Every other end within `radius` of end i, except i itself and an entry naming the same
  // end of the same path.
  Candidates cands(const std::vector<End>& ends, std::size_t i, double radius) const {
    Candidates found;
    for (std::size_t j = 0; j < ends.size(); ++j) {
      // Comparing key and end as well as the index matters when two input paths share a key, since
      // both then stand for the same cleaned path.
      if (j == i || (ends[j].key == ends[i].key && ends[j].which == ends[i].which)) continue;
      double d = _dist(ends[i].point, ends[j].point);
      if (d <= radius) found.emplace_back(d, j);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Whether a candidate other than `partner`, past the nearest, lies within ambiguity × d.
  bool crowded(const Candidates& c, std::size_t partner, double d) const {
    // The list is sorted, so entry 0 is the nearest end and can be skipped. The limit is
    // inclusive: for a gap of 0.5 and an ambiguity of 2, another end exactly 1.0 away makes the
    // join doubtful.
    for (std::size_t k = 1; k < c.size(); ++k)
      if (c[k].second != partner && c[k].first <= o_.ambiguity * d) return true;
    return false;
  }

  void join_gaps(const std::vector<std::size_t>& open) {
    std::vector<End> ends;
    for (std::size_t i : open) {
      const RepairId& key = paths_[i].key;
      if (seamed_.contains(key)) continue;
      const CleanedNodes& c = cleaned_.at(key);
      if (ends_meet(c)) {
        add({.op = "close", .path = key}, "gap");
        continue;
      }
      // A path of two nodes has a single flag, which then serves both of its ends.
      bool first = c.flags.empty() || c.flags.front();
      bool last = c.flags.empty() || c.flags.back();
      ends.push_back({key, 0, c.nodes.front(), first});
      ends.push_back({key, 1, c.nodes.back(), last});
    }

    // With gap_tol 0.5 this is 1.0, and with 0.25 it is still 1.0. Candidates are gathered up to
    // ambiguity times as far, so that rivals of the widest reported gap are in the lists too.
    const double report = std::max(2.0 * o_.gap_tol, 1.0);
    std::vector<Candidates> best;
    best.reserve(ends.size());
    for (std::size_t i = 0; i < ends.size(); ++i)
      best.push_back(cands(ends, i, report * o_.ambiguity));

    std::vector<bool> used(ends.size(), false);
    for (std::size_t i = 0; i < ends.size(); ++i) {
      if (used[i] || best[i].empty()) continue;
      auto [d, j] = best[i].front();
      // Only mutual nearest ends pair up. For ends in a row at 0, 0.4 and 0.7, the first one's
      // nearest is the second, but the second's nearest is the third, so the first is left out.
      if (used[j] || best[j].empty() || best[j].front().second != i) continue;
      if (d > report) continue;
      // Marked before the outcome is known, so a pair that already meets or only earns a note is
      // not considered again from its other end.
      used[i] = used[j] = true;
      bool one_path = ends[i].key == ends[j].key;
      if (d <= o_.node_tol && !one_path) continue;
      decide(ends[i], ends[j], d, one_path, crowded(best[i], j, d) || crowded(best[j], i, d));
    }
  }

  // The tests run from the strongest objection down: a gap that is too wide is reported as such
  // even when other ends are near, and a doubtful one is never joined. The place in a note is the
  // midpoint, so ends at 10 and 10.4 are reported at 10.2.
  void decide(const End& a, const End& b, double d, bool one_path, bool ambiguous) {
    std::string place = common::strprintf("(%.1f, %.1f)", (a.point.x + b.point.x) / 2.0,
                                          (a.point.y + b.point.y) / 2.0);
    if (d > o_.gap_tol) {
      note("gap", common::strprintf("gap %.2f mm at %s is larger than %.2g mm — close it by hand",
                                    d, place.c_str(), o_.gap_tol));
    } else if (ambiguous) {
      note("gap", common::strprintf("gap %.2f mm at %s: several ends nearby, not joined", d,
                                    place.c_str()));
    } else if (one_path) {
      add({.op = "close", .path = a.key}, "gap");
    } else if (a.straight) {
      // One op is enough, since b keeps its place. Of two straight ends, a is the one to move; it
      // comes from the lower end index, hence from the earlier path.
      add({.op = "move_end", .path = a.key, .end = a.which, .to = b.point}, "gap");
    } else if (b.straight) {
      add({.op = "move_end", .path = b.key, .end = b.which, .to = a.point}, "gap");
    } else {
      note("gap", common::strprintf("gap %.2f mm at %s between two curves — join by hand", d,
                                    place.c_str()));
    }
  }

  // Only references are kept, so the caller's list and options must outlive the planner.
  // autofix_plan ensures this by using it within one expression.
  const std::vector<RepairPath>& paths_;
  const AutofixPlanOptions& o_;
  RepairPlan plan_;
  std::set<RepairId> dead_;
  std::map<RepairId, CleanedNodes> cleaned_;  // by key: a later path of one key replaces
  std::set<RepairId> seamed_;
};

}  // namespace

RepairPlan autofix_plan(const std::vector<RepairPath>& paths, const AutofixPlanOptions& options) {
  return Planner(paths, options).run();
}

CleanedNodes _af_dedupe(const std::vector<Coord>& nodes, const std::vector<bool>& straight,
                        bool closed, double tol) {
  if (nodes.empty()) throw std::invalid_argument("_af_dedupe: a path needs at least one node");
  const std::size_t n = nodes.size();
  auto flag = [&](std::size_t k) { return k < straight.size() ? straight[k] : true; };

  CleanedNodes c;
  c.nodes.push_back(nodes[0]);
  for (std::size_t j = 1; j < n; ++j) {
    // Comparing with the last kept node stops a slow drift from being swallowed: with tol 0.01,
    // nodes at 0, 0.006 and 0.012 lose only the middle one. The count guards the minimum: of three
    // equal nodes the first test sees 3 > 2 and drops one, the next sees 2 and keeps.
    if (_dist(nodes[j], c.nodes.back()) < tol && n - c.deleted.size() > 2) {
      c.deleted.push_back(static_cast<long long>(j));
      continue;
    }
    c.nodes.push_back(nodes[j]);
    c.flags.push_back(flag(j - 1));
  }
  if (closed) c.flags.push_back(straight.size() >= n ? straight.back() : true);
  return c;
}

std::optional<TornSeam> _af_seam(const std::vector<Coord>& nodes, bool all_straight,
                                 long long search) {
  const auto n = static_cast<long long>(nodes.size());
  // Two segments that are not neighbours need a third between them, hence four nodes.
  if (n < 4) return std::nullopt;
  // Beyond ±n the loops below run the same, and the sums stay far from overflowing.
  search = all_straight ? std::clamp(search, -n, n) : 1;
  const long long reach = std::min(search, n - 2);

  std::optional<TornSeam> kept;
  long long kept_score = 0;
  for (long long ie = n - 2; ie >= std::max(1LL, n - 1 - search); --ie) {
    for (long long js = 0; js < reach; ++js) {
      // Neighbouring segments share a node and would count as crossing there. This also drops
      // pairs in which the late segment is not behind the early one, as the two ranges overlap on
      // short paths.
      if (ie <= js + 1) continue;
      Coord a = nodes[ie], b = nodes[ie + 1], c = nodes[js], d = nodes[js + 1];
      double rx = b.x - a.x, ry = b.y - a.y, sx = d.x - c.x, sy = d.y - c.y;
      double den = rx * sy - ry * sx;
      if (std::abs(den) < 1e-12) continue;
      double qx = c.x - a.x, qy = c.y - a.y;
      // t is the position of the crossing along the late segment and u along the early one, each
      // from 0 at its start to 1 at its end.
      double t = (qx * sy - qy * sx) / den;
      double u = (qx * ry - qy * rx) / den;
      // Written as a negation so that NaN coordinates, for which every comparison is false, are
      // skipped too.
      if (!(t >= 0.0 && t <= 1.0 && u >= 0.0 && u <= 1.0)) continue;

      long long score = (n - 1 - ie) + js;
      // The strict order keeps the first of equal scores, which is the one with the larger ie
      // because the outer loop counts down.
      if (kept && score >= kept_score) continue;
      Coord x{a.x + t * rx, a.y + t * ry};
      std::vector<Coord> tail{x};
      tail.insert(tail.end(), nodes.begin() + ie + 1, nodes.end());
      std::vector<Coord> head(nodes.begin(), nodes.begin() + js + 1);
      head.push_back(x);
      // The overrun runs from x to the end of the path plus from its start to x. A path starting
      // at (-1, 0) and ending at (0, -1) that crosses at (0, 0) has 1 + 1 = 2.
      kept = TornSeam{ie, js, x, detail::polyline_length(tail) + detail::polyline_length(head)};
      kept_score = score;
    }
  }
  return kept;
}

bool _af_same(const std::vector<Coord>& a, const std::vector<Coord>& b, double tol) {
  // Two empty lists do not match either, so shapes without points are not deleted as copies of
  // each other.
  if (a.empty() || b.empty()) return false;
  auto d = detail::unless_geometry_fails(
      [&] { return geo::hausdorff_distance(geo::multi_point(a), geo::multi_point(b)); });
  return d && *d <= tol;
}

}  // namespace kd_tools
