#pragma once

// Shapes as the search sees them: one counter-clockwise ring without a closing point, turned to
// one of the item's orientations, with the numbers the collision tests need precomputed.

#include <vector>

#include "optimizer/optimizer.hpp"

namespace optimizer::detail {

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// An inscribed circle; a few of them give a smooth measure of how deeply two shapes overlap.
struct Circle {
  Point c;
  double r = 0;
};

// The rotation of `rotate`, with its cosine and sine worked out once for many points.
class Turn {
 public:
  explicit Turn(double degrees);
  Point operator()(Point p) const { return {p.x * c_ - p.y * s_, p.x * s_ + p.y * c_}; }

 private:
  double c_ = 1, s_ = 0;
};

// Cleans a ring given by a user: drops the closing point and repeated points, makes it
// counter-clockwise. Throws InvalidInput (naming `what`) for non-finite points or no area.
std::vector<Point> clean_ring(const std::vector<Point>& ring, const std::string& what);

double signed_area(const std::vector<Point>& ring);
Box bounds(const std::vector<Point>& ring);
std::vector<Point> convex_hull(std::vector<Point> pts);

// The four angles (degrees in [0, 360)) that align the ring's minimum-area rectangle with the axes.
std::vector<double> min_area_rect_angles(const std::vector<Point>& ring);

// Up to `count` disjoint inscribed circles, largest first. They are sought from a grid of up to
// 2,500 points and placed to a thousandth of its step; when `coarse` (items prepared in a
// hurry), at the best of about COARSE_CELLS grid points.
inline constexpr double COARSE_CELLS = 36;
std::vector<Circle> inscribed_circles(const std::vector<Point>& ring, int count,
                                      bool coarse = false);

// One orientation of one item type, ready for collision tests.
struct Shape {
  double angle = 0;            // degrees, as reported
  std::vector<Point> pts;      // turned ring for the collision tests, counter-clockwise; it may
                               // cover a little more than the item (never less, same bounds)
  std::vector<Point> exact;    // the item's own ring, turned
  std::vector<Point> normals;  // unit normal of the edge from pts[i] to pts[i + 1] (0 if none)
  std::vector<Box> edge_box;   // bounds of the edge from pts[i] to pts[i + 1]
  Box box;                     // bounds of pts
  std::vector<Circle> poles;   // turned inscribed circles
  // The same circles, one array per coordinate, for the overlap measure's inner loop.
  std::vector<double> pole_x, pole_y, pole_r;
  double area = 0;
  double diameter = 0;  // bounding-box diagonal
  // The points of pts by y (across[0]) and by x (across[1]): the coordinate across a slide
  // along x or along y, and the point's index, so that a slide finds the points within a band
  // across it without looking at the others.
  struct Across {
    double v;
    std::size_t i;
  };
  std::vector<Across> across[2];
};

Shape make_shape(const std::vector<Point>& ring, const std::vector<Point>& exact,
                 const std::vector<Circle>& poles, double angle);

}  // namespace optimizer::detail
