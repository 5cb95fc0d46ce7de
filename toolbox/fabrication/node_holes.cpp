/*
 * Turns the outlines of parts into rows of round holes. extend_nodes shrinks the parts and merges
 * what is left into one region, while _nodes_y reads the row heights from the original rings. A
 * line at each height is intersected with that region, _seg_x_pairs reduces the pieces to x spans,
 * and span_holes appends centres to one shared list. Discs are built last, so the item cap stops
 * an oversized call before any disc exists.
 */
#include "toolbox/fabrication/node_holes.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "toolbox/fabrication/support.hpp"

namespace kd_tools {

std::vector<double> _nodes_y(const GeometryList& parts, double tol, double corner_deg) {
  std::vector<double> candidates;
  for (const Geometry& g : parts) {
    for (const Geometry& ring : _rings(g)) {
      std::vector<Coord> pts = ring.coords();
      // A closed ring repeats its first point; with the copy left in, a box would count five
      // points and miss the n <= 4 rule.
      if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
      const std::size_t n = pts.size();
      bool any = false;
      for (std::size_t k = 0; k < n; ++k) {
        if (n <= 4 || _turn_at(pts, k) > corner_deg) {
          candidates.push_back(pts[k].y);
          any = true;
        }
      }
      // A smooth ring has no node: a circle drawn as a 64-gon turns 5.6 degrees per vertex, below
      // the default 10.
      if (!any && n >= 1) {
        const auto [low, high] = std::minmax_element(
            pts.begin(), pts.end(), [](const Coord& p, const Coord& q) { return p.y < q.y; });
        candidates.push_back((low->y + high->y) / 2.0);
      }
    }
  }
  // Thinning compares with the last kept height alone, so it needs ascending order: 0, 0.8, 1.6,
  // 2.4 with tol 1 keeps 0 and 1.6.
  std::sort(candidates.begin(), candidates.end());
  std::vector<double> kept;
  for (double y : candidates)
    if (kept.empty() || std::abs(y - kept.back()) > tol) kept.push_back(y);
  return kept;
}

std::vector<Span> _seg_x_pairs(const Geometry& geom) {
  std::vector<Span> spans;
  for (const Geometry& line : _as_lines(geom)) {
    const geo::Coords pts = line.coords();
    if (pts.size() < 2) continue;
    const auto [low, high] = std::minmax_element(
        pts.begin(), pts.end(), [](const Coord& p, const Coord& q) { return p.x < q.x; });
    spans.push_back({low->x, high->x});
  }
  std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) {
    return p.xa < q.xa || (p.xa == q.xa && p.xb < q.xb);
  });
  return spans;
}

namespace {

// The hole centres along one span at height y.
void span_holes(const Span& s, double y, const ExtendNodesOptions& o, std::vector<Coord>& out) {
  const double w = s.xb - s.xa;
  if (w <= 0.0) return;
  const double usable = w - 2.0 * o.add_length;
  const Coord middle{(s.xa + s.xb) / 2.0, y};
  // max_holes of 1 or less leaves no room for a row (min(n, max_holes − 1) < 1), and taking
  // 1 from the least 64-bit integer would wrap round to the greatest.
  if (usable < o.gap || o.max_holes <= 1) {
    out.push_back(middle);
    return;
  }
  // For w = 35 and gap 10, 3.500001 rounds to n = 4, giving five holes; the 1e-05 lifts exact
  // halves.
  const long long n = std::min(round_int(checked_div(usable + 1e-05, o.gap)), o.max_holes - 1);
  // A negative gap passes the test above but yields a negative n, so it ends here.
  if (n < 1) {
    out.push_back(middle);
    return;
  }
  // Checking n + 1 alone first bounds it, so the sum in the next check cannot overflow.
  check_items(n + 1, "extend_nodes");
  check_items(static_cast<long long>(out.size()) + n + 1, "extend_nodes");
  const double step = o.distribute ? (usable + 1e-05) / static_cast<double>(n) : o.gap;
  const double start =
      o.distribute ? s.xa + o.add_length : s.xa + (w - static_cast<double>(n) * o.gap) / 2.0;
  for (long long k = 0; k <= n; ++k)
    out.push_back({start + static_cast<double>(k) * step, y});
}

}  // namespace

GeometryList extend_nodes(const GeometryList& parts, const ExtendNodesOptions& o) {
  const geo::Join js = join_style(o.corner, geo::Join::round);
  GeometryList shrunk;
  for (const Geometry& g : parts) {
    const std::optional<Geometry> inner = detail::try_buffer(g, -std::abs(o.tool), {.join = js});
    if (inner && !inner->is_empty()) shrunk.push_back(*inner);
  }
  if (shrunk.empty()) return {};
  const Geometry region = geo::unary_union(shrunk);
  const Bounds b = _overall_bounds(parts);

  std::vector<Coord> centres;
  // The 1e-06 floor still merges heights that differ by rounding when hole_size is 0.
  for (double y : _nodes_y(parts, std::max(o.hole_size, 1e-06))) {
    const Geometry row = geo::line_string({{b.x0 - o.tool, y}, {b.x1 + o.tool, y}});
    for (const Span& span : _seg_x_pairs(geo::intersection(row, region)))
      span_holes(span, y, o, centres);
  }
  GeometryList holes;
  for (const Coord& c : centres)
    holes.push_back(geo::buffer(geo::point(c), o.hole_size / 2.0));
  return holes;
}

}  // namespace kd_tools
