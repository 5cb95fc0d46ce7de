#pragma once

// Grids made from numbers alone, and breaking geometries into their single polygons.

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct GridOptions {
  double cell_w = 50.0;  // used as given, zero and negative included
  double cell_h = 50.0;
  double cols = 5.0;  // truncated, at least 1
  double rows = 5.0;  // truncated, at least 1
  bool as_cells = false;
  double x0 = 0.0;
  double y0 = 0.0;
};

struct Grid {
  GeometryList lines;  // cols + 1 vertical lines left to right, then rows + 1 horizontal ones
  GeometryList cells;  // with as_cells: boxes column by column, bottom to top; else empty
};

// A grid of cols x rows cells with its corner at (x0, y0), W = cols·cell_w wide and
// H = rows·cell_h high; every coordinate is x0 + c·cell_w (y0 + r·cell_h), never a running sum.
// Vertical lines run from y0 to y0 + H, horizontal ones from x0 to x0 + W; the cell (c, r) is
// the box between (x0 + c·cell_w, y0 + r·cell_h) and the next corner up and right, built from
// those two corners as they are. More than MAX_ITEMS lines and cells throw
// std::invalid_argument; a count that is not finite throws std::domain_error.
Grid grid(const GridOptions& options = {});

struct Division {
  GeometryList polygons;  // every input's polygons (_as_polys), one input after the other
  long long items = 0;    // the number of inputs
  long long count = 0;    // the number of polygons
};

// Breaks every part into its polygons, holes kept; lines, points and empty parts give none.
Division divide_shape(const GeometryList& parts);

}  // namespace kd_tools
