#pragma once

// Helpers that several contour tools share; for this folder's sources only.

#include <optional>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "geometry/geometry.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools::detail {

// op()'s result, or nothing when the geometry layer refuses the work: a failure inside GEOS
// (geo::GeosError) or the std::invalid_argument that geo raises for a null or unsuitable
// geometry or a number it cannot use. Anything else, running out of memory and our own
// errors included, reaches the caller.
template <class Op>
std::optional<std::invoke_result_t<Op>> unless_geometry_fails(Op&& op) {
  try {
    return op();
  } catch (const geo::GeosError&) {
    return std::nullopt;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// Length of the polyline through the points in order; 0 for fewer than two.
inline double polyline_length(const std::vector<Coord>& pts) {
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    total += _dist(pts[i], pts[i + 1]);
  return total;
}

}  // namespace kd_tools::detail
