#include "toolbox/cut/cut_planning.hpp"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>

namespace kd_tools {

// ---- Holding tabs -----------------------------------------------------------------------------

namespace {

// Sections shorter than this are rounding noise, not strokes.
constexpr double MIN_STROKE = 1e-9;

long long section_count(double perimeter, const BridgeOptions& o) {
  long long k = o.by_distance ? round_int(perimeter / std::max(o.distance, 1e-6)) : o.count;
  k = std::max(1LL, k);
  if (k > BRIDGE_MAX_SECTIONS) {
    throw std::invalid_argument("bridge: " + std::to_string(k) + " sections on one ring, at most " +
                                std::to_string(BRIDGE_MAX_SECTIONS) + " are allowed");
  }
  return k;
}

// The strokes of one ring, appended to `out` in order from the ring's first point.
void cut_ring(const Geometry& ring, const BridgeOptions& o, GeometryList& out) {
  Geometry line = geo::line_string(ring.coords());
  double p = line.length();
  if (p < o.min_path_len) {
    out.push_back(line);
    return;
  }
  long long k = section_count(p, o);
  // When a tab fills its whole section no section can make a stroke; with up to a million
  // sections that is worth knowing before walking them.
  if (p / static_cast<double>(k) - o.bridge_len <= MIN_STROKE) return;
  for (long long j = 0; j < k; ++j) {
    // Products before quotients, as the section borders are meant: j * P / k.
    double a = static_cast<double>(j) * p / static_cast<double>(k) + o.bridge_len;
    double b = static_cast<double>(j + 1) * p / static_cast<double>(k);
    a = std::clamp(a, 0.0, p);
    b = std::clamp(b, 0.0, p);
    if (b - a > MIN_STROKE) out.push_back(geo::line_substring(line, a, b));
  }
}

}  // namespace

GeometryList bridge(const GeometryList& parts, const BridgeOptions& options) {
  GeometryList result;
  result.reserve(parts.size());
  for (const Geometry& g : parts) {
    GeometryList strokes;
    for (const Geometry& ring : _rings(g))
      cut_ring(ring, options, strokes);
    result.push_back(strokes.empty() ? Geometry() : geo::multi_line_string(strokes));
  }
  return result;
}

// ---- Cut routes -------------------------------------------------------------------------------

namespace {

Coord part_point(const Geometry& part, std::size_t index) {
  if (part.is_null() || part.is_empty())
    throw std::invalid_argument("route: part " + std::to_string(index) + " has no coordinates");
  return geo::point_on_surface(part).xy();
}

}  // namespace

Route route(const GeometryList& parts, const RouteOptions& options) {
  Coord start = corner_point(_overall_bounds(parts), options.start_corner);
  std::vector<Coord> cents;
  cents.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    cents.push_back(part_point(parts[i], i));

  Route r;
  r.order = nearest_neighbour_order(cents, start);
  if (options.two_opt && parts.size() > 3) r.order = _two_opt(r.order, cents, start);

  for (std::size_t i : r.order) {
    GeometryList rings = _rings(parts[i]);
    // The outline last, so the part still hangs in the sheet while its holes are cut.
    if (options.holes_first && rings.size() > 1)
      std::rotate(rings.begin(), rings.begin() + 1, rings.end());
    for (const Geometry& ring : rings)
      r.boundaries.push_back(geo::line_string(ring.coords()));
  }

  geo::Coords path{start};
  for (std::size_t i : r.order)
    path.push_back(cents[i]);
  r.travel = geo::line_string(path);
  return r;
}

double _tour_len(const Order& order, const std::vector<Coord>& cents, Coord start) {
  if (order.empty()) throw std::out_of_range("_tour_len: empty order");
  double total = _dist(start, cents.at(order[0]));
  for (std::size_t i = 0; i + 1 < order.size(); ++i)
    total += _dist(cents.at(order[i]), cents.at(order[i + 1]));
  return total;
}

Order nearest_neighbour_order(const std::vector<Coord>& cents, Coord start) {
  std::size_t n = cents.size();
  std::vector<bool> used(n, false);
  Order order;
  order.reserve(n);
  Coord current = start;
  for (std::size_t step = 0; step < n; ++step) {
    std::size_t best = n;
    double best_d = 1e18;  // squared: 10^9 mm
    for (std::size_t i = 0; i < n; ++i) {
      if (used[i]) continue;
      double dx = cents[i].x - current.x;
      double dy = cents[i].y - current.y;
      double d = dx * dx + dy * dy;
      if (d < best_d) {
        best_d = d;
        best = i;
      }
    }
    if (best == n)
      best = static_cast<std::size_t>(std::find(used.begin(), used.end(), false) - used.begin());
    order.push_back(best);
    used[best] = true;
    current = cents[best];
  }
  return order;
}

Order _two_opt(const Order& order, const std::vector<Coord>& cents, Coord start,
               const KeepGoing& keep_going) {
  Order best = order;
  const std::size_t n = best.size();
  // Position 0 of the tour is the start, position j the j-th visit.
  auto at = [&](std::size_t j) { return j == 0 ? start : cents.at(best[j - 1]); };
  for (std::size_t j = 1; j <= n; ++j)
    at(j);  // every index checked before any move
  bool improved = true;
  for (int sweep = 0; improved; ++sweep) {
    improved = false;
    for (std::size_t i = 1; i < n; ++i) {
      if (!keep_going(sweep)) return best;
      for (std::size_t k = i + 1; k <= n; ++k) {
        const double old_len = _dist(at(i - 1), at(i)) + (k < n ? _dist(at(k), at(k + 1)) : 0.0);
        const double new_len = _dist(at(i - 1), at(k)) + (k < n ? _dist(at(i), at(k + 1)) : 0.0);
        if (new_len < old_len - 1e-9) {
          std::reverse(best.begin() + static_cast<std::ptrdiff_t>(i) - 1,
                       best.begin() + static_cast<std::ptrdiff_t>(k));
          improved = true;
        }
      }
    }
  }
  return best;
}

// ---- Plot time ----------------------------------------------------------------------------------

namespace detail {

double zero_on_failure(const std::function<double()>& measure) {
  try {
    return measure();
  } catch (const std::exception&) {
    return 0.0;
  }
}

}  // namespace detail

namespace {

// `travel` plus each leg of the nearest-free-end walk through open and closed lines from
// `start`, the legs added one by one in walk order. An open line may be entered at either end
// and is left at the other; a closed one only at its first point.
double line_walk(const GeometryList& lines, Coord start, double travel) {
  std::vector<geo::Coords> pending;
  pending.reserve(lines.size());
  for (const Geometry& line : lines)
    pending.push_back(line.coords());
  Coord here = start;
  while (!pending.empty()) {
    std::size_t best = 0;
    Coord entry;
    double best_d = std::numeric_limits<double>::infinity();
    bool found = false;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const geo::Coords& c = pending[i];
      bool closed = c.front() == c.back();
      for (Coord end : {c.front(), c.back()}) {
        double d = _dist(here, end);
        if (!found || d < best_d) {
          found = true;
          best_d = d;
          best = i;
          entry = end;
        }
        if (closed) break;
      }
    }
    const geo::Coords& taken = pending[best];
    here = entry == taken.front() ? taken.back() : taken.front();
    travel += best_d;
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return travel;
}

}  // namespace

ToolReport plot_time(const GeometryList& parts, const PlotTimeOptions& options) {
  GeometryList polygonal;
  GeometryList lines;
  double cut_length = 0.0;
  long long n_paths = 0;
  for (const Geometry& g : parts) {
    GeometryList rings = _rings(g);
    if (!rings.empty()) {
      // Lines inside a polygonal member are drawing aids, not cuts.
      polygonal.push_back(g);
      for (const Geometry& ring : rings) {
        cut_length += ring.length();
        ++n_paths;
      }
      continue;
    }
    for (Geometry& line : _as_lines(g))
      if (line.length() > 0) lines.push_back(std::move(line));
  }
  for (const Geometry& line : lines) {
    cut_length += line.length();
    ++n_paths;
  }

  double travel = 0.0;
  if (!polygonal.empty()) {
    // An estimate is still worth having when the route cannot be planned, whatever stopped it.
    travel = detail::zero_on_failure([&] {
      RouteOptions ro{.start_corner = options.start_corner, .two_opt = options.two_opt};
      return route(polygonal, ro).travel.length();
    });
  }
  if (!lines.empty())
    travel = line_walk(lines, corner_point(_overall_bounds(parts), options.start_corner), travel);

  double cut_time_s = options.cut_speed > 0 ? cut_length / options.cut_speed : 0.0;
  double travel_time_s = options.travel_speed > 0 ? travel / options.travel_speed : 0.0;
  double pen_time_s = static_cast<double>(n_paths) * options.pen_s * 2.0;
  return ToolReport{
      {"cut_length_mm", cut_length},
      {"n_paths", n_paths},
      {"cut_time_s", cut_time_s},
      {"travel_mm", travel},
      {"travel_time_s", travel_time_s},
      {"pen_time_s", pen_time_s},
      {"total_s", cut_time_s + travel_time_s + pen_time_s},
  };
}

// ---- Cut order and cut time ---------------------------------------------------------------------

namespace {

Coord entry_point(const Geometry& ring) {
  if (ring.is_empty()) throw std::invalid_argument("ring without coordinates has no entry point");
  return ring.coords().front();
}

// One group with rings, cut as a block: entered at the first point of its first ring and left
// at the first point of its last ring.
struct Unit {
  std::vector<std::size_t> members;
  Coord entry;
  Coord exit;
};

class CutPlanner {
 public:
  CutPlanner(const GeometryList& parts, const CutOrderOptions& options)
      : parts_(parts), options_(options) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      if (parts[i].is_null())
        throw std::invalid_argument("cut_order: part " + std::to_string(i) + " is absent");
    }
    start_ = corner_point(_overall_bounds(parts), options.start_corner);
    rings_of_.reserve(parts.size());
    for (const Geometry& g : parts)
      rings_of_.push_back(_rings(g));
  }

