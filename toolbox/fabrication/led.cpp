#include "toolbox/fabrication/led.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "toolbox/fabrication/support.hpp"

namespace kd_tools {

namespace {

using detail::count_more;

// Where the footprints of one guide go, worked out before any of them is made: either evenly
// along the whole line, or side by side from corner to corner.
struct Side {
  Geometry seg;
  double L = 0.0;
  long long m = 0;
};
struct GuidePlan {
  // Evenly along the line: `count` footprints `step` apart from its start (none when count is 0).
  Geometry line;
  double step = 0.0;
  double length = 0.0;
  // Else by sides, and one more at `end` on an open line.
  std::vector<Side> sides;
  std::optional<Coord> end;
  long long count = 0;
};

GuidePlan plan_along(const Geometry& line, double spacing, bool closed) {
  GuidePlan plan{.line = line};
  const double L = line.length();
  if (L <= 0.0 || spacing <= 0.0) return plan;
  const long long n = std::max(1LL, round_int(L / spacing));
  plan.step = L / static_cast<double>(n);
  plan.length = L;
  plan.count = closed ? n : n + 1;
  check_items(plan.count, "_place_along");
  return plan;
}

// A pitch of 0 where a side must be divided throws before anything is made.
GuidePlan plan_by_sides(const Geometry& ln, double pitch, double corner_deg) {
  std::vector<Coord> pts = ln.coords();
  const bool closed = pts.size() >= 4 && pts.front() == pts.back();
  if (closed) pts.pop_back();
  const std::size_t n = pts.size();
  std::vector<std::size_t> idx;
  for (std::size_t i = 0; i < n; ++i) {
    if (!closed && (i == 0 || i == n - 1))
      idx.push_back(i);
    else if (_turn_at(pts, i) > corner_deg)
      idx.push_back(i);
  }
  if (idx.empty()) return plan_along(ln, pitch, closed);
  if (closed) {
    // Start at the first corner; the last side runs back to it.
    const std::size_t base = idx.front();
    std::rotate(pts.begin(), pts.begin() + static_cast<std::ptrdiff_t>(base), pts.end());
    for (std::size_t& i : idx)
      i -= base;
    idx.push_back(n);
    pts.push_back(pts.front());
  }
  GuidePlan plan;
  for (std::size_t s = 0; s + 1 < idx.size(); ++s) {
    Geometry seg =
        geo::line_string(geo::Coords(pts.begin() + static_cast<std::ptrdiff_t>(idx[s]),
                                     pts.begin() + static_cast<std::ptrdiff_t>(idx[s + 1]) + 1));
    const double L = seg.length();
    const long long m = std::max(1LL, ceil_count(checked_div(L, pitch)));
    count_more(plan.count, m, "_place_by_sides");
    plan.sides.push_back({std::move(seg), L, m});
  }
  if (!closed) {
    plan.end = pts.back();
    count_more(plan.count, 1, "_place_by_sides");
  }
  return plan;
}

Geometry footprint(const Geometry& line, double at, double r) {
  return geo::buffer(geo::interpolate(line, at), r);
}

void place(const GuidePlan& plan, double r, GeometryList& out) {
  if (plan.sides.empty()) {
    for (long long i = 0; i < plan.count; ++i)
      out.push_back(
          footprint(plan.line, std::min(static_cast<double>(i) * plan.step, plan.length), r));
    return;
  }
  for (const Side& side : plan.sides)
    for (long long k = 0; k < side.m; ++k)
      out.push_back(
          footprint(side.seg, static_cast<double>(k) * side.L / static_cast<double>(side.m), r));
  if (plan.end) out.push_back(geo::buffer(geo::point(*plan.end), r));
}

Geometry closed_line(const Geometry& ring) {
  return geo::line_string(ring.coords());
}

std::vector<double> contour_signs(const std::string& direction) {
  if (direction == "outside") return {1.0};
  if (direction == "both") return {-1.0, 1.0};
  return {-1.0};
}

// Guides and their footprints counted as the guides are made; the footprints are planned with
// their guide, so the count is known before the first footprint is made.
struct Guides {
  GeometryList lines;
  std::vector<GuidePlan> plans;
  long long footprints = 0;

