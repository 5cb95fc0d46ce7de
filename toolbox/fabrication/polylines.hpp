#pragma once

// Polylines made ready for bending from tube: sharp bends rounded to a bend radius, and lines
// cut into equal pieces no longer than a tube may be.

#include "toolbox/core/core.hpp"

namespace kd_tools {

// `ln` with every bend that turns by min_turn_deg or more replaced by an arc of `steps`
// chords. A line of more than 3 coordinates ending on its first point is closed: its
// vertices wrap round and the result ends on its first point again; on an open line the end
// points stay as they are. Each arc meets the legs at t = min(radius / tan(inner / 2), half
// of either leg) from the vertex, so neighbouring arcs never overlap and a short leg gets a
// smaller radius. A vertex with a leg shorter than 1e-9 is left out; a vertex where the line
// goes straight on or doubles back exactly is copied without an arc. `ln` itself comes back
// for a radius of 0 or less, fewer than three vertices, or fewer than two points left (a
// closed line whose every vertex is left out included). steps below 1 throw
// std::invalid_argument.
Geometry _fillet_line(const Geometry& ln, double radius, double min_turn_deg = 30.0, int steps = 8);

// `ln` cut into the fewest pieces of equal length not longer than max_len, in order along
// it: n = ceil_count(L / max_len) pieces, each keeping the line's vertices between its ends;
// a closed line is cut from its first point. A list holding `ln` itself when max_len is 0 or
// less or the line is not longer than it. More than MAX_ITEMS pieces throw
// std::invalid_argument.
GeometryList _split_even(const Geometry& ln, double max_len);

// How many pieces _split_even cuts a line of this length into.
long long _split_count(double length, double max_len);

}  // namespace kd_tools