  Coord start() const { return start_; }

  std::size_t index_of(long long entry, std::size_t group) const {
    if (entry < 0 || static_cast<unsigned long long>(entry) >= parts_.size()) {
      throw std::out_of_range("cut_order: group " + std::to_string(group) + " lists part " +
                              std::to_string(entry) + ", but the parts are numbered 0 to " +
                              std::to_string(static_cast<long long>(parts_.size()) - 1));
    }
    return static_cast<std::size_t>(entry);
  }

  void make_units(const Clusters& clusters) {
    for (std::size_t g = 0; g < clusters.size(); ++g) {
      std::vector<std::size_t> members;
      for (long long entry : clusters[g])
        members.push_back(index_of(entry, g));
      if (options_.holes_first) {
        // Parts lying inside a larger one come out before it, while it still holds them.
        std::vector<double> area;
        for (std::size_t m : members)
          area.push_back(parts_[m].area());
        std::vector<std::size_t> pos(members.size());
        std::iota(pos.begin(), pos.end(), 0);
        std::stable_sort(pos.begin(), pos.end(),
                         [&](std::size_t a, std::size_t b) { return area[a] < area[b]; });
        std::vector<std::size_t> sorted;
        for (std::size_t p : pos)
          sorted.push_back(members[p]);
        members = std::move(sorted);
      }
      const Geometry* first = nullptr;
      const Geometry* last = nullptr;
      for (std::size_t m : members) {
        if (rings_of_[m].empty()) continue;
        if (!first) first = &rings_of_[m].front();
        last = &rings_of_[m].back();
      }
      if (!first) continue;
      units_.push_back({std::move(members), entry_point(*first), entry_point(*last)});
    }
  }

