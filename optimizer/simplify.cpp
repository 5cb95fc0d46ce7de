#include "optimizer/simplify.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <queue>

#include "optimizer/primitives.hpp"

namespace optimizer::detail {

namespace {

using Id = std::uint32_t;

// Whether p lies inside or on the triangle abc (either direction).
bool in_triangle(Point p, Point a, Point b, Point c) {
  const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

struct Bounds {
  double x0, y0, x1, y1;
};

struct Side {
  Point p, q;
};

// The ring as a doubly linked list, so that a step changes a few links and not the whole ring.
struct Ring {
  std::vector<Point> pt;
  std::vector<Id> prev, next;
  std::vector<std::uint32_t> edge_version;  // changes with the edge from the vertex onwards
  std::vector<char> alive;
  std::size_t live = 0;

  explicit Ring(std::vector<Point> points) : pt(std::move(points)) {
    const auto n = static_cast<Id>(pt.size());
    prev.resize(n);
    next.resize(n);
    for (Id i = 0; i < n; ++i) {
      prev[i] = i == 0 ? n - 1 : i - 1;
      next[i] = i + 1 == n ? 0 : i + 1;
    }
    edge_version.assign(n, 0);
    alive.assign(n, 1);
    live = n;
  }
};

// A step: drop vertex `at` (a notch or a straight point), or, with `corner`, replace `at` and
// the vertex after it by the point where their outer neighbouring edges meet.
struct Step {
  double cost = 0;
  Id at = 0;
  bool corner = false;
  Point to;
};

// The step at vertex i, if one that adds area exists there.
bool step_at(const Ring& r, Id i, const Bounds& box, Step& out) {
  const Point& prev = r.pt[r.prev[i]];
  const Point& cur = r.pt[i];
  const Point& next = r.pt[r.next[i]];
  const double turn = cross(prev, cur, next);
  if (turn <= 0) {  // concave or straight: dropping the vertex adds the notch
    out = {-turn / 2, i, false, {}};
    return true;
  }
  // Convex edge cur-next with convex ends: extend prev->cur and next2->next until they meet.
  const Point& next2 = r.pt[r.next[r.next[i]]];
  if (cross(cur, next, next2) <= 0) return false;
  const double dx1 = cur.x - prev.x, dy1 = cur.y - prev.y;
  const double dx2 = next.x - next2.x, dy2 = next.y - next2.y;
  const double den = dx1 * dy2 - dy1 * dx2;
  if (std::abs(den) < 1e-300) return false;
  const double s = ((next2.x - prev.x) * dy2 - (next2.y - prev.y) * dx2) / den;
  const double t = ((next2.x - prev.x) * dy1 - (next2.y - prev.y) * dx1) / den;
  if (!(s >= 1 && t >= 1) || !std::isfinite(s) || !std::isfinite(t)) return false;
  // A corner farther out than the edge is long would make a spike.
  const double edge = std::hypot(next.x - cur.x, next.y - cur.y);
  if ((s - 1) * std::hypot(dx1, dy1) > edge || (t - 1) * std::hypot(dx2, dy2) > edge) return false;
  const Point x{prev.x + s * dx1, prev.y + s * dy1};
  if (x.x < box.x0 || x.x > box.x1 || x.y < box.y0 || x.y > box.y1) return false;
  out = {std::abs(cross(cur, x, next)) / 2, i, true, x};
  return true;
}

// Square cells about twice the length of an average edge, with the vertices in each, so that
// the test whether a step keeps the ring simple looks only near the step; edges go into cells
// of a level as large as themselves (twice as large from level to level), so that a long edge
// fills few cells. Only the cells the ring reaches are kept, in a hash table. Entries go stale
// as the ring changes and are skipped when read; the cells are rebuilt, larger, each time the
// ring has lost half its points.
class Cells {
 public:
  void build(const Ring& r, const Bounds& box) {
    box_ = box;
    double length = 0;
    for (Id i = 0; i < r.pt.size(); ++i)
      if (r.alive[i]) length += edge_length(r, i);
    const double extent = std::max(box.x1 - box.x0, box.y1 - box.y0);
    // No more than about a million cells across the bounds in either direction.
    side_ = std::max({2 * length / static_cast<double>(r.live), extent * 1e-6, 1e-300});
    std::size_t capacity = 16;
    while (capacity < 2 * r.live)
      capacity *= 2;
    keys_.assign(capacity, EMPTY);
    slots_.assign(capacity, 0);
    used_ = 0;
    vertex_head_.clear();
    edge_head_.clear();
    vertex_pool_.clear();
    edge_pool_.clear();
    vertex_pool_.reserve(r.live + r.live / 2);
    edge_pool_.reserve(3 * r.live);
    levels_ = 0;
    built_live_ = r.live;
    for (Id i = 0; i < r.pt.size(); ++i)
      if (r.alive[i]) {
        add_vertex(r, i);
        add_edge(r, i);
      }
  }
  std::size_t built_live() const { return built_live_; }

  void add_vertex(const Ring& r, Id i) {
    const Point& p = r.pt[i];
    const std::size_t s =
        slot(key(0, cell_of(p.x - box_.x0, side_), cell_of(p.y - box_.y0, side_)), true);
    vertex_pool_.push_back({i, vertex_head_[s]});
    vertex_head_[s] = static_cast<Id>(vertex_pool_.size() - 1);
  }
  void add_edge(const Ring& r, Id i) {
    const EdgeRef e{i, r.edge_version[i]};
    int level = 0;
    const double length = edge_length(r, i);
    while (level < MAX_LEVEL && std::ldexp(side_, level) < length)
      ++level;
    levels_ |= std::uint64_t{1} << level;
    along(level, r.pt[i], r.pt[r.next[i]], [&](std::uint64_t k) {
      const std::size_t s = slot(k, true);
      edge_pool_.push_back({e, edge_head_[s]});
      edge_head_[s] = static_cast<Id>(edge_pool_.size() - 1);
      return true;
    });
  }

  // Whether adding the triangle abc to the ring leaves it simple: no vertex but those in `own`
  // lies in or on it, and no edge but theirs crosses the sides listed in `fresh` (its new sides
  // that need the test).
  bool clean(const Ring& r, Point a, Point b, Point c, const std::vector<Side>& fresh,
             const Id (&own)[3]) const {
    auto mine = [&own](Id k) { return k == own[0] || k == own[1] || k == own[2]; };
    const double span = std::max({a.x, b.x, c.x}) - std::min({a.x, b.x, c.x}) +
                        std::max({a.y, b.y, c.y}) - std::min({a.y, b.y, c.y});
    const double cells = std::abs(cross(a, b, c)) / (side_ * side_) + 8 * span / side_ + 64;
    if (cells > static_cast<double>(r.live)) {
      // A step as large as the ring: looking at every point costs less.
      for (Id k = 0; k < r.pt.size(); ++k) {
        if (!r.alive[k] || mine(k)) continue;
        if (in_triangle(r.pt[k], a, b, c)) return false;
        for (const Side& side : fresh)
          if (segments_cross(side.p, side.q, r.pt[k], r.pt[r.next[k]])) return false;
      }
      return true;
    }
    const bool vertex_inside = !covering(a, b, c, [&](std::uint64_t k) {
      const std::size_t s = slot(k);
      if (s == NONE) return true;
      for (Id at = vertex_head_[s]; at != END; at = vertex_pool_[at].next) {
        const Id v = vertex_pool_[at].id;
        if (r.alive[v] && !mine(v) && in_triangle(r.pt[v], a, b, c)) return false;
      }
      return true;
    });
    if (vertex_inside) return false;
    for (const Side& side : fresh)
      for (int level = 0; level <= MAX_LEVEL; ++level) {
        if (!(levels_ >> level & 1)) continue;
        const bool apart = along(level, side.p, side.q, [&](std::uint64_t k) {
          const std::size_t s = slot(k);
          if (s == NONE) return true;
          for (Id at = edge_head_[s]; at != END; at = edge_pool_[at].next) {
            const EdgeRef& e = edge_pool_[at].edge;
            if (r.alive[e.id] && r.edge_version[e.id] == e.version && !mine(e.id) &&
                segments_cross(side.p, side.q, r.pt[e.id], r.pt[r.next[e.id]]))
              return false;
          }
          return true;
        });
        if (!apart) return false;
      }
    return true;
  }

 private:
  struct EdgeRef {
    Id id;
    std::uint32_t version;
  };
  static constexpr int MAX_LEVEL = 40;
  static constexpr std::uint64_t EMPTY = ~std::uint64_t{0};
  static constexpr std::size_t NONE = ~std::size_t{0};
  static constexpr Id END = ~Id{0};

  static double edge_length(const Ring& r, Id i) {
    const Point& p = r.pt[i];
    const Point& q = r.pt[r.next[i]];
    return std::abs(q.x - p.x) + std::abs(q.y - p.y);
  }
  // Cells lie within the ring's bounds, about a million across; an offset out of all range
  // (or not a number) is held to a cell far beyond them before it becomes an integer.
  static std::int64_t cell_of(double offset, double size) {
    constexpr double FAR = 1 << 27;
    const double c = std::floor(offset / size);
    return static_cast<std::int64_t>(c > -FAR ? (c < FAR ? c : FAR) : -FAR);
  }
  static std::uint64_t key(int level, std::int64_t x, std::int64_t y) {
    constexpr std::int64_t BIAS = std::int64_t{1} << 28;
    return static_cast<std::uint64_t>(level) << 58 | static_cast<std::uint64_t>(x + BIAS) << 29 |
           static_cast<std::uint64_t>(y + BIAS);
  }
  static std::size_t hash(std::uint64_t k) {
    k = (k ^ (k >> 31)) * 0x7fb5d329728ea185ULL;
    k = (k ^ (k >> 27)) * 0x81dadef4bc2dd44dULL;
    return static_cast<std::size_t>(k ^ (k >> 33));
  }
  // The index of the cell's lists; NONE when the cell holds nothing.
  std::size_t slot(std::uint64_t k) const {
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t h = hash(k) & mask;; h = (h + 1) & mask) {
      if (keys_[h] == k) return slots_[h];
      if (keys_[h] == EMPTY) return NONE;
    }
  }
  // The same, making the cell when it is missing.
  std::size_t slot(std::uint64_t k, bool) {
    if (4 * (used_ + 1) > 3 * keys_.size()) grow();
    const std::size_t mask = keys_.size() - 1;
    for (std::size_t h = hash(k) & mask;; h = (h + 1) & mask) {
      if (keys_[h] == k) return slots_[h];
      if (keys_[h] != EMPTY) continue;
      keys_[h] = k;
      slots_[h] = static_cast<Id>(used_++);
      vertex_head_.push_back(END);
      edge_head_.push_back(END);
      return slots_[h];
    }
  }
  void grow() {
    std::vector<std::uint64_t> keys(keys_.size() * 2, EMPTY);
    std::vector<Id> slots(keys.size(), 0);
    const std::size_t mask = keys.size() - 1;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (keys_[i] == EMPTY) continue;
      std::size_t h = hash(keys_[i]) & mask;
      while (keys[h] != EMPTY)
        h = (h + 1) & mask;
      keys[h] = keys_[i];
      slots[h] = slots_[i];
    }
    keys_ = std::move(keys);
    slots_ = std::move(slots);
  }

