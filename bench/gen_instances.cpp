#include "bench/gen_instances.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <stdexcept>

namespace bench {

namespace {

using optimizer::Point;
using Ring = std::vector<Point>;
using Rng = std::mt19937_64;

constexpr double PI = std::numbers::pi;
const std::vector<double> QUARTERS{0, 90, 180, 270};
const std::vector<double> HALVES{0, 180};

double uniform(Rng& rng, double lo, double hi) {
  return std::uniform_real_distribution<double>(lo, hi)(rng);
}
int integer(Rng& rng, int lo, int hi) {
  return std::uniform_int_distribution<int>(lo, hi)(rng);
}

double cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

double ring_area(const Ring& r) {
  double s = 0;
  for (std::size_t i = 0; i < r.size(); ++i) {
    const Point& a = r[i];
    const Point& b = r[(i + 1) % r.size()];
    s += a.x * b.y - b.x * a.y;
  }
  return s / 2;
}

// Whether two edges that share no point cross or touch: such rings are not simple. Edges are
// bucketed by x so that detailed rings are checked in about linear time.
bool simple(const Ring& r) {
  const std::size_t n = r.size();
  double x0 = 1e300, x1 = -1e300;
  for (const Point& p : r) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
  }
  const std::size_t buckets = std::max<std::size_t>(1, n / 8);
  const double step = (x1 - x0) / static_cast<double>(buckets) + 1e-12;
  std::vector<std::vector<std::size_t>> in(buckets);
  auto bucket = [&](double x) {
    return std::min(buckets - 1, static_cast<std::size_t>((x - x0) / step));
  };
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = r[i];
    const Point& b = r[(i + 1) % n];
    for (std::size_t k = bucket(std::min(a.x, b.x)); k <= bucket(std::max(a.x, b.x)); ++k)
      in[k].push_back(i);
  }
  for (const auto& list : in)
    for (std::size_t u = 0; u < list.size(); ++u)
      for (std::size_t v = u + 1; v < list.size(); ++v) {
        const std::size_t i = list[u], j = list[v];
        if ((i + 1) % n == j || (j + 1) % n == i) continue;
        const Point a = r[i], b = r[(i + 1) % n], c = r[j], d = r[(j + 1) % n];
        const double o1 = cross(a, b, c), o2 = cross(a, b, d);
        const double o3 = cross(c, d, a), o4 = cross(c, d, b);
        if (((o1 >= 0 && o2 <= 0) || (o1 <= 0 && o2 >= 0)) &&
            ((o3 >= 0 && o4 <= 0) || (o3 <= 0 && o4 >= 0)))
          return false;
      }
  return true;
}

// Appends the arc about c from angle a0 to a1 (radians, either way) in `n` steps, both ends
// included.
void arc(Ring& out, Point c, double r, double a0, double a1, int n) {
  for (int k = 0; k <= n; ++k) {
    const double a = a0 + (a1 - a0) * k / n;
    out.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
}

Ring circle(Point c, double r, int n) {
  Ring out;
  arc(out, c, r, 0, 2 * PI * (n - 1) / n, n - 1);
  return out;
}

// Every corner of the polygon rounded by an arc of radius `r` (less where the edges are short),
// `steps` segments per quarter turn.
Ring rounded(const Ring& poly, double r, int steps) {
  Ring out;
  const std::size_t n = poly.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
    const double la = std::hypot(a.x - b.x, a.y - b.y), lc = std::hypot(c.x - b.x, c.y - b.y);
    const Point u{(a.x - b.x) / la, (a.y - b.y) / la}, v{(c.x - b.x) / lc, (c.y - b.y) / lc};
    const double half = std::acos(std::clamp(u.x * v.x + u.y * v.y, -1.0, 1.0)) / 2;
    if (half > PI / 2 - 1e-3 || half < 1e-3) {
      out.push_back(b);
      continue;
    }
    const double d = std::min(r / std::tan(half), 0.45 * std::min(la, lc));
    const double rr = d * std::tan(half);
    Point bis{u.x + v.x, u.y + v.y};
    const double lb = std::hypot(bis.x, bis.y);
    bis = {bis.x / lb, bis.y / lb};
    const Point centre{b.x + bis.x * rr / std::sin(half), b.y + bis.y * rr / std::sin(half)};
    const Point t1{b.x + u.x * d, b.y + u.y * d}, t2{b.x + v.x * d, b.y + v.y * d};
    const double a1 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    double sweep = std::atan2(t2.y - centre.y, t2.x - centre.x) - a1;
    while (sweep > PI)
      sweep -= 2 * PI;
    while (sweep < -PI)
      sweep += 2 * PI;
    const int k = std::max(2, static_cast<int>(std::ceil(std::abs(sweep) / (PI / 2) * steps)));
    arc(out, centre, rr, a1, a1 + sweep, k);
  }
  return out;
}

