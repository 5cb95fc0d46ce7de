#pragma once

// Small routines the perforation tools share: positions along a line walked many times over.

#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// A line's points by distance from its start, found as GEOS's interpolation finds them (the
// first segment whose end lies beyond the distance, then the fraction along it; distances past
// the end give the last point, those at or below 0 the first) and equal to its answers but for
// the last bit, without a GEOS call per point.
class LineWalk {
 public:
  // The vertices of a LineString or LinearRing, in stored order (at least one).
  explicit LineWalk(const Geometry& line);
  explicit LineWalk(geo::Coords pts);

  Coord at(double d) const;
  // The direction of travel at d, in radians: from the point 0.05 before d to the one 0.05
  // after it (each held within the line's ends, [0, length]).
  double heading(double d, double length) const;

 private:
  geo::Coords pts_;
  std::vector<double> walked_;  // distance from the start to each vertex
};

}  // namespace kd_tools
