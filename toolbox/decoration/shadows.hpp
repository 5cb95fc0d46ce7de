#pragma once

// Cast shadows of letters (or any flat design): the wall shadow, the letters extruded along a
// direction, or the floor shadow, the letters laid back from their base line.

#include <string>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct CastShadowOptions {
  std::string mode = "wall";  // "floor": floor shadow; anything else: wall shadow
  double dx = 10.0;           // wall: direction and length of the extrusion
  double dy = 10.0;
  double angle = 45.0;   // floor: direction the letters are laid back in, degrees from +x
  double depth = 100.0;  // floor: shadow length in percent of each point's height
  double relief = 1.0;   // above 0: the gap the shadow keeps from the letters
  double outline = 0.0;  // above 0: an outline piece this far around letters and shadow
};

struct CastShadow {
  GeometryList shadow;   // the shadow, or nothing when it vanished
  GeometryList outline;  // the outline pieces, polygons without holes
};

// The shadow of the union of the members of `parts` with area above 0, less the letters grown
// by relief. Wall: copies of the letters moved by (dx, dy)·k/n for k = 1..n, n = max(2,
// hypot(dx, dy) / 0.5 truncated), united and closed by buffering +0.01 then -0.01. Floor: the
// letters mapped by x' = x + k·cos(angle)·h, y' = y0 + k·sin(angle)·h, h = y - y0 the height
// above the base line y0 (their least y), k = depth / 100, then buffered by 0. With an outline,
// the union of letters and shadow grown by it, one hole-free polygon per piece. No letters
// give two empty lists; more than MAX_ITEMS wall copies throws std::invalid_argument.
CastShadow cast_shadow(const GeometryList& parts, const CastShadowOptions& options = {});

}  // namespace kd_tools