// A closed Catmull-Rom spline through the control points, `per` points per span.
Ring spline(const Ring& ctrl, int per) {
  Ring out;
  const std::size_t n = ctrl.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point p0 = ctrl[(i + n - 1) % n], p1 = ctrl[i], p2 = ctrl[(i + 1) % n],
                p3 = ctrl[(i + 2) % n];
    for (int k = 0; k < per; ++k) {
      const double t = static_cast<double>(k) / per, t2 = t * t, t3 = t2 * t;
      auto blend = [&](double a, double b, double c, double d) {
        return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                      (-a + 3 * b - 3 * c + d) * t3);
      };
      out.push_back({blend(p0.x, p1.x, p2.x, p3.x), blend(p0.y, p1.y, p2.y, p3.y)});
    }
  }
  return out;
}

// Control points along the polygon's edges (`per_edge` per edge), each pushed off by up to
// `jitter` of the part's size: the outline of a cut piece drawn freehand.
Ring wobble(Rng& rng, const Ring& poly, int per_edge, double jitter) {
  double size = 0;
  for (const Point& p : poly)
    size = std::max(size, std::hypot(p.x, p.y));
  Ring out;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point a = poly[i], b = poly[(i + 1) % poly.size()];
    for (int k = 0; k < per_edge; ++k) {
      const double t = static_cast<double>(k) / per_edge;
      const double j = k == 0 ? 0.3 : 1.0;  // corners stay closer to the drawing
      out.push_back({a.x + (b.x - a.x) * t + uniform(rng, -1, 1) * jitter * size * j,
                     a.y + (b.y - a.y) * t + uniform(rng, -1, 1) * jitter * size * j});
    }
  }
  return out;
}

Ring ccw(Ring r) {
  if (ring_area(r) < 0) std::reverse(r.begin(), r.end());
  return r;
}

// Retries `make` until it gives a simple ring.
Ring simple_ring(Rng& rng, const std::function<Ring(Rng&)>& make) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    Ring r = ccw(make(rng));
    if (simple(r)) return r;
  }
  throw std::runtime_error("generator made no simple ring in 50 attempts");
}

// ---- Garment pieces: smooth outlines of some hundreds of points.

Ring garment_piece(Rng& rng, int kind, double scale) {
  const double w = scale * uniform(rng, 0.5, 1.0), h = scale * uniform(rng, 0.8, 1.4);
  Ring base;
  switch (kind % 5) {
    case 0:  // front panel with a neckline
      base = {{0, 0},       {w, 0},        {w, h * 0.8},
              {w * 0.8, h}, {w * 0.55, h}, {w * 0.4, h * 0.85},
              {w * 0.2, h}, {0, h * 0.8}};
      break;
    case 1:  // sleeve: a bell
      base = {{0, 0},
              {w, 0},
              {w * 1.1, h * 0.5},
              {w * 0.75, h * 0.9},
              {w * 0.5, h},
              {w * 0.25, h * 0.9},
              {-w * 0.1, h * 0.5}};
      break;
    case 2:  // trouser leg: long and tapering
      base = {{0, 0}, {w * 0.6, 0}, {w * 0.8, h * 1.2}, {w * 0.45, h * 1.5}, {-w * 0.1, h * 1.4}};
      break;
    case 3:  // collar: a shallow crescent
      base = {{0, 0}, {w * 0.5, h * 0.12}, {w, 0}, {w, h * 0.2}, {w * 0.5, h * 0.3}, {0, h * 0.2}};
      break;
    default:  // yoke or pocket: a trapezoid
      base = {{0, 0}, {w, 0}, {w * 0.85, h * 0.5}, {w * 0.15, h * 0.5}};
  }
  const int per = integer(rng, 40, 110);
  return spline(wobble(rng, base, 2, 0.025), per / 2);
}

