#include "toolbox/layout/checks.hpp"

#include <algorithm>
#include <cmath>

#include "toolbox/layout/support.hpp"

namespace kd_tools {

using detail::unless_geometry_fails;
using geo::Kind;

// ---- Intersection check -------------------------------------------------------------------------

namespace {

// Points and lines only, also inside (nested) collections: what touching parts share.
bool points_and_lines(const Geometry& g) {
  switch (g.kind()) {
    case Kind::point:
    case Kind::multi_point:
    case Kind::line_string:
    case Kind::linear_ring:
    case Kind::multi_line_string:
      return true;
    case Kind::geometry_collection: {
      const GeometryList members = g.members();
      return !members.empty() && std::all_of(members.begin(), members.end(), points_and_lines);
    }
    default:
      return false;
  }
}

}  // namespace

Intersections intersections(const GeometryList& parts, const IntersectionsOptions& options) {
  Intersections result;
  const std::size_t n = parts.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (parts[i].is_null()) continue;
    for (std::size_t j = i + 1; j < n; ++j) {
      if (parts[j].is_null()) continue;
      const std::optional<Geometry> shared =
          unless_geometry_fails([&] { return geo::intersection(parts[i], parts[j]); });
      if (!shared || shared->is_empty()) continue;
      const double area = unless_geometry_fails([&] { return shared->area(); }).value_or(0.0);
      if (!(area > 1e-09) && !points_and_lines(*shared)) continue;
      result.regions.push_back(*shared);
      ++result.pairs;
      if (options.involved) {
        options.involved->insert(static_cast<long long>(i));
        options.involved->insert(static_cast<long long>(j));
      }
    }
  }
  for (std::size_t i = 0; i < n; ++i)
    if (!parts[i].is_null() && !parts[i].is_valid())
      result.invalid.push_back(static_cast<long long>(i));
  return result;
}

// ---- Bands ------------------------------------------------------------------------------------

namespace {

// A point along a closed ring in walking order, and whether the ring is cut there.
struct Station {
  Coord p;
  bool cut = false;
};

// Which cut level y lies on exactly, or -1.
int level_of(double y, const std::vector<double>& levels) {
  auto it = std::lower_bound(levels.begin(), levels.end(), y);
  return it != levels.end() && *it == y ? static_cast<int>(it - levels.begin()) : -1;
}

// Whether the ring is cut at vertex i (0 <= i < m of a ring of m distinct positions).
bool cut_at_vertex(const geo::Coords& c, const std::vector<int>& on, std::size_t i,
                   const std::vector<double>& levels) {
  const std::size_t m = on.size();
  auto prev = [m](std::size_t v) { return (v + m - 1) % m; };
  auto next = [m](std::size_t v) { return (v + 1) % m; };
  const int k = on[i];
  if (k < 0 || on[next(i)] == k) return false;  // off the lines, or not where it leaves one
  if (on[prev(i)] != k) return true;            // meets the line in this point alone
  // It leaves a stretch along the line here: find where the stretch began.
  std::size_t a = prev(i);
  while (on[prev(a)] == k)
    a = prev(a);
  const double y = levels[static_cast<std::size_t>(k)];
  return (c[prev(a)].y > y) != (c[next(i)].y > y);
}

// Cuts one closed ring at the levels; see separate_by_height.
void cut_ring(const geo::Coords& c, const std::vector<double>& levels, GeometryList& out) {
  const std::size_t m = c.size() - 1;
  std::vector<int> on(m);
  for (std::size_t i = 0; i < m; ++i)
    on[i] = level_of(c[i].y, levels);

  std::vector<Station> stations;
  bool any_cut = false;
  for (std::size_t s = 0; s < m; ++s) {
    const bool cut = cut_at_vertex(c, on, s, levels);
    any_cut = any_cut || cut;
    stations.push_back({c[s], cut});
    // Crossings strictly inside the segment, in walking order.
    const Coord p = c[s];
    const Coord q = c[s + 1];
    auto lo = std::upper_bound(levels.begin(), levels.end(), std::min(p.y, q.y));
    auto hi = std::lower_bound(levels.begin(), levels.end(), std::max(p.y, q.y));
    std::vector<double> crossed;
    if (lo < hi) crossed.assign(lo, hi);
    if (q.y < p.y) std::reverse(crossed.begin(), crossed.end());
    for (double y : crossed) {
      const double t = (y - p.y) / (q.y - p.y);
      stations.push_back({{p.x + t * (q.x - p.x), y}, true});
      any_cut = true;
    }
  }
  const bool start_cut = stations.front().cut;
  stations.push_back({c[m], start_cut});
  if (!any_cut) {
    out.push_back(geo::line_string(c));
    return;
  }

  std::vector<geo::Coords> pieces{{stations.front().p}};
  for (std::size_t j = 1; j < stations.size(); ++j) {
    pieces.back().push_back(stations[j].p);
    if (stations[j].cut && j + 1 < stations.size()) pieces.push_back({stations[j].p});
  }
  if (!start_cut && pieces.size() >= 2) {
    geo::Coords joined = std::move(pieces.back());
    joined.insert(joined.end(), pieces.front().begin() + 1, pieces.front().end());
    pieces.front() = std::move(joined);
    pieces.pop_back();
  }
  for (const geo::Coords& piece : pieces)
    out.push_back(geo::line_string(piece));
}

}  // namespace

