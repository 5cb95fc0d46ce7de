#include "toolbox/decoration/stone_spacing.hpp"

namespace kd_tools {

std::pair<long long, long long> StoneSpacing::cell_of(double x, double y) const {
  return {floor_int(checked_div(x, d_)), floor_int(checked_div(y, d_))};
}

void StoneSpacing::index_new_centres() {
  try {
    for (; n_ < centers_.size(); ++n_)
      grid_[cell_of(centers_[n_].x, centers_[n_].y)].push_back(centers_[n_]);
  } catch (...) {
    // A half-indexed grid must not be taken for a whole one next time.
    grid_.clear();
    n_ = 0;
    throw;
  }
}

bool StoneSpacing::far_enough(double x, double y, double d) {
  if (d != d_) {
    grid_.clear();
    n_ = 0;
    d_ = d;
  }
  index_new_centres();
  auto [gx, gy] = cell_of(x, y);
  const double reach = (d - 1e-6) * (d - 1e-6);
  // Cells have side d, so nothing outside the 3 x 3 block around the point can be that close.
  for (long long di = -1; di <= 1; ++di) {
    long long i;
    if (__builtin_add_overflow(gx, di, &i)) continue;  // no cell lies beyond the integers
    for (long long dj = -1; dj <= 1; ++dj) {
      long long j;
      if (__builtin_add_overflow(gy, dj, &j)) continue;
      auto it = grid_.find({i, j});
      if (it == grid_.end()) continue;
      for (const Coord& c : it->second)
        if ((c.x - x) * (c.x - x) + (c.y - y) * (c.y - y) < reach) return false;
    }
  }
  return true;
}

bool _far_enough(StoneSpacing& placed, double x, double y, double d) {
  return placed.far_enough(x, y, d);
}

}  // namespace kd_tools