// ---- Furniture and sheet-metal parts: straight edges with arcs.

Ring rounded_rect(Rng& rng, double w, double h) {
  return rounded({{0, 0}, {w, 0}, {w, h}, {0, h}}, uniform(rng, 0.05, 0.25) * std::min(w, h),
                 integer(rng, 6, 24));
}

// An upright with a curved front and a notch at the back.
Ring chair_side(Rng& rng, double s) {
  const Ring poly{{0, 0},
                  {s * 0.4, 0},
                  {s * 0.45, s * 0.45},
                  {s * 0.9, s * 0.5},
                  {s * 0.95, s * 0.6},
                  {s * 0.4, s * 0.62},
                  {s * 0.35, s * 1.4},
                  {s * 0.2, s * 1.4},
                  {s * 0.1, s * 0.6}};
  return rounded(poly, s * 0.05, integer(rng, 8, 20));
}

// A panel with an arched top.
Ring arched(Rng& rng, double w, double h) {
  Ring out{{0, 0}};
  arc(out, {w / 2, h}, w / 2, 0, PI, integer(rng, 60, 240));  // from (w, h) to (0, h)
  out.insert(out.begin() + 1, {w, 0});
  return out;
}

Ring l_bracket(Rng& rng, double a, double b, double t) {
  return rounded({{0, 0}, {a, 0}, {a, t}, {t, t}, {t, b}, {0, b}}, t * uniform(rng, 0.1, 0.4),
                 integer(rng, 2, 12));
}

Ring gusset(Rng& rng, double a, double b) {
  return rounded({{0, 0}, {a, 0}, {0, b}}, 0.08 * std::min(a, b), integer(rng, 2, 10));
}

Ring tee(Rng& rng, double w, double h, double t) {
  return rounded({{0, 0},
                  {w, 0},
                  {w, t},
                  {(w + t) / 2, t},
                  {(w + t) / 2, h},
                  {(w - t) / 2, h},
                  {(w - t) / 2, t},
                  {0, t}},
                 t * 0.15, integer(rng, 2, 8));
}

// A sector of a ring: a curved strip.
Ring arc_segment(Rng& rng, double r_out, double width, double sweep) {
  Ring out;
  const int n = integer(rng, 16, 120);
  arc(out, {0, 0}, r_out, 0, sweep, n);
  arc(out, {0, 0}, r_out - width, sweep, 0, n);
  return out;
}

// A rectangle with a half disc on one end.
Ring d_shape(Rng& rng, double w, double h) {
  Ring out{{0, 0}};
  arc(out, {w, h / 2}, h / 2, -PI / 2, PI / 2, integer(rng, 12, 90));  // (w, 0) to (w, h)
  out.push_back({0, h});
  return out;
}

Ring notched_plate(Rng& rng, double w, double h) {
  const double n = std::min(w, h) * uniform(rng, 0.15, 0.3);
  Ring poly{{n, 0}, {w, 0}, {w, h - n}, {w - n, h - n}, {w - n, h}, {0, h}, {0, n}, {n, n}};
  return rounded(poly, n * 0.2, integer(rng, 2, 10));
}

Ring trapezoid_slot(Rng& rng, double w, double h) {
  const double s = w * 0.15;
  return rounded({{0, 0},
                  {w, 0},
                  {w * 0.8, h},
                  {w / 2 + s / 2, h},
                  {w / 2 + s / 2, h * 0.6},
                  {w / 2 - s / 2, h * 0.6},
                  {w / 2 - s / 2, h},
                  {w * 0.2, h}},
                 s * 0.3, integer(rng, 2, 10));
}

Ring flange_outline(Rng& rng, double d) {
  return circle({d / 2, d / 2}, d / 2, integer(rng, 48, 180));
}

