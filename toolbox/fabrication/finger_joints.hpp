#pragma once

// Finger (box) joints along the straight sides of panel outlines: teeth standing out of the
// outline, or notches cut into it for the mating panel.

#include <cstddef>
#include <map>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// The coordinates of a ring or line in order; when there are at least two and the last equals
// the first exactly, the closing repeat is left off. An empty geometry gives no points.
std::vector<Coord> _ring_pts(const Geometry& ring);

// Shoelace area of the points taken as a closed ring: positive counter-clockwise, negative
// clockwise, 0 for fewer than three points.
double _signed_area(const std::vector<Coord>& pts);

// Indices (ascending) of the vertices where the outline turns by strictly more than
// min_angle degrees; the first and last vertex are judged against each other.
std::vector<std::size_t> _fj_corners(const std::vector<Coord>& pts, double min_angle);

// The trim at every corner of `cor`, keyed by vertex index: how far the fingers of both
// sides keep off the corner. Only acute openings between the two chords that meet there are
// trimmed, and only with corner_clearance and a kerf above 0: 4 · kerf · (1 / sin θ − 1) for
// an opening angle 0 < θ < 90 degrees; every other corner gets 0.
std::map<std::size_t, double> _fj_edge_trims(const std::vector<Coord>& pts,
                                             const std::vector<std::size_t>& cor, double kerf,
                                             bool corner_clearance);

// The finger-joint outline of one polygon. The exterior is split at its corners (turns above
// min_angle) into chords; each chord, less the trims at its two ends, gets nf fingers of equal
// width, nf = max(1, round_int(usable / w)) lowered while a finger would be narrower than
// minf. Every second finger (the first when start_tooth) becomes
//  - with slots false: a tooth t high standing outward, narrowed by k/2 on each flank when
//    k > 0; the new exterior keeps the ring's direction, vertices between corners give way to
//    the chord, the holes stay as they are, and an outline that crosses itself is repaired by
//    a buffer of 0 (an empty repair gives `poly` back);
//  - with slots true: a notch t deep cut inward, widened by k on each flank; `poly` less the
//    union of the notches, its own vertices and holes kept.
// `poly` comes back as it is when its exterior has fewer than three points or two corners,
// when the new outline has fewer than three points, and in slots mode without notches.
// A chord of at least 1e-9 whose usable length is below 2 · minf throws std::invalid_argument
// "Bad shapes or parameters! Cannot process."; a w of 0 throws std::invalid_argument at the
// first chord that needs it. More than MAX_ITEMS fingers on one outline throw
// std::invalid_argument too.
Geometry _fj_polygon(const Geometry& poly, double t, double w, double minf, double k,
                     double min_angle, bool slots, bool corner_clearance, bool start_tooth);

struct FingerjointOptions {
  double min_finger = 3.0;       // smallest finger width
  double kerf = 0.0;             // thickness must exceed twice it
  double min_angle = 10.0;       // a vertex is a corner when the outline turns by more
  bool create_slots = false;     // notches cut in instead of teeth standing out
  bool corner_clearance = true;  // trims at acute corners
  bool start_tooth = true;       // each side begins with a tooth
};

// Finger joints on every polygon of the parts (_as_polys order), one _fj_polygon result per
// polygon with thickness, finger_width and the options handed on unchanged. Checked first, in
// this order, with std::invalid_argument:
//   "Finger width must be >= min finger (%.3f < %.3f)"  (finger_width, min_finger)
//   "Thickness must be > 2*kerf (%.3f <= %.3f)"         (thickness, 2 · kerf)
// A polygon that _fj_polygon refuses fails the whole call.
GeometryList fingerjoint(const GeometryList& parts, double thickness, double finger_width,
                         const FingerjointOptions& options = {});

}  // namespace kd_tools
