#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/point.hpp"

// The GEOS handle types, declared here so that this header does not pull in geos_c.h.
struct GEOSGeom_t;

// Planar geometry values over GEOS. Every subsystem reaches GEOS through this layer: values are
// immutable and cheap to copy, each thread talks to GEOS through its own context, and a GEOS
// failure arrives as a GeosError carrying GEOS's own text.
//
// Argument errors of our own (a null geometry, a kind an operation does not take, a coordinate
// that is not finite) throw std::invalid_argument.
namespace geo {

// A failure inside GEOS; what() is GEOS's message, e.g.
// "TopologyException: Input geom 0 is invalid: Self-intersection at 5 5".
class GeosError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// GEOS's type ids, so that a kind converts to and from GEOS without a table.
enum class Kind {
  point = 0,
  line_string = 1,
  linear_ring = 2,
  polygon = 3,
  multi_point = 4,
  multi_line_string = 5,
  multi_polygon = 6,
  geometry_collection = 7,
};

// "Point", "LineString", "LinearRing", "Polygon", "MultiPoint", "MultiLineString",
// "MultiPolygon" or "GeometryCollection".
std::string_view kind_name(Kind kind);

class Geometry;
using GeometryList = std::vector<Geometry>;

namespace detail {
struct Access;
}

// An immutable geometry. Copies share one GEOS object; the last copy frees it, on whichever
// thread that happens. A default-constructed Geometry is null: is_null() is true and every
// other accessor throws std::invalid_argument. Read-only sharing between threads is safe.
class Geometry {
 public:
  Geometry() = default;

  // True for a default-constructed Geometry, which holds nothing.
  bool is_null() const { return !geom_; }
  // Kind of the geometry.
  Kind kind() const;
  // Kind as GEOS names it ("Polygon", "MultiLineString"...).
  std::string_view kind_name() const;
  // True for a geometry without coordinates (of any kind).
  bool is_empty() const;

  // Members of a multi-part kind or collection; a single geometry counts as its one member.
  std::size_t num_geometries() const;
  // Member i in stored order; shares this geometry's storage, no copy.
  Geometry geometry_n(std::size_t i) const;
  // All members in stored order (geometry_n for every i).
  GeometryList members() const;

  // Exterior ring of a Polygon, as a LinearRing (empty for an empty polygon).
  Geometry exterior_ring() const;
  // Number of holes of a Polygon.
  std::size_t num_interior_rings() const;
  // Hole i of a Polygon, as a LinearRing.
  Geometry interior_ring(std::size_t i) const;
  // All holes of a Polygon in stored order.
  GeometryList interior_rings() const;

  // Coordinates (x, y) of a Point, LineString or LinearRing, in stored order; z is dropped.
  Coords coords() const;
  // The coordinate of a non-empty Point.
  Point xy() const;
  // Number of coordinates in the whole geometry.
  std::size_t num_points() const;

  // Bounding box; throws std::invalid_argument for an empty geometry, which has none.
  Bounds bounds() const;
  // Area of polygons (holes excluded), 0 for points and lines.
  double area() const;
  // Length of lines, perimeter of polygons (holes included), 0 for points.
  double length() const;
  // Whether GEOS accepts the geometry as valid (no self-intersections, holes inside shells...).
  bool is_valid() const;
  // GEOS's explanation: "Valid Geometry" or e.g. "Self-intersection[5 5]".
  std::string validity_reason() const;
  // Whether a line does not cross or touch itself (other than at closed ends).
  bool is_simple() const;
  // Whether a LineString, LinearRing or MultiLineString ends where it starts.
  bool is_closed() const;

