#pragma once

// Neon tube layouts inside letters and shapes: contour rows that follow the outline inward,
// fill rows across it, or centre lines; the tubes' glass outlines and their supports.

#include <string>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct NeonProOptions {
  std::string mode = "contour";  // "fill", "centre", or any other text for contour rows
  double offset = 8.0;           // first contour row / fill region edge inside the outline
  double rows = 1.0;             // contour rows; truncated toward zero, at least 1
  double pitch = 15.0;           // between contour rows, or between fill rows
  double angle = 0.0;            // fill rows' direction, degrees counter-clockwise from x
  double tube = 8.0;             // tube diameter: glass width, centre-line sampling
  double bend_radius = 5.0;      // 0 or less leaves bends sharp
  double bend_angle = 30.0;      // bends turning less stay sharp
  double max_len = 1500.0;       // longest tube; 0 or less cuts nothing
  double min_len = 100.0;        // shorter tubes are dropped and counted
  double support_step = 500.0;   // target spacing of the support holes; 0 or less: none
  double hole = 5.0;             // support hole diameter; 0 or less: none
  bool snake = true;             // fill: join row pieces into serpentine runs
};

struct NeonProInfo {
  long long runs = 0;     // number of tubes
  double length = 0.0;    // their total length, mm
  long long dropped = 0;  // pieces dropped as too short
};

struct NeonProLayout {
  GeometryList tubes;     // every tube kept, path by path, piece by piece
  GeometryList glass;     // one outline per tube (empty list when tube <= 0)
  GeometryList holes;     // support holes, tube by tube, each from its start onward
  long long dropped = 0;  // pieces shorter than min_len
  NeonProInfo info;
};

// Tubes ready for making. Paths first:
//  - "centre": the centre lines of `parts` sampled every max(0.5, tube / 4) mm, those of
//    length 0 left out;
//  - "fill": per polygon (_as_polys order) the region shrunk by offset (round joins; the
//    polygon itself for an offset of 0 or less) is turned by -angle about the polygon's
//    centroid; rows run from half a pitch above its lowest point while below its top, each
//    row's pieces left to right; with snake the pieces are chained into serpentine runs
//    (every second row walked backwards) as long as the straight link between two pieces
//    stays within the region grown by 1e-6; runs of two points or more are turned back;
//  - any other mode: per polygon, rows at offset + k · pitch inside (mitre joins, limit 5),
//    every ring of each as a closed path, outermost row first.
// Each path is rounded (_fillet_line with bend_radius and bend_angle), cut by _split_even
// with max_len, and its pieces shorter than min_len are dropped and counted. The glass is
// each tube buffered by tube / 2 with round caps and joins. A tube of length L gets
// max(2, ceil_count(L / support_step) + 1) holes evenly from 10 % to 90 % of its length.
// Contour rows past the first that leaves nothing of a polygon are not tried (with a pitch
// above 0 none could hold anything). Fill mode with a pitch of 0 or less throws
// std::invalid_argument, and so do more than MAX_ITEMS contour rows, paths, fill rows, tubes
// or holes over the whole call, counted before they are made where the arguments tell (rows
// at the outline itself, fill rows, the pieces of the paths, the holes); a rows value that is
// not a number throws std::domain_error. Geometry errors reach the caller.
NeonProLayout neon_pro(const GeometryList& parts, const NeonProOptions& options = {});

struct NeonOptions {
  std::string mode = "contour";  // "fill", or any other text for contour runs
  double offset = 8.0;           // first run / fill region edge inside the outline
  double rows = 1.0;             // contour runs; truncated toward zero, at least 1
  double pitch = 15.0;           // between contour runs, or between fill rows
  double tube_width = 10.0;      // glass width (0 or less: no glass); sets the support size
  double support_step = 0.0;     // spacing of the supports; 0 or less: none
  std::string corner = "round";  // join of the inward offsets; unknown names give round
};

struct NeonLayout {
  GeometryList tubes;     // all tubes, polygon by polygon
  GeometryList glass;     // glass[i] belongs to tubes[i]; empty when tube_width <= 0
  GeometryList supports;  // tube by tube, each from its start onward
};

// Tube runs without bends or length limits, per polygon (_as_polys order):
//  - "fill": rows at y0 + pitch, y0 + 2 · pitch … below y1 of the polygon's bounds, each the
//    straight line 1 mm past the bounds on either side clipped to the polygon shrunk by
//    offset, its pieces ordered by _seg_min_x (stable);
//  - any other mode: runs at offset + k · pitch inside, every ring of each as a closed tube.
// Glass is each tube buffered by tube_width / 2 with round caps and joins; a tube whose
// buffer fails gets an empty polygon, so the glass still pairs with the tubes by position.
// Supports are discs of radius max(tube_width / 2, 2) at 0, one step, two steps … along each
// tube, max(1, trunc(L / step)) + 1 of them, the last held at the tube's end. Contour runs
// past the first that leaves nothing of a polygon are not tried. Fill mode with a pitch of 0
// or less throws std::invalid_argument, and so do more than MAX_ITEMS contour runs, tubes,
// fill rows or supports over the whole call, counted before they are made where the
// arguments tell (runs at the outline itself, fill rows, the supports).
NeonLayout neon(const GeometryList& parts, const NeonOptions& options = {});

// The total length of the tubes, summed in order from 0 (compensated).
double _total_tube_length(const GeometryList& tubes);

// The least x over every vertex of a line; an empty line throws std::invalid_argument.
double _seg_min_x(const Geometry& seg);

}  // namespace kd_tools
