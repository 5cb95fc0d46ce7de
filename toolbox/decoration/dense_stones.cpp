#include "toolbox/decoration/dense_stones.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <stdexcept>

#include "geometry/prepared.hpp"
#include "toolbox/core/arrays.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

// The distinct positive diameters, largest first.
std::vector<double> usable_sizes(const std::vector<double>& sizes) {
  std::vector<double> out;
  for (double s : sizes)
    if (s > 0.0) out.push_back(s);
  std::sort(out.begin(), out.end(), std::greater<>());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The lattice points of largest stones: of twelve phases of a hexagonal lattice over the
// bounds of `region`, the first that holds the most points inside it.
std::vector<Coord> lattice_seeds(const Geometry& region, double pitch) {
  std::vector<Coord> seeds;
  if (region.is_empty()) return seeds;
  const double dy = pitch * std::sqrt(3.0) / 2.0;
  const Bounds b = region.bounds();
  const Array rows = arange(b.y0, b.y1 + 1e-9, dy);
  check_candidates(static_cast<double>(rows.size()) * ((b.x1 - b.x0) / pitch + 3.0),
                   "dense stones lattice");
  const geo::PreparedGeometry inside(region);
  constexpr std::array<double, 4> X_PHASES{0.0, 0.25, 0.5, 0.75};
  constexpr std::array<double, 3> Y_PHASES{0.0, 1.0 / 3.0, 2.0 / 3.0};
  for (double ox : X_PHASES) {
    for (double oy : Y_PHASES) {
      std::vector<Coord> points;
      for (std::size_t j = 0; j < rows.size(); ++j) {
        double y = rows[j] + oy * dy;
        double shift = ox + 0.5 * static_cast<double>(j % 2);
        for (double x : arange(b.x0 - pitch + shift * pitch, b.x1 + pitch, pitch))
          if (inside.contains(Coord{x, y})) points.push_back({x, y});
      }
      if (points.size() > seeds.size()) seeds = std::move(points);
    }
  }
  return seeds;
}

// Candidate centres: a grid of spacing `step` over the bounds of `inner`, odd rows shifted by
// half a step, kept where they lie inside it.
struct Candidates {
  Array x;
  Array y;
};
Candidates candidate_points(const Geometry& inner, double step) {
  const Bounds b = inner.bounds();
  const Array ys = arange(b.y0, b.y1 + step, step);
  const Array xs = arange(b.x0, b.x1 + step, step);
  check_candidates(static_cast<double>(xs.size()) * static_cast<double>(ys.size()),
                   "dense stones candidates");
  const geo::PreparedGeometry inside(inner);
  Candidates c;
  for (std::size_t m = 0; m < ys.size(); ++m) {
    double shift = m % 2 == 1 ? step / 2.0 : 0.0;
    for (double x0 : xs) {
      double x = x0 + shift;
      if (inside.contains(Coord{x, ys[m]})) {
        c.x.push_back(x);
        c.y.push_back(ys[m]);
      }
    }
  }
  return c;
}

// room[i] = min(room[i], |P[i] - centre| - r - clearance): a stone of radius r at the centre
// takes that much room from every candidate.
void take_room(Array& room, const Candidates& p, Coord centre, double r, double clearance) {
  for (std::size_t i = 0; i < room.size(); ++i) {
    // Skip the root where it cannot lower the value: that needs |d| < room + r + clearance.
    double limit = room[i] + r + clearance;
    if (limit <= 0.0) continue;
    double dx = p.x[i] - centre.x;
    double dy = p.y[i] - centre.y;
    if (dx * dx + dy * dy > limit * limit * (1.0 + 1e-9)) continue;
    double v = std::hypot(dx, dy) - r - clearance;
    if (v < room[i]) room[i] = v;
  }
}

// The first candidate with the least room of at least `need`, or none.
std::optional<std::size_t> tightest(const Array& room, double need) {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < room.size(); ++i)
    if (room[i] >= need && (!best || room[i] < room[*best])) best = i;
  return best;
}

}  // namespace

std::vector<Disc> _dense_stones(const Geometry& poly, const std::vector<double>& sizes, double gap,
                                double edge, long long max_pts, std::optional<double> fill_gap) {
  const std::vector<double> ds = usable_sizes(sizes);
  if (ds.empty()) return {};
  gap = std::max(0.0, gap);
  const double r0 = ds.front() / 2.0;
  const double rmin = ds.back() / 2.0;
  const double fg = fill_gap ? std::max(0.0, std::min(gap, *fill_gap)) : gap;

  const Geometry inner = geo::buffer(poly, -(edge + rmin) + 1e-06);
  if (inner.is_empty()) return {};

  const std::vector<Coord> seeds =
      lattice_seeds(geo::buffer(poly, -(edge + r0) + 1e-06), ds.front() + gap);

  if (max_pts <= 0) throw std::domain_error("dense stones: max_pts must be above 0");
  const double step =
      std::max(rmin / 4.0, std::sqrt(std::max(inner.area(), 1e-09) / static_cast<double>(max_pts)));
  const Candidates p = candidate_points(inner, step);

  std::vector<Disc> out;
  for (Coord s : seeds)
    out.push_back({s.x, s.y, r0});
  if (p.x.empty()) return out;

  // Room of a stone centred on each candidate: to the outline less the edge, then to every
  // stone placed less its radius and the clearance.
  const geo::PreparedGeometry outline(geo::boundary(poly));
  Array room;
  room.reserve(p.x.size());
  for (std::size_t i = 0; i < p.x.size(); ++i)
    room.push_back(outline.distance(geo::point(p.x[i], p.y[i])) - edge);
  for (Coord s : seeds)
    take_room(room, p, s, r0, fg);

  for (double d : ds) {
    const double r = d / 2.0;
    // Each placement drops its own candidate's room below -r, so this ends.
    while (auto i = tightest(room, r - 1e-09)) {
      out.push_back({p.x[*i], p.y[*i], r});
      take_room(room, p, {p.x[*i], p.y[*i]}, r, fg);
    }
  }
  return out;
}

}  // namespace kd_tools
