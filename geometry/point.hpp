#pragma once

#include <algorithm>
#include <optional>
#include <vector>

// The plain coordinate records of the geometry layer, apart so that code without GEOS (the
// command-line nesters) can share them.
namespace geo {

struct Point {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Point&, const Point&) = default;
};

// Least x, least y, greatest x, greatest y.
struct Bounds {
  double x0 = 0.0;
  double y0 = 0.0;
  double x1 = 0.0;
  double y1 = 0.0;
  friend bool operator==(const Bounds&, const Bounds&) = default;
};

using Coords = std::vector<Point>;

// The least box that holds both boxes.
inline Bounds united(const Bounds& a, const Bounds& b) {
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// The least box that holds every point; none for no points.
inline std::optional<Bounds> bounds_of(const Coords& points) {
  if (points.empty()) return std::nullopt;
  Bounds b{points[0].x, points[0].y, points[0].x, points[0].y};
  for (const Point& p : points)
    b = united(b, {p.x, p.y, p.x, p.y});
  return b;
}

// The least box that holds every point of every ring; none when they hold no point.
inline std::optional<Bounds> bounds_of(const std::vector<Coords>& rings) {
  std::optional<Bounds> all;
  for (const Coords& ring : rings)
    if (std::optional<Bounds> b = bounds_of(ring)) all = all ? united(*all, *b) : *b;
  return all;
}

}  // namespace geo
