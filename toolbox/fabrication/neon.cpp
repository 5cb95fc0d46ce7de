#include "toolbox/fabrication/neon.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/numbers.hpp"
#include "toolbox/contours/centerline.hpp"
#include "toolbox/fabrication/detail.hpp"
#include "toolbox/fabrication/polylines.hpp"

namespace kd_tools {

double _total_tube_length(const GeometryList& tubes) {
  common::NeumaierSum total;
  for (const Geometry& tube : tubes)
    total.add(tube.length());
  return total.value();
}

double _seg_min_x(const Geometry& seg) {
  const geo::Coords pts = seg.coords();
  if (pts.empty()) throw std::invalid_argument("_seg_min_x: a line without points");
  double least = pts.front().x;
  for (const Coord& p : pts)
    least = std::min(least, p.x);
  return least;
}

namespace {

// Every ring of P shrunk by offset + k · pitch, k = 0 … rows − 1, as closed lines: the
// outermost row first, each row's rings in _rings order. An offset of 0 or less keeps P.
void contour_rows(const Geometry& P, double offset, double rows, double pitch, geo::Join join,
                  GeometryList& paths) {
  const long long n = std::max(1LL, trunc_int(rows));
  check_items(n, "neon contour rows");
  for (long long k = 0; k < n; ++k) {
    const double d = offset + static_cast<double>(k) * pitch;
    const Geometry shape = d > 0.0 ? geo::buffer(P, -d, {.join = join}) : P;
    for (const Geometry& ring : _rings(shape))
      paths.push_back(geo::line_string(ring.coords()));
  }
}

// The pieces of the line at height y from x0 − 1 to x1 + 1 inside `region`, left to right
// by their least x; pieces starting at the same x keep GEOS's order.
GeometryList row_pieces(const Geometry& region, double x0, double x1, double y) {
  GeometryList pieces =
      _as_lines(geo::intersection(geo::line_string({{x0 - 1.0, y}, {x1 + 1.0, y}}), region));
  std::vector<std::pair<double, Geometry>> keyed;
  for (Geometry& piece : pieces)
    keyed.emplace_back(_seg_min_x(piece), std::move(piece));
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  pieces.clear();
  for (auto& [key, piece] : keyed)
    pieces.push_back(std::move(piece));
  return pieces;
}

// Calls row(y) for the fill rows from `first` upward while below `top`.
template <class Row>
void for_each_row(double first, double top, double pitch, Row&& row) {
  if (!(pitch > 0.0)) throw std::invalid_argument("neon fill rows need a pitch above 0");
  detail::for_each_step(first, top, pitch, "neon fill rows", row);
}

// The serpentine runs through the rows of one turned region: pieces are chained while the
// straight link to the next one stays inside `grown`.
std::vector<geo::Coords> snake_runs(const std::vector<GeometryList>& rows, const Geometry& grown,
                                    bool snake) {
  std::vector<geo::Coords> runs;
  std::optional<geo::Coords> current;
  bool flip = false;
  for (const GeometryList& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      geo::Coords chain = row[flip ? row.size() - 1 - i : i].coords();
      if (flip) std::reverse(chain.begin(), chain.end());
      if (current && snake &&
          geo::contains(grown, geo::line_string({current->back(), chain.front()}))) {
        current->insert(current->end(), chain.begin(), chain.end());
        continue;
      }
      if (current) runs.push_back(std::move(*current));
      current = std::move(chain);
    }
    flip = !flip;
  }
  if (current) runs.push_back(std::move(*current));
  return runs;
}

// The fill paths of neon_pro for one polygon.
void fill_runs(const Geometry& P, const NeonProOptions& o, GeometryList& paths) {
  const Geometry region = o.offset > 0.0 ? geo::buffer(P, -o.offset) : P;
  if (region.is_empty()) return;
  const Coord c = geo::centroid(P).xy();
  const Geometry turned = geo::rotate(region, -o.angle, c);
  const Bounds b = turned.bounds();
  std::vector<GeometryList> rows;
  for_each_row(b.y0 + o.pitch / 2.0, b.y1, o.pitch,
               [&](double y) { rows.push_back(row_pieces(turned, b.x0, b.x1, y)); });
  const Geometry grown = o.snake ? geo::buffer(turned, 1e-06) : Geometry();
  for (const geo::Coords& run : snake_runs(rows, grown, o.snake))
    if (run.size() >= 2) paths.push_back(geo::rotate(geo::line_string(run), o.angle, c));
}

GeometryList pro_paths(const GeometryList& parts, const NeonProOptions& o) {
  GeometryList paths;
  if (o.mode == "centre") {
    for (Geometry& line : centerline(parts, {.interval = std::max(0.5, o.tube / 4.0)}))
      if (line.length() > 0.0) paths.push_back(std::move(line));
    return paths;
  }
  for (const Geometry& g : parts) {
    for (const Geometry& P : _as_polys(g)) {
      if (o.mode == "fill")
        fill_runs(P, o, paths);
      else
        contour_rows(P, o.offset, o.rows, o.pitch, geo::Join::mitre, paths);
    }
  }
  return paths;
}

}  // namespace

