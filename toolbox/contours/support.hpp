#pragma once

// Helpers that several contour tools share; for this folder's sources only.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/geometry.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools::detail {

// Length of the polyline through the points in order; 0 for fewer than two.
inline double polyline_length(const std::vector<Coord>& pts) {
  double total = 0.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    total += _dist(pts[i], pts[i + 1]);
  return total;
}

// The least and greatest x and y of a point set; all 0 for none.
inline Bounds extremes_of(const std::vector<Coord>& pts) {
  if (pts.empty()) return {};
  Bounds e{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
  for (const Coord& p : pts) {
    e.x0 = std::min(e.x0, p.x);
    e.y0 = std::min(e.y0, p.y);
    e.x1 = std::max(e.x1, p.x);
    e.y1 = std::max(e.y1, p.y);
  }
  return e;
}

// The difference of extremes beyond which two point sets lie surely further apart than tol.
// The margin keeps a pair whose distance rounds to tol for the exact test; `scale`, the
// largest coordinate about, covers a distance measured to a segment, whose rounding grows
// with the coordinates.
inline double apart_limit(double tol, double scale = 0.0) {
  return tol + 1e-9 * (1.0 + std::abs(tol) + scale);
}

// Whether two point sets with these extremes are surely further apart than the tolerance
// whose apart_limit is `limit` (Hausdorff): the point of one set that reaches furthest in
// some direction lies at least the difference of the two extremes away from every point of
// the other. Spares the distance for nearly all pairs of a drawing.
inline bool apart(const Bounds& a, const Bounds& b, double limit) {
  return std::abs(a.x0 - b.x0) > limit || std::abs(a.y0 - b.y0) > limit ||
         std::abs(a.x1 - b.x1) > limit || std::abs(a.y1 - b.y1) > limit;
}

}  // namespace kd_tools::detail
