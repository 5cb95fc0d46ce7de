#include "optimizer/collision.hpp"

#include <algorithm>
#include <cmath>
#include <span>

#include "optimizer/primitives.hpp"

namespace optimizer::detail {

namespace {

struct Seg {
  Point p, q;
};

double seg_seg_sq(const Seg& s, const Seg& t) {
  if (segments_cross(s.p, s.q, t.p, t.q)) return 0.0;
  return std::min(std::min(point_segment_sq(s.p, t.p, t.q), point_segment_sq(s.q, t.p, t.q)),
                  std::min(point_segment_sq(t.p, s.p, s.q), point_segment_sq(t.q, s.p, s.q)));
}

bool point_inside(const std::vector<Point>& ring, Point at, Point p) {
  return inside_ring(ring, {p.x - at.x, p.y - at.y});
}

bool box_within(const Box& inner, const Box& outer) {
  return inner.x0 >= outer.x0 && inner.x1 <= outer.x1 && inner.y0 >= outer.y0 &&
         inner.y1 <= outer.y1;
}

// The edges of the ring at `at` that reach into the box `roi`; `boxes`, when given, holds the
// bounds of each edge in the ring's own coordinates, which saves moving the edges it rejects.
void edges_in(const std::vector<Point>& ring, const std::vector<Box>* boxes, Point at,
              const Box& roi, std::vector<Seg>& out) {
  out.clear();
  const std::size_t n = ring.size();
  const Box local{roi.x0 - at.x, roi.y0 - at.y, roi.x1 - at.x, roi.y1 - at.y};
  for (std::size_t i = 0; i < n; ++i) {
    if (boxes) {
      const Box& e = (*boxes)[i];
      if (e.x1 < local.x0 || e.x0 > local.x1 || e.y1 < local.y0 || e.y0 > local.y1) continue;
    }
    const Point p{ring[i].x + at.x, ring[i].y + at.y};
    const Point& r = ring[i + 1 == n ? 0 : i + 1];
    const Point q{r.x + at.x, r.y + at.y};
    if (std::max(p.x, q.x) < roi.x0 || std::min(p.x, q.x) > roi.x1 || std::max(p.y, q.y) < roi.y0 ||
        std::min(p.y, q.y) > roi.y1)
      continue;
    out.push_back({p, q});
  }
}

// Whether one ring lies inside the other; only called where their boundaries are apart.
bool contained(const std::vector<Point>& a, const Box& ba, Point pa, const std::vector<Point>& b,
               const Box& bb, Point pb) {
  if (box_within(bb, ba) && point_inside(a, pa, {b[0].x + pb.x, b[0].y + pb.y})) return true;
  return box_within(ba, bb) && point_inside(b, pb, {a[0].x + pa.x, a[0].y + pa.y});
}

// Rings a and b, with bounds box_a and box_b (and the bounds of their edges, when given), at pa
// and pb.
bool rings_collide(const std::vector<Point>& a, const std::vector<Box>* edges_a, const Box& box_a,
                   Point pa, const std::vector<Point>& b, const std::vector<Box>* edges_b,
                   const Box& box_b, Point pb, double gap) {
  const Box ba = moved(box_a, pa), bb = moved(box_b, pb);
  if (boxes_apart(ba, bb, gap)) return false;
  const Box roi{std::max(ba.x0, bb.x0) - gap, std::max(ba.y0, bb.y0) - gap,
                std::min(ba.x1, bb.x1) + gap, std::min(ba.y1, bb.y1) + gap};
  thread_local std::vector<Seg> ea, eb;
  edges_in(a, edges_a, pa, roi, ea);
  edges_in(b, edges_b, pb, roi, eb);
  const double g2 = gap * gap;
  for (const Seg& s : ea) {
    const double sx0 = std::min(s.p.x, s.q.x) - gap, sx1 = std::max(s.p.x, s.q.x) + gap;
    const double sy0 = std::min(s.p.y, s.q.y) - gap, sy1 = std::max(s.p.y, s.q.y) + gap;
    for (const Seg& t : eb) {
      if (std::max(t.p.x, t.q.x) <= sx0 || std::min(t.p.x, t.q.x) >= sx1 ||
          std::max(t.p.y, t.q.y) <= sy0 || std::min(t.p.y, t.q.y) >= sy1)
        continue;
      if (seg_seg_sq(s, t) < g2) return true;
    }
  }
  return contained(a, ba, pa, b, bb, pb);
}

// Range of u with dist((u, v0), segment pq) < g, in (u, v) coordinates; false when empty.
double coord(Point p, int axis) {
  return axis == 0 ? p.x : p.y;
}
double other(Point p, int axis) {
  return axis == 0 ? p.y : p.x;
}

struct Edge {
  double pu, pv, qu, qv;
  double nu, nv;  // normal scaled to the gap
  bool long_enough;
};

// The edge in (u, v) coordinates; swapping the axes mirrors the normal too.
Edge edge(double pu, double pv, double qu, double qv, Point n, int axis, double g) {
  if (n.x == 0 && n.y == 0) return {pu, pv, qu, qv, 0, 0, false};
  return {pu, pv, qu, qv, coord(n, axis) * g, other(n, axis) * g, true};
}

bool stadium_cut(const Edge& e, double v0, double g, double& lo, double& hi) {
  const double pu = e.pu, pv = e.pv, qu = e.qu, qv = e.qv;
  if (v0 <= std::min(pv, qv) - g || v0 >= std::max(pv, qv) + g) return false;
  lo = 1e300;
  hi = -1e300;
  for (const auto& [cu, cv] : {std::pair{pu, pv}, std::pair{qu, qv}}) {
    const double dv = v0 - cv;
    if (std::abs(dv) < g) {
      const double h = std::sqrt(g * g - dv * dv);
      lo = std::min(lo, cu - h);
      hi = std::max(hi, cu + h);
    }
  }
  if (e.long_enough) {
    const double nu = e.nu, nv = e.nv;
    const double ru[4] = {pu + nu, qu + nu, qu - nu, pu - nu};
    const double rv[4] = {pv + nv, qv + nv, qv - nv, pv - nv};
    for (int i = 0; i < 4; ++i) {
      const int j = (i + 1) % 4;
      if ((rv[i] - v0) * (rv[j] - v0) > 0 || rv[i] == rv[j]) continue;
      const double u = ru[i] + (ru[j] - ru[i]) * (v0 - rv[i]) / (rv[j] - rv[i]);
      lo = std::min(lo, u);
      hi = std::max(hi, u);
    }
  }
  return lo < hi;
}

}  // namespace

bool boxes_apart(const Box& a, const Box& b, double gap) {
  return b.x0 >= a.x1 + gap || a.x0 >= b.x1 + gap || b.y0 >= a.y1 + gap || a.y0 >= b.y1 + gap;
}

bool collide(const Shape& a, Point pa, const Shape& b, Point pb, double gap) {
  if (boxes_apart(moved(a.box, pa), moved(b.box, pb), gap)) return false;
  // Inscribed circles that overlap settle it at once: the shapes overlap.
  for (const Circle& ca : a.poles) {
    const double ax = ca.c.x + pa.x, ay = ca.c.y + pa.y;
    for (const Circle& cb : b.poles) {
      const double dx = ax - cb.c.x - pb.x, dy = ay - cb.c.y - pb.y, r = ca.r + cb.r;
      if (dx * dx + dy * dy < r * r) return true;
    }
  }
  return rings_collide(a.pts, &a.edge_box, a.box, pa, b.pts, &b.edge_box, b.box, pb, gap);
}

bool collide_exact(const Shape& a, Point pa, const Shape& b, Point pb, double gap) {
  return rings_collide(a.exact, nullptr, a.box, pa, b.exact, nullptr, b.box, pb, gap);
}

namespace {

// The points of s whose coordinate across the axis lies about between lo and hi: all of those
// strictly between, and perhaps a few within rounding of the ends (the callers test each point
// exactly). A short band across a shape holds few of its points.
std::span<const Shape::Across> within(const Shape& s, int axis, double lo, double hi) {
  const std::vector<Shape::Across>& by = s.across[axis];
  const double slack = 1e-9 * (std::abs(lo) + std::abs(hi)) + 1e-300;
  const auto first = std::lower_bound(by.begin(), by.end(), lo - slack,
                                      [](const Shape::Across& a, double v) { return a.v < v; });
  const auto last = std::upper_bound(first, by.end(), hi + slack,
                                     [](double v, const Shape::Across& a) { return v < a.v; });
  return {first, last};
}

}  // namespace

void blocked_spans(const Shape& a, Point pa, const Shape& b, Point pb, int axis, double gap,
                   std::vector<Span>& out) {
  out.clear();
  thread_local std::vector<Span> raw;
  raw.clear();
  const double bv = other(pb, axis);
  const std::size_t na = a.pts.size(), nb = b.pts.size();
  const double margin = 2e-10 + gap * 1e-7;
  // Edges of a against vertices of b (in world coordinates, b's translation along the axis
  // left open), then edges of b against vertices of a (relative to b).
  for (std::size_t k = 0; k < na; ++k) {
    const Point& p = a.pts[k];
    const Point& q = a.pts[k + 1 == na ? 0 : k + 1];
    const Edge e = edge(coord(p, axis) + coord(pa, axis), other(p, axis) + other(pa, axis),
                        coord(q, axis) + coord(pa, axis), other(q, axis) + other(pa, axis),
                        a.normals[k], axis, gap);
    const double v0 = std::min(e.pv, e.qv) - gap, v1 = std::max(e.pv, e.qv) + gap;
    for (const Shape::Across& near : within(b, axis, v0 - bv, v1 - bv)) {
      const std::size_t i = near.i;
      const double vv = other(b.pts[i], axis) + bv;
      if (vv <= v0 || vv >= v1) continue;
      const double vu = coord(b.pts[i], axis);
      double lo, hi;
      if (stadium_cut(e, vv, gap, lo, hi)) raw.push_back({lo - vu - margin, hi - vu + margin});
    }
  }
  for (std::size_t k = 0; k < nb; ++k) {
    const Point& p = b.pts[k];
    const Point& q = b.pts[k + 1 == nb ? 0 : k + 1];
    const Edge e = edge(coord(p, axis), other(p, axis), coord(q, axis), other(q, axis),
                        b.normals[k], axis, gap);
    const double v0 = std::min(e.pv, e.qv) - gap, v1 = std::max(e.pv, e.qv) + gap;
    for (const Shape::Across& near :
         within(a, axis, v0 + bv - other(pa, axis), v1 + bv - other(pa, axis))) {
      const std::size_t i = near.i;
      const double wv = other(a.pts[i], axis) + other(pa, axis) - bv;
      if (wv <= v0 || wv >= v1) continue;
      const double wu = coord(a.pts[i], axis) + coord(pa, axis);
      double lo, hi;
      if (stadium_cut(e, wv, gap, lo, hi)) raw.push_back({wu - hi - margin, wu - lo + margin});
    }
  }
  if (raw.empty()) return;
  std::sort(raw.begin(), raw.end(), [](const Span& s, const Span& t) { return s.lo < t.lo; });
  for (const Span& s : raw) {
    if (!out.empty() && s.lo <= out.back().hi)
      out.back().hi = std::max(out.back().hi, s.hi);
    else
      out.push_back(s);
  }
}

// Wider vector units, where the processor has them, take more circles at once; the sums are
// the same, as the terms are computed alike and added in the same order. (The thread sanitizer
// cannot start a program whose functions are picked at load time, so its builds go without.)
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TWK_THREAD_SANITIZER
#endif
#endif
#if defined(__x86_64__) && !defined(__SANITIZE_THREAD__) && !defined(TWK_THREAD_SANITIZER)
#define TWK_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#else
#define TWK_WIDE_VECTORS
#endif
TWK_WIDE_VECTORS double overlap_proxy(const Shape& a, Point pa, const Shape& b, Point pb,
                                      double gap) {
  const double eps = 0.01 * std::max(a.diameter, b.diameter);
  const std::size_t nb = b.pole_r.size();
  const double* bx = b.pole_x.data();
  const double* by = b.pole_y.data();
  const double* br = b.pole_r.data();
  // The terms of one circle of a against all of b's are computed side by side (the loop has
  // no branch, so it vectorises), then added in order.
  thread_local std::vector<double> terms;
  terms.resize(nb);
  double* term = terms.data();
  double sum = 0;
  for (const Circle& ca : a.poles) {
    const double ax = ca.c.x + pa.x, ay = ca.c.y + pa.y, ar = ca.r;
    for (std::size_t k = 0; k < nb; ++k) {
      const double dx = ax - bx[k] - pb.x, dy = ay - by[k] - pb.y;
      const double d = std::sqrt(dx * dx + dy * dy);  // hypot is several times slower here
      const double depth = ar + br[k] + gap - d;
      const double decayed = depth >= eps ? depth : eps * eps / (2 * eps - depth);
      term[k] = decayed * 2 * (ar < br[k] ? ar : br[k]);
    }
    for (std::size_t k = 0; k < nb; ++k)
      sum += term[k];
  }
  return sum;
}

}  // namespace optimizer::detail
