#pragma once

// Grids made from numbers alone (plain grids and jigsaw puzzles), and breaking geometries into
// their single polygons.

#include <optional>
#include <vector>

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

struct PuzzleOptions {
  double width = 400.0;
  double height = 300.0;
  double cols = 4.0;           // truncated, at least 1
  double rows = 3.0;           // truncated, at least 1
  std::optional<double> knob;  // knob radius; absent: 0.18 · min(cell width, cell height)
  double x0 = 0.0;
  double y0 = 0.0;
};

// The cutting lines of a jigsaw puzzle: the closed frame (five points from (x0, y0)
// counter-clockwise), then one knobbed line per inner column border drawn upward, left to
// right, then one per inner row border drawn to the right, bottom up. Knobs alternate in a
// checkerboard: the knob of the cell in column c, row r of a cut reaches to the line's left
// (+1) when c + r is even. More than MAX_ITEMS points in all throw std::invalid_argument.
GeometryList puzzle(const PuzzleOptions& options = {});

// The points of one cut line from a to b in n_cells equal cells: a, then per cell its entry
// point, a half circle of 11 points (the knob, of radius min(knob, 0.35 · cell) on the side
// pattern[k mod size] gives: +1 left of the direction of travel, -1 right) and its end point,
// and b itself at the end: 2 + 13 · n_cells points. A line of no length is its two ends.
// n_cells below 1 or an empty pattern throw std::invalid_argument.
geo::Coords _jig_line(double ax, double ay, double bx, double by, long long n_cells, double knob,
                      const std::vector<int>& pattern);

struct Division {
  GeometryList polygons;  // every input's polygons (_as_polys), one input after the other
  long long items = 0;    // the number of inputs
  long long count = 0;    // the number of polygons
};

// Breaks every part into its polygons, holes kept; lines, points and empty parts give none.
Division divide_shape(const GeometryList& parts);

}  // namespace kd_tools
