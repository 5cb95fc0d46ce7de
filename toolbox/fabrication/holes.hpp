#pragma once

// Round holes for fixing panels: mounting holes at the corners and along the sides of a box.

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct MountHolesOptions {
  double diameter = 6.0;
  double corner_offset = 15.0;  // hole centres this far in from the box's sides
  bool edge_holes = false;      // also holes along the sides between the corner holes
  double edge_spacing = 200.0;  // sets the count per side; 0 or less: no edge holes
  bool per_shape = false;       // a box per part instead of one around all parts
};

// Holes (discs of 64 sides) per box: the four corner holes (bottom-left, bottom-right,
// top-right, top-left) of the rectangle `corner_offset` inside the box, then with edge_holes
// n = ⌊L / edge_spacing⌋ holes (exact floor division, so 1.0 by 0.1 gives 9) dividing each of
// its sides bottom, right, top, left into n + 1 equal gaps, walked counter-clockwise. A box
// narrower or lower than 2 · corner_offset gets none, and so does an empty part with
// per_shape; an empty list gives none. A diameter of 0 or less gives empty polygons in the
// same places. More than MAX_ITEMS holes throw std::invalid_argument.
GeometryList mount_holes(const GeometryList& parts, const MountHolesOptions& options = {});

}  // namespace kd_tools
