#include <algorithm>

#include "engine/internal.hpp"
#include "engine/nester.hpp"

namespace twk_core {

Counts Nester::_counts(const PlacementList& pl) {
  Counts out;
  for (const StripPlacement& p : pl)
    out[p.part] += 1;
  return out;
}

Counts Nester::_counts_left(const Counts& left, const PlacementList& take) const {
  Counts rest = left;
  for (const StripPlacement& p : take)
    rest.at(p.part) -= 1;
  return detail::positive_only(rest);
}

PickList Nester::_pick(const Counts& pool, double free) const {
  PickList pieces;
  for (const auto& [i, n] : pool)
    for (int k = 0; k < n; ++k)
      pieces.push_back(i);
  auto area = [this](int i) { return areas_.at(static_cast<std::size_t>(i)); };
  // Stable, so that pieces of one part stay together and equal areas keep the pool's order.
  std::stable_sort(pieces.begin(), pieces.end(), [&](int a, int b) { return area(a) > area(b); });

  PickList out;
  double room = free;
  for (int i : pieces) {
    if (area(i) > room) continue;  // a smaller piece further on may still fit
    out.push_back(i);
    room -= area(i);
  }
  return out;
}

double Nester::outline_area(const PlacementList& pl) const {
  double sum = 0.0;
  for (const StripPlacement& p : pl)
    sum += areas_.at(static_cast<std::size_t>(p.part));
  return sum;
}

double Nester::_least_length(const Counts& counts) const {
  double area = 0.0, longest = 0.0;
  for (const auto& [i, n] : counts) {
    if (n <= 0) continue;
    area += areas_.at(static_cast<std::size_t>(i)) * n;
    longest = std::max(longest, least_.at(static_cast<std::size_t>(i)));
  }
  return W > 0.0 ? std::max(longest, area / W) : longest;
}

}  // namespace twk_core
