/*
 * Turns a bottom-to-top stack of coloured areas into pieces that can be cut separately. smart_trim
 * first merges the parts into one item per colour when colours are given, then either extends
 * items beneath those above them or cuts them by resized copies of those above. The cut mode works
 * from unmodified items, while the underlay mode feeds each extended item into the ones below it.
 */
#include "toolbox/fabrication/color_layers.hpp"

#include <cmath>
#include <stdexcept>

namespace kd_tools {

ColorLayers color_layers(const GeometryList& parts, const std::vector<std::string>& colors) {
  if (colors.size() != parts.size())
    throw std::invalid_argument("color_layers: " + std::to_string(colors.size()) + " colours for " +
                                std::to_string(parts.size()) + " parts");
  ColorLayers result;
  std::vector<GeometryList> members;
  result.of.assign(parts.size(), 0);
  for (std::size_t i = 0; i < colors.size(); ++i) {
    // A linear search keeps first-appearance order; order and members grow together, so k indexes
    // both.
    std::size_t k = 0;
    while (k < result.order.size() && result.order[k] != colors[i])
      ++k;
    if (k == result.order.size()) {
      result.order.push_back(colors[i]);
      members.emplace_back();
    }
    members[k].push_back(parts[i]);
    result.of[i] = static_cast<long long>(k);
  }
  for (const GeometryList& layer : members)
    result.layers.push_back(geo::unary_union(layer));
  return result;
}

Geometry _without_thin(const Geometry& g, double thin, geo::Join js) {
  if (thin <= 1e-9 || g.is_empty()) return g;
  // With thin = 2, a strip 1 wide vanishes when shrunk by 1 per side, and growing cannot bring it
  // back.
  return geo::buffer(geo::buffer(g, -thin / 2.0, {.join = js}), thin / 2.0, {.join = js});
}

namespace {

SmartTrim underlay(const GeometryList& items) {
  SmartTrim result{items, 0};
  GeometryList& out = result.out;
  // From the second item from the top down; the items above are already extended.
  for (std::size_t k = items.size(); k >= 2; --k) {
    const std::size_t i = k - 2;
    GeometryList joined{items[i]};
    for (std::size_t j = i + 1; j < out.size(); ++j)
      if (!out[j].is_empty() && geo::intersects(out[j], items[i])) joined.push_back(out[j]);
    if (joined.size() == 1) continue;
    const Geometry g2 = geo::unary_union(joined);
    if (!geo::equals(g2, items[i])) ++result.n;
    out[i] = g2;
  }
  return result;
}

}  // namespace

SmartTrim smart_trim(const GeometryList& parts, const SmartTrimOptions& o) {
  const GeometryList items = o.colors ? color_layers(parts, *o.colors).layers : parts;
  const geo::Join js = join_style(o.corner, geo::Join::mitre);
  if (o.mode == "underlay") return underlay(items);

  // A positive d grows the cutters, a negative one shrinks them. For two 100-unit squares
  // overlapping by 50 x 50, an offset of 1 removes 51 x 51 for a gap but only 49 x 49 for an
  // overlap.
  const double d = o.mode == "gap" ? std::abs(o.offset) : -std::abs(o.offset);
  GeometryList cutters;
  for (const Geometry& item : items) {
    Geometry cutter = std::abs(d) > 1e-9 ? geo::buffer(item, d, {.join = js}) : item;
    if (o.thin > 1e-9) cutter = _without_thin(cutter, o.thin, js);
    cutters.push_back(cutter);
  }
  SmartTrim result;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Geometry g = items[i];
    GeometryList above;
    for (std::size_t j = i + 1; j < cutters.size(); ++j)
      if (!cutters[j].is_empty() && geo::intersects(cutters[j], g)) above.push_back(cutters[j]);
    if (!above.empty()) {
      const Geometry g2 = geo::difference(g, geo::unary_union(above));
      // Items that merely touch also pass the intersects test, so the comparison keeps unchanged
      // ones out of n.
      if (!geo::equals(g2, g)) ++result.n;
      g = g2;
    }
    result.out.push_back(g);
  }
  return result;
}

}  // namespace kd_tools
