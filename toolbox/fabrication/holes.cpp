#include "toolbox/fabrication/holes.hpp"

#include <vector>

#include "common/numbers.hpp"

namespace kd_tools {

namespace {

// The holes of one box with its centre rectangle (cx0, cy0) - (cx1, cy1).
void box_holes(const Bounds& c, const MountHolesOptions& o, std::vector<Coord>& centres) {
  const Coord corners[] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
  for (const Coord& p : corners)
    centres.push_back(p);
  if (!o.edge_holes || !(o.edge_spacing > 0.0)) return;
  for (std::size_t s = 0; s < 4; ++s) {
    const Coord a = corners[s];
    const Coord b = corners[(s + 1) % 4];
    const double L = _dist(a, b);
    if (L <= 0.0) continue;
    const long long n = round_int(common::floor_div(L, o.edge_spacing));
    check_items(n, "mount_holes");
    check_items(static_cast<long long>(centres.size()) + n, "mount_holes");
    for (long long k = 1; k <= n; ++k) {
      const double t = static_cast<double>(k) / static_cast<double>(n + 1);
      centres.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
    }
  }
}

}  // namespace

GeometryList mount_holes(const GeometryList& parts, const MountHolesOptions& o) {
  std::vector<Bounds> boxes;
  if (o.per_shape) {
    for (const Geometry& g : parts)
      if (!g.is_null() && !g.is_empty()) boxes.push_back(g.bounds());
  } else if (!parts.empty()) {
    boxes.push_back(_overall_bounds(parts));
  }
  std::vector<Coord> centres;
  const double c = o.corner_offset;
  for (const Bounds& b : boxes) {
    const Bounds centre{b.x0 + c, b.y0 + c, b.x1 - c, b.y1 - c};
    if (centre.x1 < centre.x0 || centre.y1 < centre.y0) continue;
    box_holes(centre, o, centres);
  }
  GeometryList holes;
  for (const Coord& p : centres)
    holes.push_back(geo::buffer(geo::point(p), o.diameter / 2.0));
  return holes;
}

}  // namespace kd_tools