  // Calls f with the key of every cell of `level` that the segment pq may pass through, column
  // by column, with a hair to spare for rounding; stops early, giving false, when f does.
  template <class F>
  bool along(int level, Point p, Point q, F&& f) const {
    const double size = std::ldexp(side_, level), eps = size * 1e-9;
    if (p.x > q.x) std::swap(p, q);
    const std::int64_t c0 = cell_of(p.x - eps - box_.x0, size);
    const std::int64_t c1 = cell_of(q.x + eps - box_.x0, size);
    const double dx = q.x - p.x;
    for (std::int64_t x = c0; x <= c1; ++x) {
      double ya = p.y, yb = q.y;
      if (c0 != c1 && dx > 0) {
        const double xa = box_.x0 + static_cast<double>(x) * size - eps;
        const double xb = box_.x0 + static_cast<double>(x + 1) * size + eps;
        ya = p.y + (q.y - p.y) * std::clamp((xa - p.x) / dx, 0.0, 1.0);
        yb = p.y + (q.y - p.y) * std::clamp((xb - p.x) / dx, 0.0, 1.0);
      }
      const std::int64_t r1 = cell_of(std::max(ya, yb) + eps - box_.y0, size);
      for (std::int64_t y = cell_of(std::min(ya, yb) - eps - box_.y0, size); y <= r1; ++y)
        if (!f(key(level, x, y))) return false;
    }
    return true;
  }

