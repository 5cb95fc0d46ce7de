#include "geometry/crossings.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <queue>
#include <unordered_set>
#include <vector>

// The ring's segments are swept from left to right (points in the order of x, then y) with the
// segments under the sweep line kept in their order across it. Two segments that cross are next
// to each other in that order just before their crossing, so only neighbours are ever compared:
// n log n for a ring that does not cross itself, whatever its shape. When counting, a crossing
// found ahead swaps its two segments there; meetings at a vertex are read off the segments
// that pass through it.

namespace geo {

namespace {

// ---- Exact signs ---------------------------------------------------------------------------

// a + b as the rounded sum and its rounding error, which together are exact.
void two_sum(double a, double b, double& sum, double& error) {
  sum = a + b;
  const double b_part = sum - a;
  error = (a - (sum - b_part)) + (b - b_part);
}

// The sign of the sum of the terms, exactly: every addition keeps its rounding error as a
// further term, the terms stay ordered by size without overlapping bits, and the largest left
// decides the sign.
int exact_sign(const std::array<double, 12>& terms) {
  std::array<double, 12> parts{};
  std::size_t count = 0;
  for (double q : terms) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
      double sum = 0.0, error = 0.0;
      two_sum(q, parts[i], sum, error);
      q = sum;
      if (error != 0.0) parts[kept++] = error;
    }
    if (q != 0.0) parts[kept++] = q;
    count = kept;
  }
  if (count == 0) return 0;
  return parts[count - 1] > 0 ? 1 : -1;
}

// Sign of the turn from a→b to a→c: 1 left, -1 right, 0 in line; exact for every finite input
// whose products neither overflow nor underflow (the sweep scales the ring to make sure).
int orientation(Point a, Point b, Point c) {
  const double left = (a.x - c.x) * (b.y - c.y);
  const double right = (a.y - c.y) * (b.x - c.x);
  const double det = left - right;
  // Bound of the rounding error of the three operations above.
  const double bound = 3.3306690738754716e-16 * (std::abs(left) + std::abs(right));
  if (det > bound) return 1;
  if (-det > bound) return -1;
  // (b − a) × (c − a) written out as six products of the coordinates, each exact as a product
  // and its error.
  const double products[6][2] = {{b.x, c.y},  {-b.x, a.y}, {-a.x, c.y},
                                 {-b.y, c.x}, {b.y, a.x},  {a.y, c.x}};
  std::array<double, 12> terms{};
  for (std::size_t i = 0; i < 6; ++i) {
    const double p = products[i][0] * products[i][1];
    terms[2 * i] = p;
    terms[2 * i + 1] = std::fma(products[i][0], products[i][1], -p);
  }
  return exact_sign(terms);
}

// ---- Segments ------------------------------------------------------------------------------

// Points in sweep order: by x, then by y.
bool before(Point a, Point b) {
  return a.x < b.x || (a.x == b.x && a.y < b.y);
}

struct Segment {
  Point l, r;  // l before r
};

bool in_box(const Segment& s, Point c) {
  return std::min(s.l.x, s.r.x) <= c.x && c.x <= std::max(s.l.x, s.r.x) &&
         std::min(s.l.y, s.r.y) <= c.y && c.y <= std::max(s.l.y, s.r.y);
}

enum class Meeting { none, touch, cross };

// Whether two segments meet: they cross when each passes from one side of the other to its
// other side, and touch when an end of one lies on the other.
Meeting meeting(const Segment& s, const Segment& t) {
  const int d1 = orientation(s.l, s.r, t.l), d2 = orientation(s.l, s.r, t.r);
  const int d3 = orientation(t.l, t.r, s.l), d4 = orientation(t.l, t.r, s.r);
  if (d1 * d2 < 0 && d3 * d4 < 0) return Meeting::cross;
  if ((d1 == 0 && in_box(s, t.l)) || (d2 == 0 && in_box(s, t.r)) || (d3 == 0 && in_box(t, s.l)) ||
      (d4 == 0 && in_box(t, s.r)))
    return Meeting::touch;
  return Meeting::none;
}

// Where two crossing segments cross, rounded, kept within both their boxes.
Point crossing_point(const Segment& s, const Segment& t) {
  const double sx = s.r.x - s.l.x, sy = s.r.y - s.l.y;
  const double tx = t.r.x - t.l.x, ty = t.r.y - t.l.y;
  const double u = ((t.l.x - s.l.x) * ty - (t.l.y - s.l.y) * tx) / (sx * ty - sy * tx);
  Point p{s.l.x + u * sx, s.l.y + u * sy};
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) p = before(s.l, t.l) ? t.l : s.l;
  p.x = std::clamp(p.x, std::max(s.l.x, t.l.x), std::min(s.r.x, t.r.x));
  p.y = std::clamp(p.y, std::max(std::min(s.l.y, s.r.y), std::min(t.l.y, t.r.y)),
                   std::min(std::max(s.l.y, s.r.y), std::max(t.l.y, t.r.y)));
  return p;
}

