#include "dxf/path.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace dxf {

namespace {

using H = std::array<double, 4>;

// Deepest halving of one Bézier piece; 2^16 chords per piece is far beyond any real need.
constexpr int MAX_SPLIT_DEPTH = 16;

double distance_to_segment(Vec3 p, Vec3 a, Vec3 b) {
  Vec3 ab = b - a;
  double len2 = dot(ab, ab);
  double t = len2 > 0 ? std::clamp(dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
  return norm(p - (a + ab * t));
}

// The largest stretch factor of the map (x, y) -> u·x + v·y: the square root of the larger
// eigenvalue of its Gram matrix.
double largest_stretch(Vec3 u, Vec3 v) {
  double a = dot(u, u), b = dot(u, v), c = dot(v, v);
  double half = (a - c) / 2;
  return std::sqrt((a + c) / 2 + std::sqrt(half * half + b * b));
}

// Collects vertices up to a budget of `limit` points of which `used` are spent already.
class Vertices {
 public:
  Vertices(Vec3 start, std::size_t limit, std::size_t used)
      : room_(limit - std::min(limit, used)), limit_(limit) {
    push(start);
  }

  // Throws when `n` more vertices would go past the budget.
  void make_room(std::size_t n) const {
    if (n > room_ - std::min(room_, points.size()))
      throw PointBudgetError("The drawing is too complex: its outlines need more than " +
                             std::to_string(limit_) + " points");
  }
  void push(Vec3 p) {
    make_room(1);
    points.push_back(p);
  }

  std::vector<Vec3> points;

 private:
  std::size_t room_;
  std::size_t limit_;
};

void flatten_arc(const ConicArc& arc, Vec3 end, double tol, Vertices& out) {
  // A chord over a parameter step h of the unit circle stays within 1 - cos(h/2) = 2 sin²(h/4)
  // of its arc; the map onto this arc stretches that by at most `sigma`. Solved with asin, as
  // acos(1 - x) loses a small x entirely and would give a step of 0 for a flat, huge arc.
  double sigma = largest_stretch(arc.u, arc.v);
  double step = std::numbers::pi / 2;
  if (tol < sigma) step = std::min(step, 4 * std::asin(std::sqrt(tol / (2 * sigma))));
  double sweep = arc.t1 - arc.t0;
  double chords = sweep == 0 ? 1.0 : std::ceil(std::abs(sweep) / step);
  if (!(chords >= 1.0)) chords = 1.0;
  int n = static_cast<int>(std::min(chords, static_cast<double>(MAX_CHORDS)));
  out.make_room(static_cast<std::size_t>(n));
  for (int k = 1; k < n; ++k)
    out.points.push_back(arc.at(arc.t0 + sweep * k / n));
  out.points.push_back(end);
}

bool flat_enough(const std::vector<H>& pts, double tol) {
  auto euclid = [](const H& h) { return Vec3{h[0] / h[3], h[1] / h[3], h[2] / h[3]}; };
  Vec3 a = euclid(pts.front());
  Vec3 b = euclid(pts.back());
  for (std::size_t i = 1; i + 1 < pts.size(); ++i)
    if (distance_to_segment(euclid(pts[i]), a, b) > tol) return false;
  return true;
}

// With positive weights a rational Bézier piece lies in the convex hull of its control points,
// so once every control point is within `tol` of the chord, so is the whole piece.
void flatten_bezier(const std::vector<H>& pts, double tol, int depth, Vertices& out) {
  if (depth >= MAX_SPLIT_DEPTH || flat_enough(pts, tol)) {
    const H& last = pts.back();
    out.push({last[0] / last[3], last[1] / last[3], last[2] / last[3]});
    return;
  }
  // de Casteljau at 1/2 in homogeneous coordinates.
  std::vector<H> left, right(pts.size());
  std::vector<H> work = pts;
  left.reserve(pts.size());
  for (std::size_t level = 0; level < pts.size(); ++level) {
    std::size_t last = pts.size() - 1 - level;
    left.push_back(work[0]);
    right[last] = work[last];
    for (std::size_t i = 0; i < last; ++i)
      for (int c = 0; c < 4; ++c)
        work[i][c] = (work[i][c] + work[i + 1][c]) / 2;
  }
  flatten_bezier(left, tol, depth + 1, out);
  flatten_bezier(right, tol, depth + 1, out);
}

H transform_h(const Affine& m, const H& h) {
  Vec3 lin = m.vector({h[0], h[1], h[2]});
  return {lin.x + m.m[0][3] * h[3], lin.y + m.m[1][3] * h[3], lin.z + m.m[2][3] * h[3], h[3]};
}

}  // namespace

Vec3 Bezier::at(double t) const {
  std::vector<H> work = points;
  for (std::size_t level = 1; level < work.size(); ++level)
    for (std::size_t i = 0; i + level < work.size(); ++i)
      for (int c = 0; c < 4; ++c)
        work[i][c] += (work[i + 1][c] - work[i][c]) * t;
  return {work[0][0] / work[0][3], work[0][1] / work[0][3], work[0][2] / work[0][3]};
}

void SubPath::bezier_to(Bezier b) {
  Vec3 end = b.point(b.points.size() - 1);
  segments_.push_back({end, std::move(b)});
}

void SubPath::close() {
  if (!closed()) line_to(start_);
}

void SubPath::transform(const Affine& m) {
  start_ = m.point(start_);
  for (Segment& s : segments_) {
    s.end = m.point(s.end);
    if (auto* arc = std::get_if<ConicArc>(&s.curve)) {
      arc->centre = m.point(arc->centre);
      arc->u = m.vector(arc->u);
      arc->v = m.vector(arc->v);
    } else if (auto* bez = std::get_if<Bezier>(&s.curve)) {
      for (H& h : bez->points)
        h = transform_h(m, h);
    }
  }
}

bool SubPath::all_finite() const {
  if (!finite(start_)) return false;
  for (const Segment& s : segments_) {
    if (!finite(s.end)) return false;
    if (const auto* arc = std::get_if<ConicArc>(&s.curve)) {
      if (!finite(arc->centre) || !finite(arc->u) || !finite(arc->v) || !std::isfinite(arc->t0) ||
          !std::isfinite(arc->t1))
        return false;
    } else if (const auto* bez = std::get_if<Bezier>(&s.curve)) {
      for (const H& h : bez->points)
        for (double c : h)
          if (!std::isfinite(c)) return false;
    }
  }
  return true;
}

std::vector<Vec3> SubPath::flatten(double tolerance, std::size_t max_points,
                                   std::size_t used) const {
  if (!(tolerance > 0.0)) throw Error("flattening needs a distance bound above 0");
  Vertices out(start_, max_points, used);
  for (const Segment& s : segments_) {
    if (const auto* arc = std::get_if<ConicArc>(&s.curve)) {
      flatten_arc(*arc, s.end, tolerance, out);
    } else if (const auto* bez = std::get_if<Bezier>(&s.curve)) {
      flatten_bezier(bez->points, tolerance, 0, out);
      out.points.back() = s.end;
    } else {
      out.push(s.end);
    }
  }
  return std::move(out.points);
}

}  // namespace dxf
