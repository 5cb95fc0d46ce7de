/*
 * Packs rectangles by keeping a list of free, possibly overlapping rectangles for each open sheet.
 * rect_pack runs _rect_pack_once in area order, then in perturbed orders, and keeps the best
 * result. Within a pass, detail::place picks a spot and detail::split must then cut it out of that
 * sheet's list before the next item is tried, since the list is the sole record of what is
 * occupied. Fitting uses sizes widened by the gap, while `used` is measured with the bare sizes.
 */
#include "toolbox/layout/rect_pack.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

#include "common/random.hpp"

namespace kd_tools {

using detail::FreeList;
using detail::FreeRect;

namespace {

// A roll is one sheet this long.
constexpr double ROLL_LENGTH = 1e9;
// Lets an item fit that misses a free rectangle by no more than rounding.
constexpr double FIT_TOL = 1e-9;
constexpr double MIN_FREE = 1e-6;
// With the area-order pass this makes 2001 passes, the number to which rect_pack caps `passes`;
// change both together.
constexpr long long MAX_PERTURBED_PASSES = 2000;

Order area_order(const std::vector<ItemSize>& sizes) {
  Order order(sizes.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    // The negated areas put the largest first, and the stable sort keeps equal areas in index
    // order. Sizes must be finite: infinity times 0 is NaN, which would break the ordering the
    // sort needs.
    return -sizes[a].w * sizes[a].h < -sizes[b].w * sizes[b].h;
  });
  return order;
}

void require_permutation(const Order& order, std::size_t n) {
  std::vector<bool> seen(n, false);
  bool ok = order.size() == n;
  for (std::size_t i : order) {
    if (!ok) break;
    // The range test must come first, as it guards the access to `seen`. With the length already
    // equal to n, distinct indices below n cover every item.
    ok = i < n && !seen[i];
    if (ok) seen[i] = true;
  }
  if (!ok)
    throw std::invalid_argument("_rect_pack_once: the order must hold every item index 0 to " +
                                std::to_string(n) + " - 1 exactly once");
}

bool contains(const FreeRect& r, const FreeRect& o) {
  return r.x <= o.x && r.y <= o.y && r.x + r.w >= o.x + o.w && r.y + r.h >= o.y + o.h;
}

}  // namespace

namespace detail {

std::optional<FitChoice> place(const FreeList& free, double w, double h, bool rotate, bool roll) {
  std::optional<FitChoice> best;
  auto consider = [&](const FreeRect& f, double pw, double ph, bool rot) {
    // Negated as a whole so that a NaN extent counts as no fit.
    if (!(pw <= f.w + FIT_TOL && ph <= f.h + FIT_TOL)) return;
    double a = f.w - pw;
    double b = f.h - ph;
    std::tuple<double, double, double> key{roll ? f.x : 0.0, std::min(a, b), std::max(a, b)};
    // A strict comparison keeps the earlier candidate on ties, so a square stays unturned and list
    // order decides between equal fits.
    if (!best || key < best->key) best = FitChoice{key, f.x, f.y, pw, ph, rot};
  };
  for (const FreeRect& f : free) {
    consider(f, w, h, false);
    if (rotate) consider(f, h, w, true);
  }
  return best;
}

FreeList split(const FreeList& free, double x, double y, double w, double h) {
  FreeList pieces;
  for (const FreeRect& f : free) {
    // Touching edges do not count as overlap; otherwise neighbours placed edge to edge would cut
    // each other's free space.
    if (x >= f.x + f.w || x + w <= f.x || y >= f.y + f.h || y + h <= f.y) {
      pieces.push_back(f);
      continue;
    }
    // The side pieces keep the full height and the lower and upper ones the full width, so they
    // overlap at the corners. The conditions also keep an item that runs past an edge from leaving
    // a piece of negative size there.
    if (x > f.x) pieces.push_back({f.x, f.y, x - f.x, f.h});
    if (x + w < f.x + f.w) pieces.push_back({x + w, f.y, (f.x + f.w - x) - w, f.h});
    if (y > f.y) pieces.push_back({f.x, f.y, f.w, y - f.y});
    if (y + h < f.y + f.h) pieces.push_back({f.x, y + h, f.w, (f.y + f.h - y) - h});
  }
  std::erase_if(pieces, [](const FreeRect& r) { return !(r.w > MIN_FREE && r.h > MIN_FREE); });
  // Each piece is tested against the whole list, dropped pieces included, so of two equal
  // pieces both go.
  FreeList out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    bool inside = false;
    for (std::size_t j = 0; j < pieces.size() && !inside; ++j)
      inside = j != i && contains(pieces[j], pieces[i]);
    if (!inside) out.push_back(pieces[i]);
  }
  return out;
}

}  // namespace detail

