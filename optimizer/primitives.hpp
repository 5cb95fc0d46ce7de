#pragma once

// Small planar primitives shared by the shape preparation and the collision tests.

#include <algorithm>
#include <vector>

#include "optimizer/optimizer.hpp"

namespace optimizer::detail {

// The whole part of v held to [lo, hi], not-a-number giving lo: an index of a cell, a row or a
// column. Converting a double outside the range of int is undefined, so such indices are
// bounded before the conversion.
inline int clamped_index(double v, int lo, int hi) {
  if (!(v > lo)) return lo;
  if (!(v < hi)) return hi;
  return static_cast<int>(v);
}

// Twice the signed area of the triangle o, a, b: positive when it turns left.
inline double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

inline double point_segment_sq(Point p, Point a, Point b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len = dx * dx + dy * dy;
  double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
  return ex * ex + ey * ey;
}

// Even-odd test of p against the ring (points on the boundary may go either way).
inline bool inside_ring(const std::vector<Point>& ring, Point p) {
  bool in = false;
  const std::size_t n = ring.size();
  for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point& a = ring[i];
    const Point& b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

// Whether segments ab and cd cross at a point inside both.
inline bool segments_cross(Point a, Point b, Point c, Point d) {
  const double o1 = cross(a, b, c), o2 = cross(a, b, d), o3 = cross(c, d, a), o4 = cross(c, d, b);
  return ((o1 > 0 && o2 < 0) || (o1 < 0 && o2 > 0)) && ((o3 > 0 && o4 < 0) || (o3 < 0 && o4 > 0));
}

}  // namespace optimizer::detail
