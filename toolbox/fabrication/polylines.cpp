/*
 * Rounds the sharp bends of a polyline and divides a line into equal lengths. The fillet walks the
 * vertices once, reading neighbours from the input's own points while a helper appends each arc to
 * the output; where the helper declines, the vertex is copied instead. The splitter takes its
 * piece count from the function that also reports it, so the two agree.
 */
#include "toolbox/fabrication/polylines.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/numbers.hpp"

namespace kd_tools {

namespace {

constexpr double PI = std::numbers::pi;

// Adds to `out` the arc that rounds vertex p between its neighbours a and c (both legs at
// least 1e-9 long); returns false, adding nothing, when p stays sharp.
bool round_vertex(Coord a, Coord p, Coord c, double radius, double min_turn_deg, int steps,
                  geo::Coords& out) {
  const double e1x = a.x - p.x, e1y = a.y - p.y;
  const double e2x = c.x - p.x, e2y = c.y - p.y;
  const double l1 = std::hypot(e1x, e1y);
  const double l2 = std::hypot(e2x, e2y);
  // Rounding can push the quotient just past 1 or -1, where acos would give NaN.
  const double cosine = std::max(std::min((e1x * e2x + e1y * e2y) / (l1 * l2), 1.0), -1.0);
  const double inner = std::acos(cosine);
  if ((PI - inner) * 180.0 / PI < min_turn_deg) return false;
  // Doubling back exactly leaves no room for a tangent of finite length.
  if (inner == 0.0) return false;
  const double half = inner / 2.0;
  // With radius 5 and legs of 100 and 4 at a right angle, t = min(5, 50, 2) = 2, and r shrinks to
  // 2 with it.
  const double t = std::min({radius / std::tan(half), l1 / 2.0, l2 / 2.0});
  const double r = t * std::tan(half);
  const double u1x = e1x / l1, u1y = e1y / l1;
  const double u2x = e2x / l2, u2y = e2y / l2;
  const double bx = u1x + u2x, by = u1y + u2y;
  const double lb = std::hypot(bx, by);
  // On a straight run the unit vectors cancel, leaving no bisector to place the centre on.
  if (lb < 1e-9) return false;
  const double dc = r / std::sin(half);
  const double cx = p.x + bx / lb * dc;
  const double cy = p.y + by / lb * dc;
  // Angles from atan2 jump at pi: 170 and -170 degrees differ by -340, which the wrap below turns
  // into 20.
  const double a1 = std::atan2(p.y + t * u1y - cy, p.x + t * u1x - cx);
  const double a2 = std::atan2(p.y + t * u2y - cy, p.x + t * u2x - cx);
  // The shorter way round, in [-pi, pi).
  const double da = common::floor_mod(a2 - a1 + PI, 2.0 * PI) - PI;
  for (int k = 0; k <= steps; ++k) {
    const double angle = a1 + da * k / steps;
    out.push_back({cx + r * std::cos(angle), cy + r * std::sin(angle)});
  }
  return true;
}

}  // namespace

Geometry _fillet_line(const Geometry& ln, double radius, double min_turn_deg, int steps) {
  if (steps < 1) throw std::invalid_argument("_fillet_line: steps must be at least 1");
  std::vector<Coord> pts = ln.coords();
  const bool closed = pts.size() > 3 && pts.front() == pts.back();
  // Left in, the repeated end point would give the first vertex a leg of length zero and drop it.
  if (closed) pts.pop_back();
  const std::size_t n = pts.size();
  if (radius <= 0.0 || n < 3) return ln;

  geo::Coords out;
  for (std::size_t i = 0; i < n; ++i) {
    const Coord p = pts[i];
    if (!closed && (i == 0 || i == n - 1)) {
      out.push_back(p);
      continue;
    }
    // Always the input's own neighbours, never points already made for them.
    const Coord a = pts[(i + n - 1) % n];
    const Coord c = pts[(i + 1) % n];
    if (_dist(a, p) < 1e-9 || _dist(c, p) < 1e-9) continue;
    if (!round_vertex(a, p, c, radius, min_turn_deg, steps, out)) out.push_back(p);
  }
  // Closes on the first point made, which may be an arc's start and not the input's first point.
  if (closed && !out.empty()) out.push_back(out.front());
  return out.size() >= 2 ? geo::line_string(out) : ln;
}

long long _split_count(double length, double max_len) {
  return max_len <= 0.0 || length <= max_len ? 1 : ceil_count(length / max_len);
}

GeometryList _split_even(const Geometry& ln, double max_len) {
  const double L = ln.length();
  if (max_len <= 0.0 || L <= max_len) return {ln};
  const long long n = _split_count(L, max_len);
  check_items(n, "_split_even");
  GeometryList pieces;
  const double count = static_cast<double>(n);
  // Neighbouring pieces compute their shared end from the same product, so no error builds up
  // along the line.
  for (long long k = 0; k < n; ++k)
    pieces.push_back(geo::line_substring(ln, L * static_cast<double>(k) / count,
                                         L * static_cast<double>(k + 1) / count));
  return pieces;
}

}  // namespace kd_tools
