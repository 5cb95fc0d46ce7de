#pragma once

// Dense arrays for the tools that work on many candidate points at once (circle filling, the
// rhinestone packings): plain vectors of doubles and the few whole-array steps they share.
// Element-wise arithmetic and comparisons are ordinary loops, or elementwise and where below.

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools {

using Array = std::vector<double>;
using Mask = std::vector<bool>;
using Indices = std::vector<std::size_t>;

// The values a + i·s for i = 0, 1, ... while i < ceil((b - a) / s): empty when the range
// holds nothing in the direction of s. s = 0 throws std::domain_error; a bound or step that is
// not finite, or more than MAX_ITEMS values, throws std::invalid_argument.
Array arange(double a, double b, double s);

// Every pair of xs and ys as two arrays of the same length, row by row: for each y in turn,
// every x in order (so x varies fastest). More than MAX_ITEMS pairs throws
// std::invalid_argument; a caller that allows more builds its grid itself.
struct Grid {
  Array x;
  Array y;
};
Grid meshgrid(const Array& xs, const Array& ys);

// a[i] = min(a[i], b[i]) for every i. Arrays of different lengths throw std::invalid_argument.
void minimum_in_place(Array& a, const Array& b);

// The distance from every point (xs[i], ys[i]) to p, computed as a hypotenuse.
Array distances(const Array& xs, const Array& ys, Coord p);

// The index of the first smallest element. NaN entries are never the smallest; an array
// without a number throws std::invalid_argument.
std::size_t argmin(const Array& a);

// The indices of the true elements, ascending.
Indices nonzero(const Mask& m);

// n uniform draws from rnd in [a, b) (a + (b - a)·u, so an upside-down range gives values
// between its ends), drawn in array order.
Array uniform_array(common::Random& rnd, double a, double b, std::size_t n);

// The array generator of a tool: a second generator made from the same seed as the tool's
// common::Random(seed), whose stream is independent of it (its seeding key carries one more
// word). Equal seeds give equal arrays on every platform.
common::Random array_random(long long seed);

// ---- Element-wise templates -----------------------------------------------------------------

namespace detail {
inline void same_length(std::size_t a, std::size_t b) {
  if (a != b)
    throw std::invalid_argument("arrays of different lengths: " + std::to_string(a) + " and " +
                                std::to_string(b));
}
}  // namespace detail

// f(a[i]) for every i.
template <class F>
Array elementwise(const Array& a, F f) {
  Array out;
  out.reserve(a.size());
  for (double v : a)
    out.push_back(f(v));
  return out;
}

// f(a[i], b[i]) for every i; arrays of different lengths throw std::invalid_argument.
template <class F>
Array elementwise(const Array& a, const Array& b, F f) {
  detail::same_length(a.size(), b.size());
  Array out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    out.push_back(f(a[i], b[i]));
  return out;
}

// pred(a[i]) for every i.
template <class Pred>
Mask where(const Array& a, Pred pred) {
  Mask out;
  out.reserve(a.size());
  for (double v : a)
    out.push_back(static_cast<bool>(pred(v)));
  return out;
}

// The elements of `values` where `keep` is true, in order; different lengths throw
// std::invalid_argument.
template <class T>
std::vector<T> compress(const std::vector<T>& values, const Mask& keep) {
  detail::same_length(values.size(), keep.size());
  std::vector<T> out;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (keep[i]) out.push_back(values[i]);
  return out;
}

// a followed by b.
template <class T>
std::vector<T> concat(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace kd_tools
