/*
 * Makes stamp outlines from polar vertices and computes the transform that fits a given shape to a
 * stamp's size. In both, r is a radius measured to the farthest corner, so a drawn stamp and a
 * fitted source fill the same circle.
 */
#include "toolbox/decoration/stamps.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>
#include <vector>

#include "toolbox/decoration/placement.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

// Corners of the polygon stamps; any other kind counts as a square.
int corners_of(std::string_view kind) {
  if (kind == "Hexagon") return 6;
  if (kind == "Triangle") return 3;
  return 4;
}

}  // namespace

Geometry stamp_shape(std::string_view kind, double x, double y, double r,
                     const StampShapeOptions& options) {
  if (kind == "Circle") return geo::buffer(geo::point(x, y), r, {.quad_segs = 24});
  // (radius, angle in degrees) of each vertex before the turn and the move.
  std::vector<std::pair<double, double>> pts;
  if (kind == "Star") {
    for (int i = 0; i < 10; ++i)
      pts.emplace_back(i % 2 == 0 ? r : r * 0.45, 90.0 + 36.0 * i);
  } else {
    int n = corners_of(kind);
    // Starting at 45 degrees keeps the square's sides parallel to the axes; r is half its
    // diagonal, so r = 1 gives sides of about 1.414.
    double a0 = n == 4 ? 45.0 : 90.0;
    for (int i = 0; i < n; ++i)
      pts.emplace_back(r, a0 + (i * 360.0) / n);
  }
  geo::Coords ring;
  for (auto [rho, alpha] : pts) {
    double a = _radians(alpha + options.angle);
    ring.push_back({x + rho * std::cos(a), y + rho * std::sin(a)});
  }
  return geo::polygon(ring);
}

AffineMatrix stamp_matrix(const Geometry& src, double x, double y, double r,
                          const StampMatrixOptions& options) {
  const GeometryList polys = _as_polys(src);
  if (polys.empty()) throw std::invalid_argument("stamp_matrix: the source has no polygon");
  const Bounds b = src.bounds();
  const double cx = (b.x0 + b.x1) / 2.0;
  const double cy = (b.y0 + b.y1) / 2.0;
  double far = 0.0;
  for (const Geometry& p : polys)
    for (Coord v : p.exterior_ring().coords())
      far = std::max(far, std::hypot(v.x - cx, v.y - cy));
  // Keeps r / far finite when every measured vertex sits on the centre.
  if (far == 0.0) far = 1.0;
  // A 6 by 8 box has its corners 5 from the centre, so r = 10 gives a scale of 2.
  return _rot_move(cx, cy, options.angle, r / far, x, y);
}

}  // namespace kd_tools
