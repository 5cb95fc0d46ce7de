#include "toolbox/layout/grids.hpp"

#include <algorithm>

namespace kd_tools {

Grid grid(const GridOptions& options) {
  const long long cols = std::max(1LL, trunc_int(options.cols));
  const long long rows = std::max(1LL, trunc_int(options.rows));
  // Each count alone first, so that the sum and product below cannot overflow.
  check_items(cols, "grid");
  check_items(rows, "grid");
  check_items(cols + 1 + rows + 1 + (options.as_cells ? cols * rows : 0), "grid");

  const double x0 = options.x0;
  const double y0 = options.y0;
  const double cw = options.cell_w;
  const double ch = options.cell_h;
  const double W = static_cast<double>(cols) * cw;
  const double H = static_cast<double>(rows) * ch;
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

Division divide_shape(const GeometryList& parts) {
  Division d;
  for (const Geometry& part : parts)
    for (Geometry& poly : _as_polys(part))
      d.polygons.push_back(std::move(poly));
  d.items = static_cast<long long>(parts.size());
  d.count = static_cast<long long>(d.polygons.size());
  return d;
}

}  // namespace kd_tools
