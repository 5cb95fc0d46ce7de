#include "optimizer/exact_fit.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "optimizer/collision.hpp"
#include "optimizer/final_check.hpp"
#include "optimizer/primitives.hpp"

namespace optimizer::detail {

namespace {

constexpr double TWO_PI = 2 * std::numbers::pi;
// Directions and corner angles closer than this (radians) count as the same.
constexpr double ANGLE_TOLERANCE = 1e-7;
// Of the free corners leftmost along the strip, this many are compared, and the one that the
// fewest pieces fit is filled first: a corner no piece fits ends the branch early.
constexpr std::size_t CORNERS_COMPARED = 3;

double norm_angle(double a) {
  a = std::fmod(a, TWO_PI);
  return a < 0 ? a + TWO_PI : a;
}

double direction(Point from, Point to) {
  return norm_angle(std::atan2(to.y - from.y, to.x - from.x));
}

// The counter-clockwise turn from direction a to direction b, in [0, 2 pi).
double turn(double a, double b) {
  return norm_angle(b - a);
}

bool same_direction(double a, double b) {
  const double d = turn(a, b);
  return d < ANGLE_TOLERANCE || d > TWO_PI - ANGLE_TOLERANCE;
}

// A corner of the space left free: the free sector turns counter-clockwise from the direction
// `ray` through `angle` (less than a half turn) about the point `at`.
struct Corner {
  Point at;
  double ray = 0, angle = 0;
};

// A point where placed pieces meet and some space around it is still free, with the free
// sectors that are corners.
struct Open {
  Point at;
  std::vector<Corner> corners;
};

// One vertex of a shape: the direction of the edge that leaves it, and the shape's angle there.
struct Vertex {
  double out = 0, angle = 0;
};

struct Placed {
  int type = 0, orient = 0;
  Point at;
  std::vector<Point> ring;    // moved into place
  std::vector<Point> probes;  // points just inside the ring, near each vertex and edge
  Box box;
};

class Assembly {
 public:
  Assembly(const Problem& p, std::int64_t nodes,
           std::optional<std::chrono::steady_clock::time_point> deadline, std::stop_token stop)
      : p_(p), nodes_(nodes), deadline_(deadline), stop_(std::move(stop)) {
    double area = 0;
    left_.assign(p.types.size(), 0);
    for (const Piece& piece : p.pieces) {
      area += p.types[static_cast<std::size_t>(piece.type)].area;
      ++left_[static_cast<std::size_t>(piece.type)];
    }
    length_ = area / p.height;
    const double scale = std::max(length_, p.height);
    tol_ = 1e-9 * scale;
    probe_ = 1e-6 * scale;
    frame_ = {{0, 0}, {length_, 0}, {length_, p.height}, {0, p.height}};
    // Jobs of thousands of types take a while here: a set-up cut short fails the search.
    for (const ItemType& t : p.types) {
      if (expired()) break;
      std::vector<std::vector<Vertex>> per_shape;
      for (const Shape& s : t.shapes) {
        std::vector<Vertex> vs;
        const std::size_t n = s.pts.size();
        for (std::size_t i = 0; i < n; ++i) {
          const Point prev = s.pts[(i + n - 1) % n], v = s.pts[i], next = s.pts[(i + 1) % n];
          const double out = direction(v, next);
          vs.push_back({out, turn(out, direction(v, prev))});
        }
        per_shape.push_back(std::move(vs));
      }
      vertices_.push_back(std::move(per_shape));
    }
  }

  // Whether the pieces fill the frame; their poses are then in `placed_`.
  bool solve() {
    if (vertices_.size() < p_.types.size()) return false;
    // Rings simplified for the search cover more than the pieces: they cannot fit exactly.
    for (const ItemType& t : p_.types)
      for (const Shape& s : t.shapes)
        if (std::abs(signed_area(s.pts) - t.area) > 1e-9 * t.area) return false;
    std::vector<Open> open;
    for (const Point& c : frame_)
      if (Open o = open_at(c); !o.corners.empty()) open.push_back(std::move(o));
    return fill(open);
  }

  Layout layout() const;

