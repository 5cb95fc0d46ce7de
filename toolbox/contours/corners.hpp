#pragma once

// Corner tools: treating the corners of outlines one by one (round, chamfer, scoop), and
// rounding or bevelling every corner of a whole outline at once by buffering.

#include <string>
#include <string_view>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct CornerProcessOptions {
  // "round": an arc tangent to both edges; "chamfer": a straight cut r1 back along both edges;
  // "chamfer2": r1 back along the incoming edge, r2 along the outgoing one; "scoop": a
  // quarter-round bite centred on the corner, convex corners only. Any other text is "round".
  std::string method = "round";
  double r1 = 5.0;         // radius, or cut-back distance (mm); 0 or more
  double r2 = 5.0;         // outgoing cut-back of "chamfer2" (mm); 0 or more
  double min_turn = 10.0;  // degrees; corners that turn less keep their vertex (1 at the least)
};

// One geometry per input, in order. Each polygon of _as_polys(g) is oriented (exterior
// counter-clockwise, holes clockwise, so the material lies left of every ring and a convex
// corner is one that turns left), its rings go through _corner_ring with convex_sign 1, and
// the rebuilt polygon is cleaned by a zero buffer; a polygon that cleans away to nothing is
// kept as it was. The result for g is the union of its polygons; a geometry without polygons
// (lines, points, empty or null) comes back as it is, and the lines of a collection that also
// holds polygons do not reach the result. Nothing is caught: a ring _corner_ring refuses, or a
// rebuilt ring too short to be a polygon, throws and ends the call.
GeometryList corner_process(const GeometryList& parts, const CornerProcessOptions& options = {});

// Treats the corners of one closed ring (its last point repeating the first) and returns a new
// closed ring. A ring of fewer than 3 points besides the repeat comes back as it is. A vertex on
// a zero-length edge is dropped (both copies of a repeated point go). A vertex that turns less
// than max(min_turn, 1) degrees, or a corner "scoop" does not treat, stays exactly in place;
// a corner is convex when the cross product of its edges times convex_sign is above 0. Distances
// along an edge are clamped to half of it, so neighbouring corners never claim the same stretch;
// an arc gets one segment per 7.5 degrees of sweep, at least 4. Throws std::invalid_argument
// when no vertex is left to close the ring with, when a "round" corner has both edges leaving
// in the same direction (a full reversal has no tangent arc), when a treated corner would
// read a distance that is negative or NaN, and when min_turn is NaN (a ring of 3 points or
// more reads it).
geo::Coords _corner_ring(const geo::Coords& coords, std::string_view method, double r1, double r2,
                         double min_turn, double convex_sign);

struct FilletOptions {
  bool chamfer = false;  // bevel joins instead of round ones
};

// One geometry per input, in order: g buffered by +radius, then -2·radius, then +radius, all
// with round joins (bevel with `chamfer`), round caps and 16 segments per quarter circle. For a
// positive radius that rounds every concave corner and fills slots narrower than 2·radius,
// then rounds every convex corner and removes material narrower than 2·radius. A result that
// comes out empty (a strip narrower than 2·radius, a line, a point) gives g back unchanged, and
// so does an item the geometry layer cannot buffer (a null entry, a radius that is not finite).
GeometryList fillet(const GeometryList& parts, double radius, const FilletOptions& options = {});

}  // namespace kd_tools
