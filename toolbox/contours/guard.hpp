#pragma once

// The per-item guard of the contour tools, for their internal use.

#include <optional>
#include <stdexcept>
#include <type_traits>

#include "geometry/geometry.hpp"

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

}  // namespace kd_tools::detail
