/*
 * Lays out the flat blank of a folded tray in two forms. cassette() returns the face, its flanges
 * and corner tabs as separate panels, with the four folds around the face. cassette_pro() collects
 * similar pieces, adds optional second folds, and merges them into one outline, with folds and
 * hanging slots kept in lists of their own. The helpers append to the lists passed to them, and
 * the pieces must all be collected before the union, because the outline and its size are taken
 * from it.
 */
#include "toolbox/fabrication/cassettes.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/numbers.hpp"

namespace kd_tools {

namespace {

Geometry quad(Coord a, Coord b, Coord c, Coord d) {
  return geo::polygon({a, b, c, d});
}

Geometry segment(double ax, double ay, double bx, double by) {
  return geo::line_string({{ax, ay}, {bx, by}});
}

// The face's edges bottom, top, left, right.
GeometryList face_folds(double x0, double y0, double x1, double y1) {
  return {segment(x0, y0, x1, y0), segment(x0, y1, x1, y1), segment(x0, y0, x0, y1),
          segment(x1, y0, x1, y1)};
}

// Flange depths by side.
struct Depths {
  // Values are filled in by position, so this order must match the lists passed in; it differs
  // from the bottom, top, left, right order of the flanges.
  double L, R, B, T;
};

// The flanges bottom, top, left, right as trapezoids whose ends run at 45° out of the face's
// corners.
std::array<Geometry, 4> mitre_flanges(const Bounds& f, const Depths& d) {
  const auto [x0, y0, x1, y1] = f;
  // Each end moves in by as much as the flange goes out: a side of 100 with depth 20 leaves a free
  // edge of 60. Neighbouring flanges meet only at the face's corner point.
  return {quad({x0, y0}, {x1, y0}, {x1 - d.B, y0 - d.B}, {x0 + d.B, y0 - d.B}),
          quad({x0, y1}, {x1, y1}, {x1 - d.T, y1 + d.T}, {x0 + d.T, y1 + d.T}),
          quad({x0, y0}, {x0, y1}, {x0 - d.L, y1 - d.L}, {x0 - d.L, y0 + d.L}),
          quad({x1, y0}, {x1, y1}, {x1 + d.R, y1 - d.R}, {x1 + d.R, y0 + d.R})};
}

}  // namespace

TrayPattern cassette(const std::optional<GeometryList>& parts, const CassetteOptions& o) {
  // Given parts set both size and position of the face; otherwise it starts at the origin with the
  // width and height from the options.
  const Bounds face = given(parts) ? _overall_bounds(*parts) : Bounds{0.0, 0.0, o.width, o.height};
  const auto [x0, y0, x1, y1] = face;
  const double d = o.depth;
  TrayPattern tray;
  GeometryList& p = tray.panels;
  // The face goes first, followed by the flanges bottom, top, left, right in every corner style.
  p.push_back(geo::box(x0, y0, x1, y1));
  if (o.corner == "mitre") {
    for (Geometry& flange : mitre_flanges(face, {d, d, d, d}))
      p.push_back(std::move(flange));
  } else if (o.corner == "gap") {
    // The gap is taken off both ends of each flange, while the folds below still span the full
    // sides of the face.
    const double g = o.gap;
    p.push_back(geo::box(x0 + g, y0 - d, x1 - g, y0));
    p.push_back(geo::box(x0 + g, y1, x1 - g, y1 + d));
    p.push_back(geo::box(x0 - d, y0 + g, x0, y1 - g));
    p.push_back(geo::box(x1, y0 + g, x1 + d, y1 - g));
  } else {
    p.push_back(geo::box(x0, y0 - d, x1, y0));
    p.push_back(geo::box(x0, y1, x1, y1 + d));
    p.push_back(geo::box(x0 - d, y0, x0, y1));
    p.push_back(geo::box(x1, y0, x1 + d, y1));
    // Any corner style other than "mitre" and "gap" gets tabs. They sit on the ends of the left
    // and right flanges, in the corner squares, and the limit keeps them inside: with depth 10 a
    // tab of 15 becomes 10.
    const double t = std::min(o.tab, d);
    p.push_back(geo::box(x0 - d, y0 - t, x0, y0));
    p.push_back(geo::box(x1, y0 - t, x1 + d, y0));
    p.push_back(geo::box(x0 - d, y1, x0, y1 + t));
    p.push_back(geo::box(x1, y1, x1 + d, y1 + t));
  }
  tray.folds = face_folds(x0, y0, x1, y1);
  return tray;
}

Geometry _slot(double cx, double cy, double w, double h) {
  // The axis is shortened by the radius at both ends because the buffer adds it back. A slot of 30
  // x 8 has radius 4 and an axis of 22, which grows to 30 again with round ends.
  const double r = std::min(w, h) / 2.0;
  const Geometry axis = w >= h ? segment(cx - w / 2.0 + r, cy, cx + w / 2.0 - r, cy)
                               : segment(cx, cy - h / 2.0 + r, cx, cy + h / 2.0 - r);
  return geo::buffer(axis, r);
}

namespace {

Depths clamped(const FlangeDepths& d) {
  // A depth of 0 means no flange to the code that follows, so negative depths switch a side off.
  // The entries come as left, right, bottom, top.
  return {std::max(0.0, d[0]), std::max(0.0, d[1]), std::max(0.0, d[2]), std::max(0.0, d[3])};
}

// The tabs that lengthen the left and right flanges past their reliefs into the corner
// squares, with their folds at the flanges' ends.
void add_tabs(const Bounds& f, const Depths& d1, double g, double tab, GeometryList& pieces,
              GeometryList& folds) {
  struct End {
    double yy, dy;
  };
  // dy carries the direction in its sign and the depth of the bottom or top flange in its size; 0
  // means there is no such flange beside the tab.
  const End ends[] = {{f.y0, -d1.B}, {f.y1, d1.T}};
  for (const bool left : {true, false}) {
    const double dx = left ? d1.L : d1.R;
    if (dx == 0.0) continue;
    for (const End& end : ends) {
      // The tab stays g short of the neighbouring flange's depth: with depth 20, g 1 and tab 25 it
      // is 19 long. Without a neighbour there is no tab.
      const double t = end.dy != 0.0 ? std::min(tab, std::abs(end.dy) - g) : 0.0;
      if (t <= 0.0) continue;
      // The tab is narrower than its flange by g on both sides, which also keeps it g away from
      // the bottom or top flange.
      const double xa = left ? f.x0 - dx + g : f.x1 + g;
      const double xb = left ? f.x0 - g : f.x1 + dx - g;
      if (xb - xa <= 0.0) continue;
      const bool bottom = end.dy < 0.0;
      // The left and right flanges end g inside the face's corner, so the tab has to start there
      // to touch them; the union would otherwise leave it as a loose piece. The fold lies on that
      // shared edge.
      const double ya = bottom ? end.yy - t : end.yy - g;
      const double yb = bottom ? end.yy + g : end.yy + t;
      const double yf = bottom ? end.yy + g : end.yy - g;
      folds.push_back(segment(xa, yf, xb, yf));
      pieces.push_back(quad({xa, ya}, {xb, ya}, {xb, yb}, {xa, yb}));
    }
  }
}

// The second folds bottom, top, left, right, each where both depths of its side are above 0.
void add_returns(const Bounds& f, const Depths& d1, const Depths& d2, double g,
                 GeometryList& pieces, GeometryList& folds) {
  const auto [x0, y0, x1, y1] = f;
  // Each second fold stops short of the corner by the depth of its neighbour's second fold plus g.
  // With d2.L = 15 and g = 1 the bottom one starts 16 in from x0. The left and right ones take off
  // g twice, since their flanges are already shortened by it.
  const double xa = x0 + d2.L + g;
  const double xb = x1 - d2.R - g;
  const double ya = y0 + g + d2.B + g;
  const double yb = y1 - g - d2.T - g;
  // A second fold hangs on the outer edge of the first flange, so it needs both.
  if (d1.B > 0.0 && d2.B > 0.0) {
    pieces.push_back(geo::box(xa, y0 - d1.B - d2.B, xb, y0 - d1.B));
    folds.push_back(segment(xa, y0 - d1.B, xb, y0 - d1.B));
  }
  if (d1.T > 0.0 && d2.T > 0.0) {
    pieces.push_back(geo::box(xa, y1 + d1.T, xb, y1 + d1.T + d2.T));
    folds.push_back(segment(xa, y1 + d1.T, xb, y1 + d1.T));
  }
  if (d1.L > 0.0 && d2.L > 0.0) {
    pieces.push_back(geo::box(x0 - d1.L - d2.L, ya, x0 - d1.L, yb));
    folds.push_back(segment(x0 - d1.L, ya, x0 - d1.L, yb));
  }
  if (d1.R > 0.0 && d2.R > 0.0) {
    pieces.push_back(geo::box(x1 + d1.R, ya, x1 + d1.R + d2.R, yb));
    folds.push_back(segment(x1 + d1.R, ya, x1 + d1.R, yb));
  }
}

// The hanging slots of one flange `dep` deep whose middle line lies at cy.
void add_slots(const Bounds& f, double dep, double cy, const CassetteProOptions& o,
               GeometryList& holes) {
  // The slot is centred across the flange, so this leaves at least 2 above and below it; shallower
  // flanges get no slots.
  if (dep < o.hang_w + 4.0) return;
  const double span = f.x1 - f.x0 - 2.0 * o.hang_from_end;
  // Two end slots plus one for each full 600 of span keeps the spacing under 600: a span of 1300
  // gives 4 slots about 433 apart. Without any span one slot goes in the middle.
  const long long n = span > 0.0 ? 2 + std::max(0LL, floor_int(common::floor_div(span, 600.0))) : 1;
  // The count is checked before any slot is built, first alone and then together with those of the
  // other flange.
  check_items(n, "cassette_pro slots");
  check_items(static_cast<long long>(holes.size()) + n, "cassette_pro slots");
  for (long long i = 0; i < n; ++i) {
    // A single slot takes the other branch, which also avoids dividing by n - 1 = 0.
    const double x = n > 1 ? f.x0 + o.hang_from_end +
                                 (span * static_cast<double>(i)) / static_cast<double>(n - 1)
                           : (f.x0 + f.x1) / 2.0;
    // hang_h runs along the flange and hang_w across it, which is why the depth test uses hang_w.
    holes.push_back(_slot(x, cy, o.hang_h, o.hang_w));
  }
}

}  // namespace

CassetteBlank cassette_pro(const std::optional<Bounds>& face, const CassetteProOptions& o) {
  const Bounds f = face.value_or(Bounds{0.0, 0.0, o.width, o.height});
  const auto [x0, y0, x1, y1] = f;
  const Depths d1 = clamped(o.d1);
  const Depths d2 = clamped(o.d2);
  const double g = std::max(0.0, o.gap);

  CassetteBlank blank;
  GeometryList pieces{geo::box(x0, y0, x1, y1)};
  // All four face folds are listed, even for a side whose depth is 0.
  blank.folds = face_folds(x0, y0, x1, y1);
  if (o.corner == "mitre") {
    const std::array<Geometry, 4> flanges = mitre_flanges(f, d1);
    // Same order as the array from mitre_flanges, so index i means one side in both.
    const double depths[] = {d1.B, d1.T, d1.L, d1.R};
    for (std::size_t i = 0; i < 4; ++i)
      if (depths[i] > 0.0) pieces.push_back(flanges[i]);
  } else {
    // Bottom and top run the full width; only left and right give up g at their ends, which forms
    // the corner reliefs.
    if (d1.B > 0.0) pieces.push_back(geo::box(x0, y0 - d1.B, x1, y0));
    if (d1.T > 0.0) pieces.push_back(geo::box(x0, y1, x1, y1 + d1.T));
    if (d1.L > 0.0) pieces.push_back(geo::box(x0 - d1.L, y0 + g, x0, y1 - g));
    if (d1.R > 0.0) pieces.push_back(geo::box(x1, y0 + g, x1 + d1.R, y1 - g));
  }
  if (o.corner == "tabs") add_tabs(f, d1, g, o.tab, pieces, blank.folds);
  add_returns(f, d1, d2, g, pieces, blank.folds);

  // Pieces without area are dropped before the union. Those left share edges with their neighbours
  // and so merge into one outline.
  GeometryList solid;
  for (const Geometry& piece : pieces)
    if (!piece.is_empty()) solid.push_back(piece);
  const Geometry outline = geo::unary_union(solid);
  blank.outline.push_back(outline);

  // "top" puts slots in the top flange only, and any other value except "none" in both. The slots
  // are not cut from the outline.
  if (o.hang != "none") {
    add_slots(f, d1.T, y1 + d1.T / 2.0, o, blank.holes);
    if (o.hang != "top") add_slots(f, d1.B, y0 - d1.B / 2.0, o, blank.holes);
  }
  // An empty outline has no bounds to measure, so size then keeps its initial value.
  if (!outline.is_empty()) {
    const Bounds ob = outline.bounds();
    blank.size = {ob.x1 - ob.x0, ob.y1 - ob.y0};
  }
  return blank;
}

}  // namespace kd_tools
