/*
 * Turns shapes into stone circles plus a report of counts and fit. The parts are merged into one
 * shape and measured once, then go either to the dense packing or through outline rows followed by
 * a fill. Outline and grid stones enter one shared StoneSpacing, so order matters: a later
 * candidate gives way to stones already placed. Concentric rows discard those centres and bring
 * their own.
 */
#include "toolbox/decoration/rhinestones.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/numbers.hpp"
#include "geometry/prepared.hpp"
#include "toolbox/decoration/concentric_stones.hpp"
#include "toolbox/decoration/dense_stones.hpp"
#include "toolbox/decoration/discs.hpp"
#include "toolbox/decoration/rhinestone_fit.hpp"
#include "toolbox/decoration/stone_spacing.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

constexpr int STONE_SEGS = 16;

// A negative buffer shrinks the area from its holes as well as from outside; past half the width
// of a band nothing of it is left.
Geometry inset(const Geometry& shape, double distance) {
  return geo::buffer(shape, -distance);
}

// Appends the fit report's keys after the template's own.
ToolReport with_fit(ToolReport report, const ToolReport& fit) {
  for (const auto& [key, value] : fit)
    report.set(key, value);
  return report;
}

// The main size heads the list, and fillers outside (0, size) are dropped. The polygons are packed
// one at a time, and the mode and outline options play no part.
RhinestoneTemplate dense_template(const Geometry& shape, const RhinestonesOptions& o,
                                  const ToolReport& fit) {
  std::vector<double> sizes{o.size};
  if (o.fillers)
    for (double f : *o.fillers)
      if (f > 0.0 && f < o.size) sizes.push_back(f);

  std::vector<Disc> stones;
  for (const Geometry& poly : _parts_of(shape)) {
    std::vector<Disc> some = _dense_stones(poly, sizes, o.gap, o.edge, 200000, o.fill_gap);
    stones.insert(stones.end(), some.begin(), some.end());
  }

  // A vector searched in order, not a map, keeps the sizes in order of first appearance.
  std::vector<std::pair<double, long long>> counts;
  for (const Disc& s : stones) {
    // Rounding the doubled radius gives equal stones one exact key for the == below, such as 2.8
    // for a radius of 1.4.
    double d = common::round_half_even(2.0 * s.r, 2);
    auto it = std::find_if(counts.begin(), counts.end(), [d](auto& c) { return c.first == d; });
    if (it == counts.end())
      counts.emplace_back(d, 1);
    else
      ++it->second;
  }
  ReportValue::List by_size;
  for (auto [d, n] : counts)
    by_size.push_back(ReportValue::List{d, n});

  ToolReport report{
      {"outline", 0}, {"fill", static_cast<long long>(stones.size())}, {"by_size", by_size}};
  return {disc_polygons(stones, STONE_SEGS), with_fit(std::move(report), fit)};
}

// One row of stones along every ring of `band`.
long long outline_row(const Geometry& band, double pitch, bool auto_, StoneSpacing& placed) {
  long long n_out = 0;
  for (const Geometry& ring : _rings(band)) {
    double len = ring.length();
    // A ring 28.8 long at pitch 3.3 gets 8 stones. With auto_ they stand 3.6 apart; otherwise they
    // stand 3.3 apart and the gap back to the start is 5.7.
    long long n = _floordiv_int(len, pitch);
    if (n < 1) continue;
    check_items(n, "rhinestone outline row");
    double step = auto_ ? len / static_cast<double>(n) : pitch;
    for (long long i = 0; i < n; ++i) {
      Coord p = geo::interpolate(ring, static_cast<double>(i) * step).xy();
      // Stones may come too close across a corner or to another ring; those are skipped and not
      // counted, so n is only an upper limit.
      if (!placed.far_enough(p.x, p.y, pitch)) continue;
      placed.add(p);
      ++n_out;
    }
  }
  return n_out;
}

