/*
 * Builds the cast shadow of flat letters and, on request, an outline piece around both.
 * cast_shadow unites the parts first, passes the union to one of two shadow builders and only then
 * cuts the letters out, so a builder may return a shape that overlaps them. The outline is taken
 * from the uncut shadow, so relief does not change it.
 */
#include "toolbox/decoration/shadows.hpp"

#include <algorithm>
#include <cmath>

#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

Geometry wall_shadow(const Geometry& obj, double dx, double dy) {
  // One copy per half millimetre of the extrusion, at least two.
  const long long n = std::max(2LL, trunc_int(std::hypot(dx, dy) / 0.5));
  // Must run before the loop, which would otherwise build every copy of a huge extrusion first.
  check_items(n, "cast_shadow wall copies");
  GeometryList copies;
  for (long long k = 1; k <= n; ++k) {
    const auto f = static_cast<double>(k);
    const auto nn = static_cast<double>(n);
    // An offset of (3, 4) is 5 long and gives 10 copies, stepping by (0.3, 0.4) and ending on the
    // full offset.
    copies.push_back(geo::translate(obj, dx * f / nn, dy * f / nn));
  }
  // Neighbouring copies may leave hairline gaps between them; a tiny grow and shrink closes
  // them.
  return geo::buffer(geo::buffer(geo::unary_union(copies), 0.01), -0.01);
}

Geometry floor_shadow(const Geometry& obj, double angle, double depth) {
  const double y0 = obj.bounds().y0;
  const double k = depth / 100.0;
  const double a = _radians(angle);
  // The offsets cancel y0, so points on the base line stay put. With y0 = 50, depth 50 and angle
  // 90, y = 150 maps to 75 + 25 = 100.
  const AffineMatrix m{
      1.0, k * std::cos(a), 0.0, k * std::sin(a), -k * std::cos(a) * y0, y0 - k * std::sin(a) * y0};
  return geo::buffer(geo::affine_transform(obj, m), 0.0);
}

}  // namespace

CastShadow cast_shadow(const GeometryList& parts, const CastShadowOptions& o) {
  const Geometry obj = _area_union(parts);
  if (obj.is_empty()) return {};

  const Geometry sh =
      o.mode == "floor" ? floor_shadow(obj, o.angle, o.depth) : wall_shadow(obj, o.dx, o.dy);
  const Geometry cut = o.relief > 0.0 ? geo::buffer(obj, o.relief) : obj;
  const Geometry shadow = geo::difference(sh, cut);

  CastShadow out;
  if (!shadow.is_empty()) out.shadow.push_back(shadow);
  if (o.outline > 0.0) {
    const Geometry around = geo::buffer(geo::unary_union(GeometryList{obj, sh}), o.outline);
    for (const Geometry& p : _as_polys(around))
      out.outline.push_back(geo::polygon(p.exterior_ring()));
  }
  return out;
}

}  // namespace kd_tools
