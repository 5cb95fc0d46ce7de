/*
 * Builds the cut lines that frame the parts and cross the waste around them. The parts are merged
 * once into a keep-out area, which is subtracted from each crossing line before its remaining
 * pieces join the output; the frame goes in whole.
 */
#include "toolbox/fabrication/weeding.hpp"

#include <utility>

#include "toolbox/fabrication/support.hpp"

namespace kd_tools {

GeometryList weeding(const GeometryList& parts, const WeedingOptions& o) {
  const Bounds b = _overall_bounds(parts);
  const double fx0 = b.x0 - o.margin, fy0 = b.y0 - o.margin;
  const double fx1 = b.x1 + o.margin, fy1 = b.y1 + o.margin;
  Geometry keepout = geo::unary_union(parts);
  if (o.part_gap > 0.0) keepout = geo::buffer(keepout, o.part_gap);

  GeometryList out;
  if (o.add_box)
    out.push_back(geo::line_string({{fx0, fy0}, {fx1, fy0}, {fx1, fy1}, {fx0, fy1}, {fx0, fy0}}));
  auto add_cut = [&](const Geometry& line) {
    for (Geometry& piece : _as_lines(geo::difference(line, keepout)))
      if (piece.length() > 1e-06) out.push_back(std::move(piece));
  };
  // With parts from x = 0 to 100, margin 10 and spacing 50, lines stand at 40 and 90.
  if (o.v_lines && o.spacing > 0.0)
    detail::for_each_step(fx0 + o.spacing, fx1, o.spacing, "weeding lines", [&](double x) {
      add_cut(geo::line_string({{x, fy0}, {x, fy1}}));
    });
  if (o.h_lines && o.spacing > 0.0)
    detail::for_each_step(fy0 + o.spacing, fy1, o.spacing, "weeding lines", [&](double y) {
      add_cut(geo::line_string({{fx0, y}, {fx1, y}}));
    });
  if (out.empty()) return {};
  return {geo::multi_line_string(out)};
}

}  // namespace kd_tools