  // Units nearest entry first, each continuing from where the previous one was left; equal
  // distances go to the earlier group.
  Order nearest_tour() const {
    std::size_t n = units_.size();
    std::vector<bool> open(n, true);
    Order tour;
    Coord here = start_;
    for (std::size_t step = 0; step < n; ++step) {
      std::size_t best = n;
      double best_d = 0.0;
      for (std::size_t u = 0; u < n; ++u) {
        if (!open[u]) continue;
        double dx = units_[u].entry.x - here.x;
        double dy = units_[u].entry.y - here.y;
        double d = dx * dx + dy * dy;
        if (best == n || d < best_d) {
          best = u;
          best_d = d;
        }
      }
      tour.push_back(best);
      open[best] = false;
      here = units_[best].exit;
    }
    return tour;
  }

  // 2-opt over the units' entry points alone, at most 50 sweeps.
  Order improved_tour(const Order& tour) const {
    std::vector<Coord> entries;
    for (const Unit& u : units_)
      entries.push_back(u.entry);
    return _two_opt(tour, entries, start_, [](int sweep) { return sweep < 50; });
  }

  Order plan(bool two_opt) const {
    Order tour = nearest_tour();
    if (two_opt && units_.size() > 3) {
      // The moves saw entry points only; keep them only when the real ring travel is shorter.
      Order candidate = improved_tour(tour);
      if (_seq_travel(sequence(candidate), start_).travel <
          _seq_travel(sequence(tour), start_).travel)
        tour = std::move(candidate);
    }
    return tour;
  }

