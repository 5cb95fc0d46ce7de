#pragma once

// Weeding cuts for vinyl: a box around the parts and lines across the waste between them.

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct WeedingOptions {
  double margin = 10.0;    // from the parts' bounds out to the box
  double spacing = 150.0;  // between weeding lines; 0 or less: no lines
  double part_gap = 0.0;   // above 0: the lines keep this far from the parts
  bool add_box = true;
  bool h_lines = true;
  bool v_lines = true;
};

// One MultiLineString, or an empty list when no line was made: the box `margin` outside the
// overall bounds (closed, counter-clockwise from its lower left corner, never cut), then the
// pieces of the vertical lines from left to right, then of the horizontal lines bottom up.
// The lines start one spacing inside the box and step by a running sum while short of its
// far side; each loses what lies in the union of the parts (grown by part_gap), and pieces
// of 1e-6 or less are dropped. Parts without bounds throw std::invalid_argument, and so do
// more than MAX_ITEMS lines in one direction.
GeometryList weeding(const GeometryList& parts, const WeedingOptions& options = {});

}  // namespace kd_tools
