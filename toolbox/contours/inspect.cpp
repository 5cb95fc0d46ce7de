#include "toolbox/contours/inspect.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

#include "toolbox/contours/support.hpp"

namespace kd_tools {

namespace {

// Vertices that turn less than this, or turn back by more than 180 minus it, are not corners.
constexpr double CORNER_SLACK = 0.5;

// The corner angles of one ring, in vertex order.
void ring_corners(const Geometry& ring, std::vector<double>& angles) {
  geo::Coords pts = ring.coords();
  if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    double inner = 180.0 - _turn_at(pts, i);
    if (inner > CORNER_SLACK && inner < 180.0 - CORNER_SLACK) angles.push_back(inner);
  }
}

}  // namespace

ToolReport corner_angles(const GeometryList& parts, const CornerAnglesOptions& options) {
  std::vector<double> angles;
  for (const Geometry& g : parts)
    for (const Geometry& ring : _rings(g))
      ring_corners(ring, angles);
  if (angles.empty()) return ToolReport{{"min_inner", 0.0}, {"n_sharp", 0}, {"n_corners", 0}};

  auto sharp = std::count_if(angles.begin(), angles.end(),
                             [&](double a) { return a < options.sharp_below; });
  return ToolReport{{"min_inner", *std::min_element(angles.begin(), angles.end())},
                    {"n_sharp", sharp},
                    {"n_corners", angles.size()}};
}

namespace {

// The bounds of g when they are finite numbers.
std::optional<Bounds> finite_bounds(const Geometry& g) {
  if (g.is_null() || g.is_empty()) return std::nullopt;
  const Bounds b = g.bounds();
  if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1))
    return std::nullopt;
  return b;
}

}  // namespace

Deduplicated remove_duplicates(const GeometryList& parts, const RemoveDuplicatesOptions& options) {
  const double tol = options.tol;
  Deduplicated result;
  if (!(tol > 0.0)) {  // no distance is below it
    result.kept = parts;
    return result;
  }
  std::vector<std::optional<Bounds>> bounds;
  double scale = 0.0;
  for (const Geometry& g : parts) {
    bounds.push_back(finite_bounds(g));
    if (const auto& b = bounds.back())
      scale = std::max({scale, std::abs(b->x0), std::abs(b->y0), std::abs(b->x1), std::abs(b->y1)});
  }
  const double limit = detail::apart_limit(tol, scale);

  // A geometry within tol of another has extremes within tol of the other's, so only kept
  // geometries whose least x is that close are candidates (the repair planner's test). Kept
  // geometries without finite bounds are compared with every one, and every one with them.
  std::multimap<double, std::size_t> kept_by_x0;
  std::vector<std::size_t> kept_unbounded;
  std::vector<std::size_t> kept_all;
  auto near = [&](std::size_t i, std::size_t k) {
    auto d =
        detail::unless_geometry_fails([&] { return geo::hausdorff_distance(parts[i], parts[k]); });
    return d && *d < tol;  // NaN is below nothing
  };
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool duplicate = false;
    if (const auto& b = bounds[i]) {
      for (auto it = kept_by_x0.lower_bound(b->x0 - limit);
           !duplicate && it != kept_by_x0.end() && it->first <= b->x0 + limit; ++it)
        duplicate = !detail::apart(*b, *bounds[it->second], limit) && near(i, it->second);
      for (std::size_t k : kept_unbounded)
        duplicate = duplicate || near(i, k);
    } else {
      for (std::size_t k : kept_all)
        duplicate = duplicate || near(i, k);
    }
    if (duplicate) {
      ++result.removed;
      continue;
    }
    result.kept.push_back(parts[i]);
    kept_all.push_back(i);
    if (bounds[i])
      kept_by_x0.emplace(bounds[i]->x0, i);
    else
      kept_unbounded.push_back(i);
  }
  return result;
}

}  // namespace kd_tools
