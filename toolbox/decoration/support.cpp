#include "toolbox/decoration/support.hpp"

#include <numbers>
#include <stdexcept>
#include <string>

#include "common/numbers.hpp"

namespace kd_tools {

Geometry _area_union(const GeometryList& parts) {
  GeometryList areas;
  for (const Geometry& g : parts)
    if (!g.is_null() && g.area() > 0.0) areas.push_back(g);
  return geo::unary_union(areas);
}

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

long long _floordiv_int(double a, double b) {
  return trunc_int(common::floor_div(a, b));
}

double _radians(double degrees) {
  return degrees * (std::numbers::pi / 180.0);
}

double _degrees(double radians) {
  return radians * (180.0 / std::numbers::pi);
}

}  // namespace kd_tools