// ---- The order across the sweep line -----------------------------------------------------------

// The segments under the sweep line, from below to above, as a skip list. A place is found by a
// test that holds for a run of segments from the bottom; neighbours, removal and the swap of two
// neighbours never compare, so rounding in where a crossing lies can put a segment in a wrong
// place but never break the list.
class Order {
 public:
  static constexpr int NONE = -1;
  static constexpr int HEAD = 0;

  explicit Order(std::size_t segments) : node_of_(segments, NONE) {
    nodes_.push_back({0, MAX_LEVEL, 0});
    links_.assign(2 * MAX_LEVEL, NONE);
  }

  int node(std::size_t seg) const { return node_of_[seg]; }
  std::size_t seg(int node) const { return nodes_[static_cast<std::size_t>(node)].seg; }
  int next(int node) const { return link(node, 0, 0); }
  // The node below; NONE at the bottom.
  int prev(int node) const {
    const int p = link(node, 0, 1);
    return p == HEAD ? NONE : p;
  }

  // The highest node for which `below` holds, HEAD when there is none.
  template <class Below>
  int last_below(const Below& below) const {
    int x = HEAD;
    for (int level = MAX_LEVEL; level-- > 0;)
      for (int n = link(x, level, 0); n != NONE && below(seg(n)); n = link(x, level, 0))
        x = n;
    return x;
  }

  // Puts `seg` above every node for which `below` holds.
  template <class Below>
  void insert(std::size_t seg, const Below& below) {
    std::array<int, MAX_LEVEL> path{};
    int x = HEAD;
    for (int level = MAX_LEVEL; level-- > 0;) {
      for (int n = link(x, level, 0); n != NONE && below(this->seg(n)); n = link(x, level, 0))
        x = n;
      path[static_cast<std::size_t>(level)] = x;
    }
    const int levels = random_levels();
    const int node = static_cast<int>(nodes_.size());
    nodes_.push_back({seg, levels, links_.size()});
    links_.resize(links_.size() + 2 * static_cast<std::size_t>(levels), NONE);
    for (int level = 0; level < levels; ++level) {
      const int p = path[static_cast<std::size_t>(level)];
      const int n = link(p, level, 0);
      link(node, level, 0) = n;
      link(node, level, 1) = p;
      link(p, level, 0) = node;
      if (n != NONE) link(n, level, 1) = node;
    }
    node_of_[seg] = node;
  }

  void erase(std::size_t seg) {
    const int node = node_of_[seg];
    if (node == NONE) return;
    for (int level = 0; level < nodes_[static_cast<std::size_t>(node)].levels; ++level) {
      const int p = link(node, level, 1), n = link(node, level, 0);
      link(p, level, 0) = n;
      if (n != NONE) link(n, level, 1) = p;
    }
    node_of_[seg] = NONE;
  }

  // Two segments trade places.
  void swap(std::size_t a, std::size_t b) {
    std::swap(nodes_[static_cast<std::size_t>(node_of_[a])].seg,
              nodes_[static_cast<std::size_t>(node_of_[b])].seg);
    std::swap(node_of_[a], node_of_[b]);
  }

 private:
  static constexpr int MAX_LEVEL = 24;

  struct Node {
    std::size_t seg;
    int levels;
    std::size_t links;  // where its next and previous nodes of each level start in links_
  };

  // `which` 0: the next node of that level, 1: the previous one.
  std::size_t slot(int node, int level, int which) const {
    return nodes_[static_cast<std::size_t>(node)].links +
           static_cast<std::size_t>(2 * level + which);
  }
  int link(int node, int level, int which) const { return links_[slot(node, level, which)]; }
  int& link(int node, int level, int which) { return links_[slot(node, level, which)]; }

  // One level, and one more with a chance of a quarter each; the same sequence every sweep, so
  // the work does not vary from run to run.
  int random_levels() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    std::uint64_t bits = state_;
    int levels = 1;
    while (levels < MAX_LEVEL && (bits & 3) == 0) {
      ++levels;
      bits >>= 2;
    }
    return levels;
  }

  std::vector<Node> nodes_;
  std::vector<int> links_;
  std::vector<int> node_of_;
  std::uint64_t state_ = 0x9e3779b97f4a7c15ull;
};

