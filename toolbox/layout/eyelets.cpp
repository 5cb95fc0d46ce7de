#include "toolbox/layout/eyelets.hpp"

#include <algorithm>

namespace kd_tools {

EyeletPoints eyelet_points(const GeometryList& parts, const EyeletPointsOptions& options) {
  const Bounds b = _overall_bounds(parts);
  const double sg = options.direction == "outside" ? 1.0 : -1.0;
  const double e = sg * options.edge_offset;
  const double xmin = b.x0 - e;
  const double ymin = b.y0 - e;
  const double xmax = b.x1 + e;
  const double ymax = b.y1 + e;
  const double W = xmax - xmin;
  const double H = ymax - ymin;
  auto count = [&](double length, double step, double fixed) {
    if (options.corners_only) return 2LL;
    const long long n =
        options.auto_ && step > 0.0 ? floor_int(length / step + 1e-09) + 1 : trunc_int(fixed);
    return std::max(2LL, n);
  };
  const long long nh = count(W, options.max_dist_h, options.count_h);
  const long long nv = count(H, options.max_dist_v, options.count_v);
  check_items(nh, "eyelet_points");
  check_items(nv, "eyelet_points");
  check_items(2 * nh + 2 * (nv - 2), "eyelet_points");

  EyeletPoints result;
  const double sx = W / static_cast<double>(nh - 1);
  const double sy = H / static_cast<double>(nv - 1);
  for (long long i = 0; i < nh; ++i) {
    const double x = xmin + static_cast<double>(i) * sx;
    result.pts.push_back({x, ymin});
    result.pts.push_back({x, ymax});
  }
  for (long long j = 1; j < nv - 1; ++j) {
    const double y = ymin + static_cast<double>(j) * sy;
    result.pts.push_back({xmin, y});
    result.pts.push_back({xmax, y});
  }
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
      const long long n = distance > 0.0 ? std::max(1LL, ceil_count(L / distance)) : 1;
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
