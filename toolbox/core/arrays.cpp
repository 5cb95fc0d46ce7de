#include "toolbox/core/arrays.hpp"

#include <cmath>
#include <cstdint>

namespace kd_tools {

Array arange(double a, double b, double s) {
  if (!std::isfinite(a) || !std::isfinite(b) || !std::isfinite(s))
    throw std::invalid_argument("arange: bounds and step must be finite numbers");
  double steps = std::ceil(checked_div(b - a, s));
  if (!(steps > 0)) return {};
  // Checked as a double first: the quotient may be far beyond any integer.
  check_count(steps, "arange");
  auto n = static_cast<std::size_t>(steps);
  Array out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(a + static_cast<double>(i) * s);
  return out;
}

Grid meshgrid(const Array& xs, const Array& ys) {
  // Each factor is a vector's size, so the product cannot overflow before the test.
  // Sizes of vectors: the product is exact as a double.
  check_count(static_cast<double>(xs.size()) * static_cast<double>(ys.size()), "meshgrid");
  Grid g;
  g.x.reserve(xs.size() * ys.size());
  g.y.reserve(xs.size() * ys.size());
  for (double y : ys) {
    for (double x : xs) {
      g.x.push_back(x);
      g.y.push_back(y);
    }
  }
  return g;
}

void minimum_in_place(Array& a, const Array& b) {
  detail::same_length(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (b[i] < a[i]) a[i] = b[i];
}

Array distances(const Array& xs, const Array& ys, Coord p) {
  return elementwise(xs, ys, [p](double x, double y) { return std::hypot(x - p.x, y - p.y); });
}

std::size_t argmin(const Array& a) {
  std::size_t best = a.size();
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!std::isnan(a[i]) && (best == a.size() || a[i] < a[best])) best = i;
  if (best == a.size()) throw std::invalid_argument("argmin of an array without a number");
  return best;
}

Indices nonzero(const Mask& m) {
  Indices out;
  for (std::size_t i = 0; i < m.size(); ++i)
    if (m[i]) out.push_back(i);
  return out;
}

Array uniform_array(common::Random& rnd, double a, double b, std::size_t n) {
  Array out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i)
    out.push_back(rnd.uniform(a, b));
  return out;
}

common::Random array_random(long long seed) {
  // The tool's own generator is seeded with the seed's words alone; the extra word "ARRY"
  // gives this one a key of its own.
  auto magnitude = seed < 0 ? 0ULL - static_cast<unsigned long long>(seed)
                            : static_cast<unsigned long long>(seed);
  return common::Random(std::vector<std::uint32_t>{static_cast<std::uint32_t>(magnitude),
                                                   static_cast<std::uint32_t>(magnitude >> 32),
                                                   0x41525259U});
}

}  // namespace kd_tools