// ---- The sweep -------------------------------------------------------------------------------

// The ring without repeated points, scaled by a power of two (which is exact) so that the
// products of the exact signs neither overflow nor underflow.
Coords prepared_ring(const Coords& ring) {
  Coords pts;
  pts.reserve(ring.size());
  for (const Point& p : ring)
    if (pts.empty() || !(p == pts.back())) pts.push_back(p);
  while (pts.size() > 1 && pts.back() == pts.front())
    pts.pop_back();
  double largest = 0.0;
  for (const Point& p : pts)
    largest = std::max({largest, std::abs(p.x), std::abs(p.y)});
  int exponent = 0;
  std::frexp(largest, &exponent);
  if (largest > 0.0 && (exponent > 500 || exponent < -500))
    for (Point& p : pts)
      p = {std::ldexp(p.x, -exponent), std::ldexp(p.y, -exponent)};
  return pts;
}

class Sweep {
 public:
  // Counting: every pair of segments that meet, up to `limit` + 1. Otherwise: only whether two
  // segments cross, stopping at the first.
  Sweep(const Coords& ring, bool counting, std::size_t limit)
      : counting_(counting), limit_(limit), order_(0) {
    const Coords pts = prepared_ring(ring);
    n_ = pts.size();
    if (n_ < 4) return;
    segs_.resize(n_);
    ends_.reserve(2 * n_);
    for (std::size_t i = 0; i < n_; ++i) {
      Point a = pts[i], b = pts[(i + 1) % n_];
      if (before(b, a)) std::swap(a, b);
      segs_[i] = {a, b};
      ends_.push_back({a, i, true});
      ends_.push_back({b, i, false});
    }
    std::sort(ends_.begin(), ends_.end(), [](const End& p, const End& q) {
      return before(p.at, q.at) || (p.at == q.at && p.seg < q.seg);
    });
    order_ = Order(n_);
  }

  std::size_t run() {
    if (n_ < 4) return 0;
    std::size_t e = 0;
    while (!done_ && (e < ends_.size() || !ahead_.empty())) {
      if (!ahead_.empty() && (e == ends_.size() || before(ahead_.top().at, ends_[e].at))) {
        const Crossing c = ahead_.top();
        ahead_.pop();
        pass_crossing(c);
        continue;
      }
      std::size_t stop = e;
      while (stop < ends_.size() && ends_[stop].at == ends_[e].at)
        ++stop;
      pass_vertex(e, stop);
      e = stop;
    }
    return found_;
  }

 private:
  struct End {
    Point at;
    std::size_t seg;
    bool starts;
  };

  // A crossing ahead of the sweep line, where `lower` and `upper` trade places.
  struct Crossing {
    Point at;
    std::size_t lower, upper;
    std::uint64_t serial;  // keeps equal places in the order they were found
  };
  struct Later {
    bool operator()(const Crossing& a, const Crossing& b) const {
      return before(b.at, a.at) || (a.at == b.at && a.serial > b.serial);
    }
  };

  bool neighbours(std::size_t i, std::size_t j) const {
    const std::size_t d = i > j ? i - j : j - i;
    return d == 1 || d == n_ - 1;
  }

  std::uint64_t key(std::size_t i, std::size_t j) const {
    return static_cast<std::uint64_t>(std::min(i, j)) * n_ + std::max(i, j);
  }

  void record(std::size_t i, std::size_t j) {
    if (done_ || neighbours(i, j) || !met_.insert(key(i, j)).second) return;
    if (++found_ > limit_) done_ = true;
  }

  // Two segments newly next to each other, `lo` below `hi`.
  void compare(int lo, int hi) {
    if (lo == Order::NONE || lo == Order::HEAD || hi == Order::NONE) return;
    const std::size_t s = order_.seg(lo), t = order_.seg(hi);
    if (neighbours(s, t)) return;
    const Meeting m = meeting(segs_[s], segs_[t]);
    if (m == Meeting::none) return;
    if (!counting_) {
      if (m == Meeting::cross) {
        found_ = 1;
        done_ = true;
      }
      return;
    }
    record(s, t);
    if (m == Meeting::cross && !swapped_.contains(key(s, t))) {
      Point at = crossing_point(segs_[s], segs_[t]);
      if (before(at, now_)) at = now_;
      ahead_.push({at, s, t, serial_++});
    }
  }

  void pass_crossing(const Crossing& c) {
    const int lo = order_.node(c.lower), hi = order_.node(c.upper);
    if (lo == Order::NONE || hi == Order::NONE || order_.next(lo) != hi ||
        !swapped_.insert(key(c.lower, c.upper)).second)
      return;
    if (before(now_, c.at)) now_ = c.at;
    order_.swap(c.lower, c.upper);
    compare(order_.prev(lo), lo);
    compare(hi, order_.next(hi));
  }

