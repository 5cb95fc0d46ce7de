#pragma once

// Round holes for fixing panels and banners: mounting holes at the corners and along the
// sides of a box, and banner eyelets around the artwork with crosshairs and hem band lines.

#include <string>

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

struct EyeletsOptions {
  double diameter = 12.0;
  double edge_offset = 20.0;  // centres this far inside the band rectangle (or the bounds)
  double max_dist_h = 300.0;  // sets the count along the bottom and top edges (auto_)
  double max_dist_v = 300.0;  // the same for the left and right edges
  double count_h = 4.0;       // fixed count per horizontal edge; truncated toward zero
  double count_v = 3.0;       // fixed count per vertical edge; truncated toward zero
  bool auto_ = true;          // counts from the distances instead of the fixed counts
  bool corners_only = false;  // the four corners alone
  bool band = false;          // a hem band band_width wide
  double band_width = 25.0;
  std::string band_pos = "outside";  // "inside", or any other text for outside the bounds
  bool add_crosshair = false;
  double cross_size = 0.0;  // full crosshair length; 0 or less uses the diameter
};

struct Eyelets {
  GeometryList circles;     // one hole per centre
  GeometryList crosses;     // per centre a horizontal, then a vertical line (add_crosshair)
  GeometryList band_lines;  // the band's edge, then the bounds, closed lines (band)
};

// Eyelet holes around the overall bounds of the parts. The centres lie on the frame
// edge_offset inside the bounds moved out (or in, "inside") by the band; per edge, corners
// included, cnt(length, max_dist, count): 2 with corners_only, with auto_
// ⌊length / max_dist + 1e-9⌋ + 1 (2 when max_dist is not above 0), else the truncated fixed
// count, at least 2 in every case. Centres: bottom and top pairs left to right, then left and
// right pairs bottom up without the corners. Parts without bounds throw
// std::invalid_argument, and so do more than MAX_ITEMS eyelets; a count that is not a number
// throws std::domain_error.
Eyelets eyelets(const GeometryList& parts, const EyeletsOptions& options = {});

}  // namespace kd_tools
