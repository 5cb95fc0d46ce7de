/*
 * Turns a list of geometries into three independent reports: the mass of the covered sheet area,
 * the measures of each entry, and the price of material and cutting. The helpers absorb null
 * entries and GEOS area failures for measure and cost, which sum part by part, so overlapping
 * surface counts more than once there. material_weight merges the parts first and lets GEOS errors
 * through.
 */
#include "toolbox/estimate/estimates.hpp"

#include <algorithm>

namespace kd_tools {

namespace {

// A part's area for the sums: nothing for a null entry, 0.0 when GEOS cannot compute it, so
// one bad part does not cost the estimate of all the others.
double area_or_zero(const Geometry& g) {
  if (g.is_null()) return 0.0;
  try {
    return g.area();
  } catch (const geo::GeosError&) {
    return 0.0;
  }
}

double rings_length(const GeometryList& rings) {
  double length = 0.0;
  for (const Geometry& ring : rings)
    length += ring.length();
  return length;
}

ReportValue bounds_value(const Geometry& g) {
  if (g.is_null() || g.is_empty()) return {};
  Bounds b = g.bounds();
  return ReportValue::List{b.x0, b.y0, b.x1, b.y1};
}

bool has_bounds(const Geometry& g) {
  return !g.is_null() && !g.is_empty();
}

}  // namespace

ToolReport material_weight(const GeometryList& parts, const MaterialWeightOptions& options) {
  GeometryList kept;
  for (const Geometry& g : parts)
    if (!g.is_null() && g.area() > 0.0) kept.push_back(g);
  // Merging before measuring makes shared surface count once: two 10 x 10 squares overlapping by
  // half give 150 mm², not 200.
  geo::Geometry all = geo::unary_union(kept);
  const double area = all.is_empty() ? 0.0 : all.area();
  // mm² times mm gives mm³, and 1000 mm³ make 1 cm³, the unit the density expects: 5000 mm² at 3
  // mm is 15 cm³.
  const double volume = area * options.thickness / 1000.0;
  return ToolReport{
      {"area_mm2", area}, {"volume_cm3", volume}, {"mass_g", volume * options.density}};
}

ToolReport measure(const GeometryList& parts) {
  ReportValue::List per;
  double total_area = 0.0;
  double total_perimeter = 0.0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Geometry& g = parts[i];
    const double a = area_or_zero(g);
    const double p = rings_length(_rings(g));
    per.emplace_back(
        ToolReport{{"i", i}, {"area_mm2", a}, {"perimeter_mm", p}, {"bounds", bounds_value(g)}});
    total_area += a;
    total_perimeter += p;
  }
  Bounds all;
  // Asked only when some entry has bounds; otherwise the default Bounds stays and width and height
  // come out as 0.0.
  if (std::any_of(parts.begin(), parts.end(), has_bounds)) all = _overall_bounds(parts);
  return ToolReport{{"count", parts.size()},
                    {"total_area_mm2", total_area},
                    {"total_perimeter_mm", total_perimeter},
                    {"bbox_w", all.x1 - all.x0},
                    {"bbox_h", all.y1 - all.y0},
                    {"per", std::move(per)}};
}

ToolReport cost(const GeometryList& parts, const CostOptions& options) {
  double area_mm2 = 0.0;
  double length_mm = 0.0;
  long long n_paths = 0;
  for (const Geometry& g : parts) {
    area_mm2 += area_or_zero(g);
    for (const Geometry& ring : _rings(g)) {
      length_mm += ring.length();
      ++n_paths;
    }
  }
  const double area_m2 = area_mm2 / 1000000.0;
  const double length_m = length_mm / 1000.0;
  // Dividing by a speed of 0 or less would give an infinite, undefined or negative time, so the
  // time, and with it the hourly share of service_cost, becomes 0.
  const double cut_time_s = options.speed > 0 ? length_mm / options.speed : 0.0;
  const double material_cost = area_m2 * options.material_price;
  const double service_cost = length_m * options.service_price +
                              cut_time_s / 3600.0 * options.time_cost +
                              static_cast<double>(n_paths) * options.each_path_cost;
  return ToolReport{{"area_m2", area_m2},
                    {"length_m", length_m},
                    {"cut_time_s", cut_time_s},
                    {"n_paths", n_paths},
                    {"material_cost", material_cost},
                    {"service_cost", service_cost},
                    {"total", material_cost + service_cost}};
}

}  // namespace kd_tools