GeometryList separate_by_height(const GeometryList& parts, double block_h) {
  GeometryList out;
  if (!(block_h > 0.0) || std::none_of(parts.begin(), parts.end(), detail::has_bounds)) return out;
  const Bounds b = _overall_bounds(parts);
  const long long n = ceil_count((b.y1 - b.y0) / block_h);
  check_items(n - 1, "separate_by_height");
  std::vector<double> levels;
  for (long long k = 1; k < n; ++k)
    levels.push_back(b.y0 + static_cast<double>(k) * block_h);
  // Far from the origin neighbouring levels may round to one value.
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

  for (const Geometry& part : parts) {
    for (const Geometry& ring : _rings(part)) {
      const geo::Coords c = ring.coords();
      if (c.size() < 2) continue;
      cut_ring(c, levels, out);
    }
  }
  return out;
}

// ---- Lengths ----------------------------------------------------------------------------------

GeometryList separate_by_length(const GeometryList& parts, double max_len) {
  GeometryList out;
  long long total = 0;
  auto cut = [&](const Geometry& ring) {
    const Geometry line = geo::line_string(ring.coords());
    const double L = line.length();
    const long long n = max_len > 0.0 ? std::max(1LL, trunc_int(std::ceil(L / max_len))) : 1;
    check_items(n, "separate_by_length");
    check_items(total + n, "separate_by_length");
    total += n;
    for (long long k = 0; k < n; ++k) {
      const auto nd = static_cast<double>(n);
      Geometry piece = geo::line_substring(line, (L * static_cast<double>(k)) / nd,
                                           (L * static_cast<double>(k + 1)) / nd);
      // A ring of no length gives a point; keep it a line like every other piece.
      if (piece.kind() == Kind::point) piece = geo::line_string({piece.xy(), piece.xy()});
      out.push_back(std::move(piece));
    }
  };
  for (const Geometry& item : parts) {
    if (item.is_null()) continue;
    const bool has_members = item.kind() == Kind::multi_polygon ||
                             item.kind() == Kind::multi_line_string ||
                             item.kind() == Kind::geometry_collection;
    for (const Geometry& g : has_members ? item.members() : GeometryList{item}) {
      if (g.kind() != Kind::polygon || g.is_empty()) continue;
      cut(g.exterior_ring());
      for (const Geometry& hole : g.interior_rings())
        cut(hole);
    }
  }
  return out;
}

}  // namespace kd_tools
