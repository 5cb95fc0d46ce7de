#pragma once

// Rail offset lines: the family of lines parallel to a guide line (the rail) that the "path"
// and "flow lines" layouts lay their holes and bands along.

#include "toolbox/core/core.hpp"

namespace kd_tools {

// The rail lengthened at both ends, then offset to both sides at every multiple of pitch until
// the offsets lie farther from it than any corner of region's bounds. Only the bounds
// (x0, y0, x1, y1) of region are read. With P0 ... Pm the rail's vertices (a closed rail is
// taken as the open line P0 ... Pm) and D = hypot(x1 - x0, y1 - y0) + 2·pitch, the base line
// runs S, P0, ..., Pm, E with S = D before P0 along the first segment and E = D beyond Pm
// along the last one; an end segment of length 0 leaves that end where it is. With far the
// greatest distance from the base line to a corner of the bounds and n = trunc(far / pitch) +
// 1, the answer is the base line, then for k = 1 ... n the left and then the right offset of
// the base line at k·pitch (GEOS offset curves, round joins of 16 segments per quarter
// circle), each as its non-empty pieces of length above 0, in GEOS's order and direction.
// Entry 0 is always the base line. An offset GEOS fails on is left out. Nothing is clipped.
// A rail of fewer than two vertices, or of length 0 (every vertex on one point: no direction
// to follow), throws std::invalid_argument, a pitch of 0
// std::domain_error and more than MAX_ITEMS lines std::invalid_argument, before any offset is
// made; an empty region has no bounds and throws std::invalid_argument.
GeometryList _vent_lines_cover(const Geometry& region, const Geometry& rail, double pitch);

}  // namespace kd_tools
