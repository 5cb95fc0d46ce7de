#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/geometry.hpp"
#include "import/dxf_rings.hpp"

// Closed rings of one drawing turned into the outlines of its parts, holes included.
namespace twk_dxf {

// Smallest polygon area (mm²) that stays; a polygon of exactly this area stays.
inline constexpr double MIN_AREA = 0.5;

// The polygons of a drawing's rings, one per part, each with the outer boundaries of the
// polygons lying directly inside it as holes (an island inside a hole is a part of its own).
// Largest outer contour first. Rings that cross themselves are split, pieces below MIN_AREA and
// near-identical copies vanish; a part whose repair leaves no polygon is left out. A ring that
// crosses itself too often to be repaired (geo::MAX_SELF_CROSSINGS) is left out and counted
// in `left_out` when given.
geo::GeometryList build_parts(const std::vector<Ring>& rings, std::size_t* left_out = nullptr);

// Every ring as valid polygons without holes (a ring that crosses itself gives several), pieces
// below MIN_AREA dropped, duplicates removed; ascending area. A ring too short to enclose
// anything (fewer than four points once closed) is set aside, and so is one that crosses
// itself too often to be repaired (counted in `left_out`).
geo::GeometryList _polys(const std::vector<Ring>& rings, std::size_t* left_out = nullptr);

// The polygons that duplicate no polygon kept before them, in ascending area: two polygons are
// duplicates when their bounds agree within `tol` (mm) and their symmetric difference is at most
// the larger of 0.1 % of the newcomer's area and `tol` (mm²). Of duplicates the smallest stays.
geo::GeometryList _dedupe(const geo::GeometryList& polys, double tol = 0.05);

}  // namespace twk_dxf
