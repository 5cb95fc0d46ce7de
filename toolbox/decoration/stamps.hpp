#pragma once

// Stamps: small decoration shapes dropped at a point (a circle, a five-pointed star, a square,
// a hexagon or a triangle), and the transform that makes a user's own shape into a stamp.

#include <array>
#include <string_view>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// Stamp kinds of stamp_shape, as a choice list.
inline constexpr std::array<std::string_view, 5> STAMPS{"Circle", "Star", "Square", "Hexagon",
                                                        "Triangle"};

struct StampShapeOptions {
  double angle = 0.0;  // degrees counter-clockwise, added to every vertex's angle
};

// The polygon of the stamp `kind` (see STAMPS) centred on (x, y), every corner or outer point
// at distance r, turned by angle. "Circle": the point buffered by r with 24 segments per
// quarter circle (the angle plays no part). "Star": 10 vertices at 90° + 36°·i, outer (r) for
// even i, inner (0.45·r) for odd i. "Hexagon" 6 corners from 90°, "Triangle" 3 from 90°,
// "Square" and every other kind ("circle", "Diamond" included) 4 from 45°: an axis-parallel
// square. Vertices run counter-clockwise. No argument is checked (a coordinate that is not
// finite is refused by the geometry layer with std::invalid_argument).
Geometry stamp_shape(std::string_view kind, double x, double y, double r,
                     const StampShapeOptions& options = {});

struct StampMatrixOptions {
  double angle = 0.0;  // degrees counter-clockwise
};

// The AffineMatrix that scales `src` about the centre of its bounds so that the farthest
// vertex of the exterior rings of its polygons lies at r from there (holes and non-polygonal
// members are not measured; a farthest distance of 0 counts as 1), turns it by angle about that
// centre and moves the centre to (x, y). A source without any polygon throws
// std::invalid_argument.
AffineMatrix stamp_matrix(const Geometry& src, double x, double y, double r,
                          const StampMatrixOptions& options = {});

}  // namespace kd_tools