// Stones on a grid over the fill region; with outline rows each is tested against the
// stones placed so far.
long long grid_fill(const Geometry& region, double pitch, bool staggered, bool auto_,
                    bool test_spacing, StoneSpacing& placed) {
  if (region.is_empty()) return 0;
  const Bounds b = region.bounds();
  // With a half-pitch shift, rows pitch·√3/2 apart put neighbours in adjacent rows exactly one
  // pitch apart.
  const double dy = pitch * (staggered ? std::sqrt(3.0) / 2.0 : 1.0);
  const long long ny = _floordiv_int(b.y1 - b.y0, dy) + 1;
  const long long nx = _floordiv_int(b.x1 - b.x0, pitch) + 2;
  // The loop below starts at -1, hence nx + 1 per row. The product is taken in double so that a
  // huge grid cannot overflow before the cap is checked.
  check_candidates(static_cast<double>(nx + 1) * static_cast<double>(ny), "rhinestone fill grid");
  double ox = b.x0;
  double oy = b.y0;
  if (auto_) {
    // The nx points span more than the width, so ox falls left of the bounds: for 7.2 wide from
    // 1.4 at pitch 3.3, nx = 4 and ox = 1.4 + (7.2 - 9.9) / 2 = 0.05.
    ox = b.x0 + ((b.x1 - b.x0) - static_cast<double>(nx - 1) * pitch) / 2.0;
    oy = b.y0 + ((b.y1 - b.y0) - static_cast<double>(ny - 1) * dy) / 2.0;
  }
  const geo::PreparedGeometry inside(region);
  long long n_fill = 0;
  for (long long j = 0; j < ny; ++j) {
    double sh = staggered && j % 2 == 1 ? pitch / 2.0 : 0.0;
    double y = oy + static_cast<double>(j) * dy;
    for (long long i = -1; i < nx; ++i) {
      double x = ox + static_cast<double>(i) * pitch + sh;
      if (!inside.contains(Coord{x, y})) continue;
      // Without outline rows the grid's own spacing is enough, so the lookup is skipped.
      if (test_spacing && !placed.far_enough(x, y, pitch)) continue;
      placed.add({x, y});
      ++n_fill;
    }
  }
  return n_fill;
}

}  // namespace

RhinestoneTemplate rhinestones(const GeometryList& parts, const RhinestonesOptions& o) {
  const Geometry shape = _area_union(parts);
  // Written as !(size > 0) so that a NaN size ends here too.
  if (shape.is_empty() || !(o.size > 0.0)) return {{}, {{"outline", 0}, {"fill", 0}}};

  const ToolReport fit = rhinestone_fit(shape, o.size, {.gap = o.gap, .edge = o.edge});
  if (o.pattern == "dense") return dense_template(shape, o, fit);

  const double r = o.size / 2.0;
  const double pitch = o.size + std::max(0.0, o.gap);
  const bool outline_mode = o.mode == "outline" || o.mode == "outline+fill";
  const bool fill_mode = o.mode == "fill" || o.mode == "outline+fill";
  const long long rows = outline_mode ? std::max(0LL, trunc_int(o.outline_rows)) : 0;

  StoneSpacing placed;
  long long n_out = 0;
  long long n_fill = 0;
  for (long long k = 0; k < rows; ++k) {
    // Centres of row k lie here: with size 2.8, gap 0.5 and no edge, at 1.4, then 4.7, then 8.0
    // inside the outline.
    Geometry band = inset(shape, o.edge + r + static_cast<double>(k) * pitch);
    // Deeper rows lie inside this band, so they are empty too.
    if (band.is_empty()) break;
    n_out += outline_row(band, pitch, o.auto_, placed);
  }

  // A copy of the outline stones, final when no fill follows; a fill replaces it.
  std::vector<Coord> centers = placed.centers();
  if (fill_mode && o.pattern == "concentric") {
    // The concentric rows take the place of the outline rows.
    StoneRows cr =
        _concentric_stones(shape, o.size, o.edge, r, pitch, rows, o.auto_, fit.real("stroke"));
    centers = std::move(cr.centers);
    n_out = cr.n_out;
    n_fill = cr.n_fill;
  } else if (fill_mode) {
    // Clears the outline rows: one row at 1.4 moves the fill to 4.7.
    double fill_inset = o.edge + r + (rows > 0 ? static_cast<double>(rows) * pitch : 0.0);
    n_fill = grid_fill(inset(shape, fill_inset), pitch, o.pattern == "staggered", o.auto_, rows > 0,
                       placed);
    // Taken again because the copy above was made before the grid stones were added.
    centers = placed.centers();
  }

  std::vector<Disc> stones;
  stones.reserve(centers.size());
  for (Coord c : centers)
    stones.push_back({c.x, c.y, r});
  return {disc_polygons(stones, STONE_SEGS),
          with_fit(ToolReport{{"outline", n_out}, {"fill", n_fill}}, fit)};
}

}  // namespace kd_tools
