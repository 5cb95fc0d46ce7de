// The improvement phase on large instances: the strip is cut into windows of some tens of
// pieces, which several threads pack tighter at once; everything right of a window moves left
// by what the window gave up, so the strip shortens by the sum.
//
// Why the joined layout stays feasible: window k spans a_k..b_k, and the windows lie at least
// the gap apart. Its movable pieces are those whose boxes lie within it; its search keeps them
// within a_k..b_k - d_k (d_k: what it gave up), leaves the pieces that end left of b_k where
// they are, and moves those that reach past b_k left by d_k. In the joined layout every piece
// outside the windows moves left by the sum of d_k over the windows whose b_k it reaches past,
// and the pieces of window k by the sum over the windows before it. So any two pieces that can
// come near each other keep the relative position that one window's search checked:
//  - pieces of the same window, or a window's piece and a piece outside the windows near it
//    (it reaches past b_j for every window j before, as windows are wider than any piece);
//  - pieces of two windows stay the windows' distance apart;
//  - two pieces outside the windows are moved apart only where a window lies between them,
//    and windows are wider than two pieces and the gap.
// Every joined layout is still checked before it is kept.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

#include "optimizer/collision.hpp"
#include "optimizer/final_check.hpp"
#include "optimizer/grid.hpp"
#include "optimizer/separator.hpp"

namespace optimizer::detail {

namespace {

using Clock = std::chrono::steady_clock;

// Pieces per window aimed at: a size the search handles well in a fraction of a second.
constexpr double WINDOW_PIECES = 60;
// A window is at least this many times as wide as the widest piece.
constexpr double WINDOW_WIDTHS = 3.2;
// The most a window may give up in one round, as a share of its width.
constexpr double WINDOW_CAP = 0.15;

const Shape& shape_of(const Problem& p, const Layout& layout, std::size_t i) {
  return p.types[p.pieces[i].type].shapes[static_cast<std::size_t>(layout[i].orient)];
}

// Where the pieces of a layout lie: their boxes, the strip's length and the widest piece.
struct Extent {
  std::vector<Box> boxes;
  double width = 0, widest = 0;
};

Extent extent_of(const Problem& p, const Layout& layout) {
  Extent e;
  e.boxes.resize(layout.size());
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const Shape& s = shape_of(p, layout, i);
    e.boxes[i] = moved(s.box, layout[i].at);
    e.width = std::max(e.width, e.boxes[i].x1);
    e.widest = std::max(e.widest, s.box.x1 - s.box.x0);
  }
  return e;
}

// The windows of `span` from `start` on, `sep` apart, each with its pieces: those inside it
// may move, those reaching past its right end follow it, and those near it stay. Windows too
// narrow to give anything up, or with fewer than two pieces to move, are left out.
std::vector<Window> cut_windows(const Problem& p, const Extent& e, double start, double span,
                                double cap, double sep, double stage) {
  std::vector<Window> windows;
  for (double a = start; a + 0.5 * span < e.width; a += span + sep) {
    Window w;
    w.left = a;
    w.right = std::min(a + span, e.width);
    w.cap = std::min(cap, w.right - w.left - 2 * e.widest - 2 * p.gap);
    w.stage = stage;
    if (w.cap <= 0) continue;
    for (std::size_t i = 0; i < e.boxes.size(); ++i) {
      const Box& b = e.boxes[i];
      const bool inside = b.x0 >= w.left && b.x1 <= w.right;
      const bool near = b.x1 >= w.left - 2 * p.gap && b.x0 <= w.right + w.cap + 2 * p.gap;
      if (!inside && !near) continue;
      w.pieces.push_back(static_cast<int>(i));
      w.movable.push_back(inside ? 1 : 0);
      w.trailing.push_back(!inside && b.x1 > w.right ? 1 : 0);
    }
    if (std::count(w.movable.begin(), w.movable.end(), 1) >= 2) windows.push_back(std::move(w));
  }
  return windows;
}

// Packs every window tighter in a thread of its own, and the spare threads the windows again
// with other seeds: `runs` runs, run r on window r modulo their number.
std::vector<WindowResult> compact_all(const Problem& p, const Layout& current,
                                      const std::vector<Window>& windows,
                                      const std::vector<std::uint64_t>& seeds,
                                      const SearchBudget& slice) {
  std::vector<WindowResult> results(seeds.size());
  std::vector<std::jthread> threads;
  for (std::size_t r = 0; r < seeds.size(); ++r) {
    threads.emplace_back([&, r] {
      const Window& w = windows[r % windows.size()];
      Layout start;
      for (const int i : w.pieces)
        start.push_back(current[static_cast<std::size_t>(i)]);
      try {
        results[r] = compact_window(p, w, start, seeds[r], slice);
      } catch (const std::exception&) {
        results[r] = {};
      }
    });
  }
  return results;
}

// The windows' best runs joined into the layout: every piece moves left by what the windows
// before it (or that it reaches past) gave up. None when no window gave anything up.
std::optional<Layout> join(const Layout& current, const Extent& e,
                           const std::vector<Window>& windows,
                           const std::vector<WindowResult>& results) {
  const std::size_t n = current.size();
  std::vector<const WindowResult*> best(windows.size(), nullptr);
  for (std::size_t r = 0; r < results.size(); ++r) {
    const WindowResult& res = results[r];
    const std::size_t k = r % windows.size();
    if (res.poses.size() != windows[k].pieces.size()) continue;
    if (!best[k] || res.shrink > best[k]->shrink) best[k] = &res;
  }
  Layout joined = current;
  std::vector<double> shift(n, 0.0);
  std::vector<char> in_window(n, 0);
  double before = 0;
  for (std::size_t k = 0; k < windows.size(); ++k) {
    const Window& w = windows[k];
    const double d = best[k] ? best[k]->shrink : 0.0;
    for (std::size_t m = 0; m < w.pieces.size(); ++m) {
      if (!w.movable[m]) continue;
      const auto i = static_cast<std::size_t>(w.pieces[m]);
      in_window[i] = 1;
      if (best[k]) joined[i] = best[k]->poses[m];
      joined[i].at.x -= before;
    }
    for (std::size_t i = 0; i < n; ++i)
      if (e.boxes[i].x1 > w.right) shift[i] += d;
    before += d;
  }
  if (before <= 0) return std::nullopt;
  for (std::size_t i = 0; i < n; ++i)
    if (!in_window[i]) joined[i].at.x -= shift[i];
  return joined;
}

}  // namespace

