#pragma once

// Whole-outline edits: growing and shrinking by a distance (with the narrow dips filled on
// request) and simplifying within a tolerance.
//
// Unlike the tools that answer one entry per input, these leave out a geometry whose result is
// empty, so the answer can be shorter than `parts` and its positions need not pair up with it.

#include <string>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct OffsetOptions {
  std::string corner = "round";  // join name: "round", "mitre" or "bevel"; any other is round
  double close = 0.0;            // dip width to fill afterwards; 0 or less fills nothing
};

// Buffers every geometry by `dist` (above 0 grows, below 0 shrinks) with the named join,
// mitre limit 5, round caps and 16 segments per quarter circle; with `close` above 0 the
// narrow dips of each non-empty result are then filled (_close_dips). Lines and points grow
// into strips and discs with round ends. Empty results are left out. A geometry that the
// geometry layer cannot buffer or close (geo::GeosError, or its std::invalid_argument for a
// null entry or a distance that is not finite) is left out silently and the others go on.
GeometryList offset(const GeometryList& parts, double dist, const OffsetOptions& options = {});

// The topology-preserving simplification of every geometry with tolerance `tol`: rings do not
// collapse or cross and holes stay inside. A result that is empty is left out; a geometry the
// geometry layer fails on (a negative tolerance among others) comes back unchanged.
GeometryList simplify(const GeometryList& parts, double tol);

// Fills the narrow, elongated dips of a polygonal geometry: a mitre-joined closing by w
// (mitre limit 50) finds what a dip of width below w would add; each added piece is kept when
// GEOS's minimum rotated (least-width) rectangle of it has a side strictly longer than w and
// its area is strictly above 0.05·w². With nothing kept, g itself comes back untouched;
// otherwise the union of g and the kept pieces, cleaned by a zero buffer and re-simplified
// with 0.001 mm. Geometry errors reach the caller.
Geometry _close_dips(const Geometry& g, double w);

}  // namespace kd_tools