 private:
  // Whether a stop was asked for or the deadline has passed; once so, for good.
  bool expired() {
    if (!expired_)
      expired_ =
          stop_.stop_requested() || (deadline_ && std::chrono::steady_clock::now() >= *deadline_);
    return expired_;
  }
  bool out_of_budget() { return ++tried_ > nodes_ || expired(); }

  bool near(Point a, Point b) const {
    return std::abs(a.x - b.x) <= tol_ && std::abs(a.y - b.y) <= tol_;
  }

  // The directions of the edges (of the frame and of the placed pieces) that leave `at`.
  void rays_from(const std::vector<Point>& ring, Point at, std::vector<double>& out) const {
    const std::size_t n = ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = ring[i], b = ring[(i + 1) % n];
      if (near(at, a))
        out.push_back(direction(a, b));
      else if (near(at, b))
        out.push_back(direction(b, a));
      else if (point_segment_sq(at, a, b) <= tol_ * tol_) {
        out.push_back(direction(a, b));
        out.push_back(direction(b, a));
      }
    }
  }

  bool free_point(Point q) const {
    if (!(q.x > 0 && q.x < length_ && q.y > 0 && q.y < p_.height)) return false;
    for (const Placed& pl : placed_)
      if (q.x >= pl.box.x0 && q.x <= pl.box.x1 && q.y >= pl.box.y0 && q.y <= pl.box.y1 &&
          inside_ring(pl.ring, q))
        return false;
    return true;
  }

  // The free sectors about `at`: between each two neighbouring directions of the edges that
  // leave it, free when a point just off `at` halfway between them is.
  Open open_at(Point at) const {
    thread_local std::vector<double> rays;
    rays.clear();
    rays_from(frame_, at, rays);
    for (const Placed& pl : placed_)
      if (at.x >= pl.box.x0 - tol_ && at.x <= pl.box.x1 + tol_ && at.y >= pl.box.y0 - tol_ &&
          at.y <= pl.box.y1 + tol_)
        rays_from(pl.ring, at, rays);
    Open out{at, {}};
    bool any_free = false;
    std::sort(rays.begin(), rays.end());
    rays.erase(std::unique(rays.begin(), rays.end(),
                           [](double a, double b) { return b - a < ANGLE_TOLERANCE; }),
               rays.end());
    if (rays.size() > 1 && TWO_PI - rays.back() + rays.front() < ANGLE_TOLERANCE) rays.pop_back();
    if (rays.empty()) return out;
    for (std::size_t k = 0; k < rays.size(); ++k) {
      const double from = rays[k];
      const double angle = rays.size() == 1 ? TWO_PI : turn(from, rays[(k + 1) % rays.size()]);
      const double mid = from + angle / 2;
      if (!free_point({at.x + probe_ * std::cos(mid), at.y + probe_ * std::sin(mid)})) continue;
      any_free = true;
      if (angle < std::numbers::pi - ANGLE_TOLERANCE) out.corners.push_back({at, from, angle});
    }
    // A point with free space about it but no corner stays open: pieces placed later may make
    // one there.
    if (any_free && out.corners.empty()) out.corners.push_back({at, 0, -1});
    return out;
  }

  Placed make_placed(int type, int orient, Point at) const {
    const Shape& s =
        p_.types[static_cast<std::size_t>(type)].shapes[static_cast<std::size_t>(orient)];
    Placed pl{type, orient, at, {}, {}, moved(s.box, at)};
    const std::size_t n = s.pts.size();
    for (const Point& q : s.pts)
      pl.ring.push_back({q.x + at.x, q.y + at.y});
    const auto& vs = vertices_[static_cast<std::size_t>(type)][static_cast<std::size_t>(orient)];
    for (std::size_t i = 0; i < n; ++i) {
      // Just inside the vertex, along the bisector of its angle, and just inside each edge's
      // middle.
      const double bisector = vs[i].out + vs[i].angle / 2;
      pl.probes.push_back(
          {pl.ring[i].x + probe_ * std::cos(bisector), pl.ring[i].y + probe_ * std::sin(bisector)});
      const Point a = pl.ring[i], b = pl.ring[(i + 1) % n];
      const double len = std::hypot(b.x - a.x, b.y - a.y);
      if (len > 0)
        pl.probes.push_back({(a.x + b.x) / 2 - (b.y - a.y) / len * probe_,
                             (a.y + b.y) / 2 + (b.x - a.x) / len * probe_});
    }
    return pl;
  }

