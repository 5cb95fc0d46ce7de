#pragma once

// Drawing aids around parts: size dimensions with their text places, and frames.

#include <string>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct DimensionLinesOptions {
  bool per_object = false;  // one set per part instead of one around all parts
  std::vector<std::string> sides{"bottom", "left"};  // in order; a repeat draws again
  double offset = 10.0;                              // from the box to the dimension line
  double ext = 3.0;    // extension lines reach this far past the dimension line
  double arrow = 3.0;  // arrowhead length; its width is 2 · arrow / 3
};

struct DimensionLines {
  GeometryList lines;           // five per box and side
  std::vector<TextSpot> texts;  // one per box and side
};

// Size dimensions around the overall bounds of the parts, or around each part's bounds.
// Per side, in this order: the two extension lines (from 1 mm off the box to ext past the
// dimension line), the dimension line `offset` outside the box, and the arrowheads (open Vs
// with their tips on the line's ends, first at the lower end); then its text: the measured
// width ("bottom", "top") or height (any other side) unrounded, 1.5 mm outside the dimension
// line and centred on it, anchored "t" below, "b" above, "r" on the left, "l" on the right,
// at angle 0 or 90. "bottom", "top" and "left" are compared exactly; every other name means
// the right. The overall box of an empty list or the box of an empty part cannot be taken and
// throws std::invalid_argument; per_object on an empty list gives empty lists.
DimensionLines dimension_lines(const GeometryList& parts,
                               const DimensionLinesOptions& options = {});

struct PartFramesOptions {
  std::string style = "rect";  // "corners", "frame", or any other text for a rectangle
  double dx = 5.0;             // margin left and right of the bounds
  double dy = 5.0;             // margin below and above
  double corner = 15.0;        // corner mark legs ("corners")
  double width = 1.0;          // band width ("frame")
  bool overall = false;        // one frame around all parts instead of one per part
};

// Frames around each part's bounds grown by dx and dy (or around all parts): "corners" gives
// four L-shaped lines (lower left, lower right, upper right, upper left; legs at most half
// the frame's width and height, running counter-clockwise round the frame), "frame" a band
// `width` wide outside the frame rectangle (empty when the width is 0), any other style the
// frame rectangle itself. The overall box of an empty list or the box of an empty part
// cannot be taken and throws std::invalid_argument; one frame per part on an empty list gives
// an empty list.
GeometryList part_frames(const GeometryList& parts, const PartFramesOptions& options = {});

}  // namespace kd_tools
