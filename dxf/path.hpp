#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

#include "dxf/document.hpp"
#include "dxf/geom.hpp"

// Entities as paths of straight and curved segments in world coordinates, and their
// flattening into chords within a distance bound.
namespace dxf {

// An entity that cannot be turned into a path (unsupported type, mesh, damaged data).
class ConversionError : public Error {
 public:
  using Error::Error;
};

// p(t) = centre + u·cos t + v·sin t for t from t0 to t1 (t1 < t0 runs backwards). Any affine
// image of a circular or elliptical arc has this form, so references never need to approximate.
struct ConicArc {
  Vec3 centre;
  Vec3 u;
  Vec3 v;
  double t0 = 0.0;
  double t1 = 0.0;

  Vec3 at(double t) const { return centre + u * std::cos(t) + v * std::sin(t); }
};

// A rational Bézier curve by homogeneous control points (w·x, w·y, w·z, w), all w > 0.
struct Bezier {
  std::vector<std::array<double, 4>> points;

  int degree() const { return static_cast<int>(points.size()) - 1; }
  Vec3 point(std::size_t i) const {
    const auto& p = points[i];
    return {p[0] / p[3], p[1] / p[3], p[2] / p[3]};
  }
  Vec3 at(double t) const;
};

struct Segment {
  Vec3 end;                                              // where the segment ends, exactly
  std::variant<std::monostate, ConicArc, Bezier> curve;  // monostate: a straight line
};

// One connected piece of a path.
class SubPath {
 public:
  explicit SubPath(Vec3 start) : start_(start) {}

  void line_to(Vec3 p) { segments_.push_back({p, std::monostate{}}); }
  // `end` is stored as given; callers pass the exact vertex the arc should meet.
  void arc_to(const ConicArc& arc, Vec3 end) { segments_.push_back({end, arc}); }
  void bezier_to(Bezier b);
  // Adds a straight segment back to the start when the piece does not already end there.
  void close();

  Vec3 start() const { return start_; }
  Vec3 end() const { return segments_.empty() ? start_ : segments_.back().end; }
  const std::vector<Segment>& segments() const { return segments_; }
  // True when the piece ends exactly at its start point.
  bool closed() const { return !segments_.empty() && end() == start_; }

  void transform(const Affine& m);
  bool all_finite() const;

  // The vertices from start to end: straight segments give their end points, curves are
  // replaced by chords no farther than `tolerance` from the curve (at most MAX_CHORDS per
  // curve, which only very small bounds on very large curves reach). Throws PointBudgetError,
  // naming `max_points`, when the piece would need more than `max_points` vertices less the
  // `used` ones that other pieces of the drawing took.
  std::vector<Vec3> flatten(double tolerance, std::size_t max_points = SIZE_MAX,
                            std::size_t used = 0) const;

 private:
  Vec3 start_;
  std::vector<Segment> segments_;
};

inline constexpr int MAX_CHORDS = 1 << 17;

// Flattening would need more vertices than the caller allowed.
class PointBudgetError : public TooComplexError {
 public:
  using TooComplexError::TooComplexError;
};

struct Path {
  std::vector<SubPath> pieces;
};

// Converts LINE, ARC, CIRCLE, ELLIPSE, SPLINE, HELIX, LWPOLYLINE, POLYLINE (2-D, 3-D, fitted),
// TRACE, SOLID and MPOLYGON into a path in world coordinates (the entity's own coordinate
// system and the transform of its references resolved). Throws ConversionError for any other
// type, for polygon and polyface meshes, and for damaged data.
Path to_path(const Entity& e);

}  // namespace dxf
