// Entities turned into paths. Planar entities are built in their object coordinate system
// (OCS) and mapped into the world with it and with the transform of the references around them.
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "dxf/nurbs.hpp"
#include "dxf/path.hpp"
#include "dxf/records.hpp"

namespace dxf {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double DEG = PI / 180.0;

// Being [[noreturn]] lets callers such as object_frame end on a call to it without a return value.
// The entity type is put in front of the reason.
[[noreturn]] void fail(const Entity& e, const std::string& why) {
  throw ConversionError(e.type() + ": " + why);
}

// A missing extrusion falls back to (0, 0, 1). The Error from ocs is turned into a ConversionError
// that names the entity, so callers meet the same kind of failure as for other bad geometry.
Affine object_frame(const Entity& e) {
  try {
    return ocs(e.point(210, {0, 0, 1}));
  } catch (const Error&) {
    fail(e, "extrusion direction is zero");
  }
}

ConicArc circle_arc(Vec3 centre, double r, double t0, double t1) {
  return {centre, {r, 0, 0}, {0, r, 0}, t0, t1};
}

Vec3 on_circle(Vec3 c, double r, double degrees) {
  SinCos sc = sincos_degrees(degrees);
  return {c.x + r * sc.cos, c.y + r * sc.sin, c.z};
}

// Sweep from a start to an end angle counter-clockwise, in (0, period]; equal angles mean a
// full turn.
double ccw_sweep(double start, double end, double period) {
  // fmod keeps the sign of its first operand, so a range that crosses zero comes out negative and
  // gets one period added. From 350 to 10 degrees, fmod(-340, 360) is -340 and the sweep becomes
  // 20; from 90 to 90 it is 0 and becomes 360.
  double sweep = std::fmod(end - start, period);
  if (sweep <= 0) sweep += period;
  return sweep;
}

// A circular arc in the plane z = c.z from `start` degrees over `sweep` degrees (negative:
// clockwise).
void add_arc(SubPath& p, Vec3 c, double r, double start, double sweep) {
  // The path must already stand at the arc's start point. A full turn ends on that very point
  // instead of a recomputed one, so rounding can't leave a gap in a circle.
  Vec3 end = std::abs(sweep) >= 360.0 ? p.start() : on_circle(c, r, start + sweep);
  p.arc_to(circle_arc(c, r, start * DEG, (start + sweep) * DEG), end);
}

// Avoids zero-length segments where two corners or edge ends coincide.
void line_to_if_new(SubPath& p, Vec3 q) {
  if (!(q == p.end())) p.line_to(q);
}

// False when a bulge is too small to bend its segment by a representable amount: its sagitta,
// |bulge| · chord / 2, is below the rounding of the chord's own length, or the arc's midpoint,
// that far off the chord's midpoint, would round to the chord's midpoint itself.
bool bends(Vec3 a, Vec3 b, double chord, double bulge) {
  if (std::abs(bulge) < std::numeric_limits<double>::epsilon()) return false;
  double sagitta = std::abs(bulge) * chord / 2;
  // The midpoint is shifted by the sagitta at right angles to the chord, and the arc counts only
  // if x or y changes. From (1000000, 0) to (1000000, 1) with bulge 1e-12 the shift is 5e-13,
  // which is lost beside 1000000, so the segment stays straight.
  double mx = (a.x + b.x) / 2, my = (a.y + b.y) / 2;
  return mx - (b.y - a.y) / chord * sagitta != mx || my + (b.x - a.x) / chord * sagitta != my;
}

// A polyline segment from a to b; a non-zero bulge is the tangent of a quarter of the arc's
// included angle, positive counter-clockwise.
void add_bulge(SubPath& p, Vec3 a, Vec3 b, double bulge) {
  double dx = b.x - a.x, dy = b.y - a.y;
  double chord = std::hypot(dx, dy);
  if (bulge == 0.0 || chord == 0.0 || !bends(a, b, chord, bulge)) {
    p.line_to(b);
    return;
  }
  // k is the signed distance from the chord's midpoint to the centre, measured to the left of a→b.
  // From (0, 0) to (2, 0) with bulge 1, k is 0, the centre (1, 0) and r 1; the angle runs from π
  // by 4·atan(1) = π, a half circle through (1, -1). The division needs a non-zero bulge and
  // chord, which the test above ensures. The arc is given b itself as its end, so the next segment
  // starts without a gap.
  double k = chord * (1 - bulge * bulge) / (4 * bulge);
  Vec3 c{(a.x + b.x) / 2 - dy / chord * k, (a.y + b.y) / 2 + dx / chord * k, a.z};
  double r = chord * (1 + bulge * bulge) / (4 * std::abs(bulge));
  double t0 = std::atan2(a.y - c.y, a.x - c.x);
  p.arc_to(circle_arc(c, r, t0, t0 + 4 * std::atan(bulge)), b);
}

// Needs at least one point and one bulge per point, which the callers ensure. bulges[i] belongs to
// the segment leaving pts[i], so the last one is used only by the closing segment, and that
// segment is left out when the last point already equals the first.
SubPath bulge_polyline(const std::vector<Vec3>& pts, const std::vector<double>& bulges,
                       bool closed) {
  SubPath p(pts.front());
  for (std::size_t i = 0; i + 1 < pts.size(); ++i)
    add_bulge(p, pts[i], pts[i + 1], bulges[i]);
  if (closed && pts.size() > 1 && !(pts.back() == pts.front()))
    add_bulge(p, pts.back(), pts.front(), bulges.back());
  return p;
}

Path line(const Entity& e) {
  SubPath p(e.point(10));
  p.line_to(e.point(11));
  return {{p}};
}

double radius(const Entity& e) {
  double r = e.number(40, 0.0);
  // Written as !(r > 0) so that NaN fails too; a missing radius arrives as 0 and is refused here.
  if (!(r > 0)) fail(e, "radius is not above 0");
  return r;
}

Path circle(const Entity& e) {
  double r = radius(e);
  Vec3 c = e.point(10);
  SubPath p(on_circle(c, r, 0));
  add_arc(p, c, r, 0, 360);
  return {{p}};
}

Path arc(const Entity& e) {
  double r = radius(e);
  Vec3 c = e.point(10);
  double start = e.number(50, 0.0);
  SubPath p(on_circle(c, r, start));
  add_arc(p, c, r, start, ccw_sweep(start, e.number(51, 0.0), 360.0));
  return {{p}};
}

Path ellipse(const Entity& e) {
  Vec3 c = e.point(10);
  Vec3 major = e.point(11);
  double ratio = e.number(40, 1.0);
  Vec3 n = e.point(210, {0, 0, 1});
  if (norm(major) == 0 || !(ratio > 0) || norm(n) == 0) fail(e, "axes are degenerate");
  // The normal is scaled to unit length first, so that only the ratio sets the length of the minor
  // axis. A major axis (2, 0, 0) with normal (0, 0, 1) and ratio 0.5 gives (0, 1, 0).
  Vec3 minor = cross(n * (1.0 / norm(n)), major) * ratio;
  double t0 = e.number(41, 0.0);
  double sweep = ccw_sweep(t0, e.number(42, 2 * PI), 2 * PI);
  ConicArc arc{c, major, minor, t0, t0 + sweep};
  SubPath p(arc.at(t0));
  // Parameters here are radians, so a full turn rarely comes out as exactly 2π. Within 1e-12 it
  // counts as full and ends on the start point itself.
  bool full = std::abs(sweep - 2 * PI) < 1e-12;
  p.arc_to(arc, full ? p.start() : arc.at(t0 + sweep));
  return {{p}};
}

Path lwpolyline(const Entity& e) {
  double z = e.number(38, 0.0);
  std::vector<Vec3> pts;
  std::vector<double> bulges;
  // The tag order carries the meaning: each group 10 opens a vertex with bulge 0, and a later 20
  // or 42 fills in the latest vertex. Values that come before the first vertex are ignored.
  for (const Tag& t : e.tags()) {
    if (t.code == 10) {
      pts.push_back({t.number, 0.0, z});
      bulges.push_back(0.0);
    } else if (t.code == 20 && !pts.empty()) {
      pts.back().y = t.number;
    } else if (t.code == 42 && !pts.empty()) {
      bulges.back() = t.number;
    }
  }
  if (pts.empty()) fail(e, "no vertices");
  return {{bulge_polyline(pts, bulges, (e.integer(70, 0) & 1) != 0)}};
}

Path polyline(const Entity& e) {
  int flags = e.integer(70, 0);
  if (flags & 16) fail(e, "a polygon mesh has no contour");
  if (flags & 64) fail(e, "a polyface mesh has no contour");
  bool three_d = (flags & 8) != 0;
  double z = e.number(30, 0.0);
  std::vector<Vec3> pts;
  std::vector<double> bulges;
  for (const Entity& v : e.children()) {
    if (v.type() != "VERTEX") continue;
    // Frame points of a spline-fitted polyline only steer the fit; the fitted points follow.
    if (v.integer(70, 0) & 16) continue;
    Vec3 p = v.point(10);
    // Only a 3D polyline keeps the height of each vertex. A planar one takes the elevation from
    // its own group 30, and to_path then maps it through the object frame.
    if (!three_d) p.z = z;
    pts.push_back(p);
    bulges.push_back(three_d ? 0.0 : v.number(42, 0.0));
  }
  if (pts.empty()) fail(e, "no vertices");
  return {{bulge_polyline(pts, bulges, (flags & 1) != 0)}};
}

Path trace(const Entity& e) {
  // Corners are stored in zig-zag order: 1, 2, 4, 3 go round the outline.
  Vec3 c1 = e.point(10), c2 = e.point(11), c3 = e.point(12);
  // Without a fourth corner the third is used twice, and line_to_if_new drops the repeat, which
  // leaves a triangle.
  Vec3 c4 = e.find(13) ? e.point(13) : c3;
  SubPath p(c1);
  for (Vec3 q : {c2, c4, c3})
    line_to_if_new(p, q);
  p.close();
  return {{p}};
}

struct SplineData {
  int degree = 3;
  int flags = 0;
  std::vector<double> knots;
  std::vector<double> weights;
  std::vector<Vec3> control;
  std::vector<Vec3> fit;
  std::optional<Vec3> start_tangent;
  std::optional<Vec3> end_tangent;
};

// The point comes into being with its first coordinate, so a tangent with no tags at all stays
// empty and differs from a zero vector.
void coordinate(std::optional<Vec3>& p, int axis, double value) {
  if (!p) p = Vec3{};
  (axis == 0 ? p->x : axis == 1 ? p->y : p->z) = value;
}

// Only gathers the tags in file order; whether the lists fit together is decided in spline.
SplineData spline_data(const Entity& e) {
  SplineData s;
  for (const Tag& t : e.tags()) {
    // A HELIX carries its spline first; what follows its own subclass marker is helix data.
    if (t.code == 100 && t.value == "AcDbHelix") break;
    switch (t.code) {
      case 70:
        s.flags = detail::to_int(t.number);
        break;
      case 71:
        s.degree = detail::to_int(t.number);
        break;
      case 40:
        s.knots.push_back(t.number);
        break;
      case 41:
        s.weights.push_back(t.number);
        break;
      case 10:
      case 20:
      case 30:
        // Maps codes 10, 20 and 30 to axes 0, 1 and 2. The fit points below use (code - 11) / 10
        // for the same result, so 21 gives 1.
        add_coordinate(s.control, t.code / 10 - 1, t.number);
        break;
      case 11:
      case 21:
      case 31:
        add_coordinate(s.fit, (t.code - 11) / 10, t.number);
        break;
      case 12:
      case 22:
      case 32:
        coordinate(s.start_tangent, (t.code - 12) / 10, t.number);
        break;
      case 13:
      case 23:
      case 33:
        coordinate(s.end_tangent, (t.code - 13) / 10, t.number);
        break;
      default:
        break;
    }
  }
  return s;
}

// Needs at least one piece, since the path starts at the first piece's first point.
SubPath from_beziers(const std::vector<Bezier>& pieces) {
  SubPath p(pieces.front().point(0));
  for (const Bezier& b : pieces)
    p.bezier_to(b);
  return p;
}

Path spline(const Entity& e) {
  SplineData s = spline_data(e);
  std::vector<Bezier> pieces;
  // Control points win when both kinds are present; fit points are used only without them, and at
  // least two are needed.
  if (!s.control.empty()) {
    // Weights are usable only with one per control point; otherwise the whole list is dropped.
    if (s.weights.size() != s.control.size()) s.weights.clear();
    pieces = detail::nurbs_beziers(s.degree, s.knots, s.control, s.weights);
  } else if (s.fit.size() >= 2) {
    pieces = detail::fit_beziers(s.fit, s.start_tangent, s.end_tangent, (s.flags & 1) != 0);
  } else {
    fail(e, "neither control points nor fit points");
  }
  SubPath p = from_beziers(pieces);
  return {{p}};
}

// Reads the boundary paths of an MPOLYGON, which follow the layout of hatch boundaries.
class Boundaries {
 public:
  // Keeps a reference to the entity and a view of its tags, so the entity must outlive this
  // object.
  Boundaries(const Entity& e) : e_(e), tags_(e.tags()) {}

