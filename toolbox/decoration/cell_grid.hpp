#pragma once

// Items filed by the square cell their point lies in, so that the items near a place are
// found by looking at the 3 x 3 cells around it instead of at all of them.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <limits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

template <class T>
class CellGrid {
 public:
  using Cell = std::pair<long long, long long>;

  // `cell` is the side of a cell; 0 makes every cell_of throw std::domain_error.
  explicit CellGrid(double cell = 1.0) : cell_(cell) {}

  double cell() const { return cell_; }

  // (floor(x / cell), floor(y / cell)). A zero cell throws std::domain_error; a cell beyond
  // the integers (or of a coordinate that is not a number) throws through floor_int.
  Cell cell_of(double x, double y) const {
    return {floor_int(checked_div(x, cell_)), floor_int(checked_div(y, cell_))};
  }

  void add(double x, double y, T item) { cells_[cell_of(x, y)].push_back(std::move(item)); }

  void clear() { cells_.clear(); }

  // Calls visit(item) for the items of the 3 x 3 cells around (x, y), column by column from
  // the left, bottom to top within a column, each cell's items in the order they were added;
  // stops and returns false as soon as visit returns false. A point within one cell side of
  // (x, y) always lies in one of those cells.
  template <class Visit>
  bool all_near(double x, double y, Visit visit) const {
    auto [gx, gy] = cell_of(x, y);
    for (long long di = -1; di <= 1; ++di) {
      long long i;
      if (__builtin_add_overflow(gx, di, &i)) continue;  // no cell lies beyond the integers
      for (long long dj = -1; dj <= 1; ++dj) {
        long long j;
        if (__builtin_add_overflow(gy, dj, &j)) continue;
        auto it = cells_.find({i, j});
        if (it == cells_.end()) continue;
        for (const T& item : it->second)
          if (!visit(item)) return false;
      }
    }
    return true;
  }

  // The least dist(item) over the items within `cap` of (x, y), looking at rings of cells
  // ever farther out until no nearer item can follow; infinity when no item lies that close
  // (items a little farther may be counted). dist must be at least the distance from (x, y).
  template <class Dist>
  double nearest(double x, double y, double cap, Dist dist) const {
    double best = std::numeric_limits<double>::infinity();
    if (cells_.empty()) return best;
    auto [gx, gy] = cell_of(x, y);
    for (long long k = 0;; ++k) {
      // Cells k rings out lie at least (k - 1) sides away.
      if (k >= 1 && static_cast<double>(k - 1) * cell_ > std::min(best, cap) + 1e-6 * cell_)
        return best;
      for (long long di = -k; di <= k; ++di) {
        // The ring's cells: the whole columns at ±k, the top and bottom cells in between.
        long long step = (di == -k || di == k) ? 1 : 2 * k;
        for (long long dj = -k; dj <= k; dj += std::max(1LL, step)) {
          long long i, j;
          if (__builtin_add_overflow(gx, di, &i) || __builtin_add_overflow(gy, dj, &j)) continue;
          auto it = cells_.find({i, j});
          if (it == cells_.end()) continue;
          for (const T& item : it->second)
            best = std::min(best, dist(item));
        }
      }
    }
  }

 private:
  struct CellHash {
    std::size_t operator()(const Cell& c) const {
      return std::hash<long long>()(c.first) * 1000003u ^ std::hash<long long>()(c.second);
    }
  };

  double cell_;
  std::unordered_map<Cell, std::vector<T>, CellHash> cells_;
};

}  // namespace kd_tools