 private:
  explicit Geometry(std::shared_ptr<const GEOSGeom_t> geom) : geom_(std::move(geom)) {}
  std::shared_ptr<const GEOSGeom_t> geom_;
  friend struct detail::Access;
};

// ---- Construction -------------------------------------------------------------------------
// Coordinates must be finite. Rings are closed by repeating the first point when the input
// does not end on it; a closed ring needs 0 or at least 4 coordinates.

// A Point at (x, y).
Geometry point(double x, double y);
Geometry point(Point p);
// A MultiPoint of the points in order.
Geometry multi_point(const Coords& points);
// A line of zero or at least two points (two equal points are allowed).
Geometry line_string(const Coords& points);
// A LinearRing, closed when the points do not end on the first one.
Geometry linear_ring(const Coords& points);
// A Polygon from a shell and holes, each closed when open; no orientation is imposed.
Geometry polygon(const Coords& shell, const std::vector<Coords>& holes = {});
// Polygon from ring geometries (LinearRing or closed LineString); their coordinates are copied.
Geometry polygon(const Geometry& shell, const GeometryList& holes = {});
// Axis-aligned rectangle, counter-clockwise from (x1, y0): (x1 y0, x1 y1, x0 y1, x0 y0, x1 y0).
Geometry box(double x0, double y0, double x1, double y1);
// The rectangle of a bounding box, as box() above.
Geometry box(const Bounds& b);
// Multi-part geometries; the members must be of the matching single kind (LinearRings count as
// lines). Members are copied, so the inputs stay as they are.
Geometry multi_line_string(const GeometryList& lines);
Geometry multi_polygon(const GeometryList& polygons);
// A GeometryCollection of members of any kind, collections included.
Geometry collection(const GeometryList& members);
// An empty geometry of the given kind.
Geometry empty(Kind kind);

// ---- WKT ----------------------------------------------------------------------------------

// Reads WKT; a syntax error throws GeosError with GEOS's ParseException text.
Geometry from_wkt(std::string_view wkt);
// Writes WKT in two dimensions without trailing zeros ("POLYGON ((0 0, 1 0, 1 1, 0 0))"), the
// text GEOS writes. Numbers are plain decimals, never with an exponent: the shortest digits that
// read back as the coordinate, rounded half to even to `decimals` places (16 when negative).
// Coordinates of any size are written, up to the largest double.
std::string to_wkt(const Geometry& g, int decimals = -1);

// ---- Buffer and offset --------------------------------------------------------------------

// Corner joins and end caps with GEOS's codes (Join{2} is a mitre).
enum class Join { round = 1, mitre = 2, bevel = 3 };
enum class Cap { round = 1, flat = 2, square = 3 };

// The program's defaults, not GEOS's (GEOS uses 8 segments per quarter circle).
inline constexpr int QUAD_SEGS = 16;
inline constexpr double MITRE_LIMIT = 5.0;

struct BufferOptions {
  int quad_segs = QUAD_SEGS;
  Join join = Join::round;
  double mitre_limit = MITRE_LIMIT;
  Cap cap = Cap::round;
  bool single_sided = false;  // lines: left side only for distance > 0, right side for < 0
};

struct OffsetOptions {
  int quad_segs = QUAD_SEGS;
  Join join = Join::round;
  double mitre_limit = MITRE_LIMIT;
};

// Grows (distance > 0) or shrinks (distance < 0) a geometry; buffer(g, 0) repairs polygons.
Geometry buffer(const Geometry& g, double distance, const BufferOptions& options = {});
// Line parallel to a line, left of its direction for distance > 0, right for < 0, keeping the
// input direction. A closed LineString or LinearRing is offset through a buffer of the area it
// encloses (the result's rings, as lines, in the input's orientation), since GEOS's offset
// curve breaks on closed input. A MultiLineString is offset member by member. Other kinds
// throw std::invalid_argument.
Geometry offset_curve(const Geometry& line, double distance, const OffsetOptions& options = {});

// ---- Overlay ------------------------------------------------------------------------------

// Point set union of a and b.
Geometry union_(const Geometry& a, const Geometry& b);
// Union of all parts of one geometry (dissolves overlaps, nodes lines).
Geometry unary_union(const Geometry& g);
// Union of a list; an empty list gives an empty GeometryCollection.
Geometry unary_union(const GeometryList& list);
// What of a is not in b.
Geometry difference(const Geometry& a, const Geometry& b);
// What a and b have in common.
Geometry intersection(const Geometry& a, const Geometry& b);
// What lies in exactly one of a and b.
Geometry sym_difference(const Geometry& a, const Geometry& b);
// Fast intersection with an axis-aligned box (may leave invalid polygons for invalid input).
Geometry clip_by_rect(const Geometry& g, const Bounds& box);

// ---- Repair and simplification -------------------------------------------------------------

enum class MakeValidMethod { linework = 0, structure = 1 };
// Repairs an invalid geometry; valid input comes back equal. keep_collapsed applies to the
// structure method (keeps collapsed parts as lines and points).
Geometry make_valid(const Geometry& g, MakeValidMethod method = MakeValidMethod::linework,
                    bool keep_collapsed = false);
// The polygon of largest area among the pieces of a repaired geometry: the geometry itself when
// it is a polygon, else its polygon members, then the members of its multi-polygon members (the
// first of equal ones). None when the repair left no polygon with area.
std::optional<Geometry> largest_polygon(const Geometry& repaired);
// Douglas-Peucker; may produce invalid polygons.
Geometry simplify(const Geometry& g, double tolerance);
// Douglas-Peucker that keeps rings from collapsing or crossing and holes inside shells.
Geometry simplify_preserve_topology(const Geometry& g, double tolerance);

struct PrecisionFlags {
  bool no_topology = false;     // round coordinates only, no noding or repair
  bool keep_collapsed = false;  // keep parts that collapse to lower dimension
};
// Snaps coordinates to a grid of the given size (0 = full precision).
Geometry set_precision(const Geometry& g, double grid_size, const PrecisionFlags& flags = {});

// ---- Predicates ---------------------------------------------------------------------------

// No point of b lies outside a (b may lie on a's boundary).
bool covers(const Geometry& a, const Geometry& b);
// covers(b, a).
bool covered_by(const Geometry& a, const Geometry& b);
// covers, and b reaches a's interior: a polygon does not contain a point on its edge.
bool contains(const Geometry& a, const Geometry& b);
// contains(b, a).
bool within(const Geometry& a, const Geometry& b);
// True when a and b share any point, touching included.
bool intersects(const Geometry& a, const Geometry& b);
// a and b meet only on their boundaries.
bool touches(const Geometry& a, const Geometry& b);
// a and b share no point (not intersects).
bool disjoint(const Geometry& a, const Geometry& b);
// Interiors meet in a lower dimension, e.g. a line running through a polygon.
bool crosses(const Geometry& a, const Geometry& b);
// Interiors overlap with neither covering the other (same dimension).
bool overlaps(const Geometry& a, const Geometry& b);
// Topological equality (same point set, vertex order and start point aside).
bool equals(const Geometry& a, const Geometry& b);
// Same structure and vertices, each within tolerance.
bool equals_exact(const Geometry& a, const Geometry& b, double tolerance);
// DE-9IM matrix text, e.g. "212101212".
std::string relate(const Geometry& a, const Geometry& b);
// DE-9IM test against a pattern such as "T*F**F***".
bool relate_pattern(const Geometry& a, const Geometry& b, std::string_view pattern);

// ---- Measures and derived geometries -------------------------------------------------------

// Least distance between a and b (0 when they intersect).
double distance(const Geometry& a, const Geometry& b);
// Discrete Hausdorff distance over the vertices (no densifying).
double hausdorff_distance(const Geometry& a, const Geometry& b);
// The closest pair of points, the first on a, the second on b.
std::pair<Point, Point> nearest_points(const Geometry& a, const Geometry& b);
// A point guaranteed to lie on the geometry (inside a polygon, not in a hole).
Geometry point_on_surface(const Geometry& g);
// Centre of mass; may lie outside the geometry.
Geometry centroid(const Geometry& g);
// Smallest convex geometry holding g (a Point or LineString when degenerate).
Geometry convex_hull(const Geometry& g);
// Bounding box as a Polygon (a Point or LineString when it is degenerate).
Geometry envelope(const Geometry& g);
// GEOS's rotated rectangle: one side lies along the hull's direction of least width, which
// need not give the least area (see minimum_area_rectangle). A Polygon, or a LineString or
// Point when the input is degenerate.
Geometry minimum_width_rectangle(const Geometry& g);
// Rings of polygons as lines, end points of lines.
Geometry boundary(const Geometry& g);
// Canonical vertex order and start points, for comparing geometries as text.
Geometry normalize(const Geometry& g);
// Same geometry with every line and ring running the other way.
Geometry reverse(const Geometry& g);

// ---- Affine transforms ----------------------------------------------------------------------

// x' = a·x + b·y + xoff, y' = d·x + e·y + yoff. The default is the identity.
struct AffineMatrix {
  double a = 1.0;
  double b = 0.0;
  double d = 0.0;
  double e = 1.0;
  double xoff = 0.0;
  double yoff = 0.0;
  friend bool operator==(const AffineMatrix&, const AffineMatrix&) = default;
};

// p · q: the matrix that applies q first and p after it.
AffineMatrix operator*(const AffineMatrix& p, const AffineMatrix& q);
// Whether every entry is finite.
bool is_finite(const AffineMatrix& m);
// Turn by degrees counter-clockwise about origin. Multiples of 90 degrees map coordinates
// exactly: a sine or cosine below 2.5e-16 in magnitude counts as 0.
AffineMatrix rotation_matrix(double degrees, Point origin);
// One point through the matrix.
Point transform(const AffineMatrix& m, Point p);
// Every coordinate of g through the matrix (entries must be finite).
Geometry affine_transform(const Geometry& g, const AffineMatrix& m);
// Moves by (dx, dy).
Geometry translate(const Geometry& g, double dx, double dy);
// Scales by (sx, sy) about origin.
Geometry scale(const Geometry& g, double sx, double sy, Point origin);
// Turns by degrees counter-clockwise about origin (see rotation_matrix).
Geometry rotate(const Geometry& g, double degrees, Point origin);

// ---- Linear referencing ---------------------------------------------------------------------

// Distance along a line to the point of it nearest to p.
double project(const Geometry& line, const Geometry& p);
// project() divided by the line's length.
double project_normalized(const Geometry& line, const Geometry& p);
// Point at a distance along a line; negative distances count from the end, and distances
// beyond either end stop at that end.
Geometry interpolate(const Geometry& line, double distance);
// interpolate() with the distance given as a fraction of the length.
Geometry interpolate_normalized(const Geometry& line, double fraction);
// The part of a LineString or LinearRing between two distances along it. Negative distances
// count from the end; distances past the ends stop there. The result is a LineString from
// the point at start to the point at end, with every vertex strictly between them; when
// start > end it runs backwards. When both distances meet at one point the result is that
// Point. normalized: distances are fractions of the length.
Geometry line_substring(const Geometry& line, double start, double end, bool normalized = false);
// Joins lines that meet end to end where exactly two ends meet.
Geometry line_merge(const Geometry& g);

// ---- Other constructions ---------------------------------------------------------------------

// Voronoi cells (Polygons in a GeometryCollection) or, with only_edges, their edges (a
// MultiLineString, or a LineString when there is one) of the vertices of g. The diagram covers
// at least `envelope` when that is not null; tolerance snaps nearby sites together.
Geometry voronoi_diagram(const Geometry& g, const Geometry& envelope = {}, double tolerance = 0.0,
                         bool only_edges = false);

struct Circle {
  Point centre;
  double radius = 0.0;
};
// Largest circle inside a polygon (pole of inaccessibility), found to within tolerance; holes
// are respected.
Circle maximum_inscribed_circle(const Geometry& polygon, double tolerance);

// ---- Orientation ------------------------------------------------------------------------------

// Shoelace area of a ring or line taken as closed: positive when counter-clockwise.
double signed_area(const Geometry& ring);
// Whether a ring runs counter-clockwise (signed area > 0; a ring of zero area is not).
bool is_ccw(const Geometry& ring);
// Orients the rings of polygons: sign > 0 makes shells counter-clockwise and holes clockwise,
// sign < 0 the reverse (0 throws std::invalid_argument). Rings of zero area stay as they are.
// Polygons and MultiPolygons are oriented, collections member by member; other kinds come
// back unchanged.
Geometry orient(const Geometry& g, double sign = 1.0);

// ---- Minimum-area rectangle ---------------------------------------------------------------

// The enclosing rectangle of least area at any angle, as a Polygon whose corners c0, c1, c2, c3
// run counter-clockwise, so |c1 − c0| and |c2 − c1| are its two sides. It always is a Polygon
// of five coordinates: for a single point all corners are that point, for a segment or collinear
// points c0 and c3 are one end and c1 and c2 the other (width 0). An empty geometry gives an
// empty Polygon.
Geometry minimum_area_rectangle(const Geometry& g);

}  // namespace geo
