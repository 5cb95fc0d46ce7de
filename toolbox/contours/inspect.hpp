#pragma once

// Looking over a drawing: how sharp the corners of its outlines are, and which shapes are
// drawn twice.

#include <cstddef>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

struct CornerAnglesOptions {
  double sharp_below = 45.0;  // degrees; a corner strictly below this is sharp
};

// Measures every vertex of every polygon ring (_rings: exteriors and holes; lines, bare rings
// and points have none). A ring's closing repeat is not a vertex of its own. The corner angle
// is 180 - _turn_deg at the vertex, the same for convex and reflex corners; a vertex counts
// as a corner only when that angle lies strictly between 0.5 and 179.5 degrees, so straight
// runs and spikes that turn fully back are passed over. A repeated vertex is not skipped: its
// zero-length edge points along +x. Report keys, in order: "min_inner" (degrees, real),
// "n_sharp" and "n_corners" (integers); {0.0, 0, 0} when there is no corner.
ToolReport corner_angles(const GeometryList& parts, const CornerAnglesOptions& options = {});

struct RemoveDuplicatesOptions {
  double tol = 0.5;  // mm; 0 or less removes nothing
};

struct Deduplicated {
  GeometryList kept;        // the input geometries themselves, in input order
  std::size_t removed = 0;  // how many were dropped
};

// Drops every geometry whose discrete Hausdorff distance to a geometry kept before it is
// strictly below `tol`; the first of a group of near-equal geometries stays. Geometries are
// compared with kept ones only, so in a chain A ~ B ~ C where A and C are apart, B goes and
// C stays. Direction and start point do not matter. A pair whose distance the geometry layer
// cannot compute, or whose distance is no number (an empty geometry), counts as different.
// Only pairs whose bounds lie within tol of each other edge by edge are measured: no other
// pair can be that close.
Deduplicated remove_duplicates(const GeometryList& parts,
                               const RemoveDuplicatesOptions& options = {});

}  // namespace kd_tools
