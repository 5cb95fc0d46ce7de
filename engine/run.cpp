/*
 * Turns the requested parts into laid-out sheets. Parts that cannot fit are set aside as unplaced
 * first; the rest go either onto a roll in one optimizer call or through a loop that fills one
 * sheet per pass until nothing is left. Piece counts, keyed by the part's index, carry the state:
 * a kept sheet lowers them, and whatever remains ends up as unplaced with a note. A final gap
 * check only adds a warning.
 */
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "common/numbers.hpp"
#include "engine/checks.hpp"
#include "engine/internal.hpp"
#include "engine/nester.hpp"
#include "engine/outline.hpp"

namespace twk_core {

namespace {

constexpr int MAX_PASSES = 500;
constexpr double EST_USE = 0.7;        // share of the usable area a sheet is expected to hold
constexpr double BUDGET_SHARE = 0.75;  // of the budget shared among the sheets
constexpr double FULL_ENOUGH = 0.75;   // a cut sheet below this share looks for an alternative
constexpr int LATE_SOLVE_SECS = 1;

const char* const NOT_PLACED = "Some parts could not be placed on a sheet";

// Seconds of the optimizer call that lays out one sheet: three quarters of the budget shared
// among one sheet more than estimated, at least 5 s, at most half the budget, never below 2 s.
int seconds_per_sheet(int budget, double area, double sheet_area) {
  double sheets = std::ceil(area / sheet_area / EST_USE);
  // The cap at 1e9 comes before the cast, as a double too large for the integer type has no
  // defined conversion.
  long long est = sheets < 1.0 ? 1 : sheets > 1e9 ? 1000000000LL : static_cast<long long>(sheets);
  long long share = static_cast<long long>(std::floor(budget * BUDGET_SHARE)) / (est + 1);
  // For a budget of 20 s and 3600 mm² on 5000 mm², two sheets are estimated: 15 / 3 gives 5 s. For
  // a budget of 3 s, half is 1 s, which the last line raises to 2.
  long long per = std::min(std::max(5LL, share), static_cast<long long>(budget / 2));
  return static_cast<int>(std::max(2LL, per));
}

}  // namespace

std::vector<PlacementList> Nester::sheets_loop(Counts& left, Counts& unplaced,
                                               std::vector<std::string>& notes) const {
  int budget = std::max(3, S.seconds);
  double area = 0.0;
  for (const auto& [i, n] : left)
    area += areas_.at(static_cast<std::size_t>(i)) * n;
  const double sheet_a = L * W;
  const int per = seconds_per_sheet(budget, area, sheet_a);
  const double t_end = now() + budget;

  std::vector<PlacementList> raw;
  int guard = 0;
  auto keep = [&](PlacementList pl) {
    // The counts are taken before the move, which gives up the contents of pl.
    left = _counts_left(left, pl);
    raw.push_back(std::move(pl));
  };
  while (!left.empty() && guard < MAX_PASSES && !stopped()) {
    ++guard;
    // Read once per pass, so a pass begun in time keeps its full trials even if the budget runs
    // out meanwhile.
    const bool late = now() > t_end;
    progress(common::strprintf("Sheet %d: nesting %lld parts…", static_cast<int>(raw.size()) + 1,
                               detail::pieces(left)));

    // An earlier dense sheet costs no optimizer time.
    if (auto rep = _repeat(raw, left)) {
      keep(std::move(*rep));
      continue;
    }
    if (late) {
      auto got = _sheet_by_area(left, std::max(3, per));
      if (got && !got->empty()) {
        keep(std::move(*got));
        continue;
      }
    }

    Solved solved = _solve(left, late ? LATE_SOLVE_SECS : per);
    PlacementList take;
    if (solved.length <= L + detail::LENGTH_TOL) {
      take = std::move(solved.placements);
    } else {
      // Pieces past the sheet's end are dropped here but stay in left, which only keep lowers, so
      // a later pass takes them up again.
      for (const StripPlacement& p : solved.placements)
        if (_xmax(p.part, p.rotation, p.translation) <= L + detail::LENGTH_TOL) take.push_back(p);
      // Runs before the fill because it may settle for one piece fewer, leaving room that the fill
      // can use.
      if (!late && !take.empty()) take = _largest_kept(std::move(take), left, per);
      if (!late && !take.empty()) take = _fill(take, _counts_left(left, take), per);
      // On 5000 mm² the bound is 3750, so a cut sheet holding 3200 is compared; a tie keeps the
      // cut sheet.
      if (!late && outline_area(take) < FULL_ENOUGH * sheet_a) {
        auto alt = _sheet_by_area(left, per);
        if (alt && !alt->empty() && outline_area(*alt) > outline_area(take)) take = std::move(*alt);
      }
    }

    if (take.empty()) {
      detail::add_pieces(unplaced, left);
      // Emptied so that the block after the loop does not add the same pieces to unplaced again.
      left.clear();
      notes.emplace_back(NOT_PLACED);
      break;
    }
    keep(std::move(take));
  }

  if (!left.empty()) {
    detail::add_pieces(unplaced, left);
    if (guard >= MAX_PASSES)
      notes.push_back(
          common::strprintf("Too many sheets: stopped after %d", static_cast<int>(raw.size())));
    else  // stopped from outside
      notes.emplace_back(NOT_PLACED);
  }

  if (raw.size() >= 2) {
    double t = now();
    // With a budget of 20 s, finishing in time allows until 5 s past its end; finishing late
    // allows 2 s from now.
    double deadline = t < t_end ? t_end + std::max(4, budget / 4) : t + 2;
    raw = _consolidate(std::move(raw), deadline, per);
  }
  return raw;
}

Result Nester::run() const {
  Result res;
  res.settings = S;
  Counts counts;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const twk_core::Part& part = parts[k];
    int i = static_cast<int>(k);
    if (part.qty <= 0) continue;
    if (W <= 0.0 || !_fits(outl[k], L, W, rots)) {
      res.unplaced[i] += part.qty;
      twk_core::Size size = part.size();
      res.notes.push_back(common::strprintf("%s (%.0f × %.0f mm) is larger than the sheet",
                                            part.name.c_str(), size.width, size.height));
      continue;
    }
    counts[i] = part.qty;
  }
  if (counts.empty()) return res;
  const long long total = detail::pieces(counts);
  if (total > MAX_PIECES)
    throw std::runtime_error(common::strprintf(
        "Too many pieces to nest: %lld (at most %lld in one run)", total, MAX_PIECES));

