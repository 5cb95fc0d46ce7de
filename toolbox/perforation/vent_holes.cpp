/*
 * Builds vent holes as polygons, either of one named shape or blended from two. For a blend,
 * _vent_profile supplies the radii of both shapes, measured on size-1 holes and kept in a
 * process-wide cache, and _vent_morph mixes them ray by ray and scales them by the wanted size.
 * The profiles are measured on what _vent_hole returns, so a change to a shape there also changes
 * its blends.
 */
#include "toolbox/perforation/vent_holes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "toolbox/decoration/stamps.hpp"

namespace kd_tools {

namespace {

constexpr double PI = std::numbers::pi;

Geometry turned(const Geometry& g, double ang, double x, double y) {
  return ang != 0.0 ? geo::rotate(g, ang, {x, y}) : g;
}

// The line pieces of a ray's intersection with a hole, in GEOS's order.
GeometryList ray_pieces(const Geometry& inter) {
  if (inter.kind() == geo::Kind::line_string) return {inter};
  GeometryList pieces;
  if (inter.kind() != geo::Kind::multi_line_string &&
      inter.kind() != geo::Kind::geometry_collection)
    return pieces;
  for (const Geometry& m : inter.members())
    if (m.kind() == geo::Kind::line_string) pieces.push_back(m);
  return pieces;
}

bool near_centre(Coord p) {
  return std::hypot(p.x, p.y) < 1e-06;
}

// Size 1 makes the radii plain factors for the blend to multiply by w. A negative n is held to 0
// for the reservation, where the cast would turn it into a huge count, and the loop then leaves
// the profile empty.
std::vector<double> make_profile(std::string_view shape, double slot, long long n) {
  const Geometry hole = _vent_hole(shape, 0.0, 0.0, 1.0, 0.0, slot);
  std::vector<double> radii;
  radii.reserve(static_cast<std::size_t>(std::max(0LL, n)));
  for (long long i = 0; i < n; ++i) {
    const double t = 2.0 * PI * static_cast<double>(i) / static_cast<double>(n);
    const Geometry ray = geo::line_string({{0.0, 0.0}, {5.0 * std::cos(t), 5.0 * std::sin(t)}});
    double r = 0.0;
    for (const Geometry& piece : ray_pieces(geo::intersection(ray, hole))) {
      // An empty piece has no first or last point to read.
      if (piece.is_empty()) continue;
      const geo::Coords c = piece.coords();
      if (near_centre(c.front()) || near_centre(c.back())) r = piece.length();
    }
    radii.push_back(r);
  }
  return radii;
}

}  // namespace

Geometry _vent_hole(std::string_view shape, double x, double y, double w, double ang, double slot) {
  if (shape == "Circle") return geo::buffer(geo::point(x, y), w / 2.0, {.quad_segs = 32});
  if (shape == "Slot") {
    // For w = 4 and slot = 2.5, len is 10 and half is 3: an axis of 6 plus a cap of 2 at each end.
    // The max keeps half from going negative.
    const double len = std::max(w, w * slot);
    const double half = (len - w) / 2.0;
    const Geometry axis = geo::line_string({{x - half, y}, {x + half, y}});
    return turned(geo::buffer(axis, w / 2.0, {.quad_segs = 16}), ang, x, y);
  }
  if (shape == "Rounded square") {
    const double r = 0.2 * w;
    const Geometry core =
        geo::box(x - w / 2.0 + r, y - w / 2.0 + r, x + w / 2.0 - r, y + w / 2.0 - r);
    return turned(geo::buffer(core, r, {.quad_segs = 8}), ang, x, y);
  }
  // The size passed on is the radius to the corners: for a side of 6 they lie 6/√2 ≈ 4.24 from the
  // centre.
  if (shape == "Square") return stamp_shape("Square", x, y, w / std::sqrt(2.0), {.angle = ang});
  if (shape == "Diamond")
    return stamp_shape("Square", x, y, w / std::sqrt(2.0), {.angle = ang + 45.0});
  if (shape == "Hexagon")
    return stamp_shape("Hexagon", x, y, w / std::sqrt(3.0), {.angle = ang + 30.0});
  if (shape == "Triangle") return stamp_shape("Triangle", x, y, w / std::sqrt(3.0), {.angle = ang});
  return stamp_shape("Star", x, y, w / 2.0, {.angle = ang});
}

VentProfileCache::Profile _vent_profile(std::string_view shape, double slot, long long n) {
  check_items(n, "vent profile rays");
  return detail::VENT_PROFILES.get(shape, slot, n, [&] { return make_profile(shape, slot, n); });
}

Geometry _vent_morph(std::string_view shape_a, std::string_view shape_b, double k, double x,
                     double y, double w, double ang, double slot) {
  if (k <= 0.01) return _vent_hole(shape_a, x, y, w, ang, slot);
  if (k >= 0.99) return _vent_hole(shape_b, x, y, w, ang, slot);
  // Both calls use the same default ray count, so index i means the same direction in both lists.
  const auto ra = _vent_profile(shape_a, slot);
  const auto rb = _vent_profile(shape_b, slot);
  const std::size_t n = ra->size();
  const double a0 = _radians(ang);
  geo::Coords ring;
  ring.reserve(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    // From Circle to Square with k = 0.5 and w = 10, ray 15 gives 10 · (0.5 · 0.5 + 0.5 · 0.707) ≈
    // 6.04. Radii are looked up in the hole's own frame; only the direction t includes the turn
    // a0.
    const double r = w * ((1.0 - k) * (*ra)[i] + k * (*rb)[i]);
    const double t = 2.0 * PI * static_cast<double>(i) / static_cast<double>(n) + a0;
    ring.push_back({x + r * std::cos(t), y + r * std::sin(t)});
  }
  return geo::buffer(geo::polygon(ring), 0.0);
}

}  // namespace kd_tools