  Path read() {
    double z = e_.number(30, 0.0);
    // The boundary data starts at the first 91. From there on i_ only moves forward, and each read
    // has to follow the order of the tags.
    while (i_ < tags_.size() && tags_[i_].code != 91)
      ++i_;
    int loops = count(91);
    Path path;
    for (int k = 0; k < loops; ++k)
      path.pieces.push_back(loop(z));
    return path;
  }

 private:
  // Takes the next tag only if it has the expected code. A missing or misplaced tag therefore
  // fails at once instead of shifting all later values.
  const Tag& next(int code) {
    if (i_ >= tags_.size() || tags_[i_].code != code) fail(e_, "boundary data is damaged");
    return tags_[i_++];
  }
  bool at(int code) const { return i_ < tags_.size() && tags_[i_].code == code; }
  double num(int code) { return next(code).number; }
  int count(int code) {
    double n = num(code);
    // The form of the test also refuses NaN. The upper bound keeps the cast within int.
    if (!(n >= 0 && n <= 1e7)) fail(e_, "boundary data is damaged");
    return static_cast<int>(n);
  }
  Vec3 xy(int code, double z) {
    // x is read in a statement of its own because each read moves the cursor, and y, ten codes
    // higher, comes second.
    double x = num(code);
    return {x, num(code + 10), z};
  }

