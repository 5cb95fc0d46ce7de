#pragma once

// Exact collision tests between placed shapes, and the blocked stretches of a straight slide.
// Two shapes collide when their boundaries come closer than the gap or one lies inside the other;
// testing a distance rather than exact contact keeps shared edges and vertices robust.

#include <vector>

#include "optimizer/shape.hpp"

namespace optimizer::detail {

inline Box moved(const Box& b, Point at) {
  return {b.x0 + at.x, b.y0 + at.y, b.x1 + at.x, b.y1 + at.y};
}

bool boxes_apart(const Box& a, const Box& b, double gap);

bool collide(const Shape& a, Point pa, const Shape& b, Point pb, double gap);
// The same test on the items' own rings, which the collision tests' rings cover.
bool collide_exact(const Shape& a, Point pa, const Shape& b, Point pb, double gap);

struct Span {
  double lo, hi;
};

// Shape b slides along `axis` (0: x, 1: y) with its other coordinate fixed by pb. Returns, sorted
// and disjoint, the open ranges of b's translation along the axis at which a vertex of one shape
// comes closer than the gap to an edge of the other; the ends are nudged outwards so that a
// translation at an end passes `collide`. Between two ranges nothing can change, so the shapes
// either overlap (edges crossing, or one inside the other) all along such a stretch or nowhere
// in it: one `collide` anywhere in the stretch decides it.
void blocked_spans(const Shape& a, Point pa, const Shape& b, Point pb, int axis, double gap,
                   std::vector<Span>& out);

// A smooth measure of how deeply two shapes overlap, from their inscribed circles; positive as
// soon as any two circles come closer than the gap and decaying gently as they part.
double overlap_proxy(const Shape& a, Point pa, const Shape& b, Point pb, double gap);

}  // namespace optimizer::detail
