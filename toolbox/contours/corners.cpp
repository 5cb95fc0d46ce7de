#include "toolbox/contours/corners.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "common/numbers.hpp"
#include "toolbox/contours/support.hpp"

namespace kd_tools {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEGREES_PER_ARC_SEGMENT = 7.5;
constexpr long long MIN_ARC_SEGMENTS = 4;
constexpr double MIN_EDGE = 1e-9;

Coord along(Coord p, Coord u, double d) {
  return {p.x + u.x * d, p.y + u.y * d};
}

// The sweep from angle `from` to angle `to` the shorter way round, in [-π, π).
double sweep(double from, double to) {
  return common::floor_mod(to - from + PI, 2.0 * PI) - PI;
}

// Points on the circle (centre, r) from angle `start` through `d` radians, both ends included.
void emit_arc(geo::Coords& out, Coord centre, double r, double start, double d) {
  long long steps =
      std::max(MIN_ARC_SEGMENTS, trunc_int(std::abs(_degrees(d)) / DEGREES_PER_ARC_SEGMENT));
  for (long long k = 0; k <= steps; ++k) {
    double theta = start + d * static_cast<double>(k) / static_cast<double>(steps);
    out.push_back({centre.x + r * std::cos(theta), centre.y + r * std::sin(theta)});
  }
}

// A distance a treated corner reads. NaN would make every point of the corner NaN; a negative
// one turns the corner inside out (a round corner bulges outward, a chamfer cuts beyond the
// vertex), which is no treatment of it.
void require_distance(double value, const char* name) {
  if (!(value >= 0.0))
    throw std::invalid_argument(std::string("_corner_ring: ") + name +
                                " must be a distance of 0 or more, not " +
                                common::repr_float(value));
}

// The corner at p between the edges from a and to c.
struct Corner {
  Coord a, p, c;
  double l1 = 0.0, l2 = 0.0;  // edge lengths
  Coord u1, u2;               // unit vectors from p back to a and on to c
  double inner = 0.0;         // radians between the edges
  double turn = 0.0;          // degrees of direction change
  double cross = 0.0;         // > 0 where the ring turns left
};

Corner corner_at(Coord a, Coord p, Coord c) {
  Corner k{.a = a, .p = p, .c = c};
  k.l1 = _dist(a, p);
  k.l2 = _dist(c, p);
  if (k.l1 < MIN_EDGE || k.l2 < MIN_EDGE) return k;
  k.u1 = {(a.x - p.x) / k.l1, (a.y - p.y) / k.l1};
  k.u2 = {(c.x - p.x) / k.l2, (c.y - p.y) / k.l2};
  k.inner = std::acos(std::clamp(k.u1.x * k.u2.x + k.u1.y * k.u2.y, -1.0, 1.0));
  k.turn = _degrees(PI - k.inner);
  k.cross = (p.x - a.x) * (c.y - p.y) - (p.y - a.y) * (c.x - p.x);
  return k;
}

void round_corner(geo::Coords& out, const Corner& k, double r1) {
  double half_tan = std::tan(k.inner / 2.0);
  if (half_tan == 0.0) {
    throw std::invalid_argument(
        "_corner_ring: the edges at a corner leave in the same direction; no arc fits there");
  }
  double t = std::min({r1 / half_tan, k.l1 / 2.0, k.l2 / 2.0});
  double r = t * half_tan;
  Coord s1 = along(k.p, k.u1, t);
  Coord s2 = along(k.p, k.u2, t);
  Coord bis{k.u1.x + k.u2.x, k.u1.y + k.u2.y};
  double bl = std::hypot(bis.x, bis.y);
  if (bl < MIN_EDGE) {
    out.push_back(k.p);
    return;
  }
  Coord cc = along(k.p, {bis.x / bl, bis.y / bl}, r / std::sin(k.inner / 2.0));
  double q1 = std::atan2(s1.y - cc.y, s1.x - cc.x);
  double q2 = std::atan2(s2.y - cc.y, s2.x - cc.x);
  emit_arc(out, cc, r, q1, sweep(q1, q2));
}

}  // namespace