  // Whether the interiors of the two rings overlap by more than the probes' depth: edges that
  // cross properly, or a probe of one inside the other. Rings that only touch pass.
  bool overlap(const Placed& a, const Placed& b) const {
    if (a.box.x1 <= b.box.x0 + tol_ || b.box.x1 <= a.box.x0 + tol_ || a.box.y1 <= b.box.y0 + tol_ ||
        b.box.y1 <= a.box.y0 + tol_)
      return false;
    const std::size_t na = a.ring.size(), nb = b.ring.size();
    for (std::size_t i = 0; i < na; ++i) {
      const Point p = a.ring[i], q = a.ring[(i + 1) % na];
      const double lpq = std::hypot(q.x - p.x, q.y - p.y);
      for (std::size_t j = 0; j < nb; ++j) {
        const Point r = b.ring[j], s = b.ring[(j + 1) % nb];
        const double lrs = std::hypot(s.x - r.x, s.y - r.y);
        const double o1 = cross(p, q, r) / lpq, o2 = cross(p, q, s) / lpq;
        const double o3 = cross(r, s, p) / lrs, o4 = cross(r, s, q) / lrs;
        if (((o1 > tol_ && o2 < -tol_) || (o1 < -tol_ && o2 > tol_)) &&
            ((o3 > tol_ && o4 < -tol_) || (o3 < -tol_ && o4 > tol_)))
          return true;
      }
    }
    for (const Point& q : a.probes)
      if (inside_ring(b.ring, q)) return true;
    for (const Point& q : b.probes)
      if (inside_ring(a.ring, q)) return true;
    return false;
  }

  bool within_frame(const Box& b) const {
    return b.x0 >= -tol_ && b.y0 >= -tol_ && b.x1 <= length_ + tol_ && b.y1 <= p_.height + tol_;
  }

  bool fits(const Placed& c) const {
    return std::none_of(placed_.begin(), placed_.end(),
                        [&](const Placed& b) { return overlap(c, b); });
  }

  // The pieces that fit into the corner: a vertex of the piece at the corner's point, the edge
  // leaving it along the corner's ray, its angle no wider than the corner's. Pieces that fill
  // the whole corner first, then the larger.
  std::vector<Placed> candidates(const Corner& c) {
    struct Scored {
      Placed placed;
      bool whole;
      double area;
    };
    std::vector<Scored> found;
    for (std::size_t t = 0; t < p_.types.size(); ++t) {
      // Jobs of many types take a while per corner.
      if (expired()) return {};
      if (left_[t] == 0) continue;
      const ItemType& type = p_.types[t];
      for (std::size_t o = 0; o < type.shapes.size(); ++o) {
        const auto& vs = vertices_[t][o];
        for (std::size_t i = 0; i < vs.size(); ++i) {
          if (!same_direction(vs[i].out, c.ray) || vs[i].angle > c.angle + ANGLE_TOLERANCE)
            continue;
          const Point& v = type.shapes[o].pts[i];
          const Point at{c.at.x - v.x, c.at.y - v.y};
          if (!within_frame(moved(type.shapes[o].box, at))) continue;
          Placed pl = make_placed(static_cast<int>(t), static_cast<int>(o), at);
          if (!fits(pl)) continue;
          found.push_back({std::move(pl), vs[i].angle > c.angle - ANGLE_TOLERANCE, type.area});
        }
      }
    }
    std::stable_sort(found.begin(), found.end(), [](const Scored& a, const Scored& b) {
      if (a.whole != b.whole) return a.whole;
      return a.area > b.area;
    });
    std::vector<Placed> out;
    for (Scored& s : found)
      out.push_back(std::move(s.placed));
    return out;
  }

