// Buffers, overlays, repair, predicates, measures and the other single GEOS calls.

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "geometry/geometry.hpp"
#include "geometry/geos_handle.hpp"

namespace geo {

using detail::ctx;
using detail::get;
using detail::take;

namespace {

using UnaryOp = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*);
using BinaryOp = GEOSGeometry* (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);
using Predicate = char (*)(GEOSContextHandle_t, const GEOSGeometry*, const GEOSGeometry*);

Geometry unary(UnaryOp fn, const Geometry& g, const char* op) {
  return take(fn(ctx(), get(g)), op);
}

Geometry binary(BinaryOp fn, const Geometry& a, const Geometry& b, const char* op) {
  return take(fn(ctx(), get(a), get(b)), op);
}

bool predicate(Predicate fn, const Geometry& a, const Geometry& b, const char* op) {
  return detail::check_bool(fn(ctx(), get(a), get(b)), op);
}

void require_finite(double value, const char* what) {
  if (!std::isfinite(value)) throw std::invalid_argument(std::string(what) + " is not finite");
}

void check_style(int quad_segs, Join join, double mitre_limit) {
  if (quad_segs < 1) throw std::invalid_argument("quad_segs must be at least 1");
  int code = static_cast<int>(join);
  if (code < 1 || code > 3) throw std::invalid_argument("unknown join style");
  require_finite(mitre_limit, "mitre limit");
}

// Offset of a closed ring: the boundary of the buffered area it encloses. Positive distances go
// to the left of the ring's direction, which is inside for a counter-clockwise ring.
Geometry offset_closed(const Coords& ring, bool ccw, double distance,
                       const OffsetOptions& options) {
  BufferOptions buf{
      .quad_segs = options.quad_segs, .join = options.join, .mitre_limit = options.mitre_limit};
  Geometry area = buffer(polygon(ring), ccw ? -distance : distance, buf);
  GeometryList lines;
  for (const Geometry& poly : area.members()) {
    if (poly.kind() != Kind::polygon || poly.is_empty()) continue;
    GeometryList rings = poly.interior_rings();
    rings.insert(rings.begin(), poly.exterior_ring());
    for (const Geometry& r : rings) {
      Coords pts = r.coords();
      if (is_ccw(r) != ccw) std::reverse(pts.begin(), pts.end());
      lines.push_back(line_string(pts));
    }
  }
  if (lines.empty()) return empty(Kind::line_string);
  if (lines.size() == 1) return lines.front();
  return multi_line_string(lines);
}

Geometry offset_line(const Geometry& line, double distance, const OffsetOptions& options) {
  if (line.is_closed() && !line.is_empty()) {
    double area = signed_area(line);
    if (area != 0.0) return offset_closed(line.coords(), area > 0.0, distance, options);
  }
  return take(GEOSOffsetCurve_r(ctx(), get(line), distance, options.quad_segs,
                                static_cast<int>(options.join), options.mitre_limit),
              "offset_curve");
}

}  // namespace

// ---- Buffer and offset --------------------------------------------------------------------

Geometry buffer(const Geometry& g, double distance, const BufferOptions& options) {
  const GEOSGeometry* raw = get(g);
  require_finite(distance, "buffer distance");
  check_style(options.quad_segs, options.join, options.mitre_limit);
  int cap = static_cast<int>(options.cap);
  if (cap < 1 || cap > 3) throw std::invalid_argument("unknown end cap style");

  GEOSBufferParams* params = GEOSBufferParams_create_r(ctx());
  if (params == nullptr) detail::fail("buffer parameters");
  bool ok = GEOSBufferParams_setQuadrantSegments_r(ctx(), params, options.quad_segs) != 0 &&
            GEOSBufferParams_setJoinStyle_r(ctx(), params, static_cast<int>(options.join)) != 0 &&
            GEOSBufferParams_setMitreLimit_r(ctx(), params, options.mitre_limit) != 0 &&
            GEOSBufferParams_setEndCapStyle_r(ctx(), params, cap) != 0 &&
            GEOSBufferParams_setSingleSided_r(ctx(), params, options.single_sided ? 1 : 0) != 0;
  GEOSGeometry* result = ok ? GEOSBufferWithParams_r(ctx(), raw, params, distance) : nullptr;
  GEOSBufferParams_destroy_r(ctx(), params);
  return take(result, "buffer");
}

Geometry offset_curve(const Geometry& line, double distance, const OffsetOptions& options) {
  require_finite(distance, "offset distance");
  check_style(options.quad_segs, options.join, options.mitre_limit);
  detail::require_kind(line, {Kind::line_string, Kind::linear_ring, Kind::multi_line_string},
                       "offset_curve");
  if (line.kind() != Kind::multi_line_string) return offset_line(line, distance, options);

  GeometryList pieces;
  for (const Geometry& member : line.members()) {
    Geometry off = offset_line(member, distance, options);
    for (const Geometry& piece : off.members()) {
      if (!piece.is_empty()) pieces.push_back(piece);
    }
  }
  return multi_line_string(pieces);
}

