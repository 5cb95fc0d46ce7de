#pragma once

// Vent holes: one hole of a named shape, the radius profile of a shape, and holes blended
// between two shapes.

#include <string_view>

#include "toolbox/core/core.hpp"
#include "toolbox/perforation/vent_profiles.hpp"

namespace kd_tools {

// The hole of `shape` of size w centred on (x, y), turned by ang degrees counter-clockwise
// about its centre. Names are compared exactly; what w measures:
//   "Circle"          the point buffered by w/2 with 32 segments per quarter circle (diameter;
//                     ang plays no part);
//   "Slot"            the segment of length L - w along x, L = max(w, w·slot), buffered by w/2
//                     with round caps of 16 segments per quarter circle (width; overall length
//                     L), so slot ≤ 1 gives a disc;
//   "Rounded square"  the box of side w less 0.2·w on each edge, buffered by 0.2·w with 8
//                     segments per quarter circle (side);
//   "Square"          stamp_shape("Square", x, y, w/√2, ang) (side, edges along the axes);
//   "Diamond"         the same square turned 45° more;
//   "Hexagon"         stamp_shape("Hexagon", x, y, w/√3, ang + 30) (across the flats, corners on
//                     the x axis);
//   "Triangle"        stamp_shape("Triangle", x, y, w/√3, ang) (side, a corner pointing up);
//   any other name    stamp_shape("Star", x, y, w/2, ang) (the circle through the five tips).
// Slot and rounded square are turned through the geometry layer's rotation. No argument is
// checked; a coordinate that is not finite is refused by the geometry layer.
Geometry _vent_hole(std::string_view shape, double x, double y, double w, double ang,
                    double slot = 2.5);

// The radius profile of `shape`: entry i is how far the outline of the size-1 hole at (0, 0),
// angle 0, lies from the centre along the ray at 2π·i/n (rays 5 long, so no entry exceeds 5).
// The ray is intersected with the hole; of its line pieces, the last that starts or ends within
// 1e-6 of the centre gives the radius (0 when none does). Profiles are made once per (shape,
// slot rounded half-even to 3 decimals, n) and shared for the life of the process through
// detail::VENT_PROFILES; the first one made for a key is the one every caller gets. A slot
// that is not finite throws std::invalid_argument and stores nothing; so does an n above
// MAX_ITEMS.
VentProfileCache::Profile _vent_profile(std::string_view shape, double slot = 2.5,
                                        long long n = 120);

// A hole between shape_a (k = 0) and shape_b (k = 1): k ≤ 0.01 gives shape_a's plain hole,
// k ≥ 0.99 shape_b's; in between, the polygon through the 120 points at radius
// w·((1 - k)·ra[i] + k·rb[i]) along the rays 2π·i/120 + ang of the two profiles, repaired by a
// buffer of 0.
Geometry _vent_morph(std::string_view shape_a, std::string_view shape_b, double k, double x,
                     double y, double w, double ang, double slot = 2.5);

}  // namespace kd_tools
