/*
 * Splits multi-part geometries into their members and does floor division with an integer result.
 */
#include "toolbox/decoration/support.hpp"

#include <stdexcept>
#include <string>

#include "common/numbers.hpp"

namespace kd_tools {

GeometryList _parts_of(const Geometry& g) {
  if (g.is_null()) return {};
  switch (g.kind()) {
    case geo::Kind::multi_point:
    case geo::Kind::multi_line_string:
    case geo::Kind::multi_polygon:
    case geo::Kind::geometry_collection:
      return g.members();
    default:
      return {g};
  }
}

// Flooring comes before truncation, which matters below zero: -7 and 2 give -4, not -3.
long long _floordiv_int(double a, double b) {
  return trunc_int(common::floor_div(a, b));
}

}  // namespace kd_tools
