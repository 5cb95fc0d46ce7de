#pragma once

// Rhinestone templates: round stones laid in rows along the outlines of shapes and in a
// pattern over their inner area, returned as circles for cutting the template.

#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

struct RhinestonesOptions {
  double size = 2.8;  // stone diameter; 0 or less makes no template
  double gap = 0.5;   // clearance between stones; below 0 counts as 0 for the pitch, but the
                      // fit analysis and the dense packing get it as given
  std::string mode = "outline+fill";  // "outline", "fill", "outline+fill"; anything else: none
  double edge = 0.0;                  // margin from the outline to the outer stones' edges
  double outline_rows = 1;            // outline rows, truncated toward zero, below 0 as 0
  std::string pattern = "staggered";  // fill: "staggered", "concentric", "dense"; else square
  bool auto_ = true;  // stones spread evenly along rings and the grid centred in the fill area,
                      // else one pitch apart from each ring's start and the grid at the
                      // lower-left corner of the fill area's bounds
  std::optional<std::vector<double>> fillers;  // "dense" only: more diameters, kept when
                                               // strictly between 0 and size
  std::optional<double> fill_gap;              // "dense" only: clearance of the greedy fill
};

struct RhinestoneTemplate {
  GeometryList stones;  // one 64-sided circle per stone, in placing order
  ToolReport report;
};

// Makes a rhinestone template over the union of the members of `parts` with area above 0,
// with pitch = size + max(0, gap) between stone centres.
//
// Outline rows (modes "outline" and "outline+fill"): row k runs on the rings of the shape
// shrunk by edge + size/2 + k·pitch, stones L / n apart (auto_) or one pitch apart from the
// ring's start, n = L // pitch, a ring shorter than one pitch getting none. Fill (modes "fill"
// and "outline+fill"): with "staggered" or any other pattern but the two below, a grid of
// rows (half-pitch shifted hexagonal rows for "staggered", a square grid otherwise) over the
// shape shrunk by edge + size/2 (+ one pitch per outline row), stones where the grid point
// lies strictly inside it; "concentric" replaces outline and fill by rows parallel to the
// outline (see _concentric_stones); "dense" packs every polygon with size and the fillers
// whatever the mode (see _dense_stones). Every stone but those of a grid without outline rows
// and of "dense" keeps pitch - 1e-6 from every other.
//
// Report keys, in order: "outline", "fill" (stone counts; with "dense" 0 and the number of
// stones), "by_size" ("dense" only: a list of [diameter, count] pairs, the diameter twice the
// radius rounded to 2 decimals, in order of first appearance), then the keys of
// rhinestone_fit(shape, size, {gap, edge}). An empty union or a size of 0 or less gives no
// stones and {"outline": 0, "fill": 0} alone. A fill grid of more than RH_MAX_CANDIDATES
// points, or a ring with more than MAX_ITEMS stone positions, throws std::invalid_argument.
RhinestoneTemplate rhinestones(const GeometryList& parts, const RhinestonesOptions& options = {});

}  // namespace kd_tools
