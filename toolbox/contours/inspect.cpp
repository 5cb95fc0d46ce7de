#include "toolbox/contours/inspect.hpp"

#include <algorithm>
#include <vector>

#include "toolbox/contours/shared.hpp"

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
    double turn = _turn_deg(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]);
    double inner = 180.0 - turn;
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

Deduplicated remove_duplicates(const GeometryList& parts, const RemoveDuplicatesOptions& options) {
  Deduplicated result;
  for (const Geometry& g : parts) {
    bool duplicate = std::any_of(result.kept.begin(), result.kept.end(), [&](const Geometry& k) {
      auto d = detail::unless_geometry_fails([&] { return geo::hausdorff_distance(g, k); });
      return d && *d < options.tol;  // NaN is below nothing
    });
    if (duplicate) {
      ++result.removed;
    } else {
      result.kept.push_back(g);
    }
  }
  return result;
}

}  // namespace kd_tools