  SubPath loop(double z) {
    int flags = count(92);
    std::optional<SubPath> p;
    if (flags & 2) {
      // The two flags are read just to move past them: the boundary is closed whatever they say,
      // and a bulge is recognised by its own tag after a vertex.
      next(72);
      next(73);
      int n = count(93);
      std::vector<Vec3> pts;
      std::vector<double> bulges;
      for (int k = 0; k < n; ++k) {
        pts.push_back(xy(10, z));
        bulges.push_back(at(42) ? num(42) : 0.0);
      }
      if (pts.empty()) fail(e_, "boundary without vertices");
      p = bulge_polyline(pts, bulges, true);
    } else {
      int n = count(93);
      for (int k = 0; k < n; ++k)
        edge(p, z);
      if (!p) fail(e_, "boundary without edges");
    }
    // Skips the source object handles so that the cursor stands at the next loop. It stops early
    // if there are fewer handles than announced.
    if (at(97)) {
      int sources = count(97);
      for (int k = 0; k < sources && at(330); ++k)
        ++i_;
    }
    p->close();
    return *p;
  }

  // Starts the piece at `start`, or bridges a gap to it when an edge does not begin where the
  // previous one ended.
  static SubPath& reach(std::optional<SubPath>& p, Vec3 start) {
    if (!p)
      p.emplace(start);
    else
      line_to_if_new(*p, start);
    return *p;
  }