NeonProLayout neon_pro(const GeometryList& parts, const NeonProOptions& o) {
  NeonProLayout layout;
  for (Geometry path : pro_paths(parts, o)) {
    if (o.bend_radius > 0.0) path = _fillet_line(path, o.bend_radius, o.bend_angle);
    for (Geometry& piece : _split_even(path, o.max_len)) {
      if (piece.length() < o.min_len)
        ++layout.dropped;
      else
        layout.tubes.push_back(std::move(piece));
    }
  }
  if (o.tube > 0.0) {
    for (const Geometry& tube : layout.tubes)
      layout.glass.push_back(geo::buffer(tube, o.tube / 2.0));
  }
  if (o.support_step > 0.0 && o.hole > 0.0) {
    for (const Geometry& tube : layout.tubes) {
      const double L = tube.length();
      const long long steps = ceil_count(L / o.support_step);
      check_items(steps, "neon_pro holes");
      const long long m = std::max(2LL, steps + 1);
      check_items(static_cast<long long>(layout.holes.size()) + m, "neon_pro holes");
      for (long long k = 0; k < m; ++k) {
        const double at = L * 0.1 + L * 0.8 * static_cast<double>(k) / static_cast<double>(m - 1);
        layout.holes.push_back(geo::buffer(geo::interpolate(tube, at), o.hole / 2.0));
      }
    }
  }
  layout.info = {static_cast<long long>(layout.tubes.size()), _total_tube_length(layout.tubes),
                 layout.dropped};
  return layout;
}

NeonLayout neon(const GeometryList& parts, const NeonOptions& o) {
  const geo::Join join = join_style(o.corner, geo::Join::round);
  NeonLayout layout;
  for (const Geometry& g : parts) {
    for (const Geometry& P : _as_polys(g)) {
      if (o.mode != "fill") {
        contour_rows(P, o.offset, o.rows, o.pitch, join, layout.tubes);
        continue;
      }
      const Geometry region = o.offset > 0.0 ? geo::buffer(P, -o.offset, {.join = join}) : P;
      if (region.is_empty()) continue;
      const Bounds b = P.bounds();
      for_each_row(b.y0 + o.pitch, b.y1, o.pitch, [&](double y) {
        for (Geometry& piece : row_pieces(region, b.x0, b.x1, y))
          layout.tubes.push_back(std::move(piece));
      });
    }
  }
  if (o.tube_width > 0.0) {
    for (const Geometry& tube : layout.tubes) {
      // A tube whose glass cannot be made keeps its place with an empty outline.
      layout.glass.push_back(
          detail::try_buffer(tube, o.tube_width / 2.0).value_or(geo::empty(geo::Kind::polygon)));
    }
  }
  if (o.support_step > 0.0) {
    const double r = std::max(o.tube_width * 0.5, 2.0);
    for (const Geometry& tube : layout.tubes) {
      const double L = tube.length();
      if (L <= 0.0) continue;
      const long long n = std::max(1LL, trunc_int(L / o.support_step));
      check_items(n, "neon supports");
      check_items(static_cast<long long>(layout.supports.size()) + n + 1, "neon supports");
      for (long long i = 0; i <= n; ++i) {
        const double at = std::min(static_cast<double>(i) * o.support_step, L);
        layout.supports.push_back(geo::buffer(geo::interpolate(tube, at), r));
      }
    }
  }
  return layout;
}

}  // namespace kd_tools
