/*
 * Fills a panel with vent openings. vent_pattern unites the parts, takes off the border and
 * settles pitch, layout and size field in one Pattern, which then goes down one of three roads:
 * bands along flow lines, shrunken Voronoi cells, or separate holes placed on centres. The first
 * two cut their shapes to the region and drop small pieces through keep_pieces. The third prepares
 * a PlaceContext, gets centres from _vent_centers and leaves the holes to place, with a random
 * generator seeded from the options.
 */
#include "toolbox/perforation/vent_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/random.hpp"
#include "toolbox/decoration/tessellation.hpp"
#include "toolbox/perforation/rail_lines.hpp"
#include "toolbox/perforation/support.hpp"
#include "toolbox/perforation/vent_centers.hpp"
#include "toolbox/perforation/vent_holes.hpp"

namespace kd_tools {

namespace {

// What every road reads of one call.
struct Pattern {
  // Refers to the caller's options, as the function in mult also does, so a Pattern must not
  // outlive the vent_pattern call that made it.
  const VentPatternOptions& o;
  Geometry region;
  double pitch = 0.1;
  std::string layout;
  Bounds b;
  SizeField mult;
};

// The polygons of `piece` of area above min_size², in order.
void keep_pieces(const Geometry& piece, double min_size, GeometryList& out) {
  for (const Geometry& p : _as_polys(piece))
    if (p.area() > min_size * min_size) out.push_back(p);
}

// One band along a line: as wide as the size field says at each station, clipped to the region.
void band(const Pattern& p, const Geometry& line, GeometryList& out) {
  const VentPatternOptions& o = p.o;
  const double len = line.length();
  // Stations lie about a quarter pitch apart, but not closer than about 0.5: a line of 100 at
  // pitch 8 gets n = 50 and 51 stations. At least two steps are made on a short line.
  const long long n = std::max(2LL, trunc_int(len / std::max(0.5, p.pitch / 4.0)));
  check_count(static_cast<double>(n) + 1.0, "flow line stations");
  const LineWalk walk(line);
  geo::Coords left;
  geo::Coords right;
  for (long long i = 0; i <= n; ++i) {
    const double d = len * static_cast<double>(i) / static_cast<double>(n);
    const Coord m = walk.at(d);
    const double a = walk.heading(d, len);
    // h is half the width. With size 6, multiplier 1, pitch 8 and web 3 the width is capped at 5,
    // so h = 2.5 and neighbouring bands keep their web.
    double h = std::min(o.size * p.mult(m.x, m.y), p.pitch - o.web) / 2.0;
    if (2 * h < o.min_size) h = 0.0;
    const double nx = -std::sin(a) * h;
    const double ny = std::cos(a) * h;
    left.push_back({m.x + nx, m.y + ny});
    right.push_back({m.x - nx, m.y - ny});
  }
  // Running back along the right side closes the outline. Where h is 0 both sides meet in one
  // point, and the buffer of 0 turns such a pinched outline into valid polygons.
  left.insert(left.end(), right.rbegin(), right.rend());
  const Geometry shape = geo::buffer(geo::polygon(left), 0.0);
  keep_pieces(geo::intersection(shape, p.region), o.min_size, out);
}

VentHoles flow_lines(const Pattern& p) {
  const VentPatternOptions& o = p.o;
  // No band is ever wider than pitch - web; below min_size every station pinches to nothing,
  // so there is nothing to make and no line to lay.
  if (p.pitch - o.web < o.min_size) return {};
  Geometry rail;
  if (o.rail) {
    rail = *o.rail;
  } else {
    const double mid = (p.b.y0 + p.b.y1) / 2.0;
    rail = geo::line_string({{p.b.x0 - 1, mid}, {p.b.x1 + 1, mid}});
    if (o.angle != 0) rail = geo::rotate(rail, o.angle, geo::centroid(p.region).xy());
  }
  VentHoles out;
  for (const Geometry& line : _vent_lines_cover(p.region, rail, p.pitch))
    band(p, line, out.holes);
  return out;
}

VentHoles cracks(const Pattern& p) {
  const VentPatternOptions& o = p.o;
  VentHoles out;
  for (const Geometry& cell : _tess_cells(p.region, "voronoi", p.pitch, o.seed)) {
    const Coord cc = geo::centroid(cell).xy();
    const double f = p.mult(cc.x, cc.y);
    // Each cell gives up half the web, so two neighbours together leave a full one between them. A
    // cell too narrow for that vanishes and is skipped.
    Geometry opening = geo::buffer(cell, -o.web / 2.0, {.join = geo::Join::mitre});
    if (opening.is_empty()) continue;
    // The size field can narrow an opening but never widen it past its cell less the web.
    if (f < 0.999) opening = geo::scale(opening, f, f, cc);
    keep_pieces(geo::intersection(opening, p.region), o.min_size, out.holes);
  }
  return out;
}

bool known_shape(const std::string& name) {
  return std::find(VENT_SHAPES.begin(), VENT_SHAPES.end(), name) != VENT_SHAPES.end();
}

// The larger side of the bounds of the size-1 hole.
double unit_extent(std::string_view shape, double hole_angle, double slot) {
  // The turn counts: a unit square at 45° has an extent of about 1.414, not 1.
  const Bounds b = _vent_hole(shape, 0.0, 0.0, 1.0, hole_angle, slot).bounds();
  return std::max(b.x1 - b.x0, b.y1 - b.y0);
}

double largest_radius(std::string_view shape, double slot) {
  const auto profile = _vent_profile(shape, slot);
  return *std::max_element(profile->begin(), profile->end());
}

// How far a hole of size 1 reaches (ext), and the second shape that survives.
void hole_extent(const VentPatternOptions& o, PlaceContext& ctx) {
  const bool slot = o.shape == "Slot";
  ctx.ext = 1.0;
  if (!o.stamp && !slot) ctx.ext = std::max(1.0, unit_extent(o.shape, o.hole_angle, o.slot));
  ctx.shape2 = o.shape2;
  // The second shape is dropped when it adds nothing or cannot be blended here: a stamp or a slot
  // is in use, it equals the first shape, or its name is unknown. Without the last test _vent_hole
  // would take an unknown name for a star.
  if (ctx.shape2 && (*ctx.shape2 == "Slot" || *ctx.shape2 == o.shape || o.stamp || slot ||
                     !known_shape(*ctx.shape2)))
    ctx.shape2.reset();
  if (ctx.shape2) ctx.ext = std::max(ctx.ext, unit_extent(*ctx.shape2, o.hole_angle, o.slot));
  const bool turned = std::any_of(o.ctrls.begin(), o.ctrls.end(),
                                  [](const VentControl& c) { return std::abs(c.angle()) > 1e-9; });
  if (o.stamp || slot || !turned) return;
  // Controls may turn a hole any way: it reaches as far as its circumscribed circle.
  ctx.ext = std::max(ctx.ext, 2.0 * largest_radius(o.shape, o.slot));
  if (ctx.shape2) ctx.ext = std::max(ctx.ext, 2.0 * largest_radius(*ctx.shape2, o.slot));
}

PlaceContext place_context(const Pattern& p) {
  const VentPatternOptions& o = p.o;
  PlaceContext ctx{.ctrls = o.ctrls,
                   .region = p.region,
                   .dropout = o.dropout,
                   .size = o.size,
                   .size_mult = p.mult,
                   .noise = o.noise,
                   .shape = o.shape,
                   .slot = o.slot,
                   .pitch = p.pitch,
                   .web = o.web,
                   .min_size = o.min_size,
                   .hole_angle = o.hole_angle,
                   .turn = o.turn,
                   .stamp = o.stamp,
                   .fit = o.fit};
  hole_extent(o, ctx);
  for (const char* name : {"grid", "staggered", "rings", "outline", "path", "sunflower", "spiral"})
    ctx.lattice = ctx.lattice || p.layout == name;
  if (o.stamp) {
    const Bounds sb = o.stamp->bounds();
    ctx.scx = (sb.x0 + sb.x1) / 2.0;
    ctx.scy = (sb.y0 + sb.y1) / 2.0;
    ctx.sw = std::max(sb.x1 - sb.x0, sb.y1 - sb.y0);
    // Keeps sw from being 0 for a stamp without extent.
    if (ctx.sw == 0) ctx.sw = 1.0;
  }
  return ctx;
}

// Every polygon of the region fills at least 95 % of its least-area rectangle, cut-outs filled.
bool rectish(const Geometry& region) {
  // An L made of a 10 by 10 square less a 5 by 5 corner fills 75 of 100 and fails. The negated
  // comparisons also reject a NaN ratio, and a region without polygons passes.
  for (const Geometry& poly : _as_polys(region)) {
    const double rect = geo::minimum_area_rectangle(poly).area();
    if (!(rect > 0)) return false;
    if (!(geo::polygon(poly.exterior_ring()).area() / rect > 0.95)) return false;
  }
  return true;
}

VentHoles holes(const Pattern& p) {
  const VentPatternOptions& o = p.o;
  const PlaceContext ctx = place_context(p);
  // A hole of size w reaches w · ext, so the cap is divided by ext to keep the web between centres
  // one pitch apart. With pitch 8, web 2 and ext 1.414 it is 5.99 / 1.414 ≈ 4.24.
  const double w_cap = (p.pitch - o.web - 0.01) / ctx.ext;
  const double w_top = o.shape != "Slot" ? std::min(o.size, w_cap) : o.size;
  // On a region that is not close to rectangular, an even grid is found by trying shifts and
  // counting holes, and no fit width is passed. Other even layouts hand the full reach of a hole
  // to _vent_centers instead.
  if (o.even && (p.layout == "grid" || p.layout == "staggered") && !rectish(p.region))
    return _best_phase([&](VentPhase phase) {
      common::Random g(o.seed);  // every try sees the same draws
      return place(
          ctx,
          _vent_centers(p.region, p.layout, p.pitch, o.angle, o.seed, o.rail, std::nullopt, phase),
          g);
    });
  const std::optional<double> fit_w =
      o.even ? std::optional<double>(w_top * ctx.ext) : std::nullopt;
  common::Random rnd(o.seed);
  return place(ctx, _vent_centers(p.region, p.layout, p.pitch, o.angle, o.seed, o.rail, fit_w),
               rnd);
}

}  // namespace

// Tries 16 shifts in quarter steps and keeps the one with the most holes. Shifts of 0 or one half
// get a 5 % bonus: 100 holes there score 105, beating 104 at a quarter shift but losing to 106. On
// a tie the earlier shift stays. The score starts at -1 so that even a result without holes is
// stored, which the final dereference relies on.
VentHoles _best_phase(const std::function<VentHoles(VentPhase)>& try_phase) {
  std::optional<VentHoles> best;
  double score = -1.0;
  for (double fy : {0.0, 0.25, 0.5, 0.75}) {
    for (double fx : {0.0, 0.25, 0.5, 0.75}) {
      VentHoles result = try_phase({fx, fy});
      const bool halves = (fx == 0.0 || fx == 0.5) && (fy == 0.0 || fy == 0.5);
      const double sc = (halves ? 1.05 : 1.0) * static_cast<double>(result.holes.size());
      if (sc > score) {
        best = std::move(result);
        score = sc;
      }
    }
  }
  return std::move(*best);
}

double size_mult(const VentControls& ctrls, const SizeField& image, double x, double y) {
  const double v = _ctrl_value(ctrls, CtrlField::size, x, y).mult;
  // An unset image leaves the controls' multiplier alone; calling an empty std::function would
  // throw.
  return image ? v * image(x, y) : v;
}

VentHoles vent_pattern(const GeometryList& parts, const VentPatternOptions& o) {
  const Geometry panel = _area_union(parts);
  Pattern p{.o = o,
            .region = o.border > 0
                          ? geo::buffer(panel, -(o.border + 0.1), {.join = geo::Join::mitre})
                          : panel};
  // Must come before the bounds are read and a layout is chosen: a wide border can use up the
  // whole panel.
  if (p.region.is_empty()) return {};
  p.pitch = std::max(o.pitch, 0.1);
  // A path layout needs a rail to follow, so without one it falls back to staggered. Later steps
  // must read p.layout, not o.layout, to see this.
  p.layout = o.layout == "path" && !o.rail ? "staggered" : o.layout;
  p.b = p.region.bounds();
  p.mult = [&o](double x, double y) { return size_mult(o.ctrls, o.image, x, y); };
  if (p.layout == "flow lines") return flow_lines(p);
  if (p.layout == "cracks") return cracks(p);
  return holes(p);
}

}  // namespace kd_tools
