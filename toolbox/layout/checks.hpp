#pragma once

// Checks and cutting preparation: parts that overlap or touch, and outlines broken into open
// paths by horizontal bands or by length.

#include <set>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// ---- Intersection check -------------------------------------------------------------------------

struct IntersectionsOptions {
  // When given, both indices of every counted pair are added; what it held stays.
  std::set<long long>* involved = nullptr;
};

struct Intersections {
  GeometryList regions;            // the shared region of every counted pair, in pair order
  long long pairs = 0;             // the number of counted pairs
  std::vector<long long> invalid;  // ascending indices of parts GEOS finds invalid
};

// Looks at every pair i < j once, in order. A pair counts when its intersection is not empty
// and either has an area above 1e-9 mm² or is made of points and lines only (touching parts:
// a point, a line, or a collection of them). A pair whose intersection the geometry layer
// cannot compute is skipped; an area that cannot be read counts as 0. Invalid parts still take
// part in the pairs. Null parts are absent: in no pair and not invalid.
Intersections intersections(const GeometryList& parts, const IntersectionsOptions& options = {});

// ---- Bands and lengths ------------------------------------------------------------------------

// Cuts every polygon ring of the parts (_rings order) at the horizontal lines
// y0 + k · block_h above the bottom of all parts' bounds, k = 1 ... n - 1 with
// n = ceil_count((y1 - y0) / block_h), so that each piece lies within one band. A ring is cut
// at every point where it meets a cut line on its own, crossing or touching; where it runs
// along a cut line it is cut where it leaves the line, and only when it leaves to the other
// side than it came from, the stretch along the line staying with the piece that ran onto it.
// Pieces are open lines in ring order; when the ring's start point is no cut point, the last
// piece and the first are joined through it. A ring without a cut point comes out whole and
// closed. No parts with bounds or a block_h of 0 or less give an empty list; more than
// MAX_ITEMS cut lines throw std::invalid_argument, a band count that is not finite
// std::domain_error.
GeometryList separate_by_height(const GeometryList& parts, double block_h);

// Cuts every ring of every polygon into n = max(1, ceil(L / max_len)) pieces of equal length
// (no tolerance; one piece when max_len is 0 or less), exterior ring first. Items with members
// are opened one level: only direct polygon members are used, lines never. More than
// MAX_ITEMS pieces throw std::invalid_argument.
GeometryList separate_by_length(const GeometryList& parts, double max_len);

}  // namespace kd_tools
