#include "optimizer/shape.hpp"

#include "optimizer/primitives.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace optimizer {

Point rotate(Point p, double degrees) {
  return detail::Turn(degrees)(p);
}

}  // namespace optimizer

namespace optimizer::detail {

Turn::Turn(double degrees) {
  const double a = degrees * std::numbers::pi / 180.0;
  c_ = std::cos(a);
  s_ = std::sin(a);
  if (std::abs(c_) < 2.5e-16) c_ = 0.0;
  if (std::abs(s_) < 2.5e-16) s_ = 0.0;
}

double signed_area(const std::vector<Point>& ring) {
  double sum = 0;
  const std::size_t n = ring.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& a = ring[i];
    const Point& b = ring[(i + 1) % n];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum / 2.0;
}

Box bounds(const std::vector<Point>& ring) {
  Box b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const Point& p : ring) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

std::vector<Point> clean_ring(const std::vector<Point>& ring, const std::string& what) {
  std::vector<Point> out;
  out.reserve(ring.size());
  for (const Point& p : ring) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      throw InvalidInput(what + " has a coordinate that is not a finite number");
    if (!out.empty() && out.back().x == p.x && out.back().y == p.y) continue;
    out.push_back(p);
  }
  while (out.size() > 1 && out.front().x == out.back().x && out.front().y == out.back().y)
    out.pop_back();
  const double area = out.size() >= 3 ? signed_area(out) : 0.0;
  if (!(std::abs(area) > 0.0)) throw InvalidInput(what + " has no area");
  if (area < 0) std::reverse(out.begin(), out.end());
  return out;
}

std::vector<Point> convex_hull(std::vector<Point> pts) {
  std::sort(pts.begin(), pts.end(),
            [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (pts.size() < 3) return pts;
  std::vector<Point> hull(2 * pts.size());
  std::size_t k = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
      --k;
    hull[k++] = pts[i];
  }
  for (std::size_t i = pts.size() - 1, t = k + 1; i-- > 0;) {
    while (k >= t && cross(hull[k - 2], hull[k - 1], pts[i]) <= 0)
      --k;
    hull[k++] = pts[i];
  }
  hull.resize(k - 1);
  return hull;
}

std::vector<double> min_area_rect_angles(const std::vector<Point>& ring) {
  // Rotating calipers: for each hull edge in turn, the points farthest along it, back along it
  // and away from it only move forwards around the hull.
  const std::vector<Point> hull = convex_hull(ring);
  const std::size_t n = hull.size();
  double best_area = std::numeric_limits<double>::infinity();
  double best_theta = 0;
  if (n >= 3) {
    auto at = [&hull, n](std::size_t i) -> const Point& { return hull[i % n]; };
    auto dot = [](Point a, Point b) { return a.x * b.x + a.y * b.y; };
    auto minus = [](Point a, Point b) { return Point{a.x - b.x, a.y - b.y}; };
    std::size_t front = 1, top = 1, back = 1;
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = at(i);
      const Point u = minus(at(i + 1), a);
      if (i == 0) front = top = back = 1;
      front = std::max(front, i + 1);
      while (dot(minus(at(front + 1), at(front)), u) > 0)
        ++front;
      top = std::max(top, front);
      while (cross(a, at(i + 1), at(top + 1)) >= cross(a, at(i + 1), at(top)) && top < i + n)
        ++top;
      back = std::max(back, top);
      while (dot(minus(at(back + 1), at(back)), u) < 0 && back < i + n)
        ++back;
      const double len2 = dot(u, u);
      const double width = dot(minus(at(front), a), u) - dot(minus(at(back), a), u);
      const double area = width * cross(a, at(i + 1), at(top)) / len2;
      if (area < best_area * (1 - 1e-12)) {
        best_area = area;
        best_theta = std::atan2(u.y, u.x);
      }
    }
  }
  std::vector<double> angles;
  const double base = -best_theta * 180.0 / std::numbers::pi;
  for (int k = 0; k < 4; ++k) {
    double a = std::fmod(base + 90.0 * k, 360.0);
    if (a < 0) a += 360.0;
    if (a >= 360.0) a -= 360.0;
    angles.push_back(a);
  }
  return angles;
}

namespace {

// Radius of the largest circle at p that stays inside the ring; -1 outside it.
double ring_clearance(const std::vector<Point>& ring, Point p) {
  if (!inside_ring(ring, p)) return -1;
  double d2 = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < ring.size(); ++i) {
    const Point& a = ring[i];
    const Point& b = ring[i + 1 < ring.size() ? i + 1 : 0];
    // An edge whose bounds lie farther than the nearest edge so far cannot be nearer; the
    // margin keeps rounding from skipping one that is.
    const double dx =
        std::max(std::min(a.x, b.x) - p.x, 0.0) + std::max(p.x - std::max(a.x, b.x), 0.0);
    const double dy =
        std::max(std::min(a.y, b.y) - p.y, 0.0) + std::max(p.y - std::max(a.y, b.y), 0.0);
    if ((dx * dx + dy * dy) * (1 - 1e-9) >= d2) continue;
    d2 = std::min(d2, point_segment_sq(p, a, b));
  }
  return std::sqrt(d2);
}

