/*
 * Turns discs into polygons one for one, so entry i of the result belongs to disc i.
 */
#include "toolbox/decoration/discs.hpp"

namespace kd_tools {

GeometryList disc_polygons(const std::vector<Disc>& discs, int quad_segs) {
  GeometryList out;
  out.reserve(discs.size());
  for (const Disc& c : discs)
    out.push_back(geo::buffer(geo::point(c.x, c.y), c.r, {.quad_segs = quad_segs}));
  return out;
}

}  // namespace kd_tools
