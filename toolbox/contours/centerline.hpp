#pragma once

// Centre lines of filled shapes: an approximation of each polygon's medial axis from the
// Voronoi diagram of points sampled along its boundary, with the short side branches that run
// into corners pruned away.

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct CenterlineOptions {
  double interval = 2.0;   // mm between boundary samples; also sets the edge margin (0.6 x)
  double keep_frac = 0.0;  // clipped Voronoi edges not longer than keep_frac x interval go
};

// The centre lines of every polygon of `parts` (_as_polys order), one flat list: no entry marks
// which polygon a line came from, and a polygon may give none. Per polygon:
//  - n = max(16, trunc(L / interval)) samples evenly spaced along the boundary (exterior, then
//    holes), L the boundary length; an empty polygon, one of area 0 or less and one whose
//    Voronoi diagram GEOS cannot build give nothing;
//  - the Voronoi edges whose two ends lie strictly inside the polygon shrunk by
//    md = 0.6 x interval (the polygon itself where that shrinks it away) are clipped to the
//    polygon (an edge whose clipping fails is passed over), and each clipped piece longer
//    than keep_frac x interval is kept;
//  - the kept pieces are pruned of spurs shorter than 1.5 x the mean width 2·area/perimeter.
// An interval of 0 or less or not finite throws std::invalid_argument, and so does a polygon
// that would need more than MAX_ITEMS samples, before its diagram is built. Other geometry
// errors reach the caller, and the lines of earlier polygons are lost with the call. Start,
// direction and order of the lines are GEOS's.
GeometryList centerline(const GeometryList& parts, const CenterlineOptions& options = {});

// Removes the dangling branches shorter than maxlen from a line network: the lines are snapped
// to a 0.0001 mm grid and merged (_merge_lines); then, at most 8 times, every line shorter than
// maxlen with one free end (degree 1) and the other at a junction (degree 3 or more) is
// dropped and the rest merged again, until a pass drops nothing. Ends are one node when their
// coordinates agree to 0.001 mm; a closed line adds 2 to its node. Isolated pieces, lines
// between junctions and loops are never pruned. After the eighth pass the network is returned
// even if spurs remain.
GeometryList _prune_spurs(const GeometryList& lines, double maxlen);

// The GEOS unary union of the lines (noded where they cross or touch, overlaps made one),
// merged where exactly two ends meet; an empty union gives an empty list.
GeometryList _merge_lines(const GeometryList& lines);

}  // namespace kd_tools
