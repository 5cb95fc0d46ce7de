#pragma once

// Round stones and circles as the decoration tools hand them around: a centre and a radius.

#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct Disc {
  double x = 0.0;
  double y = 0.0;
  double r = 0.0;  // radius, half the diameter
  friend bool operator==(const Disc&, const Disc&) = default;
};

// Each disc as the buffer of its centre by its radius, quad_segs segments per quarter circle,
// in the order given. A radius of 0 or less gives an empty polygon.
GeometryList disc_polygons(const std::vector<Disc>& discs, int quad_segs);

}  // namespace kd_tools
