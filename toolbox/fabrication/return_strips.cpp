#include "toolbox/fabrication/return_strips.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

namespace kd_tools {

namespace {

// The outlines to develop: per polygon its exterior, then its holes, each as a polygon of
// its own, moved by half the thickness when there is one.
GeometryList outlines(const GeometryList& parts, double thickness) {
  const geo::BufferOptions mitre{.join = geo::Join::mitre, .mitre_limit = 10.0};
  GeometryList out;
  for (const Geometry& g : parts) {
    for (const Geometry& poly : _as_polys(g)) {
      Geometry shell = geo::polygon(poly.exterior_ring().coords());
      out.push_back(thickness > 0.0 ? geo::buffer(shell, thickness / 2.0, mitre) : shell);
      for (const Geometry& ring : poly.interior_rings()) {
        Geometry hole = geo::polygon(ring.coords());
        out.push_back(thickness > 0.0 ? geo::buffer(hole, -thickness / 2.0, mitre) : hole);
      }
    }
  }
  return out;
}

// One outline walked round from its seam.
struct Developed {
  std::vector<double> pos;  // bend positions after compensation, in walking order
  double total = 0.0;       // strip length, overlap included
};

// Develops the exterior of one polygon; nothing when it simplifies to fewer than three
// vertices.
std::optional<Developed> develop(const Geometry& poly, const ReturnStripsOptions& o) {
  std::vector<Coord> pts = geo::simplify_preserve_topology(poly.exterior_ring(), 0.02).coords();
  if (!pts.empty()) pts.pop_back();
  const std::size_t n = pts.size();
  if (n < 3) return std::nullopt;
  std::vector<bool> corner(n);
  for (std::size_t k = 0; k < n; ++k)
    corner[k] = _turn_at(pts, k) >= o.min_angle;
  // The strip starts and ends at the first corner in ring order.
  const auto first = std::find(corner.begin(), corner.end(), true);
  if (first != corner.end()) {
    const auto k = first - corner.begin();
    std::rotate(pts.begin(), pts.begin() + k, pts.end());
    std::rotate(corner.begin(), corner.begin() + k, corner.end());
  }
  Developed d;
  double s = 0.0;
  for (std::size_t i = 1; i <= n; ++i) {
    s += _dist(pts[i - 1], pts[i % n]);
    if (i < n && corner[i]) d.pos.push_back(s);
  }
  for (std::size_t j = 0; j < d.pos.size(); ++j)
    d.pos[j] -= static_cast<double>(j + 1) * o.bend_comp;
  d.total = s - static_cast<double>(d.pos.size()) * o.bend_comp + o.overlap;
  return d;
}

// Where the strip is cut: 0, then the last bend within reach of each piece (or max_len on),
// then the total.
std::vector<double> cuts_of(const Developed& d, double max_len) {
  std::vector<double> cuts{0.0};
  if (max_len > 0.0) {
    // Each piece is at most max_len long, so this many pieces at least.
    const double least = std::ceil(d.total / max_len);
    if (least > static_cast<double>(MAX_ITEMS)) check_count(least, "return_strips pieces");
    while (d.total - cuts.back() > max_len + 1e-6) {
      const double last = cuts.back();
      const double lim = last + max_len;
      double cut = lim;
      for (double p : d.pos)
        if (last + 1e-6 < p && p <= lim) cut = p;
      cuts.push_back(cut);
      check_items(static_cast<long long>(cuts.size()), "return_strips pieces");
    }
  }
  cuts.push_back(d.total);
  return cuts;
}

}  // namespace

ReturnStrips return_strips(const GeometryList& parts, const ReturnStripsOptions& o) {
  const Bounds b = _overall_bounds(parts);
  double y = b.y1 + o.spacing;
  ReturnStrips result;
  for (const Geometry& outline : outlines(parts, o.thickness)) {
    for (const Geometry& poly : _as_polys(outline)) {
      const std::optional<Developed> d = develop(poly, o);
      if (!d) continue;
      const std::vector<double> cuts = cuts_of(*d, o.max_len);
      check_items(static_cast<long long>(result.strips.size() + cuts.size() - 1),
                  "return_strips pieces");
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i];
        const double e = cuts[i + 1];
        result.strips.push_back(geo::box(b.x0, y, b.x0 + (e - a), y + o.depth));
        for (double p : d->pos)
          if (a + 1e-6 < p && p < e - 1e-6)
            result.bends.push_back(
                geo::line_string({{b.x0 + p - a, y}, {b.x0 + p - a, y + o.depth}}));
        y += o.depth + o.spacing;
      }
      result.info.push_back(
          {{"length", d->total}, {"bends", d->pos.size()}, {"pieces", cuts.size() - 1}});
    }
  }
  return result;
}

}  // namespace kd_tools
