#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "geometry/crossings.hpp"
#include "geometry/geometry.hpp"
#include "import/svg_geom.hpp"

// The SVG drawing reader: the shapes of a drawing's layer as planar geometries in millimetres.
namespace kd_geom {

struct SvgShapes {
  geo::GeometryList shapes;  // one per child of the layer that gives any area, in document order
  double sc = 1.0;           // millimetres per user unit
  // Outlines that crossed themselves too often to be repaired, or beyond the drawing's budget.
  std::size_t left_out = 0;
  std::size_t images_left_out = 0;  // images their transforms place beyond the range of doubles
  std::size_t open_closed = 0;      // <polyline> outlines that did not end where they began
};

// Reads an SVG drawing. The layer is the root's first group (the root itself when it has none);
// each of its children that is a group, a shape element or an image gives at most one shape:
// a group's shape elements, at any depth, combined by the even-odd rule, with the traced areas
// of its images added. Shape elements are read as written (their transforms are not applied,
// y stays downwards); images are placed by the transforms between the layer and themselves, and
// left out (counted) where those overflow or place them beyond the range of doubles.
// The scale is the root's width in millimetres (mm, cm, in, pt, pc or px at 96 per inch; a bare
// number is millimetres) over the third number of its viewBox. Throws when the file cannot be
// read, the root's size cannot be made out, or an attribute that is read is not a finite number.
SvgShapes parse_svg(const std::string& path);

// The contours of one group combined by the even-odd rule: a contour inside another cuts a
// hole, one inside that hole is an island. The same outline given twice (in any order,
// direction or start point) counts once; contours of fewer than 3 points and those that vanish
// when repaired are left out, and so are those that cross themselves too often to be repaired
// (counted in `left_out` when given): more than geo::MAX_SELF_CROSSINGS times, or more than
// `budget` has left (a drawing's budget, shared by its groups; a fresh one when none is given).
// None when nothing is left.
std::optional<geo::Geometry> _part_from_contours(const std::vector<Contour>& contours,
                                                 std::size_t* left_out = nullptr,
                                                 geo::RepairBudget* budget = nullptr);

}  // namespace kd_geom
