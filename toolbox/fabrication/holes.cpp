/*
 * Both entry points reduce the parts to bounding boxes, work out bare centre points on them, and
 * only then turn each centre into a disc, so the discs keep the order of the centres. mount_holes
 * lets box_holes append to one list shared by all boxes, which makes the limit on edge holes apply
 * to the running total before any disc exists. eyelets takes its counts and centres from
 * _eyelet_count and _eyelet_frame, and draws crosshairs in the loop that makes the discs.
 */
#include "toolbox/fabrication/holes.hpp"

#include <algorithm>
#include <vector>

#include "common/numbers.hpp"

namespace kd_tools {

namespace {

// The holes of one box with its centre rectangle (cx0, cy0) - (cx1, cy1).
void box_holes(const Bounds& c, const MountHolesOptions& o, std::vector<Coord>& centres) {
  const Coord corners[] = {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}};
  for (const Coord& p : corners)
    centres.push_back(p);
  // Written as a negated comparison so that a NaN spacing also stops at the corner holes.
  if (!o.edge_holes || !(o.edge_spacing > 0.0)) return;
  for (std::size_t s = 0; s < 4; ++s) {
    const Coord a = corners[s];
    const Coord b = corners[(s + 1) % 4];
    const double L = _dist(a, b);
    if (L <= 0.0) continue;
    const long long n = round_int(common::floor_div(L, o.edge_spacing));
    // n is checked alone first, so the sum on the next line cannot overflow.
    check_items(n, "mount_holes");
    check_items(static_cast<long long>(centres.size()) + n, "mount_holes");
    for (long long k = 1; k <= n; ++k) {
      // Running k from 1 to n over n + 1 leaves out both ends, which already have corner holes: a
      // side of 970 with n = 4 has gaps of 194.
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
    // The comparison is strict, so a box exactly twice the offset wide keeps a zero-width
    // rectangle with coincident corner holes.
    if (centre.x1 < centre.x0 || centre.y1 < centre.y0) continue;
    box_holes(centre, o, centres);
  }
  GeometryList holes;
  for (const Coord& p : centres)
    holes.push_back(geo::buffer(geo::point(p), o.diameter / 2.0));
  return holes;
}

Eyelets eyelets(const GeometryList& parts, const EyeletsOptions& o) {
  const auto [x0, y0, x1, y1] = _overall_bounds(parts);
  const double b = o.band ? o.band_width : 0.0;
  const bool inside = o.band_pos == "inside";
  // With a band of 25 and an offset of 20, this gives 45 inside but -5 outside, where the frame
  // lies beyond the bounds.
  const double in = inside ? b + o.edge_offset : -b + o.edge_offset;
  const Bounds frame{x0 + in, y0 + in, x1 - in, y1 - in};
  // Without auto the fixed counts apply; with it, a step of 0 or less gives the corners only.
  auto cnt = [&](double length, double maxd, double fixed) {
    return _eyelet_count(length, o.auto_ ? maxd : 0.0, o.auto_ ? 2.0 : fixed, o.corners_only);
  };
  const long long nh = cnt(frame.x1 - frame.x0, o.max_dist_h, o.count_h);
  const long long nv = cnt(frame.y1 - frame.y0, o.max_dist_v, o.count_v);
  const std::vector<Coord> pts = _eyelet_frame(frame, nh, nv, "eyelets");

  Eyelets result;
  const double cs = (o.cross_size > 0.0 ? o.cross_size : o.diameter) / 2.0;
  for (const Coord& p : pts) {
    result.circles.push_back(geo::buffer(geo::point(p), o.diameter / 2.0));
    if (!o.add_crosshair) continue;
    result.crosses.push_back(geo::line_string({{p.x - cs, p.y}, {p.x + cs, p.y}}));
    result.crosses.push_back(geo::line_string({{p.x, p.y - cs}, {p.x, p.y + cs}}));
  }
  if (o.band) {
    const double d = inside ? o.band_width : -o.band_width;
    auto frame = [](double a, double c, double e, double f) {
      return geo::line_string({{a, c}, {e, c}, {e, f}, {a, f}, {a, c}});
    };
    result.band_lines.push_back(frame(x0 + d, y0 + d, x1 - d, y1 - d));
    result.band_lines.push_back(frame(x0, y0, x1, y1));
  }
  return result;
}

}  // namespace kd_tools