// ---- Overlay ------------------------------------------------------------------------------

Geometry union_(const Geometry& a, const Geometry& b) {
  return binary(GEOSUnion_r, a, b, "union");
}

Geometry unary_union(const Geometry& g) {
  return unary(GEOSUnaryUnion_r, g, "unary_union");
}

Geometry unary_union(const GeometryList& list) {
  return unary_union(collection(list));
}

Geometry difference(const Geometry& a, const Geometry& b) {
  return binary(GEOSDifference_r, a, b, "difference");
}

Geometry intersection(const Geometry& a, const Geometry& b) {
  return binary(GEOSIntersection_r, a, b, "intersection");
}

Geometry sym_difference(const Geometry& a, const Geometry& b) {
  return binary(GEOSSymDifference_r, a, b, "sym_difference");
}

Geometry clip_by_rect(const Geometry& g, const Bounds& box) {
  return take(GEOSClipByRect_r(ctx(), get(g), box.x0, box.y0, box.x1, box.y1), "clip_by_rect");
}

// ---- Repair and simplification --------------------------------------------------------------

Geometry make_valid(const Geometry& g, MakeValidMethod method, bool keep_collapsed) {
  const GEOSGeometry* raw = get(g);
  GEOSMakeValidParams* params = GEOSMakeValidParams_create_r(ctx());
  if (params == nullptr) detail::fail("make_valid parameters");
  bool ok = GEOSMakeValidParams_setMethod_r(ctx(), params,
                                            static_cast<GEOSMakeValidMethods>(method)) != 0 &&
            GEOSMakeValidParams_setKeepCollapsed_r(ctx(), params, keep_collapsed ? 1 : 0) != 0;
  GEOSGeometry* result = ok ? GEOSMakeValidWithParams_r(ctx(), raw, params) : nullptr;
  GEOSMakeValidParams_destroy_r(ctx(), params);
  return take(result, "make_valid");
}

std::optional<Geometry> largest_polygon(const Geometry& repaired) {
  std::optional<Geometry> best;
  double best_area = 0.0;
  auto consider = [&](const Geometry& piece) {
    const double a = piece.area();
    if (a > best_area) {
      best = piece;
      best_area = a;
    }
  };
  if (repaired.kind() == Kind::polygon) {
    consider(repaired);
    return best;
  }
  const GeometryList members = repaired.members();
  for (const Geometry& m : members)
    if (m.kind() == Kind::polygon) consider(m);
  for (const Geometry& m : members)
    if (m.kind() == Kind::multi_polygon)
      for (const Geometry& p : m.members())
        consider(p);
  return best;
}

Geometry simplify(const Geometry& g, double tolerance) {
  return take(GEOSSimplify_r(ctx(), get(g), tolerance), "simplify");
}

Geometry simplify_preserve_topology(const Geometry& g, double tolerance) {
  return take(GEOSTopologyPreserveSimplify_r(ctx(), get(g), tolerance),
              "simplify_preserve_topology");
}

Geometry set_precision(const Geometry& g, double grid_size, const PrecisionFlags& flags) {
  int bits = (flags.no_topology ? GEOS_PREC_NO_TOPO : 0) |
             (flags.keep_collapsed ? GEOS_PREC_KEEP_COLLAPSED : 0);
  return take(GEOSGeom_setPrecision_r(ctx(), get(g), grid_size, bits), "set_precision");
}

// ---- Predicates ---------------------------------------------------------------------------

bool covers(const Geometry& a, const Geometry& b) {
  return predicate(GEOSCovers_r, a, b, "covers");
}
bool covered_by(const Geometry& a, const Geometry& b) {
  return predicate(GEOSCoveredBy_r, a, b, "covered_by");
}
bool contains(const Geometry& a, const Geometry& b) {
  return predicate(GEOSContains_r, a, b, "contains");
}
bool within(const Geometry& a, const Geometry& b) {
  return predicate(GEOSWithin_r, a, b, "within");
}
bool intersects(const Geometry& a, const Geometry& b) {
  return predicate(GEOSIntersects_r, a, b, "intersects");
}
bool touches(const Geometry& a, const Geometry& b) {
  return predicate(GEOSTouches_r, a, b, "touches");
}
bool disjoint(const Geometry& a, const Geometry& b) {
  return predicate(GEOSDisjoint_r, a, b, "disjoint");
}
bool crosses(const Geometry& a, const Geometry& b) {
  return predicate(GEOSCrosses_r, a, b, "crosses");
}
bool overlaps(const Geometry& a, const Geometry& b) {
  return predicate(GEOSOverlaps_r, a, b, "overlaps");
}
bool equals(const Geometry& a, const Geometry& b) {
  return predicate(GEOSEquals_r, a, b, "equals");
}

