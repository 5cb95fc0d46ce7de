/*
 * Works in three stages: geometries are flattened to plain lines, the coordinates are adjusted or
 * noded, and GEOS then merges what meets. Joining ends goes through a union-find whose groups must
 * be complete before any mean is taken, since a later union would change the roots the sums are
 * keyed by. Both public functions fall back to the lines they had before the GEOS step when that
 * step fails.
 */
#include "toolbox/contours/linework.hpp"

#include <cmath>
#include <map>
#include <vector>

#include "toolbox/contours/support.hpp"

namespace kd_tools {

namespace {

// Union-find over the ends, with path halving.
class EndGroups {
 public:
  explicit EndGroups(std::size_t n) : parent_(n) {
    for (std::size_t i = 0; i < n; ++i)
      parent_[i] = i;
  }
  std::size_t root(std::size_t i) {
    while (parent_[i] != i) {
      // Pointing i at its grandparent is harmless at the top, because a root is its own parent.
      parent_[i] = parent_[parent_[i]];
      i = parent_[i];
    }
    return i;
  }
  void unite(std::size_t i, std::size_t j) {
    std::size_t ri = root(i);
    // When both already share a root this stores the root as its own parent, so repeated unions
    // change nothing.
    parent_[ri] = root(j);
  }

 private:
  std::vector<std::size_t> parent_;
};

struct Sum {
  double x = 0.0;
  double y = 0.0;
  double count = 0.0;
};

}  // namespace

GeometryList _all_lines(const GeometryList& parts) {
  GeometryList lines;
  for (const Geometry& g : parts) {
    if (g.is_null()) continue;
    if (g.kind() == geo::Kind::line_string || g.kind() == geo::Kind::multi_line_string) {
      for (Geometry& line : _as_lines(g))
        lines.push_back(std::move(line));
      continue;
    }
    for (const Geometry& ring : _rings(g))
      lines.push_back(geo::line_string(ring.coords()));
  }
  return lines;
}

GeometryList connect_paths(const GeometryList& parts, const ConnectPathsOptions& options) {
  GeometryList lines = _all_lines(parts);
  if (lines.empty()) return {};

  std::vector<geo::Coords> paths;
  std::vector<Coord> ends;
  for (const Geometry& line : lines) {
    paths.push_back(line.coords());
    // Path k owns ends 2k and 2k + 1, the numbering used when the ends are written back.
    ends.push_back(paths.back().front());
    ends.push_back(paths.back().back());
  }

  EndGroups groups(ends.size());
  // Distances use the original positions, so the order of joining cannot shift the outcome.
  for (std::size_t i = 0; i < ends.size(); ++i)
    for (std::size_t j = i + 1; j < ends.size(); ++j)
      if (_dist(ends[i], ends[j]) <= options.tol) groups.unite(i, j);

  std::map<std::size_t, Sum> sums;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    Sum& s = sums[groups.root(i)];
    s.x += ends[i].x;
    s.y += ends[i].y;
    s.count += 1.0;
  }
  // Ends at x = 10 and 10.3 give 20.3 / 2 = 10.15; an end alone in its group gets its own position
  // back.
  auto group_point = [&](std::size_t end) {
    const Sum& s = sums.at(groups.root(end));
    return Coord{s.x / s.count, s.y / s.count};
  };

  GeometryList moved;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    geo::Coords& pts = paths[k];
    pts.front() = group_point(2 * k);
    pts.back() = group_point(2 * k + 1);
    if (pts.size() >= 2 && detail::polyline_length(pts) > 0.0)
      moved.push_back(geo::line_string(pts));
  }

  auto merged = detail::unless_geometry_fails(
      [&] { return _as_lines(geo::line_merge(geo::multi_line_string(moved))); });
  return merged ? *merged : moved;
}

SingleEdges remove_double_edges(const GeometryList& parts, const RemoveDoubleEdgesOptions&) {
  GeometryList lines = _all_lines(parts);
  if (lines.empty()) return {};

  auto single = detail::unless_geometry_fails([&] {
    Geometry u = geo::unary_union(lines);
    // A union that is already one line string skips the merge.
    return u.kind() == geo::Kind::line_string ? GeometryList{u} : _as_lines(geo::line_merge(u));
  });
  SingleEdges result;
  result.before = lines.size();
  result.lines = single ? *single : lines;
  result.after = result.lines.size();
  return result;
}

}  // namespace kd_tools
