#include "toolbox/perforation/hole_placement.hpp"

#include <algorithm>
#include <cmath>

#include "geometry/prepared.hpp"
#include "geometry/strtree.hpp"
#include "toolbox/decoration/placement.hpp"
#include "toolbox/perforation/vent_holes.hpp"

namespace kd_tools {

namespace {

// The drop test of a centre; draws only where a size or spacing control acts.
bool dropped(const PlaceContext& ctx, double x, double y, common::Random& rnd) {
  std::optional<double> t = _ctrl_value(ctx.ctrls, CtrlField::size, x, y).tb;
  if (!t) t = _ctrl_value(ctx.ctrls, CtrlField::spacing, x, y).tb;
  if (!t) return false;
  return rnd.random() < ctx.dropout * (1.0 - 0.5 * *t);
}

Geometry outline(const PlaceContext& ctx, double x, double y, double w, double a) {
  if (ctx.stamp)
    return geo::affine_transform(*ctx.stamp, _rot_move(ctx.scx, ctx.scy, a, w / ctx.sw, x, y));
  const double k = ctx.shape2 ? _ctrl_amount(ctx.ctrls, CtrlField::morph, x, y) : 0.0;
  if (k > 0.01) return _vent_morph(ctx.shape, *ctx.shape2, k, x, y, w, a, ctx.slot);
  return _vent_hole(ctx.shape, x, y, w, a, ctx.slot);
}

// Keeps every hole whose spacing shape (the hole grown by `grow`) meets none of an earlier
// hole still kept. A spacing shape lies within its hole's bounds grown by `grow`, so the tree
// holds those grown bounds (with a hair more for rounding) and the shapes are made only for
// holes that have a neighbour within them: on a regular lattice most have none.
VentHoles remove_crowded(VentHoles found, double grow) {
  const double reach = std::max(grow, 0.0) + 1e-6;
  GeometryList boxes;
  for (const Geometry& h : found.holes) {
    const Bounds b = h.bounds();
    boxes.push_back(geo::box(b.x0 - reach, b.y0 - reach, b.x1 + reach, b.y1 + reach));
  }
  const geo::StrTree tree(boxes);
  std::vector<std::optional<Geometry>> spacing(boxes.size());
  auto shape = [&](std::size_t i) -> const Geometry& {
    if (!spacing[i]) spacing[i] = geo::buffer(found.holes[i], grow, {.quad_segs = 6});
    return *spacing[i];
  };
  std::vector<bool> kept(boxes.size(), true);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    for (std::size_t j : tree.query(boxes[i])) {
      if (j < i && kept[j] && geo::intersects(shape(i), shape(j))) {
        kept[i] = false;
        break;
      }
    }
  }
  VentHoles out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (!kept[i]) continue;
    out.holes.push_back(std::move(found.holes[i]));
    out.spots.push_back(found.spots[i]);
  }
  return out;
}

}  // namespace

VentHoles place(const PlaceContext& ctx, const std::vector<VentCenter>& pts, common::Random& rnd) {
  const geo::PreparedGeometry inside(ctx.region);
  VentHoles found;
  for (const VentCenter& pt : pts) {
    const auto [x, y, lm] = _ctrl_warp(ctx.ctrls, pt.x, pt.y);
    if (!inside.contains(Coord{x, y})) continue;
    if (ctx.dropout > 0 && dropped(ctx, x, y, rnd)) continue;
    double w = ctx.size * ctx.size_mult(x, y);
    if (ctx.noise > 0) w = w * (1.0 + ctx.noise * rnd.uniform(-1.0, 1.0));
    if (ctx.lattice && ctx.shape != "Slot")
      w = std::min(w, (ctx.pitch * lm - ctx.web - 0.01) / ctx.ext);
    if (w < ctx.min_size) continue;
    double turn = 0.0;
    if (ctx.turn == "follow") turn = pt.tang;
    if (ctx.turn == "random") turn = rnd.uniform(0.0, 360.0);
    const double a = ctx.hole_angle + turn + _ctrl_amount(ctx.ctrls, CtrlField::angle, x, y);

    Geometry hole = outline(ctx, x, y, w, a);
    if (ctx.fit == "whole") {
      if (!inside.contains(hole)) continue;
    } else {
      hole = geo::intersection(hole, ctx.region);
      if (hole.is_empty() || hole.area() < ctx.min_size * ctx.min_size) continue;
    }
    found.holes.push_back(std::move(hole));
    found.spots.push_back({x, y, w, a});
  }
  if (ctx.web > 0 && !found.holes.empty())
    return remove_crowded(std::move(found), ctx.web / 2.0 - 1e-06);
  return found;
}

}  // namespace kd_tools
