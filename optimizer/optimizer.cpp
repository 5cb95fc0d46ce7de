#include "optimizer/optimizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <functional>
#include <mutex>
#include <numeric>
#include <random>
#include <thread>

#include "optimizer/collision.hpp"
#include "optimizer/constructive.hpp"
#include "optimizer/exact_fit.hpp"
#include "optimizer/final_check.hpp"
#include "optimizer/patterns.hpp"
#include "optimizer/pool.hpp"
#include "optimizer/problem.hpp"
#include "optimizer/separator.hpp"

namespace optimizer {

namespace detail {
namespace {

// The first layout takes more heights per piece while it should end by FILL_SHARE of the time
// limit and fewer once it would not end by FILL_LATEST (on small instances it takes
// a fraction of that anyway); FILL_RESERVE before the limit it hands the pieces it has not
// placed to the cheap fallback.
constexpr double FILL_SHARE = 0.15;
// The items are prepared in full by this share of the time limit; those left then are prepared
// in a hurry (see make_problem).
constexpr double PREPARE_SHARE = 0.4;
// Pattern layouts are given up when not done by this share of the time the first layout left.
constexpr double PATTERN_SHARE = 0.3;
// Pieces that may fill the strip exactly are put together in this share of the time limit (of
// 1 s for a limit of 0), trying at most EXACT_NODES pieces in place.
constexpr double EXACT_SHARE = 0.05;
constexpr std::int64_t EXACT_NODES = 2000;
// Further first layouts by other orders of the pieces, when each takes under a twentieth of the
// limit.
constexpr int ORDERS = 2;
constexpr double FILL_LATEST = 0.5;
constexpr auto FILL_RESERVE = std::chrono::milliseconds(100);
// The search hands back its result this long before the limit; it is not started with less.
// Large jobs keep RESERVE_PER_PIECE more per piece, before the first layout's deadline too:
// checking a layout of thousands of pieces, handing it back and freeing the items' shapes take
// tens of milliseconds (5,000 pieces of their own types: about 90 ms on a busy machine).
constexpr auto SEARCH_RESERVE = std::chrono::milliseconds(60);
constexpr auto RESERVE_PER_PIECE = std::chrono::microseconds(12);

std::chrono::steady_clock::duration hand_back(const Problem& p) {
  return SEARCH_RESERVE + RESERVE_PER_PIECE * static_cast<std::int64_t>(p.pieces.size());
}

// Timed runs on instances of this many pieces spend the time on further first layouts and then
// window by window (improve_large); the search over the whole strip does not pay off at that
// size.
constexpr std::size_t LARGE_PIECES = 150;
// Further first layouts end by this share of the time limit.
constexpr double RESTART_SHARE = 0.85;

int worker_count(const StripPackingConfig& cfg) {
  if (cfg.workers > 0) return cfg.workers;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

// A layout that is feasible by construction, should the search ever fail its check: one piece
// per column, side by side.
Layout column_layout(const Problem& p) {
  Layout out;
  double cursor = 0;
  for (const Piece& piece : p.pieces) {
    const Shape& s = p.types[piece.type].shapes[0];
    const double x = cursor - s.box.x0;
    out.push_back({0, {x, y_low(s)}});
    cursor = x + s.box.x1 + p.gap * 2;
  }
  return out;
}

std::uint64_t mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Runs the improvement phase in several threads with different seeds and keeps the shortest
// feasible layout; ties go to the lowest thread number, so a run bounded by iterations repeats.
// The shortest of the layouts.
const Layout& shortest(const Problem& p, const std::vector<Layout>& layouts) {
  std::size_t best = 0;
  for (std::size_t k = 1; k < layouts.size(); ++k)
    if (layout_width(p, layouts[k]) < layout_width(p, layouts[best])) best = k;
  return layouts[best];
}

// Runs the improvement phase in several threads with different seeds, from the first layouts,
// and keeps the shortest feasible layout; ties go to the lowest thread number, so a run bounded
// by iterations repeats.
Layout improve(const Problem& p, const std::vector<Layout>& firsts, const StripPackingConfig& cfg,
               std::chrono::steady_clock::time_point start, std::stop_token stop) {
  int workers = worker_count(cfg);
  // Each thread keeps a weight per pair of pieces; keep them all within about 256 MB.
  const double pairs = static_cast<double>(p.pieces.size()) * static_cast<double>(p.pieces.size());
  workers = std::max(1, std::min(workers, static_cast<int>(std::min(64.0, 64e6 / pairs))));
  // Leave a little time to check and hand back the result.
  const auto deadline = start + std::chrono::seconds(cfg.total_computation_time) - hand_back(p);
  std::stop_source inner;
  std::stop_callback forward(stop, [&inner] { inner.request_stop(); });
  std::vector<Layout> found(static_cast<std::size_t>(workers));
  std::vector<const Layout*> by_width;
  for (const Layout& l : firsts)
    by_width.push_back(&l);
  std::stable_sort(by_width.begin(), by_width.end(), [&p](const Layout* a, const Layout* b) {
    return layout_width(p, *a) < layout_width(p, *b);
  });
  const Layout& first = *by_width[0];
  SharedBest shared{{}, first, layout_width(p, first)};
  {
    std::vector<std::jthread> threads;
    for (int k = 0; k < workers; ++k) {
      threads.emplace_back([&, k] {
        const SearchBudget budget{cfg.max_iterations, start, deadline, inner.get_token(),
                                  cfg.max_iterations ? nullptr : &shared};
        const std::uint64_t seed =
            mix(static_cast<std::uint64_t>(cfg.seed) * 1000003ULL + static_cast<std::uint64_t>(k));
        // Half the threads start from the shortest first layout, the others from the next.
        const std::size_t others = by_width.size() - 1;
        const std::size_t rank =
            k % 2 == 0 || others == 0 ? 0 : 1 + static_cast<std::size_t>(k / 2) % others;
        const Layout& from = *by_width[rank];
        // A thread that fails (out of memory, say) leaves no layout; the others still count.
        try {
          found[static_cast<std::size_t>(k)] = shorten(p, from, seed, budget);
          // Nothing shorter exists: the other threads need not search on.
          if (at_bound(p, found[static_cast<std::size_t>(k)])) inner.request_stop();
        } catch (const std::exception&) {
          found[static_cast<std::size_t>(k)].clear();
        }
      });
    }
  }
  // Shortest first; the first that passes the final check wins (normally the very first).
  std::vector<std::pair<double, std::size_t>> order;
  for (std::size_t k = 0; k < found.size(); ++k)
    if (found[k].size() == first.size()) order.push_back({layout_width(p, found[k]), k});
  std::sort(order.begin(), order.end());
  const double first_width = layout_width(p, first);
  for (const auto& [w, k] : order) {
    if (w >= first_width) break;
    if (layout_fits(p, found[k])) return found[k];
  }
  return first;
}

// The first layout again, with the pieces in the order given (indices into the problem's
// pieces) at `heights` heights per piece. Empty when the deadline came first.
Layout fill_in_order(const Problem& p, const std::vector<std::size_t>& order, int heights,
                     int threads, std::chrono::steady_clock::time_point deadline,
                     std::stop_token stop) {
  std::vector<Piece> pieces(order.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    pieces[k] = p.pieces[order[k]];
  FillStats stats;
  FillBudget budget;
  budget.deadline = deadline;
  budget.stop = std::move(stop);
  budget.heights = heights;
  budget.threads = threads;
  budget.stats = &stats;
  budget.order = &pieces;
  const Layout got = bottom_left_fill(p, budget);
  if (!stats.complete) return {};
  Layout out(got.size());
  for (std::size_t k = 0; k < order.size(); ++k)
    out[order[k]] = got[k];
  return out;
}

// The first layout again at `heights` heights per piece, with the pieces' order shaken when a
// seed is given (each neighbouring pair swapped with probability 1/3): layouts of the same
// effort vary by about half a percent with the order. Empty when the deadline came first.
Layout shaken_fill(const Problem& p, std::optional<std::uint64_t> seed, int heights, int threads,
                   std::chrono::steady_clock::time_point deadline, std::stop_token stop) {
  std::vector<std::size_t> order(p.pieces.size());
  std::iota(order.begin(), order.end(), 0);
  if (seed) {
    std::mt19937_64 rng(*seed);
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
      if (rng() % 3 == 0) std::swap(order[i], order[i + 1]);
  }
  return fill_in_order(p, order, heights, threads, deadline, std::move(stop));
}

// First layouts with the pieces by other measures of size than their area, longest side first
// and largest hull first, as further starts for the search.
std::vector<Layout> other_orders(const Problem& p, int heights, int threads,
                                 std::chrono::steady_clock::time_point deadline,
                                 std::stop_token stop) {
  auto side = [&p](std::size_t i) {
    const Box& b = p.types[p.pieces[i].type].shapes[0].box;
    return std::max(b.x1 - b.x0, b.y1 - b.y0);
  };
  auto hull = [&p](std::size_t i) { return p.types[p.pieces[i].type].hull_area; };
  std::vector<Layout> out;
  for (const auto& key :
       {std::function<double(std::size_t)>(side), std::function<double(std::size_t)>(hull)}) {
    std::vector<std::size_t> order(p.pieces.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&key](std::size_t a, std::size_t b) { return key(a) > key(b); });
    Layout l = fill_in_order(p, order, heights, threads, deadline, stop);
    if (!l.empty() && layout_fits(p, l)) out.push_back(std::move(l));
  }
  return out;
}

// Large instances (timed runs): first layouts with shaken orders in every thread while they
// fit in RESTART_SHARE of the time, at no fewer heights than the first; then the best is packed
// tighter window by window. Threads share the work by time, so the result does not repeat.
Layout improve_large(const Problem& p, const Layout& first, const FillStats& stats,
                     const StripPackingConfig& cfg, std::chrono::steady_clock::time_point start,
                     std::stop_token stop) {
  using Clock = std::chrono::steady_clock;
  const int workers = worker_count(cfg);
  const auto limit = std::chrono::seconds(cfg.total_computation_time);
  const auto end = start + limit - hand_back(p);
  const auto restarts_end =
      start + std::chrono::duration_cast<Clock::duration>(limit * RESTART_SHARE);
  Layout best = first;
  double best_width = layout_width(p, first);
  // One layout in one thread takes a try per shape and height of every piece; in all threads
  // at once it takes about as long as the first did for as many heights. Fewer heights than
  // the first had seldom give a shorter layout.
  double tries = 0;
  for (const Piece& piece : p.pieces)
    tries += static_cast<double>(p.types[piece.type].shapes.size());
  const double left = std::chrono::duration<double>(restarts_end - Clock::now()).count();
  int alone = 0, together = 0, safer = 0;
  for (const int h : heights_ladder()) {
    if (h < stats.heights) continue;
    if (stats.task_seconds * tries * h <= 0.9 * left) {
      safer = alone;
      alone = h;
    }
    if (stats.seconds * h / std::max(1, stats.heights) <= 0.9 * left) together = h;
  }
  // Half the threads take fewer heights, should the machine be busier than measured.
  if (safer == 0) safer = alone;
  std::mutex mutex;
  // A layout that reaches the bound ends the restarts at once.
  std::stop_source restarts;
  std::stop_callback forward(stop, [&restarts] { restarts.request_stop(); });
  auto keep = [&](Layout got) {
    if (got.size() != first.size()) return false;  // out of time
    const double w = layout_width(p, got);
    const std::lock_guard lock(mutex);
    if (w < best_width) {
      best = std::move(got);
      best_width = w;
      if (at_bound(p, best) && layout_fits(p, best)) restarts.request_stop();
    }
    return true;
  };
  // The first thread's first layout keeps the order: more heights alone may shorten it.
  auto seed_of = [&](int k, std::uint64_t round) -> std::optional<std::uint64_t> {
    if (k == 0 && round == 0) return std::nullopt;
    return mix(static_cast<std::uint64_t>(cfg.seed) * 7919ULL +
               static_cast<std::uint64_t>(k) * 104729ULL + round);
  };
  if (stats.complete && alone > 0) {
    // Each thread makes layouts of its own.
    std::vector<std::jthread> threads;
    for (int k = 0; k < workers; ++k) {
      threads.emplace_back([&, k] {
        for (std::uint64_t round = 0; !restarts.stop_requested(); ++round) {
          const auto began = Clock::now();
          Layout got;
          try {
            got = shaken_fill(p, seed_of(k, round), k % 2 == 0 ? alone : safer, 1, restarts_end,
                              restarts.get_token());
          } catch (const std::exception&) {
            got.clear();
          }
          if (!keep(std::move(got))) break;
          // No layout that could not end in time.
          if (Clock::now() + (Clock::now() - began) > restarts_end) break;
        }
      });
    }
  } else if (stats.complete && together > 0) {
    // All threads on one layout at a time.
    for (std::uint64_t round = 0; !restarts.stop_requested(); ++round)
      if (!keep(shaken_fill(p, seed_of(1, round), together, workers, restarts_end,
                            restarts.get_token())))
        break;
  }
  if (!layout_fits(p, best)) best = first;
  if (Clock::now() >= end || stop.stop_requested() || at_bound(p, best)) return best;
  const SearchBudget budget{std::nullopt, start, end, stop, nullptr};
  Layout out;
  try {
    out = shorten_by_windows(p, best, mix(static_cast<std::uint64_t>(cfg.seed) * 1000003ULL),
                             workers, budget);
  } catch (const std::exception&) {
    out = best;
  }
  // Too short for windows: the search over the whole strip has the rest of the time.
  if (out.empty()) return improve(p, {best}, cfg, start, stop);
  if (out.size() == best.size() && layout_width(p, out) < layout_width(p, best) &&
      layout_fits(p, out))
    return out;
  return best;
}

}  // namespace
}  // namespace detail

StripPackingSolution StripPackingInstance::solve(const StripPackingConfig& config,
                                                 std::stop_token stop) const {
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  // Runs bounded by iterations have no deadlines; every other run prepares its first layouts
  // under the plan of its time limit, a limit of 0 under that of 1 s (and stops there).
  const bool bounded = !config.max_iterations;
  const bool timed = bounded && config.total_computation_time > 0;
  const auto limit = std::chrono::seconds(std::max(1, config.total_computation_time));
  const auto end = start + limit;
  auto share = [&](double s) {
    return start + std::chrono::duration_cast<Clock::duration>(limit * s);
  };
  detail::FillBudget fill;
  fill.stop = stop;
  fill.threads = detail::worker_count(config);
  if (bounded) {
    fill.aim = share(detail::FILL_SHARE);
    fill.latest = share(detail::FILL_LATEST);
  }
  detail::Layout layout;
  detail::Problem p;
  {
    // The threads of the preparation and the first layout end before the search starts its own.
    detail::TaskPool pool(std::min(fill.threads, static_cast<int>(items.size()) / 4 + 1));
    std::optional<Clock::time_point> prepared_by;
    if (bounded) prepared_by = share(detail::PREPARE_SHARE);
    p = detail::make_problem(*this, config, pool, prepared_by, stop);
    if (p.pieces.size() < 2) fill.threads = 1;
    if (bounded)
      fill.deadline = end - detail::FILL_RESERVE - (detail::hand_back(p) - detail::SEARCH_RESERVE);
  }
  detail::FillStats stats;
  fill.stats = &stats;
  layout = detail::bottom_left_fill(p, fill);
  if (!detail::layout_fits(p, layout)) layout = detail::column_layout(p);
  if (detail::at_bound(p, layout)) return detail::to_solution(*this, p, layout);
  // Jobs of a few types in many copies also start from columns of a repeated pattern, in their
  // share of the time the first layout has left.
  std::vector<detail::Layout> firsts{std::move(layout)};
  if (detail::worth_patterns(p)) {
    std::optional<Clock::time_point> by;
    if (bounded) {
      const auto now = std::min(Clock::now(), end);
      by = now + std::chrono::duration_cast<Clock::duration>((end - now) * detail::PATTERN_SHARE);
    }
    for (detail::Layout& l : detail::pattern_layouts(p, fill.threads, by, stop))
      if (detail::layout_fits(p, l)) firsts.push_back(std::move(l));
  }
  // Small runs with time to spare start from other orders of the pieces too.
  if (bounded && p.pieces.size() < detail::LARGE_PIECES && stats.complete &&
      std::chrono::duration<double>(stats.seconds * 20 * detail::ORDERS) <
          std::chrono::duration<double>(limit)) {
    for (detail::Layout& l :
         detail::other_orders(p, stats.heights, fill.threads, *fill.deadline, stop))
      firsts.push_back(std::move(l));
  }
  // Pieces that can fill the strip completely are put together as a puzzle is.
  {
    std::optional<Clock::time_point> by;
    if (bounded)
      by = std::min(
          end - detail::hand_back(p),
          Clock::now() + std::chrono::duration_cast<Clock::duration>(limit * detail::EXACT_SHARE));
    // Its set-up alone takes a while on jobs of thousands of types: not begun once too late.
    if (!by || Clock::now() < *by)
      if (std::optional<detail::Layout> l = detail::exact_fit(p, detail::EXACT_NODES, by, stop))
        firsts.push_back(std::move(*l));
  }
  layout = detail::shortest(p, firsts);
  const bool search =
      config.max_iterations ? *config.max_iterations > 0 : config.total_computation_time > 0;
  const bool time_left = !timed || Clock::now() < end - detail::hand_back(p);
  if (search && time_left && p.pieces.size() > 1 && !detail::at_bound(p, layout) &&
      !stop.stop_requested()) {
    if (timed && p.pieces.size() >= detail::LARGE_PIECES)
      layout = detail::improve_large(p, layout, stats, config, start, stop);
    else
      layout = detail::improve(p, firsts, config, start, stop);
  }
  return detail::to_solution(*this, p, layout);
}

}  // namespace optimizer
