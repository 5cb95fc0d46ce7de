#pragma once

// Rhinestone rows that run parallel to the outline, from the outline inward, for the
// "concentric" pattern of the rhinestone templates.

#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/decoration/stone_spacing.hpp"

namespace kd_tools {

// The insets of the concentric levels (outline to stone centres) across a stroke of width w,
// and the distance between successive levels. Each level gives two rows across a stroke (its
// band has a ring along either side), so n rows take n // 2 levels; n is the rows whose
// centres fit between edge + r inside either side, at least one pitch apart, made even (or
// kept at 1 or 2). A single row lies at one level 0.02·size short of the stroke's middle.
// A pitch of 0 throws std::domain_error; more than MAX_ITEMS levels, std::invalid_argument.
struct ConcentricLevels {
  std::vector<double> insets;
  double s_row = 0.0;
};
ConcentricLevels _concentric_levels(double w, double size, double edge, double r, double pitch);

struct StoneRows {
  std::vector<Coord> centers;  // in placing order
  long long n_out = 0;         // stones of the first max(1, rows) levels
  long long n_fill = 0;        // stones of the deeper levels
};

// Lays the stones of every polygon of `shape` (members with area above 0, each on its own) on
// the rings of its inward buffers at the insets of _concentric_levels, level by level until a
// band comes out empty. On the first level the stones of a ring are spread evenly (auto_:
// L / n apart, else one pitch apart from the ring's start; a ring shorter than two pitches
// gets one stone at its centroid). On each deeper level a ring's n positions are L / n apart,
// shifted along the ring by the one of twelve steps of 1/12 position that best sets them into
// the gaps of the level before (least summed deviation of each position's distance to its
// nearest stone there from the ideal, capped at that ideal; the smallest shift among equals).
// A position goes in only when no centre placed so far, in any polygon, is within pitch - 1e-6.
// A ring with more than MAX_ITEMS positions throws std::invalid_argument.
StoneRows _concentric_stones(const Geometry& shape, double size, double edge, double r,
                             double pitch, long long rows, bool auto_, double w);

}  // namespace kd_tools
