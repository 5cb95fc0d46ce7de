#include "import/parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "geometry/crossings.hpp"
#include "geometry/strtree.hpp"

namespace twk_dxf {

namespace {

// The polygons of a repaired geometry: the geometry itself when it is one, otherwise its
// polygon members followed by the members of its multi-polygon members. Lines and points that
// the repair leaves are no pieces.
geo::GeometryList pieces(const geo::Geometry& g) {
  if (g.kind() == geo::Kind::polygon) return {g};
  geo::GeometryList out;
  const geo::GeometryList members = g.members();
  for (const geo::Geometry& m : members)
    if (m.kind() == geo::Kind::polygon) out.push_back(m);
  for (const geo::Geometry& m : members)
    if (m.kind() == geo::Kind::multi_polygon)
      for (const geo::Geometry& p : m.members())
        out.push_back(p);
  return out;
}

// The ring's coordinates, none when it has fewer than four once closed: three points ending on
// the first enclose nothing, and GEOS refuses such a ring.
std::optional<geo::Coords> ring_coords(const Ring& ring) {
  geo::Coords coords;
  coords.reserve(ring.size() + 1);
  for (const Point& p : ring)
    coords.push_back({p.x, p.y});
  const bool closes = !coords.empty() && coords.front() == coords.back();
  if (coords.size() + (closes ? 0 : 1) < 4) return std::nullopt;
  return coords;
}

bool bounds_agree(const geo::Bounds& a, const geo::Bounds& b, double tol) {
  return std::abs(a.x0 - b.x0) <= tol && std::abs(a.y0 - b.y0) <= tol &&
         std::abs(a.x1 - b.x1) <= tol && std::abs(a.y1 - b.y1) <= tol;
}

// A polygon with its area, computed once for the sorts and comparisons.
struct Sized {
  geo::Geometry poly;
  double area = 0.0;
};

geo::GeometryList geometries(const std::vector<Sized>& polys) {
  geo::GeometryList out;
  out.reserve(polys.size());
  for (const Sized& p : polys)
    out.push_back(p.poly);
  return out;
}

std::vector<geo::Bounds> bounds_of(const std::vector<Sized>& polys) {
  std::vector<geo::Bounds> out;
  out.reserve(polys.size());
  for (const Sized& p : polys)
    out.push_back(p.poly.bounds());
  return out;
}

std::vector<Sized> sized(const geo::GeometryList& polys) {
  std::vector<Sized> out;
  out.reserve(polys.size());
  for (const geo::Geometry& p : polys)
    out.push_back({p, p.area()});
  return out;
}

}  // namespace

geo::GeometryList _dedupe(const geo::GeometryList& polys, double tol) {
  std::vector<Sized> sorted = sized(polys);
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const Sized& a, const Sized& b) { return a.area < b.area; });
  const std::vector<geo::Bounds> bounds = bounds_of(sorted);
  // A duplicate's bounds agree within tol, so it is among the polygons whose boxes meet the box
  // grown by tol: the index finds those without comparing every pair.
  const geo::StrTree index(geometries(sorted));
  std::vector<bool> kept(sorted.size(), false);
  geo::GeometryList out;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Sized& p = sorted[i];
    const geo::Bounds& pb = bounds[i];
    const double floor = 0.999 * p.area - 1e-9;
    const double limit = std::max(0.001 * p.area, tol);
    // Kept polygons come before p in ascending area; those clearly smaller are no duplicates.
    auto duplicates = [&](std::size_t j) {
      return j < i && kept[j] && sorted[j].area >= floor && bounds_agree(pb, bounds[j], tol) &&
             geo::sym_difference(p.poly, sorted[j].poly).area() <= limit;
    };
    const std::vector<std::size_t> near =
        index.query(geo::Bounds{pb.x0 - tol, pb.y0 - tol, pb.x1 + tol, pb.y1 + tol});
    if (std::any_of(near.begin(), near.end(), duplicates)) continue;
    kept[i] = true;
    out.push_back(p.poly);
  }
  return out;
}

geo::GeometryList _polys(const std::vector<Ring>& rings, std::size_t* left_out) {
  geo::GeometryList out;
  for (const Ring& ring : rings) {
    std::optional<geo::Coords> coords = ring_coords(ring);
    if (!coords) continue;
    const geo::Geometry poly = geo::polygon(*coords);
    const bool valid = poly.is_valid();
    if (!valid && geo::crosses_itself_too_often(*coords)) {
      if (left_out) ++*left_out;
      continue;
    }
    const geo::GeometryList parts = valid ? geo::GeometryList{poly} : pieces(geo::make_valid(poly));
    // A repair may leave holes inside a piece (a ring that loops around itself); the outline
    // alone counts, since holes come from rings of their own.
    for (const geo::Geometry& piece : parts)
      if (!piece.is_empty() && piece.area() >= MIN_AREA)
        out.push_back(piece.num_interior_rings() ? geo::polygon(piece.exterior_ring()) : piece);
  }
  return _dedupe(out);
}

geo::GeometryList build_parts(const std::vector<Ring>& rings, std::size_t* left_out) {
  std::vector<Sized> polys = sized(_polys(rings, left_out));
  std::stable_sort(polys.begin(), polys.end(),
                   [](const Sized& a, const Sized& b) { return a.area > b.area; });
  const std::size_t n = polys.size();
  std::vector<int> depth(n, 0);
  std::vector<std::ptrdiff_t> parent(n, -1);
  // Scanning back through falling areas meets the smallest larger polygon first, which for
  // nested contours is the direct container. Only polygons whose boxes hold the inner point can
  // contain it; the index finds those, and they are scanned in the same order.
  const geo::StrTree index(geometries(polys));
  for (std::size_t i = 0; i < n; ++i) {
    const geo::Geometry inside = geo::point_on_surface(polys[i].poly);
    const std::vector<std::size_t> near = index.query(inside);
    for (auto j = std::lower_bound(near.begin(), near.end(), i); j-- != near.begin();) {
      if (polys[*j].area > polys[i].area && geo::contains(polys[*j].poly, inside)) {
        parent[i] = static_cast<std::ptrdiff_t>(*j);
        depth[i] = depth[*j] + 1;
        break;
      }
    }
  }
  // The holes of each part, in ascending order.
  std::vector<std::vector<std::size_t>> holes_of(n);
  for (std::size_t j = 0; j < n; ++j)
    if (parent[j] >= 0 && depth[j] % 2 != 0)
      holes_of[static_cast<std::size_t>(parent[j])].push_back(j);
  geo::GeometryList out;
  for (std::size_t i = 0; i < n; ++i) {
    if (depth[i] % 2 != 0) continue;
    geo::GeometryList holes;
    for (std::size_t j : holes_of[i])
      holes.push_back(polys[j].poly.exterior_ring());
    geo::Geometry part = geo::polygon(polys[i].poly.exterior_ring(), holes);
    if (!part.is_valid()) {
      // A hole touching or crossing its outline: keep the largest piece of the repair, or leave
      // the part out when the holes cover it whole.
      std::optional<geo::Geometry> best = geo::largest_polygon(geo::make_valid(part));
      if (!best) continue;
      part = *best;
    }
    out.push_back(part);
  }
  return out;
}

}  // namespace twk_dxf
