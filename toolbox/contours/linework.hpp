#pragma once

// Cleaning up line work: closing small gaps between path ends, and dissolving edges that are
// drawn twice.

#include <cstddef>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// Every geometry as plain line strings, in input order: a LineString or MultiLineString gives
// its non-empty lines (_as_lines); any other kind gives one new closed line string per ring of
// its polygons (_rings: exterior, then holes). So a collection gives only its polygons' rings,
// and points, bare rings, empty and null entries give nothing.
GeometryList _all_lines(const GeometryList& parts);

struct ConnectPathsOptions {
  double tol = 0.5;  // mm; ends at this distance or nearer are joined
};

// Joins the ends of the lines of _all_lines that lie within `tol` of each other (inclusive).
// Grouping is transitive (single linkage over every pair of ends), so a chain of ends each
// within tol forms one group even where its outer ends lie further apart; the two ends of a
// closed line share a group whenever tol is 0 or more. Every end of a group moves to the plain
// mean of the group's ends; interior vertices stay. A moved line of length 0 is dropped. The
// lines are then merged by GEOS where exactly two ends meet (where three or more meet they
// only share the point); should the merge fail, the moved lines come back unmerged in input
// order. Start, direction and order of merged lines are GEOS's. Every pair of ends is
// compared: quadratic in the number of lines.
GeometryList connect_paths(const GeometryList& parts, const ConnectPathsOptions& options = {});

struct RemoveDoubleEdgesOptions {
  double tol = 0.5;  // accepted from callers that pass it; no effect
};

struct SingleEdges {
  GeometryList lines;      // the network of single edges
  std::size_t before = 0;  // lines that went in (_all_lines)
  std::size_t after = 0;   // lines.size()
};

// Nodes all lines of _all_lines against each other (GEOS unary union: stretches drawn twice
// become one, lines are split where they cross or touch) and merges them where exactly two
// ends meet, so adjacent outlines come back as one network broken at the points where three
// or more edges meet. Should the union or merge fail, the lines of _all_lines come back with
// before == after.
SingleEdges remove_double_edges(const GeometryList& parts,
                                const RemoveDoubleEdgesOptions& options = {});

}  // namespace kd_tools