  // Rings of the whole drawing in document order.
  GeometryList document_rings() const {
    GeometryList seq;
    for (const GeometryList& rings : rings_of_)
      seq.insert(seq.end(), rings.begin(), rings.end());
    return seq;
  }

  GeometryList sequence(const Order& tour) const {
    GeometryList seq;
    for (std::size_t u : tour)
      for (std::size_t m : units_[u].members)
        seq.insert(seq.end(), rings_of_[m].begin(), rings_of_[m].end());
    return seq;
  }

  Order part_order(const Order& tour) const {
    Order order;
    for (std::size_t u : tour)
      order.insert(order.end(), units_[u].members.begin(), units_[u].members.end());
    return order;
  }

  struct MovedStarts {
    double travel = 0.0;
    std::vector<Coord> path;
    ReportValue::List starts;
  };

  // Enters every ring at its point nearest to where the head stands.
  MovedStarts nearest_starts(const Order& order) const {
    MovedStarts m;
    Coord here = start_;
    m.path.push_back(here);
    for (std::size_t i : order) {
      for (const Geometry& ring : rings_of_[i]) {
        Coord q = geo::interpolate(ring, geo::project(ring, geo::point(here))).xy();
        m.travel += _dist(here, q);
        here = q;
        m.path.push_back(q);
        m.starts.push_back(ReportValue::List{i, q});
      }
    }
    return m;
  }

 private:
  const GeometryList& parts_;
  const CutOrderOptions& options_;
  Coord start_;
  std::vector<GeometryList> rings_of_;
  std::vector<Unit> units_;
};

}  // namespace

ToolReport cut_order(const GeometryList& parts, const Clusters& clusters,
                     const CutOrderOptions& options) {
  CutPlanner planner(parts, options);
  SeqTravel before = _seq_travel(planner.document_rings(), planner.start());
  planner.make_units(clusters);
  Order tour = planner.plan(options.two_opt);

  SeqTravel after = _seq_travel(planner.sequence(tour), planner.start());
  Order order;
  if (after.travel > before.travel) {
    // The drawing's own order is the better plan; every part is cut, listed or not.
    order.resize(parts.size());
    std::iota(order.begin(), order.end(), 0);
    after = before;
  } else {
    order = planner.part_order(tour);
  }

  ReportValue::List starts;
  if (options.start_mode == "nearest") {
    auto moved = planner.nearest_starts(order);
    if (moved.travel < after.travel - 1e-9) {
      after.travel = moved.travel;
      after.path = std::move(moved.path);
      starts = std::move(moved.starts);
    }
  }

  return ToolReport{
      {"order", ReportValue::list_of(order)},
      {"travel_before", before.travel},
      {"travel_after", after.travel},
      {"path_before", ReportValue::list_of(before.path)},
      {"path_after", ReportValue::list_of(after.path)},
      {"start", planner.start()},
      {"starts", std::move(starts)},
  };
}

SeqTravel _seq_travel(const GeometryList& seq_rings, Coord start) {
  SeqTravel s;
  s.path.reserve(seq_rings.size() + 1);
  s.path.push_back(start);
  for (const Geometry& ring : seq_rings) {
    Coord entry = entry_point(ring);
    s.travel += _dist(s.path.back(), entry);
    s.path.push_back(entry);
  }
  return s;
}

double cut_time(const GeometryList& parts, double travel_mm, double cut_speed, double travel_speed,
                double pen_s) {
  double length = 0.0;
  long long rings = 0;
  for (const Geometry& g : parts) {
    for (const Geometry& ring : _rings(g)) {
      length += ring.length();
      ++rings;
    }
  }
  double cutting = cut_speed > 0 ? length / cut_speed : 0.0;
  double travel = travel_speed > 0 ? travel_mm / travel_speed : 0.0;
  return cutting + travel + static_cast<double>(rings) * pen_s * 2.0;
}

}  // namespace kd_tools
