#pragma once

// Return strips for channel letters: the side walls that follow each outline, developed flat
// with their bend lines and cut into pieces of a greatest length.

#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

struct ReturnStripsOptions {
  double depth = 90.0;      // height of every strip and bend line
  double thickness = 0.0;   // above 0: outlines moved out (holes in) by half of it first
  double overlap = 0.0;     // added once to the end of each strip
  double min_angle = 30.0;  // a vertex turning by this much or more is a bend
  double max_len = 0.0;     // longest piece; 0 or less: no cutting
  double bend_comp = 0.0;   // taken off at every bend, and so off every later one
  double spacing = 10.0;    // above the parts to the first row, and between rows
};

struct ReturnStrips {
  GeometryList strips;           // one rectangle per piece, one row each, stacked upward
  GeometryList bends;            // vertical bend lines inside the pieces
  std::vector<ToolReport> info;  // per outline: "length" (real), "bends", "pieces"
};

// Develops every outline of the parts' polygons (each exterior, then each hole, in
// _as_polys order; with thickness, an exterior grown and a hole shrunk by thickness / 2 with
// mitre joins, limit 10, each resulting polygon on its own). The outline is simplified
// (0.02, keeping topology) and walked from its first bend (its first vertex when it has
// none) once round; fewer than three vertices give nothing. Bend j lies at its walked
// position less (j + 1) · bend_comp, and the strip is the perimeter less nb · bend_comp plus
// the overlap. With max_len each piece ends at the last bend within reach, or at max_len
// when none is; the rest is cut only when it exceeds max_len by more than 1e-6. Every piece
// is a depth-high rectangle from the parts' least x, its rows starting `spacing` above the
// parts; a bend gets a line in the piece that holds it strictly inside. Parts without bounds
// throw std::invalid_argument, and so do more than MAX_ITEMS pieces.
ReturnStrips return_strips(const GeometryList& parts, const ReturnStripsOptions& options = {});

}  // namespace kd_tools
