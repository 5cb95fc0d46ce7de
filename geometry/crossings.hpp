#pragma once

#include <cstddef>

#include "geometry/geometry.hpp"

namespace geo {

// How many times a ring (taken as closed; repeated points ignored) crosses or touches itself:
// the pairs of its segments that meet, segments next to each other along the ring not counted.
// Counting stops once it passes `limit`, so the answer is at most limit + 1 and a ring that
// crosses itself millions of times is found out early. Time (n + limit) log n for n points,
// whatever the ring's shape; the sides are compared exactly. Coordinates must be finite.
std::size_t self_crossings(const Coords& ring, std::size_t limit);

// Whether two segments of the ring cross each other: each passes from one side of the other to
// its other side. A ring that only touches itself (a vertex on a side, a side doubling back
// along another) does not cross itself. Time n log n; the same sweep as `self_crossings`,
// stopping at the first crossing.
bool crosses_itself(const Coords& ring);

// Outlines that cross themselves more often than this are not repaired: the repair's time and
// memory grow with the crossings, to minutes and gigabytes for a few thousand.
inline constexpr std::size_t MAX_SELF_CROSSINGS = 1000;

// Whether a ring crosses or touches itself more than MAX_SELF_CROSSINGS times.
bool crosses_itself_too_often(const Coords& ring);

// Crossings the repairs of one drawing may take in all, summed over its outlines: a drawing of
// hundreds of outlines each just under the cap took a minute to repair.
inline constexpr std::size_t MAX_DRAWING_CROSSINGS = 10 * MAX_SELF_CROSSINGS;

// What is left of one drawing's repairs. Outlines are put to it in the drawing's order, each
// with its crossings as self_crossings counts them up to MAX_SELF_CROSSINGS.
class RepairBudget {
 public:
  explicit RepairBudget(std::size_t crossings = MAX_DRAWING_CROSSINGS) : left_(crossings) {}

  // Whether an outline of that many crossings may be repaired: no more than MAX_SELF_CROSSINGS
  // and no more than are left, which it then uses up. One that does not fit is left out; a
  // later, smaller one may still fit.
  bool admit(std::size_t crossings);

 private:
  std::size_t left_;
};

}  // namespace geo