Layout shorten_by_windows(const Problem& p, const Layout& first, std::uint64_t seed, int workers,
                          const SearchBudget& budget) {
  Layout current = first;
  std::mt19937_64 rng(seed);
  const double total = std::chrono::duration<double>(budget.deadline - budget.start).count();
  const double sep = p.gap * (1 + 1e-6) + 1e-9;
  const auto threads = static_cast<std::size_t>(std::max(1, workers));
  for (int round = 0;; ++round) {
    const auto now = Clock::now();
    if (budget.stop.stop_requested() || now >= budget.deadline - std::chrono::milliseconds(20))
      break;
    const double left_s = std::chrono::duration<double>(budget.deadline - now).count();
    const double stage = total > 0 ? 1 - left_s / total : 1;
    // Rounds of an eighth of the time left, between 0.3 and 2 seconds, so that the windows'
    // borders move often enough.
    const double slice = std::clamp(left_s / 8, 0.3, 2.0);
    const auto slice_end = std::min(
        budget.deadline,
        now + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(slice)));

    const Extent e = extent_of(p, current);
    const double span = std::max(WINDOW_WIDTHS * e.widest + 2 * p.gap,
                                 WINDOW_PIECES * e.width / static_cast<double>(p.pieces.size()));
    const double cap = std::min(WINDOW_CAP * span, span - 2 * e.widest - 2 * p.gap);
    // A strip too short for two windows is left to the search over the whole strip.
    if (cap <= 0 || 2 * span > e.width) {
      if (round == 0) return {};
      break;
    }
    // The windows start at a random offset, so their borders differ from round to round.
    std::uniform_real_distribution<double> offset(0.0, span);
    std::vector<Window> windows = cut_windows(p, e, offset(rng), span, cap, sep, stage);
    if (windows.empty()) {
      if (round == 0) return {};
      break;
    }
    // More windows than threads: a random choice of them this round.
    if (windows.size() > threads) {
      std::shuffle(windows.begin(), windows.end(), rng);
      windows.resize(threads);
      std::sort(windows.begin(), windows.end(),
                [](const Window& a, const Window& b) { return a.left < b.left; });
    }
    std::vector<std::uint64_t> seeds(threads);
    for (std::uint64_t& s : seeds)
      s = rng();
    const SearchBudget slice_budget{std::nullopt, now, slice_end, budget.stop, nullptr};
    const std::vector<WindowResult> results = compact_all(p, current, windows, seeds, slice_budget);
    std::optional<Layout> joined = join(current, e, windows, results);
    if (joined && layout_fits(p, *joined)) current = std::move(*joined);
  }
  return current;
}

}  // namespace optimizer::detail