  void edge(std::optional<SubPath>& p, double z) {
    int type = count(72);
    if (type == 1) {
      Vec3 a = xy(10, z);
      Vec3 b = xy(11, z);
      reach(p, a).line_to(b);
    } else if (type == 2 || type == 3) {
      Vec3 c = xy(10, z);
      // xy puts the elevation into z, but the major axis is a direction, so z is taken off again.
      Vec3 major = type == 3 ? xy(11, z) - Vec3{0, 0, z} : Vec3{};
      double r = type == 2 ? num(40) : 0.0;
      double ratio = type == 3 ? num(40) : 1.0;
      double start = num(50);
      double end = num(51);
      bool ccw = num(73) != 0;
      // Clockwise edges store their angles mirrored.
      double sweep = ccw_sweep(start, end, 360.0);
      // A clockwise edge from 30 to 120 has a sweep of 90; mirrored, it starts at -30 and sweeps
      // -90, ending at -120.
      if (!ccw) {
        start = -start;
        sweep = -sweep;
      }
      ConicArc arc = type == 2 ? circle_arc(c, r, start * DEG, (start + sweep) * DEG)
                               : ConicArc{c, major, Vec3{-major.y, major.x, 0} * ratio, start * DEG,
                                          (start + sweep) * DEG};
      // Checked before reach, so a degenerate arc never adds to the path.
      if ((type == 2 && !(r > 0)) || (type == 3 && (norm(major) == 0 || !(ratio > 0))))
        fail(e_, "degenerate boundary arc");
      reach(p, arc.at(arc.t0)).arc_to(arc, arc.at(arc.t1));
    } else if (type == 4) {
      spline_edge(p, z);
    } else {
      fail(e_, "unknown boundary edge type");
    }
  }

