#pragma once

// Count-map helpers and limits shared by the sheet strategies and the run; internal to engine/.

#include <vector>

#include "engine/records.hpp"

namespace twk_core::detail {

// A layout may reach this far past the usable length: rounding noise of the optimizer.
inline constexpr double LENGTH_TOL = 1e-6;

// Seconds of a trial solve that adds pieces to a sheet already laid out.
inline int add_secs(int per) {
  return per / 3 > 2 ? per / 3 : 2;
}

// Number of pieces in `counts`, in 64 bits: quantities are typed by people and may each be
// as large as an int holds.
inline long long pieces(const Counts& counts) {
  long long n = 0;
  for (const auto& [i, k] : counts)
    n += k;
  return n;
}

// The entries of `counts` above 0, in its order.
inline Counts positive_only(const Counts& counts) {
  Counts out;
  for (const auto& [i, k] : counts)
    if (k > 0) out[i] = k;
  return out;
}

// Takes one piece of part i off `counts` for every entry i of `parts`, dropping what reaches 0.
inline void take_pieces(Counts& counts, const std::vector<int>& parts) {
  for (int i : parts)
    counts.at(i) -= 1;
  counts = positive_only(counts);
}

// Adds the pieces of `from` to `into`; parts new to `into` go to its end.
inline void add_pieces(Counts& into, const Counts& from) {
  for (const auto& [i, k] : from)
    into[i] += k;
}

}  // namespace twk_core::detail
