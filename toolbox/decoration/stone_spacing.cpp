#include "toolbox/decoration/stone_spacing.hpp"

namespace kd_tools {

void StoneSpacing::index_new_centres() {
  try {
    for (; n_ < centers_.size(); ++n_)
      grid_.add(centers_[n_].x, centers_[n_].y, centers_[n_]);
  } catch (...) {
    // A half-indexed grid must not be taken for a whole one next time.
    grid_.clear();
    n_ = 0;
    throw;
  }
}

bool StoneSpacing::far_enough(double x, double y, double d) {
  if (d != grid_.cell()) {
    grid_ = CellGrid<Coord>(d);
    n_ = 0;
  }
  index_new_centres();
  const double reach = (d - 1e-6) * (d - 1e-6);
  // Cells have side d, so nothing outside the 3 x 3 block around the point can be that close.
  return grid_.all_near(x, y, [&](const Coord& c) {
    return !((c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) < reach);
  });
}

bool _far_enough(StoneSpacing& placed, double x, double y, double d) {
  return placed.far_enough(x, y, d);
}

}  // namespace kd_tools