  // Calls f with the key of every vertex cell that the triangle abc may reach into: column by
  // column, the rows between the triangle's lowest and highest point within the column; stops
  // early, giving false, when f does.
  template <class F>
  bool covering(Point a, Point b, Point c, F&& f) const {
    const double eps = side_ * 1e-9;
    const std::int64_t c0 = cell_of(std::min({a.x, b.x, c.x}) - eps - box_.x0, side_);
    const std::int64_t c1 = cell_of(std::max({a.x, b.x, c.x}) + eps - box_.x0, side_);
    for (std::int64_t x = c0; x <= c1; ++x) {
      const double x0 = box_.x0 + static_cast<double>(x) * side_ - eps;
      const double x1 = box_.x0 + static_cast<double>(x + 1) * side_ + eps;
      double lo = 1e300, hi = -1e300;
      for (const auto& [p, q] : {std::pair{a, b}, std::pair{b, c}, std::pair{c, a}}) {
        const Point& l = p.x <= q.x ? p : q;
        const Point& u = p.x <= q.x ? q : p;
        if (u.x < x0 || l.x > x1) continue;
        const double dx = u.x - l.x;
        if (dx <= 0) {
          lo = std::min({lo, l.y, u.y});
          hi = std::max({hi, l.y, u.y});
          continue;
        }
        for (const double at : {std::max(l.x, x0), std::min(u.x, x1)}) {
          const double y = l.y + (u.y - l.y) * std::clamp((at - l.x) / dx, 0.0, 1.0);
          lo = std::min(lo, y);
          hi = std::max(hi, y);
        }
      }
      if (lo > hi) continue;
      const std::int64_t r1 = cell_of(hi + eps - box_.y0, side_);
      for (std::int64_t y = cell_of(lo - eps - box_.y0, side_); y <= r1; ++y)
        if (!f(key(0, x, y))) return false;
    }
    return true;
  }

