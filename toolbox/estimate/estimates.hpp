#pragma once

// Quick estimates of a drawing: the weight of the parts cut from a sheet, their measures, and
// the cost of material and cutting. None of them rounds.

#include <array>
#include <string_view>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

// Densities in g/cm³, the unit of material_weight's `density`; offered to callers as a choice
// list, first entry first.
struct Material {
  std::string_view name;
  double density;
};
inline constexpr std::array<Material, 16> MATERIALS{{
    {"Acrylic (PMMA)", 1.19},
    {"PVC foam board", 0.55},
    {"Polycarbonate", 1.2},
    {"PET-G", 1.27},
    {"Aluminium", 2.7},
    {"Steel", 7.85},
    {"Stainless steel", 7.9},
    {"Brass", 8.5},
    {"Copper", 8.96},
    {"Silver 925", 10.36},
    {"Gold 585", 13.0},
    {"Gold 750", 15.5},
    {"Gold 999", 19.3},
    {"MDF", 0.75},
    {"Plywood (birch)", 0.65},
    {"Acrylic liquid / resin", 1.1},
}};

struct MaterialWeightOptions {
  double thickness = 3.0;                 // mm
  double density = MATERIALS[0].density;  // g/cm³; MATERIALS lists the usual ones
};

// The area covered by the parts that have an area (overlaps counted once: the area of their
// union), that area as a sheet of `thickness`, and its mass. Report keys, in order:
// "area_mm2", "volume_cm3" (area · thickness / 1000), "mass_g" (volume · density). Parts
// without area (lines, points, null entries) are left out; a failure of the union reaches
// the caller.
ToolReport material_weight(const GeometryList& parts, const MaterialWeightOptions& options = {});

// Measures every entry. Report keys, in order: "count" (entries of any kind), "total_area_mm2"
// (overlaps counted as often as they occur), "total_perimeter_mm" (the rings of every polygon,
// holes included; lines count 0), "bbox_w" and "bbox_h" (of all entries with bounds, lines
// included; 0.0 when none has any), and "per": one record per entry in order, with "i", its
// "area_mm2", "perimeter_mm" and "bounds" [x0, y0, x1, y1]. A null entry counts as an entry
// of area and perimeter 0.0; it and an empty geometry have None for bounds. An area GEOS
// cannot compute counts 0.0.
ToolReport measure(const GeometryList& parts);

struct CostOptions {
  double material_price = 0.0;  // per m² of part area
  double service_price = 0.0;   // per m of cut contour
  double time_cost = 0.0;       // per hour of cutting
  double each_path_cost = 0.0;  // per closed contour: pierce and start
  double speed = 100.0;         // mm/s; 0 or less gives no cutting time
};

// The cost of cutting the parts from a material priced by area. Every polygon ring (_rings:
// exteriors and holes) is one cutting path; lines are not cut. Report keys, in order:
// "area_m2", "length_m", "cut_time_s", "n_paths", "material_cost" (area_m2 · material_price),
// "service_cost" (length_m · service_price + cut_time_s / 3600 · time_cost + n_paths ·
// each_path_cost) and "total". A null entry, and an area GEOS cannot compute, add nothing.
ToolReport cost(const GeometryList& parts, const CostOptions& options = {});

}  // namespace kd_tools
