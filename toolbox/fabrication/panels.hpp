#pragma once

// Panels drawn from measures alone: rows of slats across an area, and a frame-and-panel door.

#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct SlatBoxesOptions {
  double count = 2.0;      // number of slats; truncated toward zero, at least 1
  double width = 10.0;     // width of the first slat along the layout axis
  double accel = 1.0;      // slat k is width · accel^k wide
  double gap_accel = 1.0;  // gap k takes the share gap_accel^k of the free length
  bool vertical = false;   // false: slats stacked upward along y; true: side by side along x
};

// One box per slat, nearest y0 (x0) first: horizontal slats span x0 … x1 and are stacked from
// y0, vertical ones span y0 … y1 and follow one another from x0. The widths are scaled down
// to fill the extent exactly when together they are longer; the length left over is shared
// among the gaps in the proportions 1 : gap_accel : gap_accel² …, so the first slat starts at
// the low edge and the last ends at the high edge. A single slat is centred. Zero and
// negative extents give boxes of zero or negative size. Gap weights summing to 0, and widths
// summing to 0 against a negative extent, throw std::invalid_argument (no division by
// zero); so does a count above MAX_ITEMS. Finite arguments whose widths, gap weights or their
// sums leave the float range (2,000 slats at accel 1.5) throw std::overflow_error.
std::vector<Bounds> slat_boxes(const Bounds& bounds, const SlatBoxesOptions& options = {});

struct DoorPanelOptions {
  double width = 400.0;
  double height = 700.0;
  double frame = 80.0;          // frame width on every side
  double panel_gap = 4.0;       // from the frame's inner edge to the panel outline
  double radius = 12.0;         // panel corner radius; 0 or less for square corners
  double profile_offset = 6.0;  // profile lines this far inside the panel; 0 or less: none
};

struct DoorPanel {
  GeometryList cut;      // the door outline, then the panel outline when the frame leaves room
  GeometryList profile;  // closed lines, one per ring of the panel shrunk by profile_offset
};

// A frame-and-panel door with its lower left corner at the origin. The panel is the frame
// opening less panel_gap on every side (corners as computed, so a large gap crosses them),
// its corners rounded to r = min(radius, half the opening's width and height less 0.1) by an
// inward and outward round buffer; when that empties it, the corners stay square. A frame
// of half the width or height or more leaves the door outline alone.
DoorPanel door_panel(const DoorPanelOptions& options = {});

}  // namespace kd_tools