// One sheet-metal or furniture part of catalogue entry `kind`, about `s` across.
Ring catalogue(Rng& rng, int kind, double s) {
  switch (kind % 10) {
    case 0:
      return l_bracket(rng, s, s * uniform(rng, 0.5, 1.0), s * uniform(rng, 0.15, 0.3));
    case 1:
      return gusset(rng, s, s * uniform(rng, 0.5, 1.0));
    case 2:
      return tee(rng, s, s * uniform(rng, 0.6, 1.0), s * uniform(rng, 0.15, 0.3));
    case 3:
      return arc_segment(rng, s, s * uniform(rng, 0.15, 0.35), uniform(rng, 0.6, 1.8));
    case 4:
      return d_shape(rng, s * uniform(rng, 0.4, 1.0), s * uniform(rng, 0.3, 0.6));
    case 5:
      return notched_plate(rng, s, s * uniform(rng, 0.4, 0.9));
    case 6:
      return trapezoid_slot(rng, s, s * uniform(rng, 0.4, 0.8));
    case 7:
      return flange_outline(rng, s * 0.6);
    case 8:
      return rounded_rect(rng, s, s * uniform(rng, 0.2, 0.7));
    default:
      return chair_side(rng, s * 0.6);
  }
}

optimizer::Item item(std::string id, Ring ring, int demand, const std::vector<double>& orients) {
  ring.push_back(ring.front());
  return {std::move(id), std::move(ring), demand, orients};
}

GeneratedJob job(std::string family, std::string name, double height,
                 std::vector<optimizer::Item> items, std::optional<double> sep = std::nullopt) {
  GeneratedJob j{std::move(family), {std::move(name), height, std::move(items)}, sep, 0};
  j.length_bound = length_bound(j.instance);
  return j;
}

GeneratedJob garment(std::uint64_t seed, int types, double height, double scale) {
  Rng rng(seed);
  std::vector<optimizer::Item> items;
  for (int t = 0; t < types; ++t) {
    const double s = scale * uniform(rng, 0.5, 1.2);
    Ring r = simple_ring(rng, [&](Rng& g) { return garment_piece(g, t, s); });
    items.push_back(item("g" + std::to_string(t), std::move(r), integer(rng, 2, 8), HALVES));
  }
  return job("detailed", "garment" + std::to_string(seed % 100), height, std::move(items));
}

GeneratedJob furniture(std::uint64_t seed, int types, double height) {
  Rng rng(seed);
  std::vector<optimizer::Item> items;
  for (int t = 0; t < types; ++t) {
    const double s = uniform(rng, 200, 800);
    Ring r = simple_ring(rng, [&](Rng& g) {
      switch (t % 4) {
        case 0:
          return rounded_rect(g, s, s * uniform(g, 0.3, 0.8));
        case 1:
          return chair_side(g, s);
        case 2:
          return arched(g, s * 0.6, s * uniform(g, 0.5, 1.0));
        default:
          return spline(wobble(g, {{0, 0}, {s, 0}, {s, s * 0.4}, {0, s * 0.5}}, 3, 0.04),
                        integer(g, 20, 60));
      }
    });
    items.push_back(item("f" + std::to_string(t), std::move(r), integer(rng, 2, 8), HALVES));
  }
  return job("detailed", "furniture" + std::to_string(seed % 100), height, std::move(items));
}

GeneratedJob homogeneous(std::uint64_t seed, int types, int copies_lo, int copies_hi, double height,
                         double size) {
  Rng rng(seed);
  std::vector<optimizer::Item> items;
  std::vector<int> kinds{0, 1, 2, 3, 4, 5, 6, 8};
  std::shuffle(kinds.begin(), kinds.end(), rng);
  for (int t = 0; t < types; ++t) {
    const double s = size * uniform(rng, 0.6, 1.2);
    Ring r = simple_ring(rng, [&](Rng& g) { return catalogue(g, kinds[t % kinds.size()], s); });
    items.push_back(
        item("h" + std::to_string(t), std::move(r), integer(rng, copies_lo, copies_hi), QUARTERS));
  }
  return job("homogeneous", "homog" + std::to_string(seed % 100), height, std::move(items));
}

