#pragma once

// Which points of a grid laid over an area's bounds can lie inside it, row by row. A thin
// stroke at 45° fills a sliver of its bounding box: testing only the points of the stretches
// each row has inside the area makes the work, and the count a cap is held against, follow
// the area instead of its box.

#include <utility>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// One row of grid points: x = a + i·step for i = 0 … n − 1 (a caller whose points carry a
// further shift folds it into a), all at height y.
struct GridRow {
  double y = 0.0;
  double a = 0.0;
  double step = 1.0;
  long long n = 0;
};

// Index ranges [first, last] of grid points, ascending and apart.
using IndexRanges = std::vector<std::pair<long long, long long>>;

struct GridCover {
  std::vector<IndexRanges> rows;  // one entry per GridRow, in the same order
  double points = 0.0;            // how many indices the ranges hold together
};

// For each row (ascending in y), the indices of its points that may lie inside `area`: those
// within a step of the stretches where the row crosses the area's interior (its ring edges
// taken even-odd, an edge counting from its lower end up to, not at, its upper end). Every
// point strictly inside is among them; a caller still tests each. An area without rings
// (a line, a point, an empty geometry) covers nothing.
GridCover cover_rows(const Geometry& area, const std::vector<GridRow>& rows);

}  // namespace kd_tools
