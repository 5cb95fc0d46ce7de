#include "toolbox/layout/clusters.hpp"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace kd_tools {

using geo::Kind;

namespace {

// How far a part is shrunk before testing that an outline covers it, so that a boundary
// traced by a buffer within rounding still counts.
constexpr double COVER_SLACK = 0.01;
constexpr std::array<double, 7> CLOSING_RADII{1, 2, 4, 8, 16, 32, 64};

// The polygon bounded by a polygon's exterior ring.
Geometry filled(const Geometry& poly) {
  return geo::polygon(poly.exterior_ring());
}

// The polygon of largest area, the first among equal areas; null when there is none.
Geometry largest(const GeometryList& polys) {
  Geometry best;
  double best_area = 0.0;
  for (const Geometry& p : polys) {
    double a = p.area();
    if (best.is_null() || a > best_area) {
      best = p;
      best_area = a;
    }
  }
  return best;
}

}  // namespace

Geometry nest_outline(const Geometry& geom, const NestOutlineOptions& options) {
  if (geom.is_null() || geom.is_empty())
    throw std::invalid_argument("nest_outline: the part is empty");
  const Geometry shrunk = geo::buffer(geom, -COVER_SLACK);
  Geometry outline;
  if (geom.kind() == Kind::polygon) {
    outline = filled(geom);
  } else {
    for (double r : CLOSING_RADII) {
      Geometry closed = geo::buffer(geo::buffer(geom, r), -r);
      if (closed.kind() == Kind::polygon && geo::covers(closed, shrunk)) {
        outline = filled(closed);
        break;
      }
    }
    if (outline.is_null()) outline = geo::convex_hull(geom);
  }
  if (options.simplify == 0.0) return outline;

  Geometry simple = geo::simplify_preserve_topology(outline, options.simplify);
  if (!geo::covers(simple, shrunk))
    simple = geo::buffer(simple, options.simplify, {.join = geo::Join::mitre});
  if (simple.kind() != Kind::polygon) {
    Geometry biggest = largest(_as_polys(simple));
    if (biggest.is_null()) return geo::empty(Kind::polygon);
    simple = biggest;
  }
  return filled(simple);
}

namespace detail {

Geometry outer(const Geometry& g) {
  Geometry biggest = largest(_as_polys(g));
  return biggest.is_null() ? biggest : filled(biggest);
}

std::size_t root(const std::vector<long long>& parent, std::size_t i) {
  std::vector<bool> visited(parent.size(), false);
  while (parent[i] != -1 && !visited[i]) {
    visited[i] = true;
    i = static_cast<std::size_t>(parent[i]);
  }
  return i;
}

}  // namespace detail

PartClusters cluster_parts(const GeometryList& parts, const ClusterPartsOptions& options) {
  const std::size_t n = parts.size();
  GeometryList foot(n);
  GeometryList grown(n);
  std::vector<double> area(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    foot[i] = detail::outer(parts[i]);
    if (foot[i].is_null()) continue;
    area[i] = foot[i].area();
    grown[i] = geo::buffer(foot[i], options.tol);
  }

  // The parent is the smallest strictly larger footprint that holds the part; the cheap area
  // tests come first, so the containment test runs only for a candidate that would win.
  std::vector<long long> parent(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    if (foot[i].is_null()) continue;
    long long best = -1;
    double best_area = 1e30;
    for (std::size_t j = 0; j < n; ++j) {
      if (j == i || foot[j].is_null() || area[j] <= area[i]) continue;
      if (area[j] < best_area && geo::contains(grown[j], foot[i])) {
        best = static_cast<long long>(j);
        best_area = area[j];
      }
    }
    parent[i] = best;
  }

  // Groups in the order their roots are met, members in index order.
  std::vector<std::size_t> roots;
  std::vector<std::vector<long long>> members;
  std::vector<long long> group_of(n, -1);
  for (std::size_t i = 0; i < n; ++i) {
    std::size_t r = detail::root(parent, i);
    if (group_of[r] == -1) {
      group_of[r] = static_cast<long long>(roots.size());
      roots.push_back(r);
      members.emplace_back();
    }
    members[static_cast<std::size_t>(group_of[r])].push_back(static_cast<long long>(i));
  }

  PartClusters result;
  for (std::size_t g = 0; g < roots.size(); ++g) {
    std::vector<long long> cluster{static_cast<long long>(roots[g])};
    GeometryList geoms;
    for (long long m : members[g])
      if (m != cluster.front()) cluster.push_back(m);
    for (long long m : cluster)
      if (!parts[static_cast<std::size_t>(m)].is_null())
        geoms.push_back(parts[static_cast<std::size_t>(m)]);
    result.clusters.push_back(std::move(cluster));
    result.foots.push_back(geo::unary_union(geoms));
  }
  return result;
}

}  // namespace kd_tools
