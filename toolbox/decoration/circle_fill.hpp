#pragma once

// Circle filling: the area of shapes filled with circles of several sizes that keep a
// clearance from one another and from the outline.

#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/decoration/discs.hpp"

namespace kd_tools {

struct FillCirclesOptions {
  double min_size = 1.0;       // smallest diameter (below 0.01 counts as 0.01)
  double max_size = 5.0;       // largest diameter (the two are swapped when upside down)
  double steps = 2;            // diameters from largest to smallest, truncated, at least 1
  double gap = 1.0;            // clearance between circles and from the outline
  bool ignore_edges = false;   // centres anywhere inside; circles may cross the outline
  bool always_random = false;  // all sizes' candidates in one random order
  long long seed = 1;
  long long max_count = 20000;  // most circles placed
  bool centers = false;         // answer with (x, y, r) instead of polygons
};

struct FilledCircles {
  GeometryList circles;       // one circle polygon per placed circle (24 segments per quarter
                              // circle); empty when `centers` was asked for
  std::vector<Disc> centers;  // the placed circles when `centers` was asked for, else empty
};

// Fills the union of the members of `parts` with area above 0. The diameters run in equal
// steps from the largest to the smallest. For each diameter d, candidate centres are drawn
// uniformly over the bounds of the area shrunk by d/2 + gap (the area itself with
// ignore_edges): min(80000, 30·area / max(r², 1e-6)) + 50 x values, then as many y values,
// kept where they lie strictly inside. Candidates are placed in their order, diameter after
// diameter (largest first), or all shuffled together with always_random, whenever no placed
// circle comes closer than the sum of both radii and gap (exactly that is allowed), until
// max_count circles stand; no diameter draws candidates after that.
//
// The candidates come from array_random(seed), the shuffle (Fisher-Yates, unbiased) from
// common::Random(seed); the same arguments give the same circles. A gap of -max(diameters)
// makes the conflict cells 0 wide and throws std::domain_error at the first candidate tested;
// more than MAX_ITEMS diameters, or more than RH_MAX_CANDIDATES candidates over all diameters
// (refused before the diameter that would pass the cap draws any), throw
// std::invalid_argument.
FilledCircles fill_circles(const GeometryList& parts, const FillCirclesOptions& options = {});

}  // namespace kd_tools