  void spline_edge(std::optional<SubPath>& p, double z) {
    int degree = count(94);
    bool rational = num(73) != 0;
    next(74);
    int knots = count(95);
    int controls = count(96);
    std::vector<double> U;
    for (int k = 0; k < knots; ++k)
      U.push_back(num(40));
    std::vector<Vec3> P;
    std::vector<double> W;
    for (int k = 0; k < controls; ++k) {
      P.push_back(xy(10, z));
      if (at(42)) W.push_back(num(42));
    }
    // Newer files add fit data; a 97 that is not followed by it counts source objects.
    std::vector<Vec3> fit;
    std::optional<Vec3> t0, t1;
    if (at(97) && i_ + 1 < tags_.size() && (tags_[i_ + 1].code == 11 || tags_[i_ + 1].code == 12)) {
      int n = count(97);
      for (int k = 0; k < n; ++k)
        fit.push_back(xy(11, z));
      // Tangents are directions, so they are read with z 0 and not with the elevation.
      if (at(12)) t0 = xy(12, 0);
      if (at(13)) t1 = xy(13, 0);
    }
    if (!rational || W.size() != P.size()) W.clear();
    std::vector<Bezier> pieces = !P.empty() ? detail::nurbs_beziers(degree, U, P, W)
                                            : detail::fit_beziers(fit, t0, t1, false);
    SubPath& s = reach(p, pieces.front().point(0));
    for (const Bezier& b : pieces)
      s.bezier_to(b);
  }

  const Entity& e_;
  std::span<const Tag> tags_;
  std::size_t i_ = 0;
};

Path convert(const Entity& e) {
  const std::string& t = e.type();
  if (t == "LINE") return line(e);
  if (t == "CIRCLE") return circle(e);
  if (t == "ARC") return arc(e);
  if (t == "ELLIPSE") return ellipse(e);
  if (t == "LWPOLYLINE") return lwpolyline(e);
  if (t == "POLYLINE") return polyline(e);
  if (t == "TRACE" || t == "SOLID") return trace(e);
  if (t == "SPLINE" || t == "HELIX") return spline(e);
  if (t == "MPOLYGON") return Boundaries(e).read();
  throw ConversionError(t + " cannot be converted into a path");
}

// Which entities are drawn in their object coordinate system (the rest use world coordinates).
bool planar(const std::string& t) {
  return t == "CIRCLE" || t == "ARC" || t == "LWPOLYLINE" || t == "TRACE" || t == "SOLID" ||
         t == "MPOLYGON";
}

}  // namespace

Path to_path(const Entity& e) {
  Path path = convert(e);
  Affine m = e.transform();
  // The object frame stands on the right, so points go from object to world coordinates first and
  // then through the surrounding references.
  if (planar(e.type()) || (e.type() == "POLYLINE" && !(e.integer(70, 0) & 8)))
    m = m * object_frame(e);
  bool identity = m.is_identity();
  for (SubPath& piece : path.pieces) {
    if (!identity) piece.transform(m);
    // Checked after the transform, so that values which overflow only there are caught as well.
    if (!piece.all_finite()) fail(e, "coordinates out of range");
  }
  return path;
}

}  // namespace dxf
