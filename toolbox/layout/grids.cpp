/*
 * Builds line work from numbers alone and splits geometries into polygons. The plain grid and the
 * jigsaw both cut their counts to whole numbers of at least 1 and check the output size before
 * building anything. The jigsaw draws its frame, then hands each inner border to a shared routine
 * that adds the knobs, with a sign per cell to choose their side.
 */
#include "toolbox/layout/grids.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace kd_tools {

Grid grid(const GridOptions& options) {
  const long long cols = std::max(1LL, trunc_int(options.cols));
  const long long rows = std::max(1LL, trunc_int(options.rows));
  // Each count alone first, so that the sum and product below cannot overflow.
  check_items(cols, "grid");
  check_items(rows, "grid");
  // The default 5 x 5 grid counts 12 lines, or 37 items with its cells.
  check_items(cols + 1 + rows + 1 + (options.as_cells ? cols * rows : 0), "grid");

  const double x0 = options.x0;
  const double y0 = options.y0;
  const double cw = options.cell_w;
  const double ch = options.cell_h;
  const double W = static_cast<double>(cols) * cw;
  const double H = static_cast<double>(rows) * ch;
  // Neighbouring cells and the lines between them get a shared coordinate from the same
  // expression, so their edges match exactly, without drift from repeated adding.
  auto x_at = [&](long long c) { return x0 + static_cast<double>(c) * cw; };
  auto y_at = [&](long long r) { return y0 + static_cast<double>(r) * ch; };

  Grid g;
  for (long long c = 0; c <= cols; ++c)
    g.lines.push_back(geo::line_string({{x_at(c), y0}, {x_at(c), y0 + H}}));
  for (long long r = 0; r <= rows; ++r)
    g.lines.push_back(geo::line_string({{x0, y_at(r)}, {x0 + W, y_at(r)}}));
  if (options.as_cells)
    for (long long c = 0; c < cols; ++c)
      for (long long r = 0; r < rows; ++r)
        g.cells.push_back(geo::box(x_at(c), y_at(r), x_at(c + 1), y_at(r + 1)));
  return g;
}

geo::Coords _jig_line(double ax, double ay, double bx, double by, long long n_cells, double knob,
                      const std::vector<int>& pattern) {
  if (n_cells < 1) throw std::invalid_argument("_jig_line: at least one cell");
  if (pattern.empty()) throw std::invalid_argument("_jig_line: an empty pattern");
  const double L = std::hypot(bx - ax, by - ay);
  // Returns before the divisions by L below, which need a length above 0.
  if (L <= 0.0) return {{ax, ay}, {bx, by}};
  const double ux = (bx - ax) / L;
  const double uy = (by - ay) / L;
  // The direction turned a quarter left: travelling up, (0, 1), gives (-1, 0).
  const double nx = -uy;
  const double ny = ux;
  const double cell = L / static_cast<double>(n_cells);
  // The cap keeps neighbouring knobs apart: in a cell of 100 the radius is at most 35, so the knob
  // spans 15 to 85 at the widest.
  const double kr = std::min(knob, cell * 0.35);
  // s along the line from a, o to its left.
  auto P = [&](double s, double o) { return Coord{ax + s * ux + o * nx, ay + s * uy + o * ny}; };

  constexpr int steps = 10;
  const double pi = std::numbers::pi;
  geo::Coords pts{{ax, ay}};
  for (long long k = 0; k < n_cells; ++k) {
    const double s0 = static_cast<double>(k) * cell;
    const double mid = s0 + cell / 2.0;
    // A pattern shorter than the line repeats from its start.
    const double d = pattern[static_cast<std::size_t>(k) % pattern.size()];
    pts.push_back(P(mid - kr, 0.0));
    for (int i = 0; i <= steps; ++i) {
      // The angle runs from pi down to 0, so the arc moves forward from mid - kr to mid + kr. Its
      // first point falls on the entry point just added, apart from rounding.
      const double th = pi - pi * i / steps;
      pts.push_back(P(mid + kr * std::cos(th), kr * std::sin(th) * d));
    }
    pts.push_back(P(s0 + cell, 0.0));
  }
  // Ends on b as given, whatever rounding the last cell's end point picked up; the two nearly or
  // fully coincide.
  pts.push_back({bx, by});
  return pts;
}

GeometryList puzzle(const PuzzleOptions& options) {
  const long long cols = std::max(1LL, trunc_int(options.cols));
  const long long rows = std::max(1LL, trunc_int(options.rows));
  check_items(cols, "puzzle");
  check_items(rows, "puzzle");
  // Five frame points plus 2 + 13 per cell for each inner line. The default 4 x 3 puzzle gives 5 +
  // 3 · 41 + 2 · 54 = 236.
  check_items(5 + (cols - 1) * (2 + 13 * rows) + (rows - 1) * (2 + 13 * cols), "puzzle");

  const double x0 = options.x0;
  const double y0 = options.y0;
  const double width = options.width;
  const double height = options.height;
  const double cw = width / static_cast<double>(cols);
  const double ch = height / static_cast<double>(rows);
  const double knob = options.knob ? *options.knob : std::min(cw, ch) * 0.18;
  // +1 where column plus row is even.
  auto checker = [](long long c, long long r) { return (c + r) % 2 == 0 ? 1 : -1; };

  GeometryList lines{geo::line_string(
      {{x0, y0}, {x0 + width, y0}, {x0 + width, y0 + height}, {x0, y0 + height}, {x0, y0}})};
  // A vertical cut crosses one cell per row, so its pattern runs over the rows. For c = 1 it
  // starts with -1, a knob to the right of the upward line.
  for (long long c = 1; c < cols; ++c) {
    const double x = x0 + static_cast<double>(c) * cw;
    std::vector<int> pat;
    for (long long r = 0; r < rows; ++r)
      pat.push_back(checker(c, r));
    lines.push_back(geo::line_string(_jig_line(x, y0, x, y0 + height, rows, knob, pat)));
  }
  for (long long r = 1; r < rows; ++r) {
    const double y = y0 + static_cast<double>(r) * ch;
    std::vector<int> pat;
    for (long long c = 0; c < cols; ++c)
      pat.push_back(checker(c, r));
    lines.push_back(geo::line_string(_jig_line(x0, y, x0 + width, y, cols, knob, pat)));
  }
  return lines;
}

Division divide_shape(const GeometryList& parts) {
  Division d;
  for (const Geometry& part : parts)
    for (Geometry& poly : _as_polys(part))
      d.polygons.push_back(std::move(poly));
  // Counts inputs that gave no polygon too, so it can be larger than count.
  d.items = static_cast<long long>(parts.size());
  d.count = static_cast<long long>(d.polygons.size());
  return d;
}

}  // namespace kd_tools
