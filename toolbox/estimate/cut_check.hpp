#pragma once

// The check before cutting: counts and places the troubles a cutting job should not carry, on
// the host's own objects (point contours with a closed flag), and changes nothing.

#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

// One sub-path of a drawing object. A closed contour implies the segment from its last point
// back to its first, whether or not the first point is repeated.
struct PointContour {
  geo::Coords points;
  bool closed = false;
};
// One object of the drawing: its sub-paths in order.
using DrawingObject = std::vector<PointContour>;

struct CutCheckOptions {
  double close_tol = 0.5;  // mm; an open contour whose ends are at most this apart is almost closed
  double min_size = 1.0;   // mm; an object whose larger extent is below this is tiny
  double dup_tol = 0.05;   // mm; bounds and Hausdorff tolerance between duplicate objects
};

// Report keys, in order:
//   "counts"    a record of six integers: "open", "almost_closed", "self_cross", "cross",
//               "duplicate", "tiny";
//   "marks"     a list of [x, y, kind] with kind one of those six words;
//   "objects"   the number of objects;
//   "contours"  the number of cut lines kept.
// Per object, in order: "tiny" when it has points and its larger extent is strictly below
// min_size, marked at the centre of its extent. Per contour of two or more points: an open
// contour whose ends lie more than 1e-6 apart is "almost_closed" (gap at most close_tol) or
// "open", marked at its first and then its last point. Any other contour is a ring: trailing
// points within 0.001 of the first are dropped while more than three remain, and a ring of
// three or more points whose polygon GEOS calls self-intersecting is "self_cross", marked
// where GEOS says (a ring whose three points end on the first one cannot cross itself and
// is not tested). Each contour's cut line, closed again for a ring, is kept when longer than 0.
// Then whole objects (the union of their contours as open lines): a later object whose bounds
// and discrete Hausdorff distance are both within dup_tol of an earlier one is a
// "duplicate", marked at its centroid, and takes no further part. Last, every pair of kept cut
// lines that meet (touching counts; lines of one object too) is one "cross", marked at a
// point of their intersection. Marks come as above: per object, then duplicates, then
// crossings; among the candidates of one object or line in ascending index order. A GEOS
// failure in the union of an object's lines leaves it out of the duplicate test; one in a
// Hausdorff or intersection step skips that pair only. A coordinate that is not finite throws
// std::invalid_argument.
ToolReport cut_check(const std::vector<DrawingObject>& objects,
                     const CutCheckOptions& options = {});

}  // namespace kd_tools
