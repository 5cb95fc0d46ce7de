#include "toolbox/decoration/dense_stones.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <numeric>
#include <optional>
#include <stdexcept>

#include "geometry/prepared.hpp"
#include "toolbox/core/arrays.hpp"
#include "toolbox/decoration/cell_grid.hpp"
#include "toolbox/decoration/row_spans.hpp"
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
// bounds of `region`, the first that holds the most points inside it. Only the points that
// rows of the lattice have inside the region are counted against the cap and tested.
std::vector<Coord> lattice_seeds(const Geometry& region, double pitch) {
  std::vector<Coord> seeds;
  if (region.is_empty()) return seeds;
  const double dy = pitch * std::sqrt(3.0) / 2.0;
  const Bounds b = region.bounds();
  const Array rows = arange(b.y0, b.y1 + 1e-9, dy);
  constexpr std::array<double, 4> X_PHASES{0.0, 0.25, 0.5, 0.75};
  constexpr std::array<double, 3> Y_PHASES{0.0, 1.0 / 3.0, 2.0 / 3.0};
  // Row j of phase (ox, oy) lies at rows[j] + oy·dy and starts at x0 − pitch + shift·pitch.
  struct Phase {
    std::vector<GridRow> rows;
    GridCover cover;
  };
  std::vector<Phase> phases;
  for (double ox : X_PHASES) {
    for (double oy : Y_PHASES) {
      Phase phase;
      for (std::size_t j = 0; j < rows.size(); ++j) {
        const double shift = ox + 0.5 * static_cast<double>(j % 2);
        const double a = b.x0 - pitch + shift * pitch;
        const double n = std::ceil(checked_div(b.x1 + pitch - a, pitch));  // as arange counts
        phase.rows.push_back({rows[j] + oy * dy, a, pitch, trunc_int(std::max(0.0, n))});
      }
      phase.cover = cover_rows(region, phase.rows);
      check_candidates(phase.cover.points, "dense stones lattice");
      phases.push_back(std::move(phase));
    }
  }
  const geo::PreparedGeometry inside(region);
  for (const Phase& phase : phases) {
    std::vector<Coord> points;
    for (std::size_t j = 0; j < phase.rows.size(); ++j) {
      const GridRow& row = phase.rows[j];
      for (const auto& [first, last] : phase.cover.rows[j]) {
        for (long long i = first; i <= last; ++i) {
          const double x = row.a + static_cast<double>(i) * row.step;
          if (inside.contains(Coord{x, row.y})) points.push_back({x, row.y});
        }
      }
    }
    if (points.size() > seeds.size()) seeds = std::move(points);
  }
  return seeds;
}

// Candidate centres: a grid of spacing `step` over the bounds of `inner`, odd rows shifted by
// half a step, kept where they lie inside it. Row m's candidates are x[row_start[m]] up to
// x[row_start[m + 1]], x ascending, all at row_y[m]; rows run upwards. Only the points that
// the rows have inside `inner` are counted against the cap and tested, not the whole box.
struct Candidates {
  Array x;
  Array y;
  std::vector<std::size_t> row_start;
  Array row_y;
};
Candidates candidate_points(const Geometry& inner, double step) {
  const Bounds b = inner.bounds();
  const Array ys = arange(b.y0, b.y1 + step, step);
  const long long columns =
      trunc_int(std::max(0.0, std::ceil(checked_div(b.x1 + step - b.x0, step))));  // as arange
  std::vector<GridRow> rows;
  for (std::size_t m = 0; m < ys.size(); ++m) {
    const double shift = m % 2 == 1 ? step / 2.0 : 0.0;
    rows.push_back({ys[m], b.x0 + shift, step, columns});
  }
  const GridCover cover = cover_rows(inner, rows);
  check_candidates(cover.points, "dense stones candidates");
  const geo::PreparedGeometry inside(inner);
  Candidates c;
  for (std::size_t m = 0; m < ys.size(); ++m) {
    c.row_start.push_back(c.x.size());
    c.row_y.push_back(ys[m]);
    const double shift = m % 2 == 1 ? step / 2.0 : 0.0;
    for (const auto& [first, last] : cover.rows[m]) {
      for (long long i = first; i <= last; ++i) {
        const double x = (b.x0 + static_cast<double>(i) * step) + shift;
        if (inside.contains(Coord{x, ys[m]})) {
          c.x.push_back(x);
          c.y.push_back(ys[m]);
        }
      }
    }
  }
  c.row_start.push_back(c.x.size());
  return c;
}

