#include "import/parts.hpp"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string>

#include "geometry/crossings.hpp"
#include "geometry/strtree.hpp"
#include "import/parallel.hpp"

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

// One ring as the import first sees it.
struct Examined {
  std::optional<geo::Geometry> poly;  // none when too short to enclose anything, or left out
  bool valid = true;
  std::size_t crossings = 0;  // of a ring that is not valid, up to MAX_SELF_CROSSINGS + 1
  bool repair = false;        // not valid, and the drawing's repair budget allows its repair
};

Examined examined(const Ring& ring) {
  Examined out;
  std::optional<geo::Coords> coords = ring_coords(ring);
  if (!coords) return out;
  out.poly = geo::polygon(*coords);
  out.valid = out.poly->is_valid();
  if (!out.valid) out.crossings = geo::self_crossings(*coords, geo::MAX_SELF_CROSSINGS);
  return out;
}

// The pieces of at least MIN_AREA of a ring, repaired when it is not valid. A repair may leave
// holes inside a piece (a ring that loops around itself); the outline alone counts, since
// holes come from rings of their own.
geo::GeometryList kept_pieces(const Examined& e) {
  const geo::GeometryList parts =
      e.valid ? geo::GeometryList{*e.poly} : pieces(geo::make_valid(*e.poly));
  geo::GeometryList out;
  for (const geo::Geometry& piece : parts)
    if (!piece.is_empty() && piece.area() >= MIN_AREA)
      out.push_back(piece.num_interior_rings() ? geo::polygon(piece.exterior_ring()) : piece);
  return out;
}

// Whether two holes must be cut as one: their insides overlap or their boundaries share a
// stretch. Holes that touch only at points may stay apart, as a polygon's holes may.
bool cut_as_one(const geo::Geometry& a, const geo::Geometry& b) {
  const std::string m = geo::relate(a, b);
  return m[0] != 'F' || m[4] == '1';
}

// Holes that must be cut as one gathered into groups, each group in ascending order, the
// groups in the order of their first holes.
std::vector<std::vector<std::size_t>> overlapping_groups(const geo::GeometryList& holes) {
  std::vector<std::size_t> root(holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i)
    root[i] = i;
  auto find = [&](std::size_t i) {
    while (root[i] != i)
      i = root[i] = root[root[i]];
    return i;
  };
  const geo::StrTree index(holes);
  for (std::size_t i = 0; i < holes.size(); ++i)
    for (std::size_t j : index.query(holes[i]))
      if (j > i && find(i) != find(j) && cut_as_one(holes[i], holes[j]))
        root[std::max(find(i), find(j))] = std::min(find(i), find(j));
  std::vector<std::vector<std::size_t>> groups;
  std::vector<std::size_t> group_of(holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i) {
    const std::size_t r = find(i);
    if (r == i) {
      group_of[i] = groups.size();
      groups.emplace_back();
    }
    groups[group_of[r]].push_back(i);
  }
  return groups;
}

// The outline less the union of its holes, when that is the polygon the repair of the outline
// with its holes keeps: the holes lie within the outline, meet its boundary at most in points,
// leave it in one piece (the repair takes a hole along the boundary, or holes that tile the
// outline, back as material), and what is left is larger than the places where holes overlap
// one another, which the repair keeps as islands. Holes that overlap are united group by group,
// and the outline with the groups as holes must be valid: many times faster than the repair.
std::optional<geo::Geometry> outline_less_holes(const geo::Geometry& outline,
                                                const geo::GeometryList& inner) {
  geo::GeometryList rings;
  double overlaps = 0.0;
  for (const std::vector<std::size_t>& group : overlapping_groups(inner)) {
    geo::GeometryList members;
    for (std::size_t i : group) {
      members.push_back(inner[i]);
      overlaps += inner[i].area();
    }
    const geo::Geometry united = members.size() == 1 ? members[0] : geo::unary_union(members);
    overlaps -= united.area();
    for (const geo::Geometry& piece : pieces(united)) {
      // Material enclosed by holes: the outline would fall apart.
      if (piece.num_interior_rings() != 0) return std::nullopt;
      rings.push_back(piece.exterior_ring());
    }
  }
  geo::Geometry rest = geo::polygon(outline.exterior_ring(), rings);
  if (!rest.is_valid() || !(rest.area() > overlaps)) return std::nullopt;
  return rest;
}