GeneratedJob sheet_metal(std::uint64_t seed, int types, double height, std::optional<double> sep) {
  Rng rng(seed);
  std::vector<optimizer::Item> items;
  for (int t = 0; t < types; ++t) {
    const double s = uniform(rng, 80, 600);
    const int kind = integer(rng, 0, 9);
    Ring r = simple_ring(rng, [&](Rng& g) { return catalogue(g, kind, s); });
    items.push_back(item("m" + std::to_string(t), std::move(r), integer(rng, 1, 6), QUARTERS));
  }
  return job("sheet metal", "metal" + std::to_string(seed % 100), height, std::move(items), sep);
}

// ---- Exact fits: a rectangle cut into pieces, so that the pieces fill the strip completely
// at the length of the rectangle.

// The convex ring cut by the line through c along d: the part left of the line and the part
// right of it, both counter-clockwise, sharing the two points where the line crosses the ring
// (the same numbers in both, so the parts fit exactly). `chord` gets those points in the order
// in which the left part runs along the cut. Empty parts when the line misses the ring.
std::pair<Ring, Ring> cut_convex(const Ring& poly, Point c, Point d,
                                 std::pair<Point, Point>& chord) {
  Ring left, right;
  std::vector<Point> crossings;
  const std::size_t n = poly.size();
  auto side = [&](Point p) { return d.x * (p.y - c.y) - d.y * (p.x - c.x); };
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = poly[i], b = poly[(i + 1) % n];
    const double sa = side(a), sb = side(b);
    if (sa >= 0) left.push_back(a);
    if (sa <= 0) right.push_back(a);
    if (sa == 0) crossings.push_back(a);
    if ((sa > 0 && sb < 0) || (sa < 0 && sb > 0)) {
      const double t = sa / (sa - sb);
      const Point x{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
      left.push_back(x);
      right.push_back(x);
      crossings.push_back(x);
    }
  }
  if (crossings.size() != 2 || left.size() < 3 || right.size() < 3) return {};
  auto crossing = [&](Point p) {
    return (p.x == crossings[0].x && p.y == crossings[0].y) ||
           (p.x == crossings[1].x && p.y == crossings[1].y);
  };
  for (std::size_t i = 0; i < left.size(); ++i)
    if (crossing(left[i]) && crossing(left[(i + 1) % left.size()]))
      chord = {left[i], left[(i + 1) % left.size()]};
  return {left, right};
}

bool inside_convex(const Ring& poly, Point p) {
  for (std::size_t i = 0; i < poly.size(); ++i)
    if (cross(poly[i], poly[(i + 1) % poly.size()], p) <= 0) return false;
  return true;
}

// Puts `p` into the ring right after point `after`.
void insert_after(Ring& r, Point after, Point p) {
  for (std::size_t i = 0; i < r.size(); ++i)
    if (r[i].x == after.x && r[i].y == after.y) {
      r.insert(r.begin() + static_cast<std::ptrdiff_t>(i) + 1, p);
      return;
    }
}