  void add(Geometry line, double pitch) {
    check_items(static_cast<long long>(lines.size()) + 1, "led guides");
    GuidePlan plan = plan_by_sides(line, pitch, 20.0);
    count_more(footprints, plan.count, "led footprints");
    lines.push_back(std::move(line));
    plans.push_back(std::move(plan));
  }
};

// The offset distance of contour row k (from 1) on side s.
double row_distance(const LedOptions& o, double extra, long long k, double s) {
  const double d = k == 1 ? o.first_margin
                          : o.first_margin + static_cast<double>(k - 1) * (o.row_spacing + extra);
  return s * d;
}

// The contour guides of one part, row by row, each row inward then outward as asked. A side
// whose rows shrink the part more and more has no guide past its first empty one.
void contour_guides(const Geometry& g, const LedOptions& o, double extra, long long rows,
                    Guides& guides) {
  const geo::Join js = join_style(o.corner, geo::Join::round);
  const std::vector<double> signs = contour_signs(o.direction);
  std::vector<bool> emptied(signs.size(), false);
  for (long long k = 1; k <= rows; ++k) {
    for (std::size_t i = 0; i < signs.size(); ++i) {
      if (emptied[i]) continue;
      const double dist = row_distance(o, extra, k, signs[i]);
      if (!std::isfinite(dist)) continue;
      const std::optional<Geometry> off = detail::try_buffer(g, dist, {.join = js});
      if (!off) continue;
      if (off->is_empty()) {
        // Nothing is left of the part at this inset, so nothing at any deeper one.
        emptied[i] = dist <= 0.0 && signs[i] * (o.row_spacing + extra) < 0.0;
        continue;
      }
      for (const Geometry& ring : _rings(*off))
        guides.add(closed_line(ring), o.spacing + extra);
    }
  }
}

// The guides of every part with the plans of their footprints. Where the number of guides
// follows from the arguments it is counted before any guide is made: the rings times the
// copies, and the contour rows that grow a part (each gives a guide at least); so are the
// footprints of the copies, which carry as many as their ring.
Guides led_guides(const GeometryList& parts, const LedOptions& o, double extra) {
  const double pitch = o.spacing + extra;
  Guides guides;
  if (o.method == "outline" || o.method == "parallel") {
    const long long copies = o.method == "parallel" ? std::max(1LL, trunc_int(o.copies)) : 1;
    check_items(copies, "led copies");
    GeometryList rings;
    for (const Geometry& g : parts)
      for (Geometry& ring : _rings(g))
        rings.push_back(std::move(ring));
    check_items(static_cast<long long>(rings.size()), "led guides");
    check_items(static_cast<long long>(rings.size()) * copies, "led guides");
    long long footprints = 0;
    if (copies > 1) {
      for (const Geometry& ring : rings)  // at most MAX_ITEMS each: the product fits
        count_more(footprints, plan_by_sides(closed_line(ring), pitch, 20.0).count * copies,
                   "led footprints");
    }
    for (const Geometry& ring : rings) {
      const Geometry base = closed_line(ring);
      for (long long k = 0; k < copies; ++k)
        guides.add(geo::translate(base, 0.0, static_cast<double>(k) * (o.copy_spacing + extra)),
                   pitch);
    }
    return guides;
  }
  const long long rows = std::max(1LL, trunc_int(o.rows));
  check_items(rows, "led rows");
  const std::vector<double> signs = contour_signs(o.direction);
  long long growing = 0;
  for (long long k = 1; k <= rows; ++k)
    for (double s : signs)
      if (const double dist = row_distance(o, extra, k, s); dist > 0.0 && std::isfinite(dist))
        ++growing;
  long long sure = 0;
  for (const Geometry& g : parts)
    if (!g.is_null() && !g.is_empty()) count_more(sure, growing, "led guides");
  for (const Geometry& g : parts)
    contour_guides(g, o, extra, rows, guides);
  return guides;
}

}  // namespace

GeometryList _place_along(const Geometry& line, double spacing, double r, bool closed) {
  GeometryList out;
  place(plan_along(line, spacing, closed), r, out);
  return out;
}

GeometryList _place_by_sides(const Geometry& ln, double pitch, double r, double corner_deg) {
  GeometryList out;
  place(plan_by_sides(ln, pitch, corner_deg), r, out);
  return out;
}

LedLayout led(const GeometryList& parts, const LedOptions& o) {
  const double extra = o.add_module_to_spacing ? o.module : 0.0;
  Guides guides = led_guides(parts, o, extra);
  LedLayout layout;
  for (const GuidePlan& plan : guides.plans)
    place(plan, o.module / 2.0, layout.diodes);
  layout.guides = std::move(guides.lines);
  return layout;
}

}  // namespace kd_tools
