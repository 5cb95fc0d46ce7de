/*
 * Computes panel layouts from plain measures, without input geometry. slat_boxes works along one
 * axis: it fixes the widths, scales them if they exceed the extent, shares the remainder among the
 * gaps, then walks a running position to place each box. door_panel nests three outlines, door,
 * panel and profile, each derived from the one before, and returns early when the frame leaves no
 * opening.
 */
#include "toolbox/fabrication/panels.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace kd_tools {

namespace {

double sum(const std::vector<double>& values) {
  double s = 0.0;
  for (double v : values)
    s += v;
  return s;
}

bool finite(const Bounds& b) {
  return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

}  // namespace

std::vector<Bounds> slat_boxes(const Bounds& bounds, const SlatBoxesOptions& options) {
  const auto [x0, y0, x1, y1] = bounds;
  const double L = options.vertical ? x1 - x0 : y1 - y0;
  // The count is settled and capped before any list grows; 2.9 becomes 2 and -3 becomes 1.
  const long long n = std::max(1LL, trunc_int(options.count));
  check_items(n, "slat_boxes");

  std::vector<double> ws;
  for (long long k = 0; k < n; ++k)
    ws.push_back(options.width * std::pow(options.accel, static_cast<double>(k)));
  const double total = sum(ws);
  if (total > L) {
    if (total == 0.0) throw std::invalid_argument("slat_boxes: the slat widths sum to 0");
    // Widths 10, 20, 40 in an extent of 50 are multiplied by 5/7 and then touch.
    const double f = L / total;
    for (double& w : ws)
      w *= f;
  }
  // Summed again because scaling may have changed the widths; after scaling the rest is zero up to
  // rounding.
  const double rest = L - sum(ws);

  std::vector<double> gs;
  if (n > 1) {
    std::vector<double> gw;
    for (long long k = 0; k < n - 1; ++k)
      gw.push_back(std::pow(options.gap_accel, static_cast<double>(k)));
    // With rest 180 and gap_accel 2, three gaps weigh 1, 2, 4 and get 180/7, 360/7 and 720/7. A
    // gap_accel of 0 still gives the first gap weight 1, since pow(0, 0) is 1.
    const double weights = sum(gw);
    if (weights == 0.0) throw std::invalid_argument("slat_boxes: the gap weights sum to 0");
    for (double g : gw)
      gs.push_back(rest * g / weights);
  }

  std::vector<Bounds> boxes;
  double pos = n == 1 ? rest / 2.0 : 0.0;
  for (long long k = 0; k < n; ++k) {
    const double a = pos;
    const double b = pos + ws[k];
    boxes.push_back(options.vertical ? Bounds{x0 + a, y0, x0 + b, y1}
                                     : Bounds{x0, y0 + a, x1, y0 + b});
    // gs holds one entry fewer than ws, so the last slat must not read a gap.
    pos = k + 1 < n ? b + gs[k] : b;
  }
  // Finite arguments whose powers, products or sums leave the float range would hand back NaN
  // or infinite boxes; like a float power that overflows, the call ends instead.
  const bool arguments_finite = finite(bounds) && std::isfinite(options.width) &&
                                std::isfinite(options.accel) && std::isfinite(options.gap_accel);
  if (arguments_finite && !std::all_of(boxes.begin(), boxes.end(), finite))
    throw std::overflow_error("slat_boxes: the slat widths or gaps overflow the float range");
  return boxes;
}

DoorPanel door_panel(const DoorPanelOptions& o) {
  DoorPanel door;
  door.cut.push_back(geo::box(0.0, 0.0, o.width, o.height));
  const double px0 = o.frame;
  const double py0 = o.frame;
  const double px1 = o.width - o.frame;
  const double py1 = o.height - o.frame;
  // Written as a negation so that a NaN measure also returns the bare door outline.
  if (!(px1 > px0 && py1 > py0)) return door;

  const Geometry opening =
      geo::box(px0 + o.panel_gap, py0 + o.panel_gap, px1 - o.panel_gap, py1 - o.panel_gap);
  Geometry panel = opening;
  if (o.radius > 0.0) {
    // The limit comes from the frame opening, not from the panel itself.
    const double r = std::min({o.radius, (px1 - px0) / 2.0 - 0.1, (py1 - py0) / 2.0 - 0.1});
    // Shrinking and growing by the same r puts the straight sides back in place but leaves the
    // corners as arcs.
    panel = geo::buffer(geo::buffer(opening, -r), r);
    if (panel.is_empty()) panel = opening;
  }
  door.cut.push_back(panel);
  if (o.profile_offset > 0.0) {
    for (const Geometry& ring : _rings(geo::buffer(panel, -o.profile_offset)))
      door.profile.push_back(geo::line_string(ring.coords()));
  }
  return door;
}

}  // namespace kd_tools