// The part of an outline (a polygon without holes) and the polygons directly inside it; none
// when its holes cover it whole.
std::optional<geo::Geometry> with_holes(const geo::Geometry& outline,
                                        const geo::GeometryList& inner) {
  geo::GeometryList holes;
  holes.reserve(inner.size());
  for (const geo::Geometry& p : inner)
    holes.push_back(p.exterior_ring());
  geo::Geometry part = geo::polygon(outline.exterior_ring(), holes);
  if (part.is_valid()) return part;
  if (std::optional<geo::Geometry> rest = outline_less_holes(outline, inner)) return rest;
  // Holes touching or crossing their outline: keep the largest piece of the repair.
  return geo::largest_polygon(geo::make_valid(part));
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

geo::GeometryList _polys(const std::vector<Ring>& rings, LeftOut* left_out,
                         const BuildOptions& options) {
  std::vector<Examined> seen(rings.size());
  for_each_index(rings.size(), options.threads,
                 [&](std::size_t i) { seen[i] = examined(rings[i]); });
  // The repairs the drawing's budget allows are settled in the rings' order, whatever the
  // threads.
  geo::RepairBudget budget(options.repair_crossings);
  LeftOut missing;
  for (Examined& e : seen) {
    if (!e.poly || e.valid) continue;
    e.repair = budget.admit(e.crossings);
    if (e.repair) continue;
    ++missing.crossing_too_often;
    e.poly.reset();
  }
  std::vector<geo::GeometryList> kept(rings.size());
  for_each_index(rings.size(), options.threads, [&](std::size_t i) {
    if (seen[i].poly) kept[i] = kept_pieces(seen[i]);
  });
  geo::GeometryList out;
  for (std::size_t i = 0; i < rings.size(); ++i) {
    if (seen[i].repair && kept[i].empty()) ++missing.only_slivers;
    out.insert(out.end(), kept[i].begin(), kept[i].end());
  }
  if (left_out) {
    left_out->crossing_too_often += missing.crossing_too_often;
    left_out->only_slivers += missing.only_slivers;
  }
  return _dedupe(out);
}

geo::GeometryList build_parts(const std::vector<Ring>& rings, LeftOut* left_out,
                              const BuildOptions& options) {
  std::vector<Sized> polys = sized(_polys(rings, left_out, options));
  std::stable_sort(polys.begin(), polys.end(),
                   [](const Sized& a, const Sized& b) { return a.area > b.area; });
  const std::size_t n = polys.size();
  // Scanning back through falling areas meets the smallest larger polygon first, which for
  // nested contours is the direct container. Only polygons whose boxes hold the inner point can
  // contain it; the index finds those (on this thread), and they are scanned in the same order.
  geo::GeometryList inside(n);
  for_each_index(n, options.threads,
                 [&](std::size_t i) { inside[i] = geo::point_on_surface(polys[i].poly); });
  const geo::StrTree index(geometries(polys));
  std::vector<std::vector<std::size_t>> near(n);
  for (std::size_t i = 0; i < n; ++i)
    near[i] = index.query(inside[i]);
  std::vector<std::ptrdiff_t> parent(n, -1);
  for_each_index(n, options.threads, [&](std::size_t i) {
    for (auto j = std::lower_bound(near[i].begin(), near[i].end(), i); j-- != near[i].begin();) {
      if (polys[*j].area > polys[i].area && geo::contains(polys[*j].poly, inside[i])) {
        parent[i] = static_cast<std::ptrdiff_t>(*j);
        return;
      }
    }
  });
  // A container comes before what it holds.
  std::vector<int> depth(n, 0);
  for (std::size_t i = 0; i < n; ++i)
    if (parent[i] >= 0) depth[i] = depth[static_cast<std::size_t>(parent[i])] + 1;
  // The holes of each part, in ascending order.
  std::vector<geo::GeometryList> holes_of(n);
  for (std::size_t j = 0; j < n; ++j)
    if (parent[j] >= 0 && depth[j] % 2 != 0)
      holes_of[static_cast<std::size_t>(parent[j])].push_back(polys[j].poly);
  std::vector<std::optional<geo::Geometry>> built(n);
  for_each_index(n, options.threads, [&](std::size_t i) {
    if (depth[i] % 2 == 0) built[i] = with_holes(polys[i].poly, holes_of[i]);
  });
  geo::GeometryList out;
  for (std::optional<geo::Geometry>& part : built)
    if (part) out.push_back(std::move(*part));
  return out;
}

}  // namespace twk_dxf
