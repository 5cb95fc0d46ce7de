#include "toolbox/fabrication/led.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "toolbox/fabrication/detail.hpp"

namespace kd_tools {

namespace {

// Footprints are counted across one call so that the cap covers all of them.
struct Budget {
  long long made = 0;
  void take(long long n, const char* what) {
    check_items(n, what);
    made += n;
    check_items(made, what);
  }
};

Geometry footprint(const Geometry& line, double at, double r) {
  return geo::buffer(geo::interpolate(line, at), r);
}

GeometryList place_along(const Geometry& line, double spacing, double r, bool closed,
                         Budget& budget) {
  const double L = line.length();
  if (L <= 0.0 || spacing <= 0.0) return {};
  const long long n = std::max(1LL, round_int(L / spacing));
  const double step = L / static_cast<double>(n);
  const long long cnt = closed ? n : n + 1;
  budget.take(cnt, "_place_along");
  GeometryList out;
  for (long long i = 0; i < cnt; ++i)
    out.push_back(footprint(line, std::min(static_cast<double>(i) * step, L), r));
  return out;
}

GeometryList place_by_sides(const Geometry& ln, double pitch, double r, double corner_deg,
                            Budget& budget) {
  std::vector<Coord> pts = ln.coords();
  const bool closed = pts.size() >= 4 && pts.front() == pts.back();
  if (closed) pts.pop_back();
  const std::size_t n = pts.size();
  std::vector<std::size_t> idx;
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i == n - 1))
      idx.push_back(i);
    else if (_turn_deg(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]) > corner_deg)
      idx.push_back(i);
  }
  if (idx.empty()) return place_along(ln, pitch, r, closed, budget);
  if (closed) {
    // Start at the first corner; the last side runs back to it.
    const std::size_t base = idx.front();
    std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(base), pts.end());
    for (std::size_t& i : idx)
      i -= base;
    idx.push_back(n);
    pts.push_back(pts.front());
  }

  // Every side is counted before the first footprint is made, so that neither a pitch of 0
  // nor too many footprints leave work half done.
  struct Side {
    Geometry seg;
    double L;
    long long m;
  };
  std::vector<Side> sides;
  for (std::size_t s = 0; s + 1 < idx.size(); ++s) {
    Geometry seg =
        geo::line_string(geo::Coords(pts.begin() + static_cast<std::ptrdiff_t>(idx[s]),
                                     pts.begin() + static_cast<std::ptrdiff_t>(idx[s + 1]) + 1));
    const double L = seg.length();
    const long long m = std::max(1LL, ceil_count(checked_div(L, pitch)));
    budget.take(m, "_place_by_sides");
    sides.push_back({std::move(seg), L, m});
  }
  GeometryList out;
  for (const Side& side : sides)
    for (long long k = 0; k < side.m; ++k)
      out.push_back(
          footprint(side.seg, static_cast<double>(k) * side.L / static_cast<double>(side.m), r));
  if (!closed) {
    budget.take(1, "_place_by_sides");
    out.push_back(geo::buffer(geo::point(pts.back()), r));
  }
  return out;
}

Geometry closed_line(const Geometry& ring) {
  return geo::line_string(ring.coords());
}

// The contour guides of one part.
void contour_guides(const Geometry& g, const LedOptions& o, double extra, geo::Join js,
                    GeometryList& guides) {
  std::vector<double> signs{-1.0};
  if (o.direction == "outside") signs = {1.0};
  if (o.direction == "both") signs = {-1.0, 1.0};
  const long long rows = std::max(1LL, trunc_int(o.rows));
  check_items(rows, "led rows");
  for (long long k = 1; k <= rows; ++k) {
    const double d = k == 1 ? o.first_margin
                            : o.first_margin + static_cast<double>(k - 1) * (o.row_spacing + extra);
    for (double s : signs) {
      if (!std::isfinite(s * d)) continue;
      const std::optional<Geometry> off = detail::try_buffer(g, s * d, {.join = js});
      if (!off || off->is_empty()) continue;
      for (const Geometry& ring : _rings(*off))
        guides.push_back(closed_line(ring));
    }
  }
}

}  // namespace

GeometryList _place_along(const Geometry& line, double spacing, double r, bool closed) {
  Budget budget;
  return place_along(line, spacing, r, closed, budget);
}

GeometryList _place_by_sides(const Geometry& ln, double pitch, double r, double corner_deg) {
  Budget budget;
  return place_by_sides(ln, pitch, r, corner_deg, budget);
}

LedLayout led(const GeometryList& parts, const LedOptions& o) {
  const geo::Join js = join_style(o.corner, geo::Join::round);
  const double extra = o.add_module_to_spacing ? o.module : 0.0;
  LedLayout layout;
  for (const Geometry& g : parts) {
    if (o.method == "outline") {
      for (const Geometry& ring : _rings(g))
        layout.guides.push_back(closed_line(ring));
    } else if (o.method == "parallel") {
      const long long copies = std::max(1LL, trunc_int(o.copies));
      check_items(copies, "led copies");
      for (const Geometry& ring : _rings(g)) {
        const Geometry base = closed_line(ring);
        for (long long k = 0; k < copies; ++k)
          layout.guides.push_back(
              geo::translate(base, 0.0, static_cast<double>(k) * (o.copy_spacing + extra)));
      }
    } else {
      contour_guides(g, o, extra, js, layout.guides);
    }
  }
  Budget budget;
  for (const Geometry& guide : layout.guides)
    for (Geometry& diode : place_by_sides(guide, o.spacing + extra, o.module / 2.0, 20.0, budget))
      layout.diodes.push_back(std::move(diode));
  return layout;
}

}  // namespace kd_tools
