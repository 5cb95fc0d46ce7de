#pragma once

// Hole-centre layouts: where the holes of a perforation pattern may go, for the layouts laid
// out point by point.

#include <optional>
#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// A candidate hole centre and the layout's direction there (degrees, not reduced to a range).
struct VentCenter {
  double x = 0.0;
  double y = 0.0;
  double tang = 0.0;
  friend bool operator==(const VentCenter&, const VentCenter&) = default;
};

// A shift of the turned lattice: fx pitches along its rows, fy double row steps across them.
struct VentPhase {
  double fx = 0.0;
  double fy = 0.0;
};

// The candidate centres of `layout` for region (a polygon or multi-polygon), in the order the
// layout lays them down. With (x0, y0, x1, y1) the region's bounds, (cx, cy) its centroid and
// R = hypot(x1 - x0, y1 - y0) / 2 + pitch:
//   "grid", "staggered"  with fit_w and angle a multiple of 180° (|angle| mod 180 < 1e-9), the
//       fitted lattice: rows from y0 + fit_w/2 + 0.01, columns from x0 + fit_w/2 + 0.01, the
//       steps stretched from pitch (rows: pitch, or pitch·√3/2 when staggered) so that the
//       last centres stand fit_w/2 + 0.01 inside x1 and y1; no room for a step gives one
//       centre per row (or one row) at cx (cy); staggered odd rows hold one centre less, moved
//       by half a step. With fit_w and angle 90° off such a multiple, the fitted lattice of
//       the region mirrored in y = x, mirrored back (its rows become columns). Otherwise the
//       lattice turned by angle about the centroid, rows j = -n ... n, columns i = -m ... m
//       (n = trunc(R / row step) + 2, m = trunc(R / pitch) + 2), staggered odd rows shifted by
//       pitch/2, the whole shifted by phase. tang: angle.
//   "random"     common::Random(seed): 40·target tries (target = trunc(max(area, 1) / pitch² ·
//       1.3) + 10) each draw x in [x0, x1] then y in [y0, y1], kept when no kept centre lies
//       closer than pitch; a kept one then draws its tang in [0, 360].
//   "sunflower"  radius c·√(0.5 + k) (c = pitch·√(√3 / 2π)) at k·π(3 - √5) + angle, while
//       within R; tang: that angle in degrees.
//   "spiral"     the Archimedean spiral r = pitch·t / 2π turned by angle, from the centroid,
//       stepping pitch along it (at most 2 radians), while within R; tang: angle + 90.
//   "rings"      the centroid (tang angle), then rings k·pitch within R of max(6,
//       trunc(2π·k)) centres each from angle, odd rings turned by half a step; tang + 90.
//   "outline"    the rings of the inward offsets by pitch/2 + k·pitch (round, 16 segments per
//       quarter circle) until one is empty (at most 2000), outside inwards; "path" the lines
//       of _vent_lines_cover(region, rail, pitch), nothing without a rail. Each line carries
//       max(1, round-half-even(L / pitch)) evenly spread centres from its start, every other
//       line shifted by half a step; tang: its direction there (over ±0.05 mm), in [-180, 180].
//   any other name: none.
// Only "random" reads seed, only "path" rail, only the turned lattice phase. An empty region
// gives none. A pitch of 0 throws std::domain_error, a negative or non-finite one
// std::invalid_argument, and more than MAX_ITEMS centres std::invalid_argument.
std::vector<VentCenter> _vent_centers(const Geometry& region, std::string_view layout, double pitch,
                                      double angle, long long seed,
                                      const std::optional<Geometry>& rail,
                                      std::optional<double> fit_w = std::nullopt,
                                      VentPhase phase = {});

// g mirrored in the line y = x: every vertex (x, y) becomes (y, x).
Geometry affine_transform_xy(const Geometry& g);

}  // namespace kd_tools
