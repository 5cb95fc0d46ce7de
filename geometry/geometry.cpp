/*
 * Reads GEOS objects and builds new ones, turning GEOS's C return codes into C++ values or
 * exceptions. Calls pass the context from ctx() and reach the object through get(); a failing
 * return code goes to detail::fail with the operation's name. Results follow one of two ownership
 * paths: take() wraps an object GEOS has just created, while Access::alias wraps a part that still
 * belongs to its parent. Builders check kinds and ring sizes before calling GEOS, and hold raw
 * pointers only until GEOS takes them over or an error path releases them.
 */
#include "geometry/geometry.hpp"

#include <stdexcept>
#include <string>

#include "geometry/geos_handle.hpp"

namespace geo {

using detail::Access;
using detail::ctx;
using detail::get;
using detail::take;

std::string_view kind_name(Kind kind) {
  switch (kind) {
    case Kind::point:
      return "Point";
    case Kind::line_string:
      return "LineString";
    case Kind::linear_ring:
      return "LinearRing";
    case Kind::polygon:
      return "Polygon";
    case Kind::multi_point:
      return "MultiPoint";
    case Kind::multi_line_string:
      return "MultiLineString";
    case Kind::multi_polygon:
      return "MultiPolygon";
    case Kind::geometry_collection:
      return "GeometryCollection";
  }
  // Reached only when an integer outside the eight enumerators was cast to Kind.
  throw std::invalid_argument("unknown geometry kind");
}

// ---- Accessors ------------------------------------------------------------------------------

Kind Geometry::kind() const {
  int id = GEOSGeomTypeId_r(ctx(), get(*this));
  // A negative id is GEOS's failure code. An id above 7 has no enumerator here, so it is refused
  // instead of being cast to a Kind that the switches do not handle.
  if (id < 0 || id > static_cast<int>(Kind::geometry_collection)) detail::fail("geometry type");
  return static_cast<Kind>(id);
}

std::string_view Geometry::kind_name() const {
  // The geo:: prefix is needed: inside the class the bare name finds this member, which takes no
  // argument.
  return geo::kind_name(kind());
}

bool Geometry::is_empty() const {
  // GEOS predicates answer 0, 1 or 2, where 2 means an exception. Used directly as a bool, a
  // failure would read as true, hence check_bool.
  return detail::check_bool(GEOSisEmpty_r(ctx(), get(*this)), "is_empty");
}

std::size_t Geometry::num_geometries() const {
  int n = GEOSGetNumGeometries_r(ctx(), get(*this));
  if (n < 0) detail::fail("num_geometries");
  return static_cast<std::size_t>(n);
}

Geometry Geometry::geometry_n(std::size_t i) const {
  // Besides guarding the index, this keeps the cast to int below lossless, since the count itself
  // came from an int.
  if (i >= num_geometries()) throw std::out_of_range("geometry_n: index out of range");
  const GEOSGeometry* part = GEOSGetGeometryN_r(ctx(), get(*this), static_cast<int>(i));
  if (part == nullptr) detail::fail("geometry_n");
  // The part is lent from inside the parent and must not be destroyed by itself, so it is tied to
  // this geometry and not passed to take().
  return Access::alias(*this, part);
}

namespace {

// Calls part(0) to part(n - 1) in order and collects the results; n = 0 gives an empty list.
template <typename Part>
GeometryList list_of(std::size_t n, Part part) {
  GeometryList out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(part(i));
  return out;
}

}  // namespace

GeometryList Geometry::members() const {
  return list_of(num_geometries(), [this](std::size_t i) { return geometry_n(i); });
}

Geometry Geometry::exterior_ring() const {
  detail::require_kind(*this, {Kind::polygon}, "exterior_ring");
  const GEOSGeometry* ring = GEOSGetExteriorRing_r(ctx(), get(*this));
  if (ring == nullptr) detail::fail("exterior_ring");
  return Access::alias(*this, ring);
}

std::size_t Geometry::num_interior_rings() const {
  detail::require_kind(*this, {Kind::polygon}, "num_interior_rings");
  int n = GEOSGetNumInteriorRings_r(ctx(), get(*this));
  if (n < 0) detail::fail("num_interior_rings");
  return static_cast<std::size_t>(n);
}

Geometry Geometry::interior_ring(std::size_t i) const {
  // num_interior_rings also does the kind check, so a geometry that is no polygon throws
  // invalid_argument before the index is looked at.
  if (i >= num_interior_rings()) throw std::out_of_range("interior_ring: index out of range");
  const GEOSGeometry* ring = GEOSGetInteriorRingN_r(ctx(), get(*this), static_cast<int>(i));
  if (ring == nullptr) detail::fail("interior_ring");
  return Access::alias(*this, ring);
}

GeometryList Geometry::interior_rings() const {
  return list_of(num_interior_rings(), [this](std::size_t i) { return interior_ring(i); });
}

Coords Geometry::coords() const {
  detail::require_kind(*this, {Kind::point, Kind::line_string, Kind::linear_ring}, "coords");
  if (is_empty()) return {};
  const GEOSCoordSequence* seq = GEOSGeom_getCoordSeq_r(ctx(), get(*this));
  if (seq == nullptr) detail::fail("coords");
  return detail::read_sequence(seq);
}

Point Geometry::xy() const {
  detail::require_kind(*this, {Kind::point}, "xy");
  // An empty point has no x or y to read; checking first reports it as an argument error and not
  // as a GEOS failure.
  if (is_empty()) throw std::invalid_argument("xy: empty point");
  Point p;
  if (GEOSGeomGetX_r(ctx(), get(*this), &p.x) == 0) detail::fail("xy");
  if (GEOSGeomGetY_r(ctx(), get(*this), &p.y) == 0) detail::fail("xy");
  return p;
}

// The closing point of a ring counts too, so a square polygon gives 5.
std::size_t Geometry::num_points() const {
  int n = GEOSGetNumCoordinates_r(ctx(), get(*this));
  if (n < 0) detail::fail("num_points");
  return static_cast<std::size_t>(n);
}

Bounds Geometry::bounds() const {
  if (is_empty()) throw std::invalid_argument("bounds: empty geometry has no bounds");
  Bounds b;
  if (GEOSGeom_getExtent_r(ctx(), get(*this), &b.x0, &b.y0, &b.x1, &b.y1) == 0) {
    detail::fail("bounds");
  }
  return b;
}

double Geometry::area() const {
  return detail::measure([&](double* a) { return GEOSArea_r(ctx(), get(*this), a); }, "area");
}

double Geometry::length() const {
  return detail::measure([&](double* len) { return GEOSLength_r(ctx(), get(*this), len); },
                         "length");
}

bool Geometry::is_valid() const {
  return detail::check_bool(GEOSisValid_r(ctx(), get(*this)), "is_valid");
}

std::string Geometry::validity_reason() const {
  return detail::take_text(GEOSisValidReason_r(ctx(), get(*this)), "validity_reason");
}

bool Geometry::is_simple() const {
  return detail::check_bool(GEOSisSimple_r(ctx(), get(*this)), "is_simple");
}

bool Geometry::is_closed() const {
  detail::require_kind(*this, {Kind::line_string, Kind::linear_ring, Kind::multi_line_string},
                       "is_closed");
  return detail::check_bool(GEOSisClosed_r(ctx(), get(*this)), "is_closed");
}

// ---- Construction ---------------------------------------------------------------------------

namespace {

// The ring's coordinates, closed. GEOS 3.11 would build rings of 2 or 3 coordinates, which
// enclose nothing and fail later in puzzling ways, so they are refused here.
Coords closed(Coords points) {
  // A single point equals itself, so nothing is appended and it is refused below with size 1. Two
  // different points grow to 3 and are refused; an open triangle grows to 4 and passes. An empty
  // list passes unchanged, which empty() relies on for rings.
  if (!points.empty() && !(points.front() == points.back())) points.push_back(points.front());
  if (!points.empty() && points.size() < 4) {
    throw std::invalid_argument("linear ring needs at least 4 coordinates, got " +
                                std::to_string(points.size()));
  }
  return points;
}

// A new GEOS ring from this layer's coordinates, owned by the caller until handed to GEOS.
GEOSGeometry* new_ring(const Coords& points) {
  GEOSGeometry* ring = GEOSGeom_createLinearRing_r(ctx(), detail::make_sequence(closed(points)));
  if (ring == nullptr) detail::fail("linear_ring");
  return ring;
}

// GEOS takes the members of a collection; hand it clones so the inputs stay shared.
Geometry make_collection(Kind kind, const GeometryList& members) {
  std::vector<GEOSGeometry*> parts;
  // Reserved up front so that push_back cannot throw between cloning a member and recording it,
  // which would leak the clone.
  parts.reserve(members.size());
  try {
    for (const Geometry& m : members) {
      GEOSGeometry* copy = GEOSGeom_clone_r(ctx(), get(m));
      if (copy == nullptr) detail::fail("collection");
      parts.push_back(copy);
    }
  } catch (...) {
    // Clones made before the failure still belong to this function, as no collection has taken
    // them yet.
    for (GEOSGeometry* p : parts)
      detail::release(p);
    throw;
  }
  return take(GEOSGeom_createCollection_r(ctx(), static_cast<int>(kind), parts.data(),
                                          static_cast<unsigned>(parts.size())),
              "collection");
}

void require_members(const GeometryList& members, std::initializer_list<Kind> kinds,
                     const char* op) {
  // Runs before any clone or ring is made, so a wrong kind leaves nothing to release.
  for (const Geometry& m : members)
    detail::require_kind(m, kinds, op);
}

}  // namespace

Geometry point(double x, double y) {
  return point(Point{x, y});
}

Geometry point(Point p) {
  return detail::make_line({p}, Kind::point);
}

Geometry multi_point(const Coords& points) {
  GeometryList members;
  members.reserve(points.size());
  for (const Point& p : points)
    members.push_back(point(p));
  // The points built above are cloned into the collection and freed when the list goes out of
  // scope.
  return make_collection(Kind::multi_point, members);
}

Geometry line_string(const Coords& points) {
  return detail::make_line(points, Kind::line_string);
}

Geometry linear_ring(const Coords& points) {
  return detail::make_line(closed(points), Kind::linear_ring);
}

Geometry polygon(const Coords& shell, const std::vector<Coords>& holes) {
  GEOSGeometry* outer = new_ring(shell);
  std::vector<GEOSGeometry*> inner;
  inner.reserve(holes.size());
  try {
    for (const Coords& h : holes)
      inner.push_back(new_ring(h));
  } catch (...) {
    // A bad hole is found only after the shell exists: if the second hole has two points, closed()
    // throws and both the shell and the first hole must be released here.
    detail::release(outer);
    for (GEOSGeometry* r : inner)
      detail::release(r);
    throw;
  }
  // GEOS takes the rings (not the array).
  return take(
      GEOSGeom_createPolygon_r(ctx(), outer, inner.data(), static_cast<unsigned>(inner.size())),
      "polygon");
}

Geometry polygon(const Geometry& shell, const GeometryList& holes) {
  // coords() would also accept a Point, so this check is what keeps points out. Open line strings
  // pass and are closed by the coordinate overload.
  detail::require_kind(shell, {Kind::linear_ring, Kind::line_string}, "polygon");
  require_members(holes, {Kind::linear_ring, Kind::line_string}, "polygon");
  std::vector<Coords> hole_coords;
  hole_coords.reserve(holes.size());
  for (const Geometry& h : holes)
    hole_coords.push_back(h.coords());
  return polygon(shell.coords(), hole_coords);
}

Geometry box(double x0, double y0, double x1, double y1) {
  // Only four corners are given; closing adds the fifth. box(0, 0, 2, 1) gives 2 0, 2 1, 0 1, 0 0,
  // 2 0. The arguments are not sorted, so swapping only x0 and x1 makes the ring clockwise.
  return polygon(Coords{{x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}});
}

Geometry box(const Bounds& b) {
  return box(b.x0, b.y0, b.x1, b.y1);
}

Geometry multi_line_string(const GeometryList& lines) {
  require_members(lines, {Kind::line_string, Kind::linear_ring}, "multi_line_string");
  return make_collection(Kind::multi_line_string, lines);
}

Geometry multi_polygon(const GeometryList& polygons) {
  require_members(polygons, {Kind::polygon}, "multi_polygon");
  return make_collection(Kind::multi_polygon, polygons);
}

Geometry collection(const GeometryList& members) {
  return make_collection(Kind::geometry_collection, members);
}

Geometry empty(Kind kind) {
  switch (kind) {
    case Kind::point:
      return take(GEOSGeom_createEmptyPoint_r(ctx()), "empty");
    case Kind::line_string:
      return take(GEOSGeom_createEmptyLineString_r(ctx()), "empty");
    case Kind::linear_ring:
      return linear_ring({});
    case Kind::polygon:
      return take(GEOSGeom_createEmptyPolygon_r(ctx()), "empty");
    case Kind::multi_point:
    case Kind::multi_line_string:
    case Kind::multi_polygon:
    case Kind::geometry_collection:
      // The enumerator's number is passed as GEOS's type id, so the values in Kind must keep
      // matching GEOS's.
      return take(GEOSGeom_createEmptyCollection_r(ctx(), static_cast<int>(kind)), "empty");
  }
  throw std::invalid_argument("empty: unknown geometry kind");
}

// ---- WKT ----------------------------------------------------------------------------------

Geometry from_wkt(std::string_view wkt) {
  GEOSWKTReader* reader = GEOSWKTReader_create_r(ctx());
  if (reader == nullptr) detail::fail("WKT reader");
  // The reader needs null-terminated text, which a string_view does not promise.
  std::string text(wkt);
  GEOSGeometry* g = GEOSWKTReader_read_r(ctx(), reader, text.c_str());
  // Destroyed before the result is examined, so that a syntax error thrown from take() does not
  // leak the reader.
  GEOSWKTReader_destroy_r(ctx(), reader);
  return take(g, "from_wkt");
}

}  // namespace geo
