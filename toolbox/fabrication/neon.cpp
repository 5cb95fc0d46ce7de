#include "toolbox/fabrication/neon.hpp"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/numbers.hpp"
#include "toolbox/contours/centerline.hpp"
#include "toolbox/fabrication/polylines.hpp"
#include "toolbox/fabrication/support.hpp"

namespace kd_tools {

double _total_tube_length(const GeometryList& tubes) {
  common::NeumaierSum total;
  for (const Geometry& tube : tubes)
    total.add(tube.length());
  return total.value();
}

double _seg_min_x(const Geometry& seg) {
  const std::optional<geo::Bounds> box = geo::bounds_of(seg.coords());
  if (!box) throw std::invalid_argument("_seg_min_x: a line without points");
  return box->x0;
}

namespace {

using detail::count_more;

// Lines counted as they are made, across one call: a tube or path list that refuses its
// MAX_ITEMS + 1st line.
struct Lines {
  const char* what;
  GeometryList lines;
  long long count = 0;

  void add(Geometry line) {
    count_more(count, 1, what);
    lines.push_back(std::move(line));
  }
};

// Every polygon of every part, in order.
GeometryList all_polys(const GeometryList& parts) {
  GeometryList polys;
  for (const Geometry& g : parts)
    for (Geometry& P : _as_polys(g))
      polys.push_back(std::move(P));
  return polys;
}

// Contour rows of every polygon: P shrunk by offset + k · pitch, k = 0 … rows − 1 (P itself
// for a distance of 0 or less), every ring of each as a closed line, the outermost row first
// and each row's rings in _rings order. A row at a distance of 0 or less is P and gives a line
// at least, so those are counted for every polygon before any is made; with a pitch above 0
// the rows only shrink P further, and the first that leaves nothing ends them.
void contour_rows(const GeometryList& polys, double offset, double rows, double pitch,
                  geo::Join join, Lines& out) {
  const long long n = std::max(1LL, trunc_int(rows));
  check_items(n, "neon contour rows");
  long long whole = 0;
  for (long long k = 0; k < n; ++k)
    whole += offset + static_cast<double>(k) * pitch > 0.0 ? 0 : 1;
  long long sure = 0;
  for (std::size_t i = 0; i < polys.size(); ++i)
    count_more(sure, whole, out.what);
  for (const Geometry& P : polys) {
    for (long long k = 0; k < n; ++k) {
      const double d = offset + static_cast<double>(k) * pitch;
      const Geometry shape = d > 0.0 ? geo::buffer(P, -d, {.join = join}) : P;
      if (shape.is_empty() && d > 0.0 && pitch > 0.0) break;
      for (const Geometry& ring : _rings(shape))
        out.add(geo::line_string(ring.coords()));
    }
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

// A region to fill with rows: the rows run from `first` upward while below `top`, across
// x0 … x1.
struct FillArea {
  Geometry region;
  double first = 0.0;
  double top = 0.0;
  double x0 = 0.0;
  double x1 = 0.0;
  Coord centre;  // neon_pro turns its region about it
};

// Refuses a pitch of 0 or less where there is an area to fill, and more than MAX_ITEMS rows
// over all areas, before the first row is cut.
void check_fill_rows(const std::vector<FillArea>& areas, double pitch) {
  if (areas.empty()) return;
  if (!(pitch > 0.0)) throw std::invalid_argument("neon fill rows need a pitch above 0");
  double rows = 0.0;
  for (const FillArea& a : areas)
    rows += std::max(0.0, detail::step_count(a.first, a.top, pitch));
  check_count(rows, "neon fill rows");
}

// Calls row(y) for the fill rows of one area.
template <class Row>
void for_each_row(const FillArea& a, double pitch, Row&& row) {
  detail::for_each_step(a.first, a.top, pitch, "neon fill rows", row);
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

// The fill paths of neon_pro: per polygon the region shrunk by offset, turned by -angle about
// the polygon's centroid, rows from half a pitch above its lowest point chained into runs.
void fill_runs(const GeometryList& polys, const NeonProOptions& o, Lines& paths) {
  std::vector<FillArea> areas;
  for (const Geometry& P : polys) {
    const Geometry region = o.offset > 0.0 ? geo::buffer(P, -o.offset) : P;
    if (region.is_empty()) continue;
    const Coord c = geo::centroid(P).xy();
    const Geometry turned = geo::rotate(region, -o.angle, c);
    const Bounds b = turned.bounds();
    areas.push_back({turned, b.y0 + o.pitch / 2.0, b.y1, b.x0, b.x1, c});
  }
  check_fill_rows(areas, o.pitch);
  for (const FillArea& a : areas) {
    std::vector<GeometryList> rows;
    for_each_row(a, o.pitch,
                 [&](double y) { rows.push_back(row_pieces(a.region, a.x0, a.x1, y)); });
    const Geometry grown = o.snake ? geo::buffer(a.region, 1e-06) : Geometry();
    for (const geo::Coords& run : snake_runs(rows, grown, o.snake))
      if (run.size() >= 2) paths.add(geo::rotate(geo::line_string(run), o.angle, a.centre));
  }
}

GeometryList pro_paths(const GeometryList& parts, const NeonProOptions& o) {
  Lines paths{"neon_pro paths"};
  if (o.mode == "centre") {
    for (Geometry& line : centerline(parts, {.interval = std::max(0.5, o.tube / 4.0)}))
      if (line.length() > 0.0) paths.add(std::move(line));
  } else if (o.mode == "fill") {
    fill_runs(all_polys(parts), o, paths);
  } else {
    contour_rows(all_polys(parts), o.offset, o.rows, o.pitch, geo::Join::mitre, paths);
  }
  return std::move(paths.lines);
}

// Refuses more than MAX_ITEMS of what `per_tube` counts over all tubes, before any is made.
template <class PerTube>
void count_per_tube(const GeometryList& tubes, const char* what, PerTube&& per_tube) {
  long long total = 0;
  for (const Geometry& tube : tubes)
    count_more(total, per_tube(tube.length()), what);
}

}  // namespace

NeonProLayout neon_pro(const GeometryList& parts, const NeonProOptions& o) {
  GeometryList paths = pro_paths(parts, o);
  if (o.bend_radius > 0.0) {
    for (Geometry& path : paths)
      path = _fillet_line(path, o.bend_radius, o.bend_angle);
  }
  count_per_tube(paths, "neon_pro tubes", [&](double L) { return _split_count(L, o.max_len); });
  NeonProLayout layout;
  for (const Geometry& path : paths) {
    for (Geometry& piece : _split_even(path, o.max_len)) {
      if (piece.length() < o.min_len)
        ++layout.dropped;
      else
        layout.tubes.push_back(std::move(piece));
    }
  }
  // The holes are counted as soon as the tubes are known, before their glass is drawn: a
  // million tubes' glass took over 2 GB before the holes were refused.
  const bool holes = o.support_step > 0.0 && o.hole > 0.0;
  auto holes_of = [&](double L) { return std::max(2LL, ceil_count(L / o.support_step) + 1); };
  if (holes) count_per_tube(layout.tubes, "neon_pro holes", holes_of);
  if (o.tube > 0.0) {
    for (const Geometry& tube : layout.tubes)
      layout.glass.push_back(geo::buffer(tube, o.tube / 2.0));
  }
  if (holes) {
    for (const Geometry& tube : layout.tubes) {
      const double L = tube.length();
      const long long m = holes_of(L);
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
  const GeometryList polys = all_polys(parts);
  Lines tubes{"neon tubes"};
  if (o.mode != "fill") {
    contour_rows(polys, o.offset, o.rows, o.pitch, join, tubes);
  } else {
    std::vector<FillArea> areas;
    for (const Geometry& P : polys) {
      const Geometry region = o.offset > 0.0 ? geo::buffer(P, -o.offset, {.join = join}) : P;
      if (region.is_empty()) continue;
      const Bounds b = P.bounds();
      areas.push_back({region, b.y0 + o.pitch, b.y1, b.x0, b.x1});
    }
    check_fill_rows(areas, o.pitch);
    for (const FillArea& a : areas) {
      for_each_row(a, o.pitch, [&](double y) {
        for (Geometry& piece : row_pieces(a.region, a.x0, a.x1, y))
          tubes.add(std::move(piece));
      });
    }
  }
  NeonLayout layout;
  layout.tubes = std::move(tubes.lines);
  if (o.tube_width > 0.0) {
    for (const Geometry& tube : layout.tubes) {
      // A tube whose glass cannot be made keeps its place with an empty outline.
      layout.glass.push_back(
          detail::try_buffer(tube, o.tube_width / 2.0).value_or(geo::empty(geo::Kind::polygon)));
    }
  }
  if (o.support_step > 0.0) {
    const double r = std::max(o.tube_width * 0.5, 2.0);
    auto supports_of = [&](double L) {
      return L > 0.0 ? std::max(1LL, trunc_int(L / o.support_step)) + 1 : 0LL;
    };
    count_per_tube(layout.tubes, "neon supports", supports_of);
    for (const Geometry& tube : layout.tubes) {
      const double L = tube.length();
      const long long n = supports_of(L) - 1;
      for (long long i = 0; i <= n; ++i) {
        const double at = std::min(static_cast<double>(i) * o.support_step, L);
        layout.supports.push_back(geo::buffer(geo::interpolate(tube, at), r));
      }
    }
  }
  return layout;
}

}  // namespace kd_tools