PackResult _rect_pack_once(const std::vector<ItemSize>& sizes, double sheet_len, double sheet_w,
                           double gap, bool rotate, const std::optional<Order>& order) {
  for (std::size_t i = 0; i < sizes.size(); ++i)
    if (!std::isfinite(sizes[i].w) || !std::isfinite(sizes[i].h))
      throw std::invalid_argument("rect_pack: item " + std::to_string(i) +
                                  " has a size that is not finite");
  if (order) require_permutation(*order, sizes.size());
  const bool roll = sheet_len <= 0.0;
  // With gap 2 a 100 x 50 sheet becomes 102 x 52 and a 49 x 50 item 51 x 52, so two items fill it
  // exactly and the last gap falls outside the real sheet.
  const double L = roll ? ROLL_LENGTH : sheet_len + gap;
  const double W = sheet_w + gap;

  std::vector<FreeList> sheets;
  PackResult result;
  result.res.resize(sizes.size());
  for (std::size_t i : order ? *order : area_order(sizes)) {
    const double w = sizes[i].w + gap;
    const double h = sizes[i].h + gap;
    bool placed = false;
    // The first sheet with room wins, even if a later one would fit better; best fit applies
    // within a sheet.
    for (std::size_t s = 0; s < sheets.size() && !placed; ++s) {
      if (auto fit = detail::place(sheets[s], w, h, rotate, roll)) {
        sheets[s] = detail::split(sheets[s], fit->x, fit->y, fit->pw, fit->ph);
        result.res[i] = {static_cast<long long>(s), fit->x, fit->y, fit->rot, false};
        placed = true;
      }
    }
    if (placed) continue;
    FreeList fresh{{0.0, 0.0, L, W}};
    auto fit = detail::place(fresh, w, h, rotate, roll);
    const bool forced = !fit;
    // The forced item is still cut out of the sheet. A 120 x 20 item on a 100 x 50 sheet with gap
    // 2 leaves the strip from y = 22 free for later items.
    if (forced) fit = detail::FitChoice{{}, 0.0, 0.0, w, h, false};
    sheets.push_back(detail::split(fresh, fit->x, fit->y, fit->pw, fit->ph));
    result.res[i] = {static_cast<long long>(sheets.size() - 1), fit->x, fit->y, fit->rot, forced};
  }

  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const PackPlacement& p = result.res[i];
    result.used = std::max(result.used, p.x + (p.rotated ? sizes[i].h : sizes[i].w));
  }
  result.sheets = static_cast<long long>(sheets.size());
  return result;
}

PackResult rect_pack(const std::vector<ItemSize>& sizes, double sheet_len, double sheet_w,
                     const RectPackOptions& options) {
  PackResult best =
      _rect_pack_once(sizes, sheet_len, sheet_w, options.gap, options.rotate, std::nullopt);
  // Returning here also keeps randbelow from being called with 0, and `passes` is not examined.
  if (sizes.empty()) return best;
  // Capped before the conversion: any larger request runs the most passes there are.
  const long long asked = trunc_int(std::min(options.passes, 2001.0));

  const Order base = area_order(sizes);
  const std::uint64_t n = sizes.size();
  const std::size_t swaps = std::max<std::size_t>(1, sizes.size() / 3);
  const long long perturbed = std::min(std::max(1LL, asked) - 1, MAX_PERTURBED_PASSES);
  common::Random rng(1);
  for (long long pass = 0; pass < perturbed; ++pass) {
    // Each pass perturbs the area order, not the best order so far.
    Order o = base;
    for (std::size_t k = 0; k < swaps; ++k) {
      // Two separate statements fix which draw is `a`. Both may be equal, which leaves the order
      // as it was.
      std::size_t a = rng.randbelow(n);
      std::size_t b = rng.randbelow(n);
      std::swap(o[a], o[b]);
    }
    PackResult c = _rect_pack_once(sizes, sheet_len, sheet_w, options.gap, options.rotate, o);
    if (std::pair(c.sheets, c.used) < std::pair(best.sheets, best.used)) best = std::move(c);
  }
  return best;
}

}  // namespace kd_tools