  Bounds box_{};
  double side_ = 1;
  std::size_t built_live_ = 0;
  std::uint64_t levels_ = 0;  // the levels that hold edges
  std::vector<std::uint64_t> keys_;
  std::vector<Id> slots_;
  std::size_t used_ = 0;
  // Each cell's entries form a list through a shared pool, newest first.
  struct VertexNode {
    Id id, next;
  };
  struct EdgeNode {
    EdgeRef edge;
    Id next;
  };
  std::vector<Id> vertex_head_, edge_head_;
  std::vector<VertexNode> vertex_pool_;
  std::vector<EdgeNode> edge_pool_;
};

// The vertices with a step, cheapest step first (lowest vertex on ties): a binary heap that
// knows where each vertex sits, so that a changed step moves instead of being queued again.
class StepQueue {
 public:
  explicit StepQueue(std::size_t n) : where_(n, NOWHERE) {}
  bool empty() const { return heap_.empty(); }
  Id top() const { return heap_.front().id; }

  void set(Id id, double cost) {
    if (where_[id] == NOWHERE) {
      where_[id] = heap_.size();
      heap_.push_back({cost, id});
      up(where_[id]);
      return;
    }
    const std::size_t at = where_[id];
    heap_[at].cost = cost;
    up(at);
    down(where_[id]);
  }
  void erase(Id id) {
    const std::size_t at = where_[id];
    if (at == NOWHERE) return;
    where_[id] = NOWHERE;
    if (at + 1 == heap_.size()) {
      heap_.pop_back();
      return;
    }
    heap_[at] = heap_.back();
    heap_.pop_back();
    where_[heap_[at].id] = at;
    up(at);
    down(where_[heap_[at].id]);
  }

