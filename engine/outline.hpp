#pragma once

#include "engine/records.hpp"
#include "geometry/geometry.hpp"

namespace twk_core {

// The shape the optimizer packs for a part: its outer contour alone (holes filled, so no part
// is ever placed in another part's hole), simplified by `simplify` mm without cutting into the
// part by 0.01 mm or more. With `simplify` 0 the outer ring comes back as it is.
geo::Geometry outline(const geo::Geometry& g, double simplify = 0.2);

// Whether `g` fits the usable area L × W at one of the allowed angles (none: any angle).
// L of 0 or less is an open roll. Every bound is widened by 1e-6 mm. The caller makes sure W is
// above 0.
bool _fits(const geo::Geometry& g, double L, double W, const Angles& rots);

// The least length along the sheet that `g` takes at the allowed angles (none: any angle) at
// which it fits the usable width W; infinity when it fits at none.
double least_length(const geo::Geometry& g, double W, const Angles& rots);

}  // namespace twk_core