  // The ends at one point: segments that end there leave the order, those that pass through it
  // meet every segment there, those that start there join the order.
  void pass_vertex(std::size_t first, std::size_t stop) {
    const Point p = ends_[first].at;
    now_ = p;
    std::vector<std::size_t>& starting = starting_;
    std::vector<std::size_t>& meeting_here = meeting_here_;
    std::vector<std::size_t>& through = through_;
    starting.clear();
    meeting_here.clear();
    through.clear();
    for (std::size_t k = first; k < stop; ++k) {
      meeting_here.push_back(ends_[k].seg);
      if (ends_[k].starts)
        starting.push_back(ends_[k].seg);
      else
        order_.erase(ends_[k].seg);
    }
    auto below_p = [&](std::size_t s) { return orientation(segs_[s].l, segs_[s].r, p) > 0; };
    for (int n = order_.next(order_.last_below(below_p)); passes(n, p); n = order_.next(n))
      through.push_back(order_.seg(n));

    if (counting_) {
      meeting_here.insert(meeting_here.end(), through.begin(), through.end());
      for (std::size_t a = 0; a < meeting_here.size() && !done_; ++a)
        for (std::size_t b = a + 1; b < meeting_here.size() && !done_; ++b)
          record(meeting_here[a], meeting_here[b]);
      if (done_) return;
      // Segments crossing here take the order they have beyond this point, and no crossing
      // found ahead for two of them may swap them back.
      if (through.size() > 1) {
        for (std::size_t a = 0; a < through.size(); ++a)
          for (std::size_t b = a + 1; b < through.size(); ++b)
            swapped_.insert(key(through[a], through[b]));
        for (std::size_t s : through) {
          order_.erase(s);
          starting.push_back(s);
        }
      }
    } else if (crossing_here(through)) {
      found_ = 1;
      done_ = true;
      return;
    }

    for (std::size_t s : starting)
      order_.insert(s, [&](std::size_t e) {
        const Segment& t = segs_[e];
        int o = orientation(t.l, t.r, p);
        if (o == 0) o = orientation(t.l, t.r, segs_[s].r);
        return o != 0 ? o > 0 : e < s;
      });

    // The segments at this point now lie together: compare the lowest with the one below, the
    // highest with the one above (the two around the point when none is left).
    const int lo = order_.last_below(below_p);
    compare(lo, order_.next(lo));
    int hi = order_.next(lo);
    if (!passes(hi, p)) return;
    while (passes(order_.next(hi), p))
      hi = order_.next(hi);
    compare(hi, order_.next(hi));
  }

  // Whether the segment of a node passes through p.
  bool passes(int node, Point p) const {
    if (node == Order::NONE) return false;
    const Segment& s = segs_[order_.seg(node)];
    return orientation(s.l, s.r, p) == 0;
  }

  // Whether two of the segments passing through a point (inside each) cross there: any two that
  // do not lie on one line.
  bool crossing_here(const std::vector<std::size_t>& through) const {
    for (std::size_t k = 1; k < through.size(); ++k) {
      const Segment& a = segs_[through[0]];
      const Segment& b = segs_[through[k]];
      if (orientation(a.l, a.r, b.l) != 0 || orientation(a.l, a.r, b.r) != 0) return true;
    }
    return false;
  }

  bool counting_;
  std::size_t limit_;
  std::size_t n_ = 0;
  std::vector<Segment> segs_;
  std::vector<End> ends_;
  Order order_;
  std::priority_queue<Crossing, std::vector<Crossing>, Later> ahead_;
  std::unordered_set<std::uint64_t> met_, swapped_;
  std::vector<std::size_t> starting_, meeting_here_, through_;  // of one vertex, kept for reuse
  std::uint64_t serial_ = 0;
  Point now_;
  std::size_t found_ = 0;
  bool done_ = false;
};

}  // namespace

std::size_t self_crossings(const Coords& ring, std::size_t limit) {
  return Sweep(ring, true, limit).run();
}

bool crosses_itself(const Coords& ring) {
  return Sweep(ring, false, 0).run() > 0;
}

bool crosses_itself_too_often(const Coords& ring) {
  return self_crossings(ring, MAX_SELF_CROSSINGS) > MAX_SELF_CROSSINGS;
}

bool RepairBudget::admit(std::size_t crossings) {
  if (crossings > MAX_SELF_CROSSINGS || crossings > left_) return false;
  left_ -= crossings;
  return true;
}

}  // namespace geo