 private:
  struct Entry {
    double cost;
    Id id;
    bool before(const Entry& o) const { return cost < o.cost || (cost == o.cost && id < o.id); }
  };
  static constexpr std::size_t NOWHERE = ~std::size_t{0};

  void put(std::size_t at, const Entry& e) {
    heap_[at] = e;
    where_[e.id] = at;
  }
  void up(std::size_t at) {
    const Entry e = heap_[at];
    while (at > 0) {
      const std::size_t parent = (at - 1) / 2;
      if (!e.before(heap_[parent])) break;
      put(at, heap_[parent]);
      at = parent;
    }
    put(at, e);
  }
  void down(std::size_t at) {
    const Entry e = heap_[at];
    const std::size_t n = heap_.size();
    for (;;) {
      std::size_t child = 2 * at + 1;
      if (child >= n) break;
      if (child + 1 < n && heap_[child + 1].before(heap_[child])) ++child;
      if (!heap_[child].before(e)) break;
      put(at, heap_[child]);
      at = child;
    }
    put(at, e);
  }

  std::vector<Entry> heap_;
  std::vector<std::size_t> where_;
};

// One simplification: the ring, its cells and its queue of steps.
class Simplifier {
 public:
  Simplifier(std::vector<Point> ring, std::optional<std::chrono::steady_clock::time_point> deadline,
             std::stop_token stop)
      : box_(bounds_of(ring)),
        r_(std::move(ring)),
        steps_(r_.pt.size()),
        queue_(r_.pt.size()),
        deadline_(deadline),
        stop_(std::move(stop)) {
    cells_.build(r_, box_);
  }

  // Free steps, in sweeps along the ring while a sweep still takes many: they are all taken
  // whatever their order, and walking the ring in order keeps detailed rings cheap. False when
  // interrupted.
  bool sweep(double free_area) {
    for (std::size_t taken = r_.live; taken > r_.live / 16 && r_.live > 3;) {
      taken = 0;
      Id i = 0;
      while (!r_.alive[i])
        ++i;
      for (std::size_t visits = r_.live; visits > 0 && r_.live > 3; --visits) {
        if (interrupted()) return false;
        Step st;
        if (step_at(r_, i, box_, st) && st.cost <= free_area && clean(st)) {
          // The vertex after the change is left to the next sweep, so that an edge grows by
          // at most one neighbour per sweep and each test looks at a short stretch.
          i = r_.next[apply(st)];
          ++taken;
          if (visits > 1) --visits;
        } else {
          i = r_.next[i];
        }
      }
    }
    return true;
  }

  // Then the cheapest steps, while they are free or the ring has more than `max_points`.
  // Steps that would not keep the ring simple are tried again once the ring has changed more.
  // False when interrupted.
  bool cheapest(std::size_t max_points, double free_area) {
    for (Id i = 0; i < r_.pt.size(); ++i)
      update(i);
    bool changed_since_retry = true;
    std::size_t built = cells_.built_live();
    while (r_.live > 3) {
      if (interrupted()) return false;
      if (queue_.empty()) {
        if (refused_.empty() || !changed_since_retry) break;
        retry();
        changed_since_retry = false;
        continue;
      }
      const Step& st = steps_[queue_.top()];
      if (st.cost > free_area && r_.live <= max_points) break;
      const Id i = st.at, p = r_.prev[i];
      if (!clean(st)) {
        queue_.erase(i);
        refused_.push_back(i);
        continue;
      }
      changed_since_retry = true;
      apply(st);
      if (r_.live <= 3) break;
      // The steps whose four vertices include a moved, dropped or relinked one.
      const Id p2 = r_.prev[p], p3 = r_.prev[p2];
      const Id a = r_.alive[i] ? i : p;
      update(p3);
      update(p2);
      if (a != p) update(p);
      update(a);
      update(r_.next[a]);
      update(r_.next[r_.next[a]]);
      if (cells_.built_live() != built) {
        built = cells_.built_live();
        retry();
      }
    }
    return true;
  }

