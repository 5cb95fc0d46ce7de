#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "geometry/crossings.hpp"
#include "geometry/geometry.hpp"
#include "import/dxf_rings.hpp"

// Closed rings of one drawing turned into the outlines of its parts, holes included.
namespace twk_dxf {

// Smallest polygon area (mm²) that stays; a polygon of exactly this area stays.
inline constexpr double MIN_AREA = 0.5;

// Outlines of a drawing that the import leaves out, by why, for the notes.
struct LeftOut {
  // Not repaired: crossing themselves more than geo::MAX_SELF_CROSSINGS times, or more often
  // than the repairs of the drawing's earlier outlines left room for (geo::RepairBudget).
  std::size_t crossing_too_often = 0;
  // Crossing themselves, and nothing of at least MIN_AREA left of them once repaired.
  std::size_t only_slivers = 0;
};

struct BuildOptions {
  unsigned threads = 0;  // threads to spread the work over; 0: one per core
  // Crossings the drawing's repairs may take in all (geo::RepairBudget).
  std::size_t repair_crossings = geo::MAX_DRAWING_CROSSINGS;
};

// The polygons of a drawing's rings, one per part, each with the outer boundaries of the
// polygons lying directly inside it as holes (an island inside a hole is a part of its own).
// Largest outer contour first. Rings that cross themselves are split, pieces below MIN_AREA and
// near-identical copies vanish; a part whose repair leaves no polygon is left out. Rings that
// cross themselves and are left out are counted in `left_out` when given. The parts and counts
// are the same for any number of threads.
geo::GeometryList build_parts(const std::vector<Ring>& rings, LeftOut* left_out = nullptr,
                              const BuildOptions& options = {});

// Every ring as valid polygons without holes (a ring that crosses itself gives several), pieces
// below MIN_AREA dropped, duplicates removed; ascending area. A ring too short to enclose
// anything (fewer than four points once closed) is set aside. Rings that cross themselves are
// repaired while the drawing's repair budget lasts, taken in the rings' order; those left out
// are counted in `left_out`.
geo::GeometryList _polys(const std::vector<Ring>& rings, LeftOut* left_out = nullptr,
                         const BuildOptions& options = {});

// The polygons that duplicate no polygon kept before them, in ascending area: two polygons are
// duplicates when their bounds agree within `tol` (mm) and their symmetric difference is at most
// the larger of 0.1 % of the newcomer's area and `tol` (mm²). Of duplicates the smallest stays.
geo::GeometryList _dedupe(const geo::GeometryList& polys, double tol = 0.05);

}  // namespace twk_dxf
