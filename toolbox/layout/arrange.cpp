/*
 * Treats a list of parts as one set: a shared measure, such as the common box or the row of
 * centres, is taken first, then one pass moves, scales or skews each part by it. Results are new
 * lists in which part i keeps index i, and the input is not changed. The common box comes from
 * _overall_bounds, which throws when nothing has bounds, so align and set_size return early for
 * the input they accept without a box.
 */
#include "toolbox/layout/arrange.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "toolbox/layout/support.hpp"

namespace kd_tools {

using detail::each_part;
using detail::has_bounds;

namespace {

// Centres spread evenly between the first and last in centre order; along x or along y.
GeometryList distribute(const GeometryList& parts, bool horiz) {
  // Sorting reorders only idx; centre stays indexed by part, so each result can be written back to
  // its own place.
  std::vector<std::size_t> idx;
  std::vector<double> centre(parts.size(), 0.0);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!has_bounds(parts[i])) continue;
    Bounds b = parts[i].bounds();
    centre[i] = horiz ? (b.x0 + b.x1) / 2.0 : (b.y0 + b.y1) / 2.0;
    idx.push_back(i);
  }
  GeometryList out = parts;
  const std::size_t n = idx.size();
  // Besides leaving two parts alone, this keeps front() off an empty list and n - 1 from being
  // zero in the division below.
  if (n <= 2) return out;
  std::stable_sort(idx.begin(), idx.end(),
                   [&](std::size_t a, std::size_t b) { return centre[a] < centre[b]; });
  const double c0 = centre[idx.front()];
  const double c1 = centre[idx.back()];
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = idx[k];
    // Centres 0, 10 and 100 give the middle one 0 + 100 * 1 / 2 = 50, a shift of 40.
    const double target = c0 + (c1 - c0) * static_cast<double>(k) / static_cast<double>(n - 1);
    const double shift = target - centre[i];
    out[i] = horiz ? geo::translate(parts[i], shift, 0.0) : geo::translate(parts[i], 0.0, shift);
  }
  return out;
}

}  // namespace

GeometryList align(const GeometryList& parts, const AlignOptions& options) {
  const std::string& mode = options.mode;
  if (mode == "distribute-h" || mode == "distribute-v")
    return distribute(parts, mode == "distribute-h");
  if (std::none_of(parts.begin(), parts.end(), has_bounds)) return parts;

  const Bounds box = _overall_bounds(parts);
  const double cx = (box.x0 + box.x1) / 2.0;
  const double cy = (box.y0 + box.y1) / 2.0;
  return each_part(parts, [&](const Geometry& g) {
    if (g.is_empty()) return g;
    const Bounds b = g.bounds();
    double dx = 0.0;
    double dy = 0.0;
    if (mode == "left")
      dx = box.x0 - b.x0;
    else if (mode == "right")
      dx = box.x1 - b.x1;
    else if (mode == "center-h")
      dx = cx - (b.x0 + b.x1) / 2.0;
    else if (mode == "bottom")
      dy = box.y0 - b.y0;
    else if (mode == "top")
      dy = box.y1 - b.y1;
    else if (mode == "middle-v")
      dy = cy - (b.y0 + b.y1) / 2.0;
    return geo::translate(g, dx, dy);
  });
}

Resized set_size(const GeometryList& parts, const SetSizeOptions& options) {
  if (parts.empty()) return {};
  const Bounds box = _overall_bounds(parts);
  const double W = box.x1 - box.x0;
  const double H = box.y1 - box.y0;
  // Covers a lone point or a straight horizontal line, and keeps W and H from being zero divisors.
  if (W <= 0.0 || H <= 0.0) return {parts, W, H, 1.0, 1.0};

  std::optional<double> sx;
  std::optional<double> sy;
  if (options.target_w > 0.0) sx = options.target_w / W;
  if (options.target_h > 0.0) sy = options.target_h / H;
  double fx = sx.value_or(1.0);
  double fy = sy.value_or(1.0);
  if (options.keep_aspect) {
    // The smaller factor keeps the result inside both targets: 100 x 50 towards 200 x 60 has
    // factors 2 and 1.2, so 1.2 gives 120 x 60.
    double s = sx && sy ? std::min(*sx, *sy) : sx ? *sx : sy ? *sy : 1.0;
    fx = fy = s;
  }
  const Coord corner{box.x0, box.y0};
  GeometryList out =
      each_part(parts, [&](const Geometry& g) { return geo::scale(g, fx, fy, corner); });
  return {std::move(out), W * fx, H * fy, fx, fy};
}

ShadowExtrusion shadow_extrude(const GeometryList& parts, const ShadowExtrudeOptions& options) {
  const double dx = options.dx;
  const double dy = options.dy;
  ShadowExtrusion result;
  result.base = parts;
  result.copy = each_part(parts, [&](const Geometry& g) { return geo::translate(g, dx, dy); });
  if (options.mode != "extrude") return result;
  for (const Geometry& part : parts)
    for (const Geometry& ring : _rings(part))
      for (Coord p : ring.coords())
        result.connectors.push_back(geo::line_string({p, {p.x + dx, p.y + dy}}));
  return result;
}

GeometryList isometric(const GeometryList& parts, const IsometricOptions& options) {
  constexpr double k = 0.82;
  const double rad = _radians(30.0);
  const double c = k * std::cos(rad);
  const double s = k * std::sin(rad);
  // Order is a, b, d, e, so x' = a x + b y and y' = d x + e y before the offsets.
  geo::AffineMatrix m{c, -c, s, s};
  if (options.face == "left")
    m = {c, 0.0, -s, k};
  else if (options.face == "right")
    m = {c, 0.0, s, k};
  // The bounds are asked for only without a given origin, which is why an empty list with an
  // origin does not throw. The offsets below then map o onto itself.
  const Coord o = options.origin ? *options.origin : [&] {
    Bounds b = _overall_bounds(parts);
    return Coord{b.x0, b.y0};
  }();
  // Evaluated left to right exactly as the map is defined, so results agree to the last bit.
  m.xoff = (o.x - m.a * o.x) - m.b * o.y;
  m.yoff = (o.y - m.d * o.x) - m.e * o.y;
  return each_part(parts, [&](const Geometry& g) { return geo::affine_transform(g, m); });
}

}  // namespace kd_tools