  // The ring as it stands, starting from the first point still there.
  std::vector<Point> ring() const {
    std::vector<Point> out;
    out.reserve(r_.live);
    Id first = 0;
    while (!r_.alive[first])
      ++first;
    Id k = first;
    do {
      out.push_back(r_.pt[k]);
      k = r_.next[k];
    } while (k != first);
    return out;
  }

 private:
  static Bounds bounds_of(const std::vector<Point>& ring) {
    Bounds box{ring[0].x, ring[0].y, ring[0].x, ring[0].y};
    for (const Point& p : ring) {
      box.x0 = std::min(box.x0, p.x);
      box.y0 = std::min(box.y0, p.y);
      box.x1 = std::max(box.x1, p.x);
      box.y1 = std::max(box.y1, p.y);
    }
    return box;
  }

  // Looked at every few steps: on rings whose edges crowd into the same cells (a comb of long
  // thin teeth) one step's test takes milliseconds, and a thousand of them ran seconds past
  // the deadline.
  bool interrupted() {
    return ++count_ % 16 == 0 && (stop_.stop_requested() ||
                                  (deadline_ && std::chrono::steady_clock::now() >= *deadline_));
  }

  void update(Id i) {
    if (r_.alive[i] && step_at(r_, i, box_, steps_[i]))
      queue_.set(i, steps_[i].cost);
    else
      queue_.erase(i);
  }
  void retry() {
    for (const Id k : refused_)
      update(k);
    refused_.clear();
  }

  bool clean(const Step& st) {
    const Id i = st.at, p = r_.prev[i], n = r_.next[i];
    fresh_.clear();
    if (st.corner) {
      fresh_.push_back({r_.pt[i], st.to});
      fresh_.push_back({st.to, r_.pt[n]});
      return cells_.clean(r_, r_.pt[i], st.to, r_.pt[n], fresh_, {i, n, n});
    }
    // Dropping a vertex needs no test of edges: its two sides are edges of the ring, so an edge
    // crossing the new side would end inside the triangle, which the test of vertices finds.
    return cells_.clean(r_, r_.pt[p], r_.pt[i], r_.pt[n], fresh_, {p, i, n});
  }

  // Takes a step known to keep the ring simple; returns the vertex after the change.
  Id apply(const Step& st) {
    const Id i = st.at, p = r_.prev[i], n = r_.next[i];
    if (!st.corner) {
      r_.alive[i] = 0;
      r_.next[p] = n;
      r_.prev[n] = p;
      ++r_.edge_version[p];
      cells_.add_edge(r_, p);
      queue_.erase(i);
    } else {
      const Id n2 = r_.next[n];
      r_.pt[i] = st.to;
      r_.alive[n] = 0;
      r_.next[i] = n2;
      r_.prev[n2] = i;
      ++r_.edge_version[p];
      ++r_.edge_version[i];
      cells_.add_vertex(r_, i);
      cells_.add_edge(r_, p);
      cells_.add_edge(r_, i);
      queue_.erase(n);
    }
    --r_.live;
    if (r_.live < cells_.built_live() / 2) cells_.build(r_, box_);
    return r_.alive[i] ? r_.next[i] : n;
  }

  Bounds box_;
  Ring r_;
  Cells cells_;
  std::vector<Step> steps_;  // the step at each vertex while it is queued
  StepQueue queue_;
  std::vector<Id> refused_;
  std::vector<Side> fresh_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::stop_token stop_;
  std::size_t count_ = 0;
};

}  // namespace

std::optional<std::vector<Point>> grow_simplify(
    std::vector<Point> ring, std::size_t max_points, double free_area,
    std::optional<std::chrono::steady_clock::time_point> deadline, std::stop_token stop) {
  if (ring.size() <= 3) return ring;
  Simplifier simplifier(std::move(ring), deadline, std::move(stop));
  if (!simplifier.sweep(free_area) || !simplifier.cheapest(max_points, free_area))
    return std::nullopt;
  return simplifier.ring();
}

}  // namespace optimizer::detail
