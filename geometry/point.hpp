#pragma once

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

}  // namespace geo
