/*
 * Builds annotation geometry from bounding boxes alone, so the shape of a part inside its box
 * makes no difference. Both public functions get their rectangles from boxes() and append plain
 * geometry to flat lists. Nothing labels the entries: a caller finds a mark by its position,
 * counted by box, then side, then the fixed order of pushes within a side. Changing the order of
 * the pushes therefore changes the result.
 */
#include "toolbox/fabrication/annotations.hpp"

#include <algorithm>

namespace kd_tools {

namespace {

// The boxes that one set of marks goes around: the overall bounds of all parts, or the
// bounds of each part in turn.
std::vector<Bounds> boxes(const GeometryList& parts, bool each) {
  if (!each) return {_overall_bounds(parts)};
  std::vector<Bounds> out;
  for (const Geometry& g : parts)
    out.push_back(_overall_bounds({g}));
  return out;
}

Geometry line(std::initializer_list<Coord> pts) {
  return geo::line_string(pts);
}

}  // namespace

DimensionLines dimension_lines(const GeometryList& parts, const DimensionLinesOptions& o) {
  DimensionLines result;
  GeometryList& lines = result.lines;
  const double a = o.arrow;
  for (const auto& [x0, y0, x1, y1] : boxes(parts, o.per_object)) {
    for (const std::string& side : o.sides) {
      if (side == "bottom" || side == "top") {
        // sgn points away from the box, so one set of formulas serves both sides. For a box bottom
        // at 0 and the defaults, y is -10 and the extension lines run from -10 + 9 = -1 to -10 - 3
        // = -13.
        const double sgn = side == "top" ? 1.0 : -1.0;
        const double y = side == "top" ? y1 + o.offset : y0 - o.offset;
        for (double xe : {x0, x1})
          lines.push_back(line({{xe, y - sgn * (o.offset - 1.0)}, {xe, y + sgn * o.ext}}));
        lines.push_back(line({{x0, y}, {x1, y}}));
        // d points from the tip back along the dimension line, so both heads open towards its
        // middle.
        for (auto [xe, d] : {std::pair{x0, 1.0}, std::pair{x1, -1.0}})
          lines.push_back(line({{xe + d * a, y + a / 3.0}, {xe, y}, {xe + d * a, y - a / 3.0}}));
        result.texts.push_back({x1 - x0, (x0 + x1) / 2.0, y + 1.5 * sgn, sgn > 0 ? "b" : "t", 0.0});
        continue;
      }
      const double sgn = side == "left" ? -1.0 : 1.0;
      const double x = side == "left" ? x0 - o.offset : x1 + o.offset;
      for (double ye : {y0, y1})
        lines.push_back(line({{x - sgn * (o.offset - 1.0), ye}, {x + sgn * o.ext, ye}}));
      lines.push_back(line({{x, y0}, {x, y1}}));
      for (auto [ye, d] : {std::pair{y0, 1.0}, std::pair{y1, -1.0}})
        lines.push_back(line({{x + a / 3.0, ye + d * a}, {x, ye}, {x - a / 3.0, ye + d * a}}));
      result.texts.push_back({y1 - y0, x + 1.5 * sgn, (y0 + y1) / 2.0, sgn > 0 ? "l" : "r", 90.0});
    }
  }
  return result;
}

GeometryList part_frames(const GeometryList& parts, const PartFramesOptions& o) {
  GeometryList out;
  for (const Bounds& b : boxes(parts, !o.overall)) {
    const double X0 = b.x0 - o.dx, Y0 = b.y0 - o.dy;
    const double X1 = b.x1 + o.dx, Y1 = b.y1 + o.dy;
    if (o.style == "corners") {
      // Half of each dimension caps the legs, so a frame 40 wide and 20 high gets legs of 10, not
      // 15. There is no lower limit: a negative corner turns the legs outward.
      const double c = std::min({o.corner, (X1 - X0) / 2.0, (Y1 - Y0) / 2.0});
      out.push_back(line({{X0, Y0 + c}, {X0, Y0}, {X0 + c, Y0}}));
      out.push_back(line({{X1 - c, Y0}, {X1, Y0}, {X1, Y0 + c}}));
      out.push_back(line({{X1, Y1 - c}, {X1, Y1}, {X1 - c, Y1}}));
      out.push_back(line({{X0 + c, Y1}, {X0, Y1}, {X0, Y1 - c}}));
    } else if (o.style == "frame") {
      const double w = o.width;
      out.push_back(
          geo::difference(geo::box(X0 - w, Y0 - w, X1 + w, Y1 + w), geo::box(X0, Y0, X1, Y1)));
    } else {
      out.push_back(geo::box(X0, Y0, X1, Y1));
    }
  }
  return out;
}

}  // namespace kd_tools
