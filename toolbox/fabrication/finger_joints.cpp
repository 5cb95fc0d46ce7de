/*
 * Replaces the straight runs between a polygon's sharp corners with fingers, or cuts matching
 * slots inside them. fingerjoint checks the sizes and hands each polygon to _fj_polygon, which
 * finds the corners, computes a trim for each, and divides every remaining chord into equal
 * fingers. Vertices between corners are bridged by the chord in the tooth outline, whereas slots
 * are subtracted from the original polygon.
 */
#include "toolbox/fabrication/finger_joints.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/numbers.hpp"

namespace kd_tools {

std::vector<Coord> _ring_pts(const Geometry& ring) {
  std::vector<Coord> pts = ring.coords();
  // Dropping the repeated closing point lets the modulo indexing elsewhere wrap without meeting a
  // zero-length edge.
  if (pts.size() >= 2 && pts.front() == pts.back()) pts.pop_back();
  return pts;
}

// Shoelace formula: positive for a counterclockwise ring, negative for a clockwise one, and 0 for
// an empty list.
double _signed_area(const std::vector<Coord>& pts) {
  const std::size_t n = pts.size();
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const Coord& a = pts[i];
    const Coord& b = pts[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return 0.5 * sum;
}

std::vector<std::size_t> _fj_corners(const std::vector<Coord>& pts, double min_angle) {
  const std::size_t n = pts.size();
  std::vector<std::size_t> cor;
  for (std::size_t i = 0; i < n; ++i)
    if (_turn_at(pts, i) > min_angle) cor.push_back(i);
  return cor;
}

std::map<std::size_t, double> _fj_edge_trims(const std::vector<Coord>& pts,
                                             const std::vector<std::size_t>& cor, double kerf,
                                             bool corner_clearance) {
  const std::size_t m = cor.size();
  std::map<std::size_t, double> trims;
  for (std::size_t j = 0; j < m; ++j) {
    // The neighbouring corners, not vertices: the angle that matters is the one between the
    // two chords the fingers run along.
    const Coord a = pts[cor[(j + m - 1) % m]];
    const Coord b = pts[cor[j]];
    const Coord c = pts[cor[(j + 1) % m]];
    const double theta = 180.0 - _turn_deg(a, b, c);
    double trim = 0.0;
    if (corner_clearance && kerf > 0.0 && theta > 0.0 && theta < 90.0) {
      const double s = std::sin(theta * std::numbers::pi / 180.0);
      // The trim grows as the corner sharpens: at 30 degrees the sine is 0.5, giving 4 * kerf, and
      // it falls to 0 towards 90 degrees. The test on s avoids dividing by almost zero.
      if (s > 1e-9) trim = 4.0 * kerf * (1.0 / s - 1.0);
    }
    trims[cor[j]] = trim;
  }
  return trims;
}

namespace {

// The finger count of one chord with `usable` mm between its trims.
long long finger_count(double usable, double w, double minf) {
  if (w == 0.0) throw std::invalid_argument("finger width 0: division by zero");
  // For usable = 100 and w = 30 this rounds to 3 fingers. If minf is 35, they would be only 33.3
  // wide, so the count drops to 2.
  long long nf = std::max(1LL, round_int(usable / w));
  if (nf > 1 && usable / static_cast<double>(nf) < minf) {
    // Lowering nf one at a time stops at the largest count whose fingers are still minf wide
    // (minf > 0 here); start next to it, so that a tiny w costs no long walk.
    const double q = usable / minf;
    long long j = q >= static_cast<double>(nf - 1) ? nf - 1 : std::max(1LL, floor_int(q));
    // These two walks correct a starting count that floating-point division has put slightly too
    // high or too low, without ever going below 1 or reaching the original nf.
    while (j > 1 && usable / static_cast<double>(j) < minf)
      --j;
    while (j + 1 < nf && usable / static_cast<double>(j + 1) >= minf)
      ++j;
    nf = j;
  }
  return nf;
}

// One chord from a to b, base point `trim` along it; s runs along the chord, lift outward.
struct EdgeFrame {
  double ux, uy, nx, ny, bx, by;
  Coord P(double s, double lift = 0.0) const {
    return {bx + s * ux + lift * nx, by + s * uy + lift * ny};
  }
};

}  // namespace

Geometry _fj_polygon(const Geometry& poly, double t, double w, double minf, double k,
                     double min_angle, bool slots, bool corner_clearance, bool start_tooth) {
  const std::vector<Coord> pts = _ring_pts(poly.exterior_ring());
  if (pts.size() < 3) return poly;
  const std::vector<std::size_t> cor = _fj_corners(pts, min_angle);
  // A counterclockwise bottom edge runs along (1, 0), so its normal becomes (0, -1), away from the
  // interior. Teeth use a positive lift along it, slots a negative one.
  if (cor.size() < 2) return poly;
  // The normal points out of the polygon whichever way the ring runs.
  const double out_sign = _signed_area(pts) > 0.0 ? 1.0 : -1.0;
  const std::map<std::size_t, double> trims = _fj_edge_trims(pts, cor, k, corner_clearance);
  auto trim_at = [&](std::size_t v) {
    auto it = trims.find(v);
    return it == trims.end() ? 0.0 : it->second;
  };

  const std::size_t m = cor.size();
  const double half_k = k > 0.0 ? 0.5 * k : 0.0;
  geo::Coords ring;
  GeometryList slot_holes;
  long long fingers = 0;
  for (std::size_t e = 0; e < m; ++e) {
    const std::size_t ia = cor[e];
    const std::size_t ib = cor[(e + 1) % m];
    const Coord A = pts[ia];
    const Coord B = pts[ib];
    const double L = std::hypot(B.x - A.x, B.y - A.y);
    if (L < 1e-9) continue;
    const double ux = (B.x - A.x) / L;
    const double uy = (B.y - A.y) / L;
    const double t1 = trim_at(ia);
    const double Lu = L - t1 - trim_at(ib);
    // The chord must hold two minimum fingers after both trims. Throwing here abandons the whole
    // call, including polygons already finished by fingerjoint.
    if (Lu < 2.0 * minf) throw std::invalid_argument("Bad shapes or parameters! Cannot process.");
    const long long nf = finger_count(Lu, w, minf);
    fingers += nf;
    // The running total covers all edges so far and is checked before this edge's fingers are
    // built, so an excessive request stops early.
    check_items(fingers, "_fj_polygon fingers");
    const double fw = Lu / static_cast<double>(nf);
    const EdgeFrame f{ux, uy, out_sign * uy, -out_sign * ux, A.x + t1 * ux, A.y + t1 * uy};

    ring.push_back(A);
    if (t1 > 1e-9) ring.push_back(f.P(0.0));
    for (long long fi = 0; fi < nf; ++fi) {
      // Even positions are used when start_tooth is true, odd ones otherwise; a chord with a
      // single finger therefore gets nothing when start_tooth is false.
      if ((fi % 2 == 0) != start_tooth) continue;
      const double s0 = static_cast<double>(fi) * fw;
      const double s1 = static_cast<double>(fi + 1) * fw;
      if (slots) {
        // A slot widens by k at each end but is clamped to the usable chord, while a tooth narrows
        // by half_k at each end. With fw = 10 and k = 0.2, an inner slot is 10.4 long and a tooth
        // 9.8.
        const double g0 = std::max(0.0, s0 - k);
        const double g1 = std::min(Lu, s1 + k);
        slot_holes.push_back(geo::polygon({f.P(g0, 0.0), f.P(g1, 0.0), f.P(g1, -t), f.P(g0, -t)}));
        continue;
      }
      double a0 = s0 + half_k;
      double a1 = s1 - half_k;
      // A finger no wider than k would collapse or turn inside out, so it keeps its full width.
      if (a1 <= a0) {
        a0 = s0;
        a1 = s1;
      }
      ring.insert(ring.end(), {f.P(a0, 0.0), f.P(a0, t), f.P(a1, t), f.P(a1, 0.0)});
    }
    // Ends the usable stretch; corner B itself is added when the next chord starts.
    ring.push_back(f.P(Lu, 0.0));
  }

  if (ring.size() < 3) return poly;
  if (slots) {
    if (slot_holes.empty()) return poly;
    return geo::difference(poly, geo::unary_union(slot_holes));
  }
  std::vector<geo::Coords> interiors;
  for (const Geometry& hole : poly.interior_rings())
    interiors.push_back(hole.coords());
  Geometry res = geo::polygon(ring, interiors);
  // A zero-distance buffer rebuilds an outline whose teeth cross each other or a hole; if nothing
  // is left, the input polygon is returned.
  if (!res.is_valid()) res = geo::buffer(res, 0.0);
  return res.is_empty() ? poly : res;
}

GeometryList fingerjoint(const GeometryList& parts, double thickness, double finger_width,
                         const FingerjointOptions& o) {
  // Both size checks live here, so a direct call to _fj_polygon bypasses them.
  if (finger_width < o.min_finger)
    throw std::invalid_argument(common::strprintf(
        "Finger width must be >= min finger (%.3f < %.3f)", finger_width, o.min_finger));
  if (thickness <= 2.0 * o.kerf)
    throw std::invalid_argument(
        common::strprintf("Thickness must be > 2*kerf (%.3f <= %.3f)", thickness, 2.0 * o.kerf));
  GeometryList out;
  // Results are gathered per polygon rather than per part, so indexes in out need not match those
  // in parts.
  for (const Geometry& g : parts)
    for (const Geometry& poly : _as_polys(g))
      out.push_back(_fj_polygon(poly, thickness, finger_width, o.min_finger, o.kerf, o.min_angle,
                                o.create_slots, o.corner_clearance, o.start_tooth));
  return out;
}

}  // namespace kd_tools
