/*
 * Decides whether a finished layout is feasible. Each piece is first held against the strip by its
 * box, then a grid built from the same boxes offers near pairs. A pair fails the layout only after
 * its boxes, its collision rings and its exact rings all come too close.
 */
#include "optimizer/final_check.hpp"

#include <algorithm>
#include <cmath>

#include "optimizer/collision.hpp"
#include "optimizer/grid.hpp"

namespace optimizer::detail {

double check_slack(const Problem& p) {
  // Half the touch gap keeps touching pieces apart; a separation may lose a millionth of itself.
  return p.touch / 2 + 1e-6 * (p.gap - p.touch);
}

bool layout_fits(const Problem& p, const Layout& layout) {
  // layout[i] places p.pieces[i], so both must be in the same order.
  const std::size_t n = layout.size();
  const double g = p.gap - check_slack(p);
  std::vector<Box> boxes(n);
  double x1 = 0, size = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const Shape& s = p.types[p.pieces[i].type].shapes[static_cast<std::size_t>(layout[i].orient)];
    boxes[i] = moved(s.box, layout[i].at);
    if (boxes[i].x0 < -EDGE_TOLERANCE || boxes[i].y0 < -EDGE_TOLERANCE ||
        boxes[i].y1 > p.height + EDGE_TOLERANCE)
      return false;
    // There is no limit to the right; x1 only sets how far the grid reaches.
    x1 = std::max(x1, boxes[i].x1);
    size += std::max(s.box.x1 - s.box.x0, s.box.y1 - s.box.y0);
  }
  if (n < 2) return true;
  // Cells about the size of an average piece, but no more than a few per piece.
  const double cells = 4.0 * static_cast<double>(n) + 64;
  // With 9 pieces cells is 100, so 100 by 100 of strip gives a side of at least 10.
  const double cell = std::max(size / static_cast<double>(n), std::sqrt(x1 * p.height / cells));
  BoxGrid grid;
  grid.reset(0, 0, x1, p.height, cell, n);
  for (std::size_t i = 0; i < n; ++i)
    grid.insert(static_cast<int>(i), boxes[i]);
  std::vector<int> near;
  for (std::size_t i = 0; i < n; ++i) {
    const Box& b = boxes[i];
    grid.query({b.x0 - g, b.y0 - g, b.x1 + g, b.y1 + g}, near);
    const Shape& a = p.types[p.pieces[i].type].shapes[static_cast<std::size_t>(layout[i].orient)];
    for (const int k : near) {
      const auto j = static_cast<std::size_t>(k);
      // Each pair is judged once, from its lower index, which also skips the piece itself.
      if (j <= i || boxes_apart(boxes[i], boxes[j], g)) continue;
      const Shape& c = p.types[p.pieces[j].type].shapes[static_cast<std::size_t>(layout[j].orient)];
      if (collide(a, layout[i].at, c, layout[j].at, g) &&
          collide_exact(a, layout[i].at, c, layout[j].at, g))
        return false;
    }
  }
  return true;
}

}  // namespace optimizer::detail
