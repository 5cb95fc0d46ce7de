#pragma once

// Artwork built from stacked colour areas, a later item lying on top of every earlier one:
// grouping by colour, and trimming the items for separate cutting.

#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct ColorLayers {
  GeometryList layers;             // one union per colour, in the order of `order`
  std::vector<std::string> order;  // the colours in order of first appearance
  std::vector<long long> of;       // per part, the index of its layer
};

// Groups the parts by colour; colors[i] is the colour of parts[i], compared exactly. Colours
// of another count than the parts throw std::invalid_argument, as a part without a colour
// would silently drop out.
ColorLayers color_layers(const GeometryList& parts, const std::vector<std::string>& colors);

struct SmartTrimOptions {
  double offset = 1.0;           // gap ("gap") or overlap (other modes); its sign is ignored
  std::string mode = "gap";      // "gap", "underlay", or any other text for overlap
  std::string corner = "mitre";  // join of the buffers; unknown names give mitre
  std::optional<std::vector<std::string>> colors;  // when present (even empty): trim layers
  double thin = 0.0;  // features of the cutters narrower than this cut nothing
};

struct SmartTrim {
  GeometryList out;  // one geometry per item (possibly empty), in item order
  long long n = 0;   // items whose point set changed
};

// Trims stacked items, the last on top. With colors (present, even when empty) the items are
// the colour layers of color_layers first, so colours of another count than the parts
// throw std::invalid_argument.
//  - "underlay": from the second item from the top downward, each item is united with every
//    item above it (already extended) that meets it as it was; the top item stays.
//  - otherwise each item loses the union of the cutters above it that meet it: the items
//    grown by |offset| ("gap", leaving a gap) or shrunk by it (any other mode, leaving an
//    overlap), as they are when |offset| ≤ 1e-9, with their parts narrower than `thin`
//    removed (_without_thin) when thin > 1e-9. Buffers use the join of `corner` with mitre
//    limit 5.
SmartTrim smart_trim(const GeometryList& parts, const SmartTrimOptions& options = {});

// g without its parts narrower than `thin`: shrunk and grown again by thin / 2 with the join
// js (mitre limit 5). g itself when thin ≤ 1e-9 or g is empty.
Geometry _without_thin(const Geometry& g, double thin, geo::Join js);

}  // namespace kd_tools
