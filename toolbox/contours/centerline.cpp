#include "toolbox/contours/centerline.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/numbers.hpp"
#include "geometry/prepared.hpp"
#include "toolbox/contours/support.hpp"

namespace kd_tools {

namespace {

constexpr long long MIN_SAMPLES = 16;
// Edges within this share of the interval from the boundary are the ones between neighbouring
// samples and the branches into convex corners.
constexpr double EDGE_MARGIN = 0.6;
constexpr double SPUR_WIDTHS = 1.5;
constexpr double SNAP_GRID = 0.0001;
constexpr int PRUNE_PASSES = 8;

struct Segment {
  Coord a;
  Coord b;
  double len = 0.0;
};

// The boundary as one chain of segments: the exterior, then the holes in their order.
std::vector<Segment> boundary_segments(const Geometry& poly) {
  std::vector<Segment> segs;
  for (const Geometry& ring : _rings(poly)) {
    geo::Coords pts = ring.coords();
    for (std::size_t i = 0; i + 1 < pts.size(); ++i)
      segs.push_back({pts[i], pts[i + 1], _dist(pts[i], pts[i + 1])});
  }
  return segs;
}

// n points at the distances i·L/n along the chain, i = 0 … n-1. A distance that falls on the
// joint of two segments takes the end of the first.
geo::Coords samples_along(const std::vector<Segment>& segs, double total, long long n) {
  geo::Coords pts;
  pts.reserve(static_cast<std::size_t>(n));
  std::size_t s = 0;
  double walked = 0.0;
  for (long long i = 0; i < n; ++i) {
    double d = static_cast<double>(i) * total / static_cast<double>(n);
    while (s < segs.size() && (segs[s].len == 0.0 || walked + segs[s].len < d)) {
      walked += segs[s].len;
      ++s;
    }
    if (s == segs.size()) {
      pts.push_back(segs.back().b);
      continue;
    }
    const Segment& g = segs[s];
    double f = std::clamp((d - walked) / g.len, 0.0, 1.0);
    pts.push_back({g.a.x + f * (g.b.x - g.a.x), g.a.y + f * (g.b.y - g.a.y)});
  }
  return pts;
}

long long sample_count(double length, double interval) {
  double wanted = length / interval;
  // Far above the cap the quotient need not fit an integer at all.
  long long n = wanted < static_cast<double>(MAX_ITEMS) + 1.0
                    ? std::max(MIN_SAMPLES, trunc_int(wanted))
                    : MAX_ITEMS + 1;
  check_items(n, "centerline: boundary samples of one polygon");
  return n;
}

// The centre-line pieces of one polygon, before pruning.
GeometryList axis_pieces(const Geometry& poly, const std::vector<Segment>& segs, double total,
                         const CenterlineOptions& o) {
  long long n = sample_count(total, o.interval);
  geo::Coords samples = samples_along(segs, total, n);
  auto diagram = detail::unless_geometry_fails(
      [&] { return geo::voronoi_diagram(geo::multi_point(samples), {}, 0.0, true); });
  if (!diagram) return {};

  const double md = std::max(EDGE_MARGIN * o.interval, 1e-6);
  const double minlen = o.keep_frac * o.interval;
  Geometry inner = geo::buffer(poly, -md);
  const geo::PreparedGeometry inside(inner.is_empty() ? poly : inner);
  const geo::PreparedGeometry shape(poly);

  GeometryList out;
  for (const Geometry& member : diagram->members()) {
    for (const Geometry& edge : _as_lines(member)) {
      geo::Coords pts = edge.coords();
      if (pts.size() < 2) continue;
      if (!inside.contains(pts.front()) || !inside.contains(pts.back())) continue;
      // An edge clear of the boundary clips to itself; only the others need the overlay.
      auto clip =
          shape.contains_properly(edge)
              ? std::optional<Geometry>(edge)
              : detail::unless_geometry_fails([&] { return geo::intersection(edge, poly); });
      if (!clip) continue;
      for (Geometry& piece : _as_lines(*clip))
        if (piece.length() > minlen) out.push_back(std::move(piece));
    }
  }
  return out;
}

using NodeKey = std::pair<long long, long long>;

NodeKey node_key(Coord p) {
  return {std::llround(p.x * 1000.0), std::llround(p.y * 1000.0)};
}

}  // namespace

GeometryList _merge_lines(const GeometryList& lines) {
  Geometry u = geo::unary_union(lines);
  if (u.is_empty()) return {};
  if (u.kind() == geo::Kind::line_string) return {u};
  return _as_lines(geo::line_merge(u));
}

GeometryList _prune_spurs(const GeometryList& lines, double maxlen) {
  GeometryList snapped;
  snapped.reserve(lines.size());
  for (const Geometry& line : lines)
    snapped.push_back(geo::set_precision(line, SNAP_GRID));
  GeometryList network = _merge_lines(snapped);

  for (int pass = 0; pass < PRUNE_PASSES; ++pass) {
    std::map<NodeKey, int> degree;
    std::vector<std::pair<NodeKey, NodeKey>> ends;
    for (const Geometry& line : network) {
      geo::Coords pts = line.coords();
      ends.emplace_back(node_key(pts.front()), node_key(pts.back()));
      ++degree[ends.back().first];
      ++degree[ends.back().second];
    }
    GeometryList kept;
    for (std::size_t i = 0; i < network.size(); ++i) {
      int a = degree[ends[i].first];
      int b = degree[ends[i].second];
      bool spur = network[i].length() < maxlen && ((a == 1 && b >= 3) || (b == 1 && a >= 3));
      if (!spur) kept.push_back(network[i]);
    }
    if (kept.size() == network.size()) break;
    network = _merge_lines(kept);
  }
  return network;
}

GeometryList centerline(const GeometryList& parts, const CenterlineOptions& options) {
  // A tiny interval asks for a sample per micrometre or less; refuse it before any work.
  if (!(options.interval > 0.0) || !std::isfinite(options.interval)) {
    throw std::invalid_argument("centerline: interval must be a number above 0, not " +
                                common::repr_float(options.interval));
  }
  GeometryList res;
  for (const Geometry& g : parts) {
    for (const Geometry& poly : _as_polys(g)) {
      if (poly.is_empty() || poly.area() <= 0.0) continue;
      std::vector<Segment> segs = boundary_segments(poly);
      double total = 0.0;
      for (const Segment& s : segs)
        total += s.len;
      if (!(total > 0.0)) continue;

      GeometryList pieces = axis_pieces(poly, segs, total, options);
      if (pieces.empty()) continue;
      double width = 2.0 * poly.area() / std::max(poly.length() / 2.0, 1e-9) / 2.0;
      for (Geometry& line : _prune_spurs(pieces, SPUR_WIDTHS * width))
        res.push_back(std::move(line));
    }
  }
  return res;
}

}  // namespace kd_tools
