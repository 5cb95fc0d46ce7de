#pragma once

#include <cstddef>
#include <vector>

#include "cli/parts_svg.hpp"

// What tw_nest makes of the part outlines before the optimizer packs them: the optimizer takes
// every outline for a simple polygon of some area.
namespace tw_nest {

using tw_raster::Parts;

// Most of a part that a repair may cut off. Drawings exported with few decimals make outlines
// that cross themselves by a hair, and their repair changes nothing that a cutter could show;
// a repair that cuts off more would nest a part other than the one drawn.
inline constexpr double MAX_REPAIR_LOSS = 0.001;

struct OutlineCheck {
  std::size_t repaired = 0;          // outlines that crossed themselves and were repaired
  std::vector<std::size_t> no_area;  // parts whose outline encloses nothing, ascending
};

// Makes every part's outline (its contour of largest area) fit for the optimizer. An outline
// that crosses itself is repaired as the window's import repairs a drawing: made valid, with its
// largest polygon kept, whose outer ring then stands in the part in its place; where loops of
// the outline overlap, the overlap belongs to the part. Throws
// std::invalid_argument "part N: its outline crosses itself" when the repair would cut off more
// than MAX_REPAIR_LOSS of the part's area, or when the outline crosses itself more than
// geo::MAX_SELF_CROSSINGS times (too often to repair). An outline that only touches itself is
// left as it is. Time n log n for an outline of n points that does not cross itself.
OutlineCheck check_outlines(Parts& parts);

}  // namespace tw_nest