// A rectangle of `height` by `length` cut into `pieces` pieces: straight cuts across the largest
// parts at first; the last `bent` cuts have a kink, or two (a step like a puzzle piece's), so that
// some pieces are concave. Every cut leaves at least a quarter of the part on either side.
std::vector<Ring> cut_rectangle(Rng& rng, double height, double length, int pieces, int bent) {
  struct Part {
    Ring ring;
    bool convex;
  };
  std::vector<Part> parts{{{{0, 0}, {length, 0}, {length, height}, {0, height}}, true}};
  while (static_cast<int>(parts.size()) < pieces) {
    // One of the two largest convex parts.
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < parts.size(); ++i)
      if (parts[i].convex) order.push_back(i);
    if (order.empty()) throw std::runtime_error("no part left to cut");
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return ring_area(parts[a].ring) > ring_area(parts[b].ring);
    });
    const std::size_t pick = order[order.size() > 1 && integer(rng, 0, 2) == 0 ? 1 : 0];
    const Ring poly = parts[pick].ring;
    const double area = ring_area(poly);
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    Point mid{0, 0};
    for (const Point& p : poly) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
      x1 = std::max(x1, p.x);
      y1 = std::max(y1, p.y);
      mid = {mid.x + p.x / static_cast<double>(poly.size()),
             mid.y + p.y / static_cast<double>(poly.size())};
    }
    const bool kinked = static_cast<int>(parts.size()) >= pieces - bent;
    for (int attempt = 0;; ++attempt) {
      if (attempt == 200) throw std::runtime_error("generator found no cut in 200 attempts");
      // Across the longer side of the part's box, give or take 35 degrees, near its middle.
      const double across = (x1 - x0 > y1 - y0 ? PI / 2 : 0) + uniform(rng, -0.6, 0.6);
      const Point d{std::cos(across), std::sin(across)};
      const Point c{mid.x + uniform(rng, -0.15, 0.15) * (x1 - x0),
                    mid.y + uniform(rng, -0.15, 0.15) * (y1 - y0)};
      std::pair<Point, Point> chord;
      auto [left, right] = cut_convex(poly, c, d, chord);
      if (left.empty()) continue;
      const double la = ring_area(left), ra = ring_area(right);
      if (la < 0.25 * area || ra < 0.25 * area) continue;
      bool convex_left = true, convex_right = true;
      if (kinked) {
        // Kinks off the chord by up to a fifth of its length, into either part: the triangle
        // between the chord and a kink lies inside the convex part it goes into, so both parts
        // stay simple.
        const auto [p, q] = chord;
        const double len = std::hypot(q.x - p.x, q.y - p.y);
        const Point normal{(q.y - p.y) / len, -(q.x - p.x) / len};  // into the right part
        const int kinks = integer(rng, 1, 2);
        std::vector<Point> pts;  // along the cut from p to q
        for (int k = 1; k <= kinks; ++k) {
          const double t = static_cast<double>(k) / (kinks + 1) + uniform(rng, -0.08, 0.08);
          const double off = uniform(rng, 0.08, 0.2) * len * (k == 2 ? -1.0 : 1.0) *
                             (kinks == 1 && integer(rng, 0, 1) == 0 ? -1.0 : 1.0);
          pts.push_back(
              {p.x + (q.x - p.x) * t + normal.x * off, p.y + (q.y - p.y) * t + normal.y * off});
        }
        // The left part runs p to q along the cut, the right part q to p.
        Point after = p;
        for (const Point& k : pts) {
          insert_after(left, after, k);
          after = k;
        }
        after = q;
        for (auto it = pts.rbegin(); it != pts.rend(); ++it) {
          insert_after(right, after, *it);
          after = *it;
        }
        const bool within =
            std::all_of(pts.begin(), pts.end(), [&](Point k) { return inside_convex(poly, k); });
        if (!within || !simple(left) || !simple(right) || ring_area(left) < 0.2 * area ||
            ring_area(right) < 0.2 * area)
          continue;
        convex_left = convex_right = false;
      }
      parts[pick] = {std::move(left), convex_left};
      parts.push_back({std::move(right), convex_right});
      break;
    }
  }
  std::vector<Ring> out;
  for (Part& part : parts)
    out.push_back(std::move(part.ring));
  return out;
}

GeneratedJob exact_fit(std::uint64_t seed, double height, double length, int pieces, int bent,
                       const std::vector<double>& orients) {
  Rng rng(seed);
  std::vector<Ring> rings = cut_rectangle(rng, height, length, pieces, bent);
  // In a shuffled order, each part moved to its own origin as a drawing would give it.
  std::shuffle(rings.begin(), rings.end(), rng);
  std::vector<optimizer::Item> items;
  for (Ring& r : rings) {
    double x0 = 1e300, y0 = 1e300;
    for (const Point& p : r) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
    }
    for (Point& p : r)
      p = {p.x - x0, p.y - y0};
    items.push_back(item("x" + std::to_string(items.size()), std::move(r), 1, orients));
  }
  GeneratedJob j = job("exact fit", "exact" + std::to_string(seed % 100), height, std::move(items));
  j.length_bound = length;
  return j;
}

}  // namespace