  // Must precede the roll branch, which also tests L <= 0 and would lay a too short sheet out as a
  // roll.
  if (S.sheet_length > 0.0 && L <= 0.0) {
    detail::add_pieces(res.unplaced, counts);
    res.notes.emplace_back("The sheet is shorter than twice the margin");
    return res;
  }

  if (L <= 0.0) {
    progress(common::strprintf("Nesting %lld parts on the roll…", total));
    Solved solved = _solve(counts, std::max(3, S.seconds));
    // The optimizer may leave pieces out; they must show as unplaced, not vanish.
    Counts placed = _counts(solved.placements);
    Counts shortfall;
    for (const auto& [i, n] : counts)
      if (n > placed.get(i, 0)) shortfall[i] = n - placed.get(i, 0);
    if (!shortfall.empty()) {
      detail::add_pieces(res.unplaced, shortfall);
      res.notes.emplace_back(NOT_PLACED);
    }
    Sheet sheet;
    for (const StripPlacement& p : solved.placements)
      sheet.placed.push_back({p.part, p.rotation, _place(p.part, p.rotation, p.translation)});
    // The strip's length excludes both margins: 1000 mm with margins of 5 gives 1010.
    sheet.used_length = solved.length + 2.0 * S.margin;
    res.sheets.push_back(std::move(sheet));
  } else {
    Counts left = counts;
    for (const PlacementList& pl : sheets_loop(left, res.unplaced, res.notes)) {
      Sheet sheet;
      double used = -std::numeric_limits<double>::infinity();
      for (const StripPlacement& p : pl) {
        sheet.placed.push_back({p.part, p.rotation, _place(p.part, p.rotation, p.translation)});
        used = std::max(used, _xmax(p.part, p.rotation, p.translation));
      }
      // Measured from the sheet's edge to the end of the last piece, so only the leading margin is
      // added.
      sheet.used_length = used + S.margin;
      res.sheets.push_back(std::move(sheet));
    }
  }

  int bad = check(res);
  if (bad > 0)
    res.notes.push_back(common::strprintf("Warning: %d pair(s) of parts closer than the gap", bad));
  return res;
}

}  // namespace twk_core
