#pragma once

// Field controls taken from a drawing: one per cut-out, or one per outline, so that a pattern
// thins out near the features of the panel without controls placed by hand.

#include <string>

#include "toolbox/core/core.hpp"
#include "toolbox/perforation/vent_controls.hpp"

namespace kd_tools {

struct VentCutoutCtrlsOptions {
  double size = 0.2;  // hole-size multiplier at the cut-out
  double rng = 0.0;   // reach in mm; 0 or less: the cut-out's own equivalent diameter, at least 40
  bool hard = false;
  std::string curve = "smooth";
};

// One filled zone control per hole of every polygon of `parts` (parts, then their polygons,
// then the holes in stored order): the hole as a polygon, reaching rng, or without one
// max(40, 2·√(area / π)), the diameter of the circle of the hole's area. Lines, points and null
// entries give none.
VentControls vent_cutout_ctrls(const GeometryList& parts,
                               const VentCutoutCtrlsOptions& options = {});

struct VentEdgeCtrlsOptions {
  double size = 0.2;  // hole-size multiplier at the outline
  double rng = 60.0;  // reach in mm, at least 0.1
  std::string curve = "smooth";
};

// One unfilled zone control per polygon of `parts`, on its exterior ring (holes dropped), so
// that points inside and outside alike are measured to the outline; range max(0.1, rng).
VentControls vent_edge_ctrls(const GeometryList& parts, const VentEdgeCtrlsOptions& options = {});

}  // namespace kd_tools