double length_bound(const optimizer::StripPackingInstance& inst) {
  double area = 0, widest = 0;
  for (const optimizer::Item& it : inst.items) {
    Ring r = it.shape;
    area += std::abs(ring_area(r)) * it.demand;
    // The narrowest extent along the strip over the allowed orientations (all quarter and half
    // turns here, so the two box sides).
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const Point& p : r) {
      x0 = std::min(x0, p.x);
      x1 = std::max(x1, p.x);
      y0 = std::min(y0, p.y);
      y1 = std::max(y1, p.y);
    }
    bool turns = false;
    if (it.allowed_orientations)
      for (double a : *it.allowed_orientations)
        turns = turns || std::fmod(a, 180.0) != 0;
    widest = std::max(widest,
                      turns && y1 - y0 <= inst.strip_height ? std::min(x1 - x0, y1 - y0) : x1 - x0);
  }
  return std::max(area / inst.strip_height, widest);
}

std::vector<GeneratedJob> own_jobs() {
  std::vector<GeneratedJob> out;
  out.push_back(garment(101, 12, 1600, 420));
  out.push_back(garment(102, 16, 1500, 380));
  out.push_back(garment(103, 10, 1800, 500));
  out.push_back(furniture(201, 10, 1220));
  out.push_back(furniture(202, 14, 1830));
  out.push_back(homogeneous(301, 2, 40, 70, 1250, 300));
  out.push_back(homogeneous(302, 3, 25, 50, 1500, 280));
  out.push_back(homogeneous(303, 4, 20, 40, 1250, 220));
  out.push_back(homogeneous(304, 5, 20, 30, 1500, 250));
  out.push_back(homogeneous(305, 2, 60, 80, 1000, 180));
  out.push_back(sheet_metal(401, 20, 1500, std::nullopt));
  out.push_back(sheet_metal(402, 28, 1500, std::nullopt));
  out.push_back(sheet_metal(403, 24, 1250, 5.0));
  return out;
}

std::vector<GeneratedJob> exact_fit_jobs() {
  const std::vector<double> fixed{0};
  std::vector<GeneratedJob> out;
  out.push_back(exact_fit(501, 100, 100, 12, 4, fixed));
  out.push_back(exact_fit(502, 100, 150, 16, 6, fixed));
  out.push_back(exact_fit(503, 200, 300, 20, 8, fixed));
  out.push_back(exact_fit(504, 100, 100, 10, 4, HALVES));
  out.push_back(exact_fit(505, 500, 800, 24, 8, fixed));
  out.push_back(exact_fit(506, 100, 200, 18, 6, HALVES));
  out.push_back(exact_fit(507, 300, 300, 14, 5, QUARTERS));
  out.push_back(exact_fit(508, 1000, 1500, 30, 10, fixed));
  out.push_back(exact_fit(509, 100, 120, 8, 3, fixed));
  out.push_back(exact_fit(510, 250, 400, 22, 8, HALVES));
  return out;
}

optimizer::StripPackingInstance huge_outline(int points) {
  Ring r;
  for (int k = 0; k < points; ++k) {
    const double a = 2 * PI * k / points;
    const double rad = 300 + 30 * std::sin(12 * a) + 5 * std::sin(173 * a);
    r.push_back({rad * std::cos(a), rad * std::sin(a)});
  }
  std::vector<optimizer::Item> items{
      item("huge", std::move(r), 1, QUARTERS),
      item("sq", {{0, 0}, {60, 0}, {60, 60}, {0, 60}}, 20, QUARTERS)};
  return {"huge outline", 1000, std::move(items)};
}

optimizer::StripPackingInstance many_pieces(int pieces, int types) {
  Rng rng(777);
  std::vector<optimizer::Item> items;
  for (int t = 0; t < types; ++t) {
    const double s = uniform(rng, 20, 90);
    const int n = integer(rng, 5, 24);
    Ring r;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * PI * k / n;
      const double rad = s * uniform(rng, 0.4, 1.0);
      r.push_back({rad * std::cos(a) * 1.4, rad * std::sin(a)});
    }
    const int demand = pieces / types + (t < pieces % types ? 1 : 0);
    if (demand > 0) items.push_back(item("p" + std::to_string(t), std::move(r), demand, QUARTERS));
  }
  return {"many pieces", 1500, std::move(items)};
}

}  // namespace bench
