#pragma once

// Small helpers shared by the layout tools; not for callers of the tools.

#include <limits>

#include "toolbox/core/core.hpp"

namespace kd_tools::detail {

// f(part) for every part in order; a null part stays null, so the answer indexes like the
// input.
template <class F>
GeometryList each_part(const GeometryList& parts, F&& f) {
  GeometryList out;
  out.reserve(parts.size());
  for (const Geometry& g : parts)
    out.push_back(g.is_null() ? Geometry() : f(g));
  return out;
}

// Whether a part has bounds: neither null nor empty.
inline bool has_bounds(const Geometry& g) {
  return !g.is_null() && !g.is_empty();
}

// a · b for counts of entries, held at the largest long long where it would overflow, so that
// check_items sees a count above the cap rather than a wrapped one.
inline long long count_product(long long a, long long b) {
  long long r;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<long long>::max() : r;
}

}  // namespace kd_tools::detail
