#include <algorithm>
#include <cstddef>
#include <limits>
#include <vector>

#include "engine/internal.hpp"
#include "engine/nester.hpp"

namespace twk_core {

namespace {

constexpr double PICK_SHARE = 0.85;  // of the sheet area, for a sheet picked by area
constexpr double SHRINK = 0.8;       // of a pick kept after a failed trial
constexpr int AREA_TRIALS = 3;
constexpr double FILL_SHARE = 0.8;  // of the free area offered to further pieces
constexpr int FILL_PASSES = 2;
constexpr int FILL_TRIALS = 2;  // per pass, halving the pick after a failure

}  // namespace

std::optional<PlacementList> Nester::_try(const Counts& base, const PickList& extra,
                                          double secs) const {
  Counts trial = base;
  for (int i : extra)
    trial[i] += 1;
  // No layout of these pieces can fit the sheet: none is searched for.
  if (_least_length(trial) > L + detail::LENGTH_TOL) return std::nullopt;
  Solved got = _solve(trial, secs);
  bool all = got.placements.size() == static_cast<std::size_t>(detail::pieces(trial));
  if (got.length <= L + detail::LENGTH_TOL && all) return std::move(got.placements);
  return std::nullopt;
}

std::optional<PlacementList> Nester::_repeat(const std::vector<PlacementList>& raw,
                                             const Counts& left, double dense) const {
  double threshold = dense * L * W;
  const PlacementList* best = nullptr;
  for (const PlacementList& sheet : raw) {
    double area = outline_area(sheet);
    if (area < threshold) continue;
    bool supplied = true;
    for (const auto& [i, n] : _counts(sheet))
      supplied = supplied && left.get(i, 0) >= n;
    if (!supplied) continue;
    best = &sheet;
    threshold = area;  // ties go to the later sheet
  }
  if (!best) return std::nullopt;
  return *best;
}

std::optional<PlacementList> Nester::_sheet_by_area(const Counts& left, double secs) const {
  PickList extra = _pick(left, PICK_SHARE * L * W);
  for (int trial = 0; trial < AREA_TRIALS && !stopped(); ++trial) {
    if (extra.empty()) return std::nullopt;
    if (auto got = _try({}, extra, secs)) return got;
    // Drops the smallest pieces; truncation as int(0.8 × n).
    extra.resize(static_cast<std::size_t>(SHRINK * static_cast<double>(extra.size())));
  }
  return std::nullopt;
}

PlacementList Nester::_largest_kept(PlacementList take, const Counts& left, int per) const {
  auto area = [this](int i) { return areas_.at(static_cast<std::size_t>(i)); };
  double over = 0.0;  // the largest piece the sheet leaves over
  for (const auto& [i, n] : _counts_left(left, take))
    over = std::max(over, area(i));
  // _pick with room for everything orders the pieces largest first.
  const PickList order = _pick(left, std::numeric_limits<double>::infinity());
  // One piece fewer than the sheet took, as the fill that follows adds pieces where they fit.
  const std::size_t n = take.size() > 1 ? take.size() - 1 : take.size();
  if (n == 0 || n >= order.size() || !(area(order[n]) < over) || stopped()) return take;
  if (auto got =
          _try({}, PickList(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(n)), per))
    return std::move(*got);
  return take;
}

PlacementList Nester::_fill(PlacementList take, Counts rest, int per) const {
  for (int pass = 0; pass < FILL_PASSES; ++pass) {
    PickList extra = _pick(rest, FILL_SHARE * (L * W - outline_area(take)));
    std::optional<PlacementList> got;
    for (int trial = 0; trial < FILL_TRIALS && !extra.empty() && !got && !stopped(); ++trial) {
      got = _try(_counts(take), extra, detail::add_secs(per));
      if (!got) extra.resize(extra.size() / 2);
    }
    if (!got) break;
    // A new layout of the whole sheet: the pieces already there may have moved or turned.
    take = std::move(*got);
    detail::take_pieces(rest, extra);
    if (rest.empty()) break;
  }
  return take;
}

}  // namespace twk_core
