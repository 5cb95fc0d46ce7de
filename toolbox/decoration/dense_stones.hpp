#pragma once

// Dense packing of one polygon with round stones of a few diameters, for the "dense" pattern
// of the rhinestone templates.

#include <optional>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/decoration/discs.hpp"

namespace kd_tools {

// Packs `poly` with stones of the diameters in `sizes` (any order; duplicates, zeros and
// negatives are dropped). First the largest stones on whichever of twelve offset hexagonal
// lattices (pitch = largest diameter + gap, phases 0, 1/4, 1/2, 3/4 of a pitch along the rows
// by 0, 1/3, 2/3 of a row) holds strictly the most of them inside `poly` shrunk by edge + radius;
// then, size by size from the largest, stones where they fit most tightly: among candidate
// points on a staggered grid (about max_pts of them inside the polygon, never closer than a
// quarter of the smallest radius), the first point with the least room that still holds the
// stone. A greedy stone keeps fill_gap from every stone (gap when not given; never more than
// gap, never below 0) and edge from the outline of `poly`.
//
// Returns the lattice stones in lattice order, then the greedy stones in placing order; an
// empty list when no size is positive or the polygon is too thin for the smallest stone.
// Nothing is random: the same input gives the same list. A max_pts of 0 or less throws
// std::domain_error once candidates are needed; a lattice phase or candidate grid with more
// than RH_MAX_CANDIDATES points inside the polygon throws std::invalid_argument. The points
// are counted, and tested, row by row where the rows cross the polygon (cover_rows), not over
// its bounding box, so a thin stroke at 45° costs what it costs laid level.
std::vector<Disc> _dense_stones(const Geometry& poly, const std::vector<double>& sizes,
                                double gap = 0.5, double edge = 0.0, long long max_pts = 200000,
                                std::optional<double> fill_gap = std::nullopt);

}  // namespace kd_tools
