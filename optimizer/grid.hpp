#pragma once

// A uniform grid over the strip that finds the pieces whose boxes may meet a given box, so that
// the searches on large instances look at a piece's neighbours instead of at every piece.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "optimizer/primitives.hpp"
#include "optimizer/shape.hpp"

namespace optimizer::detail {

class BoxGrid {
 public:
  // Covers x0..x1 by y0..y1 with square cells of side `cell`, larger when that would make more
  // than a few cells per id (a strip long for its height); boxes beyond it go to the border
  // cells, so they are still found.
  void reset(double x0, double y0, double x1, double y1, double cell, std::size_t ids) {
    x0_ = x0;
    y0_ = y0;
    cell_ = cell > 0 ? cell : 1.0;
    const double most = 8 * static_cast<double>(ids) + 1024;
    for (;; cell_ *= 2) {
      nx_ = clamped_index(std::ceil((x1 - x0) / cell_), 1, 1 << 24);
      ny_ = clamped_index(std::ceil((y1 - y0) / cell_), 1, 1 << 24);
      if (static_cast<double>(nx_) * ny_ <= most) break;
    }
    cells_.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_), {});
    mark_.assign(ids, 0);
    stamp_ = 0;
  }

  void insert(int id, const Box& b) {
    for_cells(b, [id](std::vector<int>& c) { c.push_back(id); });
  }
  // `b` must be the box the id was inserted with.
  void erase(int id, const Box& b) {
    for_cells(b, [id](std::vector<int>& c) {
      auto it = std::find(c.begin(), c.end(), id);
      if (it != c.end()) {
        *it = c.back();
        c.pop_back();
      }
    });
  }

  // The ids of the boxes in the cells that `b` touches, each once, in increasing order; every
  // box that meets `b` (closed) is among them.
  void query(const Box& b, std::vector<int>& out) {
    out.clear();
    if (++stamp_ == 0) {
      std::fill(mark_.begin(), mark_.end(), 0);
      stamp_ = 1;
    }
    for_cells(b, [&](std::vector<int>& c) {
      for (int id : c)
        if (mark_[static_cast<std::size_t>(id)] != stamp_) {
          mark_[static_cast<std::size_t>(id)] = stamp_;
          out.push_back(id);
        }
    });
    std::sort(out.begin(), out.end());
  }

 private:
  int col(double x) const { return clamped_index(std::floor((x - x0_) / cell_), 0, nx_ - 1); }
  int row(double y) const { return clamped_index(std::floor((y - y0_) / cell_), 0, ny_ - 1); }
  template <class F>
  void for_cells(const Box& b, F&& f) {
    const int c0 = col(b.x0), c1 = col(b.x1), r0 = row(b.y0), r1 = row(b.y1);
    for (int c = c0; c <= c1; ++c)
      for (int r = r0; r <= r1; ++r)
        f(cells_[static_cast<std::size_t>(c) * static_cast<std::size_t>(ny_) +
                 static_cast<std::size_t>(r)]);
  }

  double x0_ = 0, y0_ = 0, cell_ = 1;
  int nx_ = 1, ny_ = 1;
  std::vector<std::vector<int>> cells_;
  std::vector<std::uint32_t> mark_;
  std::uint32_t stamp_ = 0;
};

}  // namespace optimizer::detail