  bool fill(const std::vector<Open>& open) {
    if (placed_.size() == p_.pieces.size()) return true;
    if (out_of_budget()) return false;
    // The free corners, leftmost first (lowest on ties).
    std::vector<const Corner*> corners;
    for (const Open& o : open)
      for (const Corner& c : o.corners)
        if (c.angle >= 0) corners.push_back(&c);
    std::sort(corners.begin(), corners.end(), [this](const Corner* a, const Corner* b) {
      if (std::abs(a->at.x - b->at.x) > tol_) return a->at.x < b->at.x;
      return a->at.y < b->at.y;
    });
    if (corners.empty()) return false;
    std::vector<Placed> best;
    bool first = true;
    for (std::size_t k = 0; k < corners.size() && k < CORNERS_COMPARED; ++k) {
      std::vector<Placed> got = candidates(*corners[k]);
      if (got.empty()) return false;
      if (first || got.size() < best.size()) best = std::move(got);
      first = false;
    }
    for (Placed& pl : best) {
      const Box grown{pl.box.x0 - tol_, pl.box.y0 - tol_, pl.box.x1 + tol_, pl.box.y1 + tol_};
      const auto t = static_cast<std::size_t>(pl.type);
      const std::vector<Point> ring = pl.ring;
      placed_.push_back(std::move(pl));
      --left_[t];
      // The points near the new piece are looked at again; its own vertices join them.
      std::vector<Open> next;
      for (const Open& o : open) {
        const Point q = o.at;
        if (q.x < grown.x0 || q.x > grown.x1 || q.y < grown.y0 || q.y > grown.y1) {
          next.push_back(o);
          continue;
        }
        if (Open again = open_at(q); !again.corners.empty()) next.push_back(std::move(again));
      }
      for (const Point& q : ring) {
        const bool known =
            std::any_of(next.begin(), next.end(), [&](const Open& o) { return near(o.at, q); });
        if (known) continue;
        if (Open o = open_at(q); !o.corners.empty()) next.push_back(std::move(o));
      }
      if (fill(next)) return true;
      ++left_[t];
      placed_.pop_back();
      if (tried_ > nodes_ || expired_) return false;
    }
    return false;
  }

  const Problem& p_;
  std::int64_t nodes_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::stop_token stop_;
  std::int64_t tried_ = 0;
  bool expired_ = false;
  double length_ = 0, tol_ = 0, probe_ = 0;
  std::vector<Point> frame_;
  std::vector<std::vector<std::vector<Vertex>>> vertices_;  // by type, orientation, vertex
  std::vector<int> left_;                                   // pieces of each type not placed
  std::vector<Placed> placed_;
};

Layout Assembly::layout() const {
  // Each piece moves away from the strip's bottom left corner by a tiny share of where its
  // centre lies, so that pieces that touch come apart by about that share of the distance
  // between their centres: the touch gap at least. The top stays within the edge tolerance.
  const double share = 0.4 * EDGE_TOLERANCE / p_.height;
  std::vector<std::vector<std::size_t>> of_type(p_.types.size());
  for (std::size_t i = p_.pieces.size(); i-- > 0;)
    of_type[static_cast<std::size_t>(p_.pieces[i].type)].push_back(i);
  Layout out(p_.pieces.size());
  for (const Placed& pl : placed_) {
    const double area = signed_area(pl.ring);
    Point c{0, 0};
    const std::size_t n = pl.ring.size();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = pl.ring[i], b = pl.ring[(i + 1) % n];
      const double w = a.x * b.y - b.x * a.y;
      c = {c.x + (a.x + b.x) * w, c.y + (a.y + b.y) * w};
    }
    c = {c.x / (6 * area), c.y / (6 * area)};
    auto& pieces = of_type[static_cast<std::size_t>(pl.type)];
    out[pieces.back()] = {pl.orient, {pl.at.x + share * c.x, pl.at.y + share * c.y}};
    pieces.pop_back();
  }
  return out;
}

}  // namespace

std::optional<Layout> exact_fit(const Problem& p, std::int64_t nodes,
                                std::optional<std::chrono::steady_clock::time_point> deadline,
                                std::stop_token stop) {
  // With a separation the pieces cannot touch, so they fill no strip completely.
  if (p.gap > p.touch || p.pieces.empty()) return std::nullopt;
  Assembly a(p, nodes, deadline, std::move(stop));
  if (!a.solve()) return std::nullopt;
  Layout l = a.layout();
  if (!layout_fits(p, l)) return std::nullopt;
  return l;
}

}  // namespace optimizer::detail
