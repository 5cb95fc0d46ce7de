/*
 * Turns bends into flat lengths and lays the results out as strips or flanges. bend_allowance() is
 * the one place where the length of a bend is computed; unfold() calls it for each corner with
 * that corner's turn, edgeroll() once for all sides. unfold() carries a running x along the strip,
 * so the order of adding edge, mark and allowance decides where everything lands. Results go into
 * parallel lists that are matched by index.
 */
#include "toolbox/fabrication/bending.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "toolbox/fabrication/finger_joints.hpp"

namespace kd_tools {

double bend_allowance(double thickness, double radius, double kfactor, double angle_deg,
                      bool outer) {
  const double th = std::abs(angle_deg) * std::numbers::pi / 180.0;
  // Thickness 1 and kfactor 0.4 give 0.2, so radius 2 becomes 2.2 and a 90 degree bend 2.2 · π / 2
  // = 3.456.
  const double half = thickness / 2.0 * kfactor;
  const double r_eff = outer ? radius - half : radius + half;
  return std::abs(r_eff) * th;
}

namespace {

// The change of direction from the edge a -> b to the edge b -> c, in degrees within
// [-180, 180]: positive counter-clockwise.
double signed_turn(Coord a, Coord b, Coord c) {
  const double a1 = std::atan2(b.y - a.y, b.x - a.x);
  const double a2 = std::atan2(c.y - b.y, c.x - b.x);
  double d = (a2 - a1) * 180.0 / std::numbers::pi;
  // The raw difference can reach nearly a full circle: from heading 170 to -170 it is -340, which
  // becomes a left turn of 20.
  while (d > 180.0)
    d -= 360.0;
  while (d < -180.0)
    d += 360.0;
  return d;
}

}  // namespace

Unfolded unfold(const GeometryList& parts, const UnfoldOptions& o) {
  Unfolded result;
  for (const Geometry& g : parts) {
    for (const Geometry& poly : _as_polys(g)) {
      const std::vector<Coord> pts = _ring_pts(poly.exterior_ring());
      const std::size_t n = pts.size();
      if (n < 2) continue;
      double x = 0.0;
      geo::Coords flat{{0.0, 0.0}};
      StripInfo info;
      // Edge i runs from pts[i - 1] to pts[i mod n]; the last one closes the ring at the seam.
      for (std::size_t i = 1; i <= n; ++i) {
        x += _dist(pts[i - 1], pts[i % n]);
        flat.push_back({x, 0.0});
        // The last edge ends on the seam, which gets neither a mark nor an allowance.
        if (i == n) break;
        const Coord next = pts[(i + 1) % n];
        const double turn = _turn_deg(pts[i - 1], pts[i], next);
        // Written as a negation so that a turn that is not a number is skipped too.
        if (!(turn > o.min_angle)) continue;
        result.bends.push_back(geo::line_string({{x, -o.thickness}, {x, o.thickness}}));
        // The signed turn only picks the counter; the allowance uses the value from _turn_deg. The
        // mark above is placed before x moves on, at the start of the bend zone.
        ++(signed_turn(pts[i - 1], pts[i], next) >= 0.0 ? info.left : info.right);
        x += bend_allowance(o.thickness, o.radius, o.kfactor, turn, o.outer);
        flat.push_back({x, 0.0});
        ++info.bends;
      }
      info.flat_length = x;
      result.flats.push_back(geo::line_string(flat));
      result.info.push_back(info);
    }
  }
  return result;
}

bool SideNames::has(std::string_view side) const {
  if (is_text_) return text_.find(side) != std::string::npos;
  return std::find(names_.begin(), names_.end(), side) != names_.end();
}

EdgeRoll edgeroll(const GeometryList& parts, const EdgerollOptions& o) {
  const auto [x0, y0, x1, y1] = _overall_bounds(parts);
  EdgeRoll roll;
  roll.BA = bend_allowance(o.thickness, o.radius, o.kfactor, o.angle, o.outer);
  const double flat = o.flange + roll.BA;
  // Pushing both together keeps flanges and bends parallel.
  auto add = [&](Geometry flange, Coord a, Coord b) {
    roll.flanges.push_back(std::move(flange));
    roll.bends.push_back(geo::line_string({a, b}));
  };
  if (o.sides.has("bottom")) add(geo::box(x0, y0 - flat, x1, y0), {x0, y0}, {x1, y0});
  if (o.sides.has("top")) add(geo::box(x0, y1, x1, y1 + flat), {x0, y1}, {x1, y1});
  if (o.sides.has("left")) add(geo::box(x0 - flat, y0, x0, y1), {x0, y0}, {x0, y1});
  if (o.sides.has("right")) add(geo::box(x1, y0, x1 + flat, y1), {x1, y0}, {x1, y1});
  return roll;
}

}  // namespace kd_tools