// A stone of radius r at distance h from a candidate leaves it (h - r) - clearance of room.
void lower_room(double& room, double h, double r, double clearance) {
  double v = h - r - clearance;
  if (v < room) room = v;
}

// How far from a stone a candidate can lose room: no further than its own room plus the
// stone's radius and clearance, with a margin for rounding.
double reach_of(double room, double r, double clearance) {
  return (room + r + clearance) * (1.0 + 1e-9) + 1e-9;
}

// room[i] = min(room[i], |P[i] - centre| - r - clearance) for every candidate. Only those
// within reach_of(most) of the centre can change, `most` being at least every room, so only the
// rows and runs of x that close are looked at.
void take_room(Array& room, const Candidates& p, Coord centre, double r, double clearance,
               double most) {
  const double reach = reach_of(most, r, clearance);
  if (!(reach > 0.0)) return;
  auto first_row = std::lower_bound(p.row_y.begin(), p.row_y.end(), centre.y - reach);
  auto last_row = std::upper_bound(first_row, p.row_y.end(), centre.y + reach);
  for (auto row = first_row; row != last_row; ++row) {
    auto m = static_cast<std::size_t>(row - p.row_y.begin());
    auto begin = p.x.begin() + static_cast<std::ptrdiff_t>(p.row_start[m]);
    auto end = p.x.begin() + static_cast<std::ptrdiff_t>(p.row_start[m + 1]);
    for (auto it = std::lower_bound(begin, end, centre.x - reach); it != end; ++it) {
      if (*it > centre.x + reach) break;
      auto i = static_cast<std::size_t>(it - p.x.begin());
      if (room[i] + r + clearance <= 0.0) continue;  // no distance can lower it
      lower_room(room[i], std::hypot(*it - centre.x, p.y[i] - centre.y), r, clearance);
    }
  }
}

// The room the lattice stones leave each candidate: for each, only its nearest lattice stone
// matters, found by cell.
void take_room_of_seeds(Array& room, const Candidates& p, const std::vector<Coord>& seeds,
                        double r0, double clearance, double pitch) {
  if (seeds.empty()) return;
  CellGrid<Coord> grid(pitch);
  for (Coord s : seeds)
    grid.add(s.x, s.y, s);
  for (std::size_t i = 0; i < room.size(); ++i) {
    if (room[i] + r0 + clearance <= 0.0) continue;
    const double x = p.x[i], y = p.y[i];
    double h = grid.nearest(x, y, reach_of(room[i], r0, clearance),
                            [&](const Coord& s) { return std::hypot(x - s.x, y - s.y); });
    if (std::isfinite(h)) lower_room(room[i], h, r0, clearance);
  }
}

// Of the candidates in `active` (candidate order), drops those with less room than `need` and
// answers the first with the least room of the rest, or none.
std::optional<std::size_t> tightest(const Array& room, double need, Indices& active) {
  std::optional<std::size_t> best;
  std::size_t kept = 0;
  for (std::size_t i : active) {
    if (!(room[i] >= need)) continue;  // rooms only shrink: it never comes back
    active[kept++] = i;
    if (!best || room[i] < room[*best]) best = i;
  }
  active.resize(kept);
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
  take_room_of_seeds(room, p, seeds, r0, fg, ds.front() + gap);
  const double most = *std::max_element(room.begin(), room.end());

  for (double d : ds) {
    const double r = d / 2.0;
    Indices active(room.size());
    std::iota(active.begin(), active.end(), std::size_t{0});
    // Each placement drops its own candidate's room below -r, so this ends.
    while (auto i = tightest(room, r - 1e-09, active)) {
      out.push_back({p.x[*i], p.y[*i], r});
      take_room(room, p, {p.x[*i], p.y[*i]}, r, fg, most);
    }
  }
  return out;
}

}  // namespace kd_tools
