#include "geometry/crossings.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace geo {

namespace {

struct Segment {
  Point a, b;
  double x0, x1, y0, y1;
  std::size_t index;  // position along the ring
};

// Sign of the turn from a→b to a→c: 1 left, -1 right, 0 in line.
int turn(Point a, Point b, Point c) {
  const double cross = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
  return (cross > 0) - (cross < 0);
}

// c lies in the box of a and b (used once c is known to be in line with them).
bool within_box(Point a, Point b, Point c) {
  return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y &&
         c.y <= std::max(a.y, b.y);
}

// Whether the segments meet; with `crossing_only`, only when each crosses the other's line.
bool meet(const Segment& s, const Segment& t, bool crossing_only) {
  const int d1 = turn(s.a, s.b, t.a), d2 = turn(s.a, s.b, t.b);
  const int d3 = turn(t.a, t.b, s.a), d4 = turn(t.a, t.b, s.b);
  if (d1 * d2 < 0 && d3 * d4 < 0) return true;
  if (crossing_only) return false;
  return (d1 == 0 && within_box(s.a, s.b, t.a)) || (d2 == 0 && within_box(s.a, s.b, t.b)) ||
         (d3 == 0 && within_box(t.a, t.b, s.a)) || (d4 == 0 && within_box(t.a, t.b, s.b));
}

std::size_t meetings(const Coords& ring, std::size_t limit, bool crossing_only) {
  Coords pts;
  pts.reserve(ring.size());
  for (const Point& p : ring)
    if (pts.empty() || !(p == pts.back())) pts.push_back(p);
  while (pts.size() > 1 && pts.back() == pts.front())
    pts.pop_back();
  const std::size_t n = pts.size();
  if (n < 4) return 0;

  std::vector<Segment> segs(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = pts[i], b = pts[(i + 1) % n];
    segs[i] = {a, b, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y),
               i};
  }
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(), [&](std::size_t i, std::size_t j) {
    return segs[i].x0 < segs[j].x0 || (segs[i].x0 == segs[j].x0 && i < j);
  });

  auto neighbours = [n](std::size_t i, std::size_t j) {
    const std::size_t d = i > j ? i - j : j - i;
    return d == 1 || d == n - 1;
  };
  std::size_t count = 0;
  std::vector<std::size_t> active;
  for (std::size_t k : order) {
    const Segment& s = segs[k];
    // Segments that end left of this one's start meet none of the rest.
    std::erase_if(active, [&](std::size_t j) { return segs[j].x1 < s.x0; });
    for (std::size_t j : active) {
      const Segment& t = segs[j];
      if (t.y1 < s.y0 || s.y1 < t.y0 || neighbours(j, k) || !meet(s, t, crossing_only)) continue;
      if (++count > limit) return count;
    }
    active.push_back(k);
  }
  return count;
}

}  // namespace

std::size_t self_crossings(const Coords& ring, std::size_t limit) {
  return meetings(ring, limit, false);
}

bool crosses_itself(const Coords& ring) {
  return meetings(ring, 0, true) > 0;
}

}  // namespace geo
