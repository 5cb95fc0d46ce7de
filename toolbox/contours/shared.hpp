#pragma once

// Helpers that several contour tools share; for this folder's sources only.

#include <vector>

#include "geometry/geometry.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools::detail {

// Length of the polyline through the points in order; 0 for fewer than two.
inline double polyline_length(const std::vector<Coord>& pts) {
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    total += _dist(pts[i], pts[i + 1]);
  return total;
}

}  // namespace kd_tools::detail