bool equals_exact(const Geometry& a, const Geometry& b, double tolerance) {
  return detail::check_bool(GEOSEqualsExact_r(ctx(), get(a), get(b), tolerance), "equals_exact");
}

std::string relate(const Geometry& a, const Geometry& b) {
  return detail::take_text(GEOSRelate_r(ctx(), get(a), get(b)), "relate");
}

bool relate_pattern(const Geometry& a, const Geometry& b, std::string_view pattern) {
  std::string text(pattern);
  return detail::check_bool(GEOSRelatePattern_r(ctx(), get(a), get(b), text.c_str()),
                            "relate_pattern");
}

// ---- Measures and derived geometries -------------------------------------------------------

double distance(const Geometry& a, const Geometry& b) {
  return detail::measure([&](double* d) { return GEOSDistance_r(ctx(), get(a), get(b), d); },
                         "distance");
}

double hausdorff_distance(const Geometry& a, const Geometry& b) {
  return detail::measure(
      [&](double* d) { return GEOSHausdorffDistance_r(ctx(), get(a), get(b), d); },
      "hausdorff_distance");
}

std::pair<Point, Point> nearest_points(const Geometry& a, const Geometry& b) {
  GEOSCoordSequence* seq = GEOSNearestPoints_r(ctx(), get(a), get(b));
  if (seq == nullptr) detail::fail("nearest_points");
  Coords pts;
  try {
    pts = detail::read_sequence(seq);
  } catch (...) {
    GEOSCoordSeq_destroy_r(ctx(), seq);
    throw;
  }
  GEOSCoordSeq_destroy_r(ctx(), seq);
  if (pts.size() != 2) throw GeosError("nearest_points failed");
  return {pts[0], pts[1]};
}

Geometry point_on_surface(const Geometry& g) {
  return unary(GEOSPointOnSurface_r, g, "point_on_surface");
}

Geometry centroid(const Geometry& g) {
  return unary(GEOSGetCentroid_r, g, "centroid");
}

Geometry convex_hull(const Geometry& g) {
  return unary(GEOSConvexHull_r, g, "convex_hull");
}

Geometry envelope(const Geometry& g) {
  return unary(GEOSEnvelope_r, g, "envelope");
}

Geometry minimum_width_rectangle(const Geometry& g) {
  return unary(GEOSMinimumRotatedRectangle_r, g, "minimum_width_rectangle");
}

Geometry boundary(const Geometry& g) {
  return unary(GEOSBoundary_r, g, "boundary");
}

Geometry normalize(const Geometry& g) {
  // GEOS normalizes in place, so work on a private copy.
  GEOSGeometry* copy = GEOSGeom_clone_r(ctx(), get(g));
  if (copy == nullptr) detail::fail("normalize");
  if (GEOSNormalize_r(ctx(), copy) != 0) {
    detail::release(copy);
    detail::fail("normalize");
  }
  return take(copy, "normalize");
}

Geometry reverse(const Geometry& g) {
  return unary(GEOSReverse_r, g, "reverse");
}

Geometry line_merge(const Geometry& g) {
  return unary(GEOSLineMerge_r, g, "line_merge");
}

Geometry voronoi_diagram(const Geometry& g, const Geometry& envelope, double tolerance,
                         bool only_edges) {
  const GEOSGeometry* env = envelope.is_null() ? nullptr : get(envelope);
  return take(GEOSVoronoiDiagram_r(ctx(), get(g), env, tolerance, only_edges ? 1 : 0),
              "voronoi_diagram");
}

Circle maximum_inscribed_circle(const Geometry& polygon, double tolerance) {
  // GEOS refines until the error is below the tolerance, so 0 would never finish.
  if (!(tolerance > 0.0) || !std::isfinite(tolerance)) {
    throw std::invalid_argument("maximum_inscribed_circle: tolerance must be above 0");
  }
  detail::require_kind(polygon, {Kind::polygon, Kind::multi_polygon}, "maximum_inscribed_circle");
  if (polygon.is_empty()) {
    throw std::invalid_argument("maximum_inscribed_circle: empty geometry");
  }
  Geometry radius_line = take(GEOSMaximumInscribedCircle_r(ctx(), get(polygon), tolerance),
                              "maximum_inscribed_circle");
  Coords ends = radius_line.coords();
  if (ends.empty()) throw GeosError("maximum_inscribed_circle failed");
  return {ends.front(), radius_line.length()};
}

}  // namespace geo
