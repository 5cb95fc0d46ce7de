#pragma once

// Print marks and labels: crop marks at the corners of artwork, the bars of a registration
// frame, and where to write a number on every part.

#include <string>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// ---- Registration mark bars ---------------------------------------------------------------------

struct AasMarksOptions {
  double length = 25.0;  // bar length, clamped to 5 ... 25
  double thick = 1.0;    // bar thickness, clamped to 1 ... 2
  double margin = 0.0;   // free space between the bounds and the corner arms; below 0 is 0
  double seg_x = 0.0;    // spacing of bar groups along bottom and top; 0 or less: none,
                         // else clamped to 50 ... 600
  double seg_y = 0.0;    // along left and right; 0 or less: none, else clamped to 200 ... 600
};

// The bars of a registration frame around the bounds of all parts, each as (x0, y0, x1, y1):
// the frame lines lie length + margin outside the bounds; 12 fixed bars (an L at each corner,
// two stubs at the lower left, an extra upright bar beside the lower right corner and an extra
// flat bar above the upper left one, both 1 mm shorter than an arm), then four bars per group
// along x at X1 + S·i, then four per group along y, each side's groups ending at least
// (S - 1) / 2 before the far frame line. No parts with bounds, or more than MAX_ITEMS bars,
// throw std::invalid_argument.
std::vector<Bounds> aas_marks(const GeometryList& parts, const AasMarksOptions& options = {});

// ---- Crop marks -------------------------------------------------------------------------------

struct CropmarksOptions {
  double size = 10.0;       // arm, cross line, square side, disc diameter; "aas": bar length
  double gap = 5.0;         // corner points this far outside the bounds; "aas": the margin
  std::string shape = "L";  // "L", "cross", "square", "circle" or "aas"; else no marks
};

struct CropMarks {
  GeometryList lines;  // "L" (three points, bend on the corner) and "cross" marks
  GeometryList marks;  // "square", "circle" and "aas" polygons
};

// Marks at the four corners of the bounds of all parts pushed out by `gap`, in the order lower
// left, lower right, upper right, upper left: an L whose arms point away from the artwork, a
// cross centred on the corner, a square on the artwork's side of it, or a disc (16 segments
// per quarter). "aas" gives the registration bars of aas_marks(parts, {size, 1, gap}) as
// rectangles counter-clockwise from the lower right. No parts with bounds throw
// std::invalid_argument.
CropMarks cropmarks(const GeometryList& parts, const CropmarksOptions& options = {});

// ---- Number spots -------------------------------------------------------------------------------

struct NumberSpotsOptions {
  std::string position = "inside";  // "inside", "left", "right", "top", "bottom"; else centre
  double offset = 3.0;              // distance from the bounds on the four sides
  std::string order = "document";   // "rows": top row first, left to right in a row
  bool invert = false;              // reverse the final order
};

// One TextSpot per part with bounds: value the part's index, anchor "c" inside (the centre of
// the largest inscribed circle of the largest member, tolerance max(0.1, width / 200), or the
// centre of the bounds when the geometry layer finds none; a member whose bounds are more than
// 1000 times longer than wide is searched from one square over its bounds, so its cost
// follows its size, not its aspect) or the side of the text away from
// the part ("r" left of it, "l" right, "b" above, "t" below). "rows" sorts by row, the top edge
// divided by half the median height (at least 1) rounded half to even, highest first, then
// by left edge, stably. Empty and null parts get no spot.
std::vector<TextSpot> number_spots(const GeometryList& parts,
                                   const NumberSpotsOptions& options = {});

}  // namespace kd_tools
