/*
 * Walks the polygons of a drawing and turns each hole, or each exterior ring, into a control for
 * the vent pattern.
 */
#include "toolbox/perforation/drawing_controls.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kd_tools {

VentControls vent_cutout_ctrls(const GeometryList& parts, const VentCutoutCtrlsOptions& o) {
  VentControls out;
  for (const Geometry& part : parts) {
    for (const Geometry& poly : _as_polys(part)) {
      for (const Geometry& hole : poly.interior_rings()) {
        const Geometry z = geo::polygon(hole);
        // A round hole of radius 10 has a diameter of 20 and so reaches 40; one of radius 30
        // reaches about 60.
        const double reach =
            o.rng > 0
                ? o.rng
                : std::max(40.0, 2.0 * std::sqrt(std::max(z.area(), 1e-09) / std::numbers::pi));
        out.push_back(vent_ctrl(
            z, {.size = o.size, .rng = reach, .hard = o.hard, .fill = true, .curve = o.curve}));
      }
    }
  }
  return out;
}

// Interior rings are never read, so cut-outs do not affect the distances.
VentControls vent_edge_ctrls(const GeometryList& parts, const VentEdgeCtrlsOptions& o) {
  VentControls out;
  for (const Geometry& part : parts)
    for (const Geometry& poly : _as_polys(part))
      out.push_back(vent_ctrl(
          geo::polygon(poly.exterior_ring()),
          {.size = o.size, .rng = std::max(0.1, o.rng), .fill = false, .curve = o.curve}));
  return out;
}

}  // namespace kd_tools
