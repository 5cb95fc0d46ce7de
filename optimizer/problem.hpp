#pragma once

// The instance as the search sees it: item types with their usable orientations, and the list
// of pieces (one per demanded copy) in the order the constructive phase places them.

#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

#include "optimizer/optimizer.hpp"
#include "optimizer/pool.hpp"
#include "optimizer/shape.hpp"

namespace optimizer::detail {

// How far placed shapes may poke past the strip's edges. It absorbs rounding, and the tiny gap
// kept between touching shapes when they are stacked across the strip.
inline constexpr double EDGE_TOLERANCE = 5e-7;

// Shapes closer than the touch gap count as colliding when no separation is asked for: testing
// distance instead of exact contact keeps the test robust where edges lie on one another. It is
// TOUCH_GAP, or TOUCH_SHARE of the longest strip the instance could need when that is more, so
// that it stays well above the rounding of the coordinates on instances of large numbers.
inline constexpr double TOUCH_GAP = 1e-9;
inline constexpr double TOUCH_SHARE = 1e-12;

struct ItemType {
  std::size_t item = 0;       // index into the instance's items
  Point origin;               // where the item's own (0, 0) lies in the coordinates of `shapes`
  std::vector<Shape> shapes;  // the orientations that fit the strip height
  double area = 0;            // of the item's own ring
  double hull_area = 0;
};

struct Piece {
  int type = 0;
};

struct Problem {
  double height = 0;
  double touch = TOUCH_GAP;     // the touch gap
  double gap = TOUCH_GAP;       // least distance between shapes: the separation or the touch gap
  std::vector<ItemType> types;  // the items that fit the strip, in the instance's order
  std::vector<Piece> pieces;    // largest first
  // No layout is shorter: the longest of the pieces' least extents along the strip (over the
  // orientations that fit), and the pieces' area over the strip's height.
  double bound = 0;
};

// Where one piece lies: which orientation of its type, and the translation.
struct Pose {
  int orient = 0;
  Point at;
};

using Layout = std::vector<Pose>;  // one pose per piece of the problem

// Lowest and highest y translation that keep a shape inside the strip. The top takes half the
// tolerance, so that shapes of exactly the strip's height still fit when stacked with the tiny
// gap that touching shapes keep.
inline double y_low(const Shape& s) {
  return -s.box.y0;
}
inline double y_high(const Shape& s, double height) {
  return height - s.box.y1 + EDGE_TOLERANCE / 2;
}

double layout_width(const Problem& p, const Layout& layout);

// Whether the layout is as short as any can be: within rounding of the problem's bound.
bool at_bound(const Problem& p, const Layout& layout);

// The layout as the caller sees it: the items' ids, turns and moves of their own rings.
StripPackingSolution to_solution(const StripPackingInstance& inst, const Problem& p,
                                 const Layout& layout);

// Checks the instance and the configuration (throwing InvalidInput) and prepares the items, in
// the pool's threads. The work grows about as n log n with the points of the rings; a ring
// whose simplification has not ended by the deadline or a stop request is packed as its
// bounding box, and the items begun after it are prepared with little work per point.
Problem make_problem(const StripPackingInstance& inst, const StripPackingConfig& cfg,
                     TaskPool& pool,
                     std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                     std::stop_token stop = {});

}  // namespace optimizer::detail
