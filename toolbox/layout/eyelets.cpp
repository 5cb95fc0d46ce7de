/*
 * Works out where eyelets go and what is drawn there. One path shrinks or grows the overall bounds
 * of the parts, counts the positions per edge and lays them on that rectangle, with optional hem
 * lines beside it. Another spaces positions around polygon rings. Both give plain coordinates,
 * which the last function turns into circles, boxes or crosses. Nothing is kept between calls.
 */
#include "toolbox/layout/eyelets.hpp"

#include <algorithm>

namespace kd_tools {

EyeletPoints eyelet_points(const GeometryList& parts, const EyeletPointsOptions& options) {
  const Bounds b = _overall_bounds(parts);
  // With -1 the margins below shrink the bounds, with 1 they grow them: x from 0 to 1000 with an
  // offset of 20 becomes 20 to 980, or -20 to 1020.
  const double sg = options.direction == "outside" ? 1.0 : -1.0;
  const double e = sg * options.edge_offset;
  const Bounds frame{b.x0 - e, b.y0 - e, b.x1 + e, b.y1 + e};
  // A step of 0 or less falls back on the fixed count, as does auto being off.
  auto count = [&](double length, double step, double fixed) {
    return _eyelet_count(length, options.auto_ ? step : 0.0, fixed, options.corners_only);
  };
  const long long nh = count(frame.x1 - frame.x0, options.max_dist_h, options.count_h);
  const long long nv = count(frame.y1 - frame.y0, options.max_dist_v, options.count_v);
  EyeletPoints result;
  result.pts = _eyelet_frame(frame, nh, nv, "eyelet_points");
  if (options.band) {
    for (int k = 1; k <= (options.double_band ? 2 : 1); ++k) {
      const double d = sg * (options.band_width * k);
      const Geometry box = geo::box(b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d);
      result.lines.push_back(geo::line_string(box.exterior_ring().coords()));
    }
  }
  return result;
}

std::vector<Coord> points_along(const GeometryList& parts, double distance) {
  std::vector<Coord> pts;
  long long total = 0;
  for (const Geometry& part : parts) {
    for (const Geometry& ring : _rings(part)) {
      const Geometry line = geo::line_string(ring.coords());
      const double L = line.length();
      // Rounding the count up narrows the spacing to fit the ring: a length of 400 at distance 99
      // gives 5 positions, 80 apart.
      const long long n = distance > 0.0 ? std::max(1LL, ceil_count(L / distance)) : 1;
      // The ring's own count is checked before it joins the total, so the sum cannot overflow, and
      // both checks run before any of its points are made.
      check_items(n, "points_along");
      check_items(total + n, "points_along");
      total += n;
      for (long long k = 0; k < n; ++k)
        pts.push_back(
            geo::interpolate(line, (static_cast<double>(k) * L) / static_cast<double>(n)).xy());
    }
  }
  return pts;
}

EyeletMarks eyelet_marks(const std::vector<Coord>& points, std::string_view kind, double size,
                         double rect_h, double cross_size) {
  // Kinds match by exact text, case and spaces included.
  const bool grommet = kind == "Grommet" || kind == "Grommet + cross";
  const bool cross = kind == "Cross" || kind == "Grommet + cross";
  EyeletMarks marks;
  for (const Coord& p : points) {
    if (grommet) marks.polys.push_back(geo::buffer(geo::point(p), size / 2.0));
    if (kind == "Rectangle")
      marks.polys.push_back(
          geo::box(p.x - size / 2.0, p.y - rect_h / 2.0, p.x + size / 2.0, p.y + rect_h / 2.0));
    if (cross) {
      const double c = cross_size / 2.0;
      marks.lines.push_back(geo::line_string({{p.x - c, p.y}, {p.x + c, p.y}}));
      marks.lines.push_back(geo::line_string({{p.x, p.y - c}, {p.x, p.y + c}}));
    }
  }
  return marks;
}

}  // namespace kd_tools
