#include "toolbox/contours/outline.hpp"

#include <algorithm>

#include "toolbox/contours/support.hpp"

namespace kd_tools {

namespace {

// A dip must be longer than its width and cover more than this share of a square of that width
// to be filled: deep slots close, short notches and slivers stay.
constexpr double DIP_AREA_SHARE = 0.05;
// The closing keeps corners sharp; a limit this high keeps even acute corners mitred.
constexpr double DIP_MITRE_LIMIT = 50.0;
// The re-simplification after filling, well below any drawing's resolution.
constexpr double DIP_SIMPLIFY_TOL = 0.001;

bool is_long_dip(const Geometry& piece, double w) {
  if (piece.is_empty() || piece.area() <= 0.0) return false;
  Geometry rect = geo::minimum_width_rectangle(piece);
  if (rect.kind() != geo::Kind::polygon) return false;  // a sliver that is a line or a point
  geo::Coords c = rect.exterior_ring().coords();
  if (c.size() < 4) return false;
  double long_side = std::max(_dist(c[0], c[1]), _dist(c[1], c[2]));
  return long_side > w && piece.area() > DIP_AREA_SHARE * w * w;
}

}  // namespace

Geometry _close_dips(const Geometry& g, double w) {
  const geo::BufferOptions mitre{.join = geo::Join::mitre, .mitre_limit = DIP_MITRE_LIMIT};
  Geometry closed = geo::buffer(geo::buffer(g, w / 2.0, mitre), -w / 2.0, mitre);
  Geometry filled = geo::difference(closed, g);

  GeometryList keep{g};
  for (const Geometry& piece : filled.members())
    if (is_long_dip(piece, w)) keep.push_back(piece);
  if (keep.size() == 1) return g;

  Geometry merged = geo::buffer(geo::unary_union(keep), 0.0);
  return geo::simplify_preserve_topology(merged, DIP_SIMPLIFY_TOL);
}

GeometryList offset(const GeometryList& parts, double dist, const OffsetOptions& options) {
  const geo::BufferOptions style{.join = join_style(options.corner, geo::Join::round)};
  GeometryList result;
  for (const Geometry& g : parts) {
    auto done = detail::unless_geometry_fails([&] {
      Geometry b = geo::buffer(g, dist, style);
      if (options.close > 0.0 && !b.is_empty()) b = _close_dips(b, options.close);
      return b;
    });
    if (done && !done->is_empty()) result.push_back(*done);
  }
  return result;
}

GeometryList simplify(const GeometryList& parts, double tol) {
  GeometryList result;
  for (const Geometry& g : parts) {
    auto s = detail::unless_geometry_fails([&] { return geo::simplify_preserve_topology(g, tol); });
    if (!s) {
      result.push_back(g);
    } else if (!s->is_empty()) {
      result.push_back(*s);
    }
  }
  return result;
}

}  // namespace kd_tools