// That radius `d` at p, lowered to keep the circle outside the circles found.
double clear_of(const std::vector<Circle>& taken, Point p, double d) {
  if (d < 0) return d;
  for (const Circle& c : taken) {
    const double dx = p.x - c.c.x, dy = p.y - c.c.y, reach = d + c.r;
    // A circle farther than d + r away cannot lower d; most are, and hypot costs far more than
    // the squares (the margin keeps rounding from skipping one that would).
    if (dx * dx + dy * dy > reach * reach * (1 + 1e-9)) continue;
    d = std::min(d, std::hypot(dx, dy) - c.r);
  }
  return d;
}

double clearance(const std::vector<Point>& ring, const std::vector<Circle>& taken, Point p) {
  return clear_of(taken, p, ring_clearance(ring, p));
}

}  // namespace

std::vector<Circle> inscribed_circles(const std::vector<Point>& ring, int count, bool coarse) {
  const Box b = bounds(ring);
  const double w = b.x1 - b.x0, h = b.y1 - b.y0;
  // Grid points to try per circle: fewer for rings with many points, so that detailed outlines
  // do not eat into the search time.
  const double cells = coarse
                           ? COARSE_CELLS
                           : std::clamp(400000.0 / static_cast<double>(ring.size()), 100.0, 2500.0);
  const double cell =
      std::max(std::min(w, h) / std::sqrt(std::min(cells, 100.0)), std::sqrt(w * h / cells));
  // A sliver or a very long ring spans many cells along its length: no more than `cells` there
  // either, whatever its size.
  const int most = static_cast<int>(cells);
  const int nx = clamped_index(std::ceil(w / cell), 1, most);
  const int ny = clamped_index(std::ceil(h / cell), 1, most);
  // The grid points' distances to the ring, once: the circles found only lower them.
  std::vector<Point> grid;
  std::vector<double> to_ring;
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < ny; ++j) {
      grid.push_back({b.x0 + (i + 0.5) * w / nx, b.y0 + (j + 0.5) * h / ny});
      to_ring.push_back(ring_clearance(ring, grid.back()));
    }
  std::vector<Circle> found;
  for (int k = 0; k < count; ++k) {
    Circle best{{0, 0}, -1};
    for (std::size_t g = 0; g < grid.size(); ++g) {
      if (to_ring[g] <= best.r) continue;  // the circles found cannot raise it
      const double r = clear_of(found, grid[g], to_ring[g]);
      if (r > best.r) best = {grid[g], r};
    }
    if (best.r <= 0) break;
    // Pattern search from the best grid point, to a finer step than the grid's; in a hurry the
    // grid point serves.
    for (double step = cell / 2; !coarse && step > cell * 1e-3; step /= 2) {
      bool moved = true;
      while (moved) {
        moved = false;
        for (const Point d : {Point{step, 0}, Point{-step, 0}, Point{0, step}, Point{0, -step}}) {
          const Point p{best.c.x + d.x, best.c.y + d.y};
          const double r = clearance(ring, found, p);
          if (r > best.r) {
            best = {p, r};
            moved = true;
          }
        }
      }
    }
    if (!found.empty() && best.r < 0.1 * found.front().r) break;
    found.push_back(best);
  }
  return found;
}

Shape make_shape(const std::vector<Point>& ring, const std::vector<Point>& exact,
                 const std::vector<Circle>& poles, double angle) {
  Shape s;
  s.angle = angle;
  const Turn turn(angle);
  s.pts.reserve(ring.size());
  for (const Point& p : ring)
    s.pts.push_back(turn(p));
  s.exact.reserve(exact.size());
  for (const Point& p : exact)
    s.exact.push_back(turn(p));
  for (const Circle& c : poles) {
    s.poles.push_back({turn(c.c), c.r});
    s.pole_x.push_back(s.poles.back().c.x);
    s.pole_y.push_back(s.poles.back().c.y);
    s.pole_r.push_back(c.r);
  }
  for (std::size_t i = 0; i < s.pts.size(); ++i) {
    const Point& a = s.pts[i];
    const Point& b = s.pts[(i + 1) % s.pts.size()];
    const double len = std::hypot(b.x - a.x, b.y - a.y);
    s.normals.push_back(len > 0 ? Point{-(b.y - a.y) / len, (b.x - a.x) / len} : Point{0, 0});
    s.edge_box.push_back(
        {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)});
  }
  for (int axis = 0; axis < 2; ++axis) {
    std::vector<Shape::Across>& by = s.across[axis];
    for (std::size_t i = 0; i < s.pts.size(); ++i)
      by.push_back({axis == 0 ? s.pts[i].y : s.pts[i].x, i});
    std::sort(by.begin(), by.end(),
              [](const Shape::Across& a, const Shape::Across& b) { return a.v < b.v; });
  }
  s.box = bounds(s.exact);
  s.area = signed_area(s.pts);
  s.diameter = std::hypot(s.box.x1 - s.box.x0, s.box.y1 - s.box.y0);
  return s;
}

}  // namespace optimizer::detail
