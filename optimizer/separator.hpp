#pragma once

// The improvement phase: fixes a shorter strip, lets pieces overlap, and moves them one at a time
// to their least-overlapping spot, raising the weight of pairs that stay in collision (guided
// local search), until no overlap is left; then shortens the strip again.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <vector>

#include "optimizer/problem.hpp"

namespace optimizer::detail {

// The best layout of all search threads, which they all resume from in the final phase.
struct SharedBest {
  std::mutex mutex;
  Layout layout;
  double width = 0;
};

struct SearchBudget {
  // When set, the search ends after this many rounds of moves; otherwise at the deadline.
  std::optional<std::int64_t> iterations;
  std::chrono::steady_clock::time_point start;
  std::chrono::steady_clock::time_point deadline;
  std::stop_token stop;
  // Shared between the threads of a timed run; none when the run must repeat exactly.
  SharedBest* shared = nullptr;
};

// Returns the shortest feasible layout found, starting from the feasible layout `start`.
Layout shorten(const Problem& p, const Layout& start, std::uint64_t seed,
               const SearchBudget& budget);

// A stretch of the strip from `left` to `right` whose pieces are packed tighter, so that all
// pieces right of it can move left. `pieces` lists the problem's pieces that take part: the
// movable ones (inside the stretch), the trailing ones (reaching past `right`: they move left
// with it) and the others near the stretch, which stay.
struct Window {
  double left = 0, right = 0;
  double cap = 0;    // the most the stretch may shrink
  double stage = 0;  // share of the whole search's time spent: later stages take finer steps
  std::vector<int> pieces;
  std::vector<char> movable, trailing;
};

struct WindowResult {
  double shrink = 0;  // how much shorter the stretch became
  Layout poses;       // of the window's pieces, in their order
};

// Packs the window tighter, starting from the feasible poses `start` of its pieces.
WindowResult compact_window(const Problem& p, const Window& w, const Layout& start,
                            std::uint64_t seed, const SearchBudget& budget);

// Shortens the layout of a large instance window by window: in each round the strip is cut
// into windows that `workers` threads pack tighter at once, and the results are joined.
// Returns an empty layout when the strip is too short for two windows.
Layout shorten_by_windows(const Problem& p, const Layout& first, std::uint64_t seed, int workers,
                          const SearchBudget& budget);

}  // namespace optimizer::detail