geo::Coords _corner_ring(const geo::Coords& coords, std::string_view method, double r1, double r2,
                         double min_turn, double convex_sign) {
  if (coords.size() < 4) return coords;  // fewer than 3 points besides the closing repeat
  const geo::Coords pts(coords.begin(), coords.end() - 1);
  const std::size_t n = pts.size();
  const bool chamfer = method == "chamfer" || method == "chamfer2";
  const bool scoop = method == "scoop";
  // A NaN threshold would let every vertex through, straight ones included.
  if (std::isnan(min_turn)) throw std::invalid_argument("_corner_ring: min_turn is not a number");
  const double threshold = std::max(min_turn, 1.0);

  geo::Coords out;
  for (std::size_t i = 0; i < n; ++i) {
    Corner k = corner_at(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]);
    if (k.l1 < MIN_EDGE || k.l2 < MIN_EDGE) continue;
    bool convex = k.cross * convex_sign > 0.0;
    if (k.turn < threshold || (scoop && !convex)) {
      out.push_back(k.p);
      continue;
    }
    require_distance(r1, "r1");
    if (chamfer) {
      if (method == "chamfer2") require_distance(r2, "r2");
      double d1 = std::min(r1, k.l1 / 2.0);
      double d2 = std::min(method == "chamfer2" ? r2 : r1, k.l2 / 2.0);
      out.push_back(along(k.p, k.u1, d1));
      out.push_back(along(k.p, k.u2, d2));
    } else if (scoop) {
      double r = std::min({r1, k.l1 / 2.0, k.l2 / 2.0});
      double t1 = std::atan2(k.u1.y, k.u1.x);
      double t2 = std::atan2(k.u2.y, k.u2.x);
      emit_arc(out, k.p, r, t1, sweep(t1, t2));
    } else {
      round_corner(out, k, r1);
    }
  }
  if (out.empty())
    throw std::invalid_argument("_corner_ring: every vertex lies on a zero-length edge");
  out.push_back(out.front());
  return out;
}

GeometryList corner_process(const GeometryList& parts, const CornerProcessOptions& options) {
  auto treat = [&](const geo::Coords& ring) {
    return _corner_ring(ring, options.method, options.r1, options.r2, options.min_turn, 1.0);
  };
  GeometryList result;
  result.reserve(parts.size());
  for (const Geometry& g : parts) {
    GeometryList polys = _as_polys(g);
    if (polys.empty()) {
      result.push_back(g);
      continue;
    }
    GeometryList kept;
    for (const Geometry& poly : polys) {
      Geometry oriented = geo::orient(poly, 1.0);
      std::vector<geo::Coords> holes;
      for (const Geometry& hole : oriented.interior_rings())
        holes.push_back(treat(hole.coords()));
      Geometry rebuilt = geo::polygon(treat(oriented.exterior_ring().coords()), holes);
      Geometry cleaned = geo::buffer(rebuilt, 0.0);
      kept.push_back(cleaned.is_empty() ? poly : cleaned);
    }
    result.push_back(geo::unary_union(kept));
  }
  return result;
}

GeometryList fillet(const GeometryList& parts, double radius, const FilletOptions& options) {
  const geo::BufferOptions style{.join = options.chamfer ? geo::Join::bevel : geo::Join::round};
  GeometryList result;
  result.reserve(parts.size());
  for (const Geometry& g : parts) {
    auto done = detail::unless_geometry_fails([&] {
      Geometry closed = geo::buffer(g, radius, style);
      return geo::buffer(geo::buffer(closed, -2.0 * radius, style), radius, style);
    });
    result.push_back(done && !done->is_empty() ? *done : g);
  }
  return result;
}

}  // namespace kd_tools
