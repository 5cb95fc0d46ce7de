#pragma once

// Helpers shared by the fabrication tools; for this folder's sources only.

#include <cmath>
#include <optional>
#include <string_view>

#include "geometry/geometry.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools::detail {

// The buffer of g, or nothing when the geometry layer refuses it: a failure inside GEOS, or
// the std::invalid_argument geo raises for a distance that is not finite. For the tools whose
// contract lets them go on without one buffer; anything else reaches the caller.
inline std::optional<geo::Geometry> try_buffer(const geo::Geometry& g, double distance,
                                               const geo::BufferOptions& options = {}) {
  return unless_geometry_fails([&] { return geo::buffer(g, distance, options); });
}

// Adds n entries of `what` to a count kept across one call, refusing before the count passes
// MAX_ITEMS (n and the count stay within it, so the sum cannot overflow).
inline void count_more(long long& count, long long n, std::string_view what) {
  check_items(n, what);
  count += n;
  check_items(count, what);
}

// How many values for_each_step(first, end, step) visits, but for the last bits of the running
// sum: ceil((end − first) / step), 0 or less for none.
inline double step_count(double first, double end, double step) {
  return std::ceil((end - first) / step);
}

// Calls f(v) for v = first, then v += step while v < end (a running sum, not first + k · step).
// step must be above 0. More than MAX_ITEMS values throw std::invalid_argument naming `what`:
// before the first call when the span shows it, else as soon as the count passes the cap
// (a running sum too large to grow by step never ends on its own).
template <class F>
void for_each_step(double first, double end, double step, std::string_view what, F&& f) {
  // A span that is no number visits nothing and is not refused.
  if (const double n = step_count(first, end, step); n > static_cast<double>(MAX_ITEMS))
    check_count(n, what);
  long long count = 0;
  for (double v = first; v < end; v += step) {
    check_items(++count, what);
    f(v);
  }
}

}  // namespace kd_tools::detail
