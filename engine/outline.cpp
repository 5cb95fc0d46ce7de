#include "engine/outline.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/numbers.hpp"

namespace twk_core {

namespace {

constexpr double FIT_TOL = 1e-6;
// How deep a simplification may cut into the part before the outline is grown back out.
constexpr double CUT_TOL = 0.01;

geo::Geometry outer(const geo::Geometry& polygon) {
  return geo::polygon(polygon.exterior_ring());
}

// The member of largest area; the first wins a tie.
geo::Geometry largest_member(const geo::Geometry& g) {
  geo::Geometry best;
  double best_area = -1.0;
  for (const geo::Geometry& m : g.members()) {
    double a = m.area();
    if (a > best_area) {
      best = m;
      best_area = a;
    }
  }
  return best;
}

bool odd_quarter_turn(double degrees) {
  return std::abs(common::floor_mod(degrees, 180.0) - 90.0) < FIT_TOL;
}

}  // namespace

geo::Geometry outline(const geo::Geometry& g, double simplify) {
  geo::Geometry shell = outer(g);
  if (simplify == 0.0) return shell;
  geo::Geometry simple = geo::simplify_preserve_topology(shell, simplify);
  geo::Geometry shrunk = geo::buffer(shell, -CUT_TOL, {.join = geo::Join::round});
  if (!geo::covers(simple, shrunk))
    simple = geo::buffer(simple, simplify, {.join = geo::Join::mitre, .mitre_limit = 5.0});
  if (simple.kind() != geo::Kind::polygon) simple = largest_member(simple);
  // Growing may have closed a narrow inlet into a hole; the outline never has one.
  return outer(simple);
}

bool _fits(const geo::Geometry& g, double L, double W, const Angles& rots) {
  geo::Bounds b = g.bounds();
  double w = b.x1 - b.x0;
  double h = b.y1 - b.y0;
  if (L <= 0.0) L = std::numeric_limits<double>::infinity();
  if (w <= L + FIT_TOL && h <= W + FIT_TOL) return true;

  bool quarter = !rots;
  if (rots)
    for (double r : *rots)
      quarter = quarter || odd_quarter_turn(r);
  if (quarter && h <= L + FIT_TOL && w <= W + FIT_TOL) return true;
  if (rots) return false;

  // Any angle: the least-area rectangle, its longer side along the sheet.
  geo::Coords c = geo::minimum_area_rectangle(g).exterior_ring().coords();
  double s1 = std::hypot(c[1].x - c[0].x, c[1].y - c[0].y);
  double s2 = std::hypot(c[2].x - c[1].x, c[2].y - c[1].y);
  double a = std::min(s1, s2);
  double longer = std::max(s1, s2);
  return a <= W + FIT_TOL && longer <= L + FIT_TOL;
}

double least_length(const geo::Geometry& g, double W, const Angles& rots) {
  if (!rots) {
    // Any angle: the hull's least width, in whichever direction it lies; the width across the
    // sheet is left unchecked, so this may be less than the part needs, never more.
    geo::Coords c = geo::minimum_width_rectangle(g).exterior_ring().coords();
    if (c.size() < 3) return 0.0;
    return std::min(std::hypot(c[1].x - c[0].x, c[1].y - c[0].y),
                    std::hypot(c[2].x - c[1].x, c[2].y - c[1].y));
  }
  const geo::Coords ring = g.exterior_ring().coords();
  double least = std::numeric_limits<double>::infinity();
  for (double r : *rots) {
    const geo::AffineMatrix m = geo::rotation_matrix(r, {0.0, 0.0});
    double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
    for (geo::Point p : ring) {
      const geo::Point q = geo::transform(m, p);
      x0 = std::min(x0, q.x);
      x1 = std::max(x1, q.x);
      y0 = std::min(y0, q.y);
      y1 = std::max(y1, q.y);
    }
    if (y1 - y0 <= W + FIT_TOL) least = std::min(least, x1 - x0);
  }
  return least;
}

}  // namespace twk_core
