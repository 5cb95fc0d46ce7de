#include "optimizer/separator.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <random>

#include "optimizer/collision.hpp"
#include "optimizer/constructive.hpp"
#include "optimizer/grid.hpp"

namespace optimizer::detail {

namespace {

// Weight multipliers of the guided local search: pairs in collision grow by a factor between
// LOW and HIGH (the worst fastest), pairs apart decay towards 1.
constexpr double WEIGHT_HIGH = 2.0;
constexpr double WEIGHT_LOW = 1.2;
constexpr double WEIGHT_DECAY = 0.95;

constexpr int GLOBAL_SAMPLES = 30;
constexpr int LOCAL_SAMPLES = 20;
constexpr int REFINED = 2;
// When the strip cannot be shortened, its last stretch, reaching back from the right end
// between END_LOW and END_HIGH times the pieces' mean length, is packed again at END_HEIGHTS
// heights per piece (one of the first layout's steps).
constexpr double END_LOW = 0.5;
constexpr double END_HIGH = 2.0;
constexpr int END_HEIGHTS = 23;
// Searches over at most this many pieces look at every box instead of asking the grid.
constexpr std::size_t FEW_PIECES = 128;

// The search works on some of the problem's pieces: all of them when it shortens the whole
// strip, or the pieces of one window of it with their neighbours. Pieces that are not movable
// stay where they are, except the trailing ones, which follow the right end of the window.
class Search {
 public:
  Search(const Problem& p, std::vector<int> pieces, std::uint64_t seed, const SearchBudget& budget)
      : p_(p),
        n_(pieces.size()),
        piece_(std::move(pieces)),
        movable_(n_, 1),
        trailing_(n_, 0),
        rng_(seed),
        budget_(budget),
        weight_(n_ * n_, 1.0f),
        all_(n_) {
    std::iota(all_.begin(), all_.end(), 0);
    for (std::size_t i = 0; i < n_; ++i)
      penalty_.push_back(std::sqrt(std::max(type(i).hull_area, 1e-12)));
  }

  Layout run(const Layout& start);
  WindowResult run_window(const Window& w, const Layout& start);

 private:
  const ItemType& type(std::size_t i) const {
    return p_.types[p_.pieces[static_cast<std::size_t>(piece_[i])].type];
  }
  const Shape& shape(std::size_t i, int orient) const {
    return type(i).shapes[static_cast<std::size_t>(orient)];
  }
  const Shape& shape(std::size_t i) const { return shape(i, poses_[i].orient); }

  bool out_of_budget() const {
    if (budget_.stop.stop_requested()) return true;
    if (budget_.iterations) return iterations_ >= *budget_.iterations;
    return std::chrono::steady_clock::now() >= budget_.deadline;
  }
  // Checked between single moves: a round of moves on a large instance can take a while.
  bool interrupted() const {
    return budget_.stop.stop_requested() ||
           (!budget_.iterations && std::chrono::steady_clock::now() >= budget_.deadline);
  }
  double progress() const {
    if (budget_.iterations)
      return *budget_.iterations > 0 ? static_cast<double>(iterations_) / *budget_.iterations : 1.0;
    const double total = std::chrono::duration<double>(budget_.deadline - budget_.start).count();
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - budget_.start).count();
    return total > 0 ? spent / total : 1.0;
  }

  double pair_value(const Shape& a, Point pa, std::size_t i, const Shape& b, Point pb,
                    std::size_t j) const {
    if (!collide(a, pa, b, pb, p_.gap)) return 0.0;
    const double proxy = overlap_proxy(a, pa, b, pb, p_.gap);
    return std::sqrt(std::max(proxy, 1e-300)) * std::sqrt(penalty_[i] * penalty_[j]);
  }

  // The pieces whose boxes may come within the gap of b, in increasing order: all of them on
  // small instances, where looking at each box costs less than asking the grid.
  const std::vector<int>& near(const Box& b, std::vector<int>& out) {
    if (n_ <= FEW_PIECES) return all_;
    grid_.query({b.x0 - p_.gap, b.y0 - p_.gap, b.x1 + p_.gap, b.y1 + p_.gap}, out);
    return out;
  }

  // Weighted collision of piece i at a trial pose with all other pieces.
  double cost(std::size_t i, const Pose& pose, double cutoff) {
    const Shape& s = shape(i, pose.orient);
    const Box b = moved(s.box, pose.at);
    double sum = 0;
    for (const int k : near(b, near_cost_)) {
      const auto j = static_cast<std::size_t>(k);
      if (j == i || boxes_apart(b, boxes_[j], p_.gap)) continue;
      const double v = pair_value(s, pose.at, i, shape(j), poses_[j].at, j);
      if (v > 0) {
        sum += weight_[i * n_ + j] * v;
        if (sum >= cutoff) return sum;
      }
    }
    return sum;
  }

  void place(std::size_t i, const Pose& pose) {
    grid_.erase(static_cast<int>(i), boxes_[i]);
    poses_[i] = pose;
    boxes_[i] = moved(shape(i).box, pose.at);
    grid_.insert(static_cast<int>(i), boxes_[i]);
  }
  void reset_weights() {
    for (const std::size_t k : raised_)
      weight_[k] = weight_[(k % n_) * n_ + k / n_] = 1.0f;
    raised_.clear();
  }

  bool fits_length(const Shape& s) const { return s.box.x1 - s.box.x0 <= length_ - left_; }
  Point clamp(const Shape& s, Point at) const {
    return {std::clamp(at.x, left_ - s.box.x0, std::max(left_ - s.box.x0, length_ - s.box.x1)),
            std::clamp(at.y, y_low(s), std::max(y_low(s), y_high(s, p_.height)))};
  }

  void move_piece(std::size_t i);
  void move_colliding();
  double total_value(bool update_weights);
  bool separate(int strikes_allowed, int patience);
  void squeeze(double new_length);
  bool square_end(Layout& best, double& best_width);
  void squeeze_window(double new_length);
  void init(const Layout& start, double x0, double x1);

  const Problem& p_;
  std::size_t n_;
  std::vector<int> piece_;      // the problem's piece of each of the search's pieces
  std::vector<char> movable_;   // whether the search may move the piece
  std::vector<char> trailing_;  // whether it follows the right end of the window
  double left_ = 0;             // movable pieces stay between left_ and length_
  std::mt19937_64 rng_;
  SearchBudget budget_;
  std::vector<float> weight_;
  std::vector<std::size_t> raised_;  // i * n + j (i < j) of the pairs whose weight is above 1
  std::vector<double> penalty_;
  double length_ = 0;
  std::int64_t iterations_ = 0;
  Layout poses_;
  std::vector<Box> boxes_;
  BoxGrid grid_;
  std::vector<int> all_;  // 0 .. n - 1
  std::vector<int> near_cost_, near_scan_;
};

void Search::move_piece(std::size_t i) {
  struct Candidate {
    Pose pose;
    double cost;
  };
  const ItemType& type = this->type(i);
  Candidate best{poses_[i], cost(i, poses_[i], 1e300)};
  if (best.cost == 0) return;
  std::vector<Candidate> top;
  auto consider = [&](const Pose& pose) {
    const double c = cost(i, pose, top.size() == REFINED ? top.back().cost : 1e300);
    if (top.size() < REFINED || c < top.back().cost) {
      if (top.size() == REFINED) top.pop_back();
      top.push_back({pose, c});
      std::sort(top.begin(), top.end(), [](auto& a, auto& b) { return a.cost < b.cost; });
    }
    return c == 0;
  };
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<std::size_t> pick(0, type.shapes.size() - 1);
  bool found = false;
  for (int k = 0; k < GLOBAL_SAMPLES && !found; ++k) {
    const int o = static_cast<int>(pick(rng_));
    const Shape& s = type.shapes[o];
    if (!fits_length(s)) continue;
    const double x0 = left_ - s.box.x0, x1 = std::max(x0, length_ - s.box.x1);
    const double y0 = y_low(s), y1 = std::max(y0, y_high(s, p_.height));
    found = consider({o, {x0 + (x1 - x0) * unit(rng_), y0 + (y1 - y0) * unit(rng_)}});
  }
  // The piece turned where it lies: each other orientation about the same centre.
  const Shape& cur = shape(i);
  const Point centre{poses_[i].at.x + (cur.box.x0 + cur.box.x1) / 2,
                     poses_[i].at.y + (cur.box.y0 + cur.box.y1) / 2};
  for (std::size_t o = 0; o < type.shapes.size() && !found; ++o) {
    const Shape& s = type.shapes[o];
    if (static_cast<int>(o) == poses_[i].orient || !fits_length(s)) continue;
    const Point at{centre.x - (s.box.x0 + s.box.x1) / 2, centre.y - (s.box.y0 + s.box.y1) / 2};
    found = consider({static_cast<int>(o), clamp(s, at)});
  }
  const double w = cur.box.x1 - cur.box.x0, h = cur.box.y1 - cur.box.y0;
  for (int k = 0; k < LOCAL_SAMPLES && !found; ++k) {
    const double r = k < LOCAL_SAMPLES / 2 ? 0.5 : 0.1;
    const Point at{poses_[i].at.x + (unit(rng_) * 2 - 1) * r * w,
                   poses_[i].at.y + (unit(rng_) * 2 - 1) * r * h};
    found = consider({poses_[i].orient, clamp(cur, at)});
  }
  // Coordinate descent from the best few, with step sizes that grow on success and shrink on
  // failure.
  for (Candidate c : top) {
    const Shape& s = shape(i, c.pose.orient);
    double sx = 0.1 * (s.box.x1 - s.box.x0), sy = 0.1 * (s.box.y1 - s.box.y0);
    const double floor = 1e-3 * s.diameter;
    for (int step = 0; step < 40 && c.cost > 0 && (sx > floor || sy > floor); ++step) {
      bool better = false;
      for (const Point d : {Point{sx, 0}, Point{-sx, 0}, Point{0, sy}, Point{0, -sy}}) {
        const Pose trial{c.pose.orient, clamp(s, {c.pose.at.x + d.x, c.pose.at.y + d.y})};
        const double v = cost(i, trial, c.cost);
        if (v < c.cost) {
          c = {trial, v};
          better = true;
          if (d.x != 0)
            sx *= 1.5;
          else
            sy *= 1.5;
          break;
        }
      }
      if (!better) {
        sx *= 0.5;
        sy *= 0.5;
      }
    }
    if (c.cost < best.cost) best = c;
  }
  place(i, best.pose);
}

void Search::move_colliding() {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < n_; ++i) {
    if (!movable_[i]) continue;
    for (const int k : near(boxes_[i], near_scan_)) {
      const auto j = static_cast<std::size_t>(k);
      if (j != i && !boxes_apart(boxes_[i], boxes_[j], p_.gap) &&
          collide(shape(i), poses_[i].at, shape(j), poses_[j].at, p_.gap)) {
        order.push_back(i);
        break;
      }
    }
  }
  std::shuffle(order.begin(), order.end(), rng_);
  for (std::size_t i : order) {
    if (interrupted()) return;
    move_piece(i);
  }
}

// Unweighted total collision; optionally updates the pair weights from it.
double Search::total_value(bool update_weights) {
  struct Hit {
    std::size_t i, j;
    double v;
  };
  std::vector<Hit> hits;
  double total = 0, worst = 0;
  for (std::size_t i = 0; i < n_; ++i)
    for (const int k : near(boxes_[i], near_scan_)) {
      const auto j = static_cast<std::size_t>(k);
      if (j <= i || (!movable_[i] && !movable_[j]) || boxes_apart(boxes_[i], boxes_[j], p_.gap))
        continue;
      const double v = pair_value(shape(i), poses_[i].at, i, shape(j), poses_[j].at, j);
      if (v > 0) {
        hits.push_back({i, j, v});
        total += v;
        worst = std::max(worst, v);
      }
    }
  if (update_weights) {
    // Only the pairs above 1 change when decaying; those that reach 1 leave the list.
    for (std::size_t r = 0; r < raised_.size();) {
      const std::size_t k = raised_[r];
      const float w = std::max(1.0f, static_cast<float>(weight_[k] * WEIGHT_DECAY));
      weight_[k] = weight_[(k % n_) * n_ + k / n_] = w;
      if (w > 1.0f) {
        ++r;
      } else {
        raised_[r] = raised_.back();
        raised_.pop_back();
      }
    }
    for (const Hit& h : hits) {
      const double f = WEIGHT_LOW + (WEIGHT_HIGH - WEIGHT_LOW) * h.v / worst;
      // Undo this round's decay for pairs still in collision before growing them.
      const std::size_t k = h.i * n_ + h.j;
      const float before = weight_[k];
      const float w = std::max(1.0f, static_cast<float>(before / WEIGHT_DECAY * f));
      weight_[k] = weight_[h.j * n_ + h.i] = w;
      if (before == 1.0f && w > 1.0f) raised_.push_back(k);
    }
  }
  return total;
}

bool Search::separate(int strikes_allowed, int patience) {
  reset_weights();
  double best = total_value(false);
  if (best == 0) return true;
  Layout best_poses = poses_;
  int strikes = 0;
  while (strikes < strikes_allowed) {
    bool improved = false;
    for (int idle = 0; idle < patience;) {
      if (out_of_budget()) return false;
      move_colliding();
      ++iterations_;
      const double v = total_value(true);
      if (v == 0) return true;
      if (v < best) {
        best = v;
        best_poses = poses_;
        improved = true;
        idle = 0;
      } else {
        ++idle;
      }
    }
    strikes = improved ? 0 : strikes + 1;
    for (std::size_t i = 0; i < n_; ++i)
      place(i, best_poses[i]);
  }
  return false;
}

// Shortens the strip: pieces right of a random cut move left by the amount cut off.
void Search::squeeze(double new_length) {
  const double cut_off = length_ - new_length;
  std::uniform_real_distribution<double> where(0.0, new_length);
  const double cut = where(rng_);
  length_ = new_length;
  for (std::size_t i = 0; i < n_; ++i) {
    const Shape& s = shape(i);
    Pose pose = poses_[i];
    if (pose.at.x + (s.box.x0 + s.box.x1) / 2 > cut) pose.at.x -= cut_off;
    if (!fits_length(s)) {
      // Turn a piece that no longer fits lengthwise to an orientation that does.
      const auto& shapes = type(i).shapes;
      for (std::size_t o = 0; o < shapes.size(); ++o)
        if (fits_length(shapes[o])) {
          pose.orient = static_cast<int>(o);
          break;
        }
    }
    pose.at = clamp(shape(i, pose.orient), pose.at);
    place(i, pose);
  }
}

// Packs the last stretch of the layout again: the pieces that reach into it are taken out and
// put back by the bottom-left fill around the others, in a shaken order of size. They fill holes
// further left and square the ragged end off. True when that made the layout shorter.
bool Search::square_end(Layout& best, double& best_width) {
  double mean = 0;
  for (std::size_t i = 0; i < n_; ++i) {
    const Box& b = shape(i, best[i].orient).box;
    mean += b.x1 - b.x0;
  }
  mean /= static_cast<double>(n_);
  std::uniform_real_distribution<double> reach(END_LOW, END_HIGH);
  const double cut = best_width - reach(rng_) * mean;
  std::vector<std::size_t> kept, tail;
  for (std::size_t i = 0; i < n_; ++i)
    (best[i].at.x + shape(i, best[i].orient).box.x1 > cut ? tail : kept).push_back(i);
  if (tail.size() < 2 || kept.empty()) return false;
  for (std::size_t k = 0; k + 1 < tail.size(); ++k)
    if (rng_() % 3 == 0) std::swap(tail[k], tail[k + 1]);
  std::vector<Piece> order;
  std::vector<std::optional<Pose>> preset;
  for (const std::size_t i : kept) {
    order.push_back(p_.pieces[static_cast<std::size_t>(piece_[i])]);
    preset.push_back(best[i]);
  }
  for (const std::size_t i : tail) {
    order.push_back(p_.pieces[static_cast<std::size_t>(piece_[i])]);
    preset.push_back(std::nullopt);
  }
  FillBudget fill;
  if (!budget_.iterations) fill.deadline = budget_.deadline;
  fill.stop = budget_.stop;
  fill.order = &order;
  fill.preset = &preset;
  fill.heights = END_HEIGHTS;
  const Layout got = bottom_left_fill(p_, fill);
  Layout out = best;
  for (std::size_t k = 0; k < tail.size(); ++k)
    out[tail[k]] = got[kept.size() + k];
  const double width = layout_width(p_, out);
  if (!(width < best_width)) return false;
  best = std::move(out);
  best_width = width;
  return true;
}

// Takes the poses of `start` and indexes the boxes over x0..x1 (any beyond are still found).
void Search::init(const Layout& start, double x0, double x1) {
  // Cells about the size of an average piece.
  double size = 0;
  for (std::size_t i = 0; i < n_; ++i) {
    const Box& b = shape(i, start[i].orient).box;
    size += std::max(b.x1 - b.x0, b.y1 - b.y0);
  }
  size /= static_cast<double>(n_);
  const double cells = 4.0 * static_cast<double>(n_) + 64;
  size = std::max(size, std::sqrt((x1 - x0) * p_.height / cells));
  grid_.reset(x0, 0, x1, p_.height, size, n_);
  poses_ = start;
  boxes_.resize(n_);
  for (std::size_t i = 0; i < n_; ++i) {
    poses_[i] = start[i];
    boxes_[i] = moved(shape(i).box, start[i].at);
    grid_.insert(static_cast<int>(i), boxes_[i]);
  }
}

Layout Search::run(const Layout& start) {
  Layout best = start;
  double best_width = layout_width(p_, start);
  // The strip never grows beyond the first layout.
  init(start, 0, best_width);
  double explore_ratio = 0.02;
  while (!out_of_budget()) {
    const double f = progress();
    double ratio;
    if (f < 0.7) {
      ratio = explore_ratio;
    } else {
      const double g = std::min(1.0, (f - 0.7) / 0.3);
      ratio = 0.005 + (0.0002 - 0.005) * g;
    }
    if (f >= 0.7 && budget_.shared) {
      const std::lock_guard lock(budget_.shared->mutex);
      if (budget_.shared->width < best_width) {
        best = budget_.shared->layout;
        best_width = budget_.shared->width;
      }
    }
    // Nothing shorter exists.
    if (at_bound(p_, best)) break;
    const double target = std::max(p_.bound, best_width * (1 - ratio));
    if (target >= best_width) break;
    for (std::size_t i = 0; i < n_; ++i)
      place(i, best[i]);
    length_ = best_width;
    squeeze(target);
    bool shorter = separate(f < 0.7 ? 2 : 3, f < 0.7 ? 40 : 25);
    if (shorter) {
      best = poses_;
      best_width = layout_width(p_, best);
    } else {
      explore_ratio = std::max(0.002, explore_ratio * 0.6);
      // Stuck at this length: the ragged end may give way where moving pieces did not.
      shorter = !out_of_budget() && square_end(best, best_width);
    }
    if (shorter) {
      if (budget_.shared) {
        const std::lock_guard lock(budget_.shared->mutex);
        if (best_width < budget_.shared->width) {
          budget_.shared->layout = best;
          budget_.shared->width = best_width;
        }
      }
    }
  }
  return best;
}

// Shortens the window: its movable pieces right of a random cut, and all trailing pieces, move
// left by the amount cut off.
void Search::squeeze_window(double new_length) {
  const double cut_off = length_ - new_length;
  std::uniform_real_distribution<double> where(left_, new_length);
  const double cut = where(rng_);
  length_ = new_length;
  for (std::size_t i = 0; i < n_; ++i) {
    Pose pose = poses_[i];
    if (trailing_[i]) {
      pose.at.x -= cut_off;
      place(i, pose);
      continue;
    }
    if (!movable_[i]) continue;
    const Shape& s = shape(i);
    if (pose.at.x + (s.box.x0 + s.box.x1) / 2 > cut) pose.at.x -= cut_off;
    if (!fits_length(s)) {
      const auto& shapes = type(i).shapes;
      for (std::size_t o = 0; o < shapes.size(); ++o)
        if (fits_length(shapes[o])) {
          pose.orient = static_cast<int>(o);
          break;
        }
    }
    pose.at = clamp(shape(i, pose.orient), pose.at);
    place(i, pose);
  }
}

WindowResult Search::run_window(const Window& w, const Layout& start) {
  for (std::size_t i = 0; i < n_; ++i) {
    movable_[i] = w.movable[i];
    trailing_[i] = w.trailing[i];
  }
  left_ = w.left;
  double reach = 0;
  for (std::size_t i = 0; i < n_; ++i) {
    const Box& b = shape(i, start[i].orient).box;
    reach = std::max(reach, b.x1 - b.x0);
  }
  init(start, w.left - reach, w.right + w.cap + reach);
  Layout best = start;
  double end = w.right;
  // Steps relative to the window, as on the whole strip: wide at first, fine towards the end
  // of the whole search.
  const double f = w.stage;
  double explore_ratio = f < 0.7 ? 0.02 : 0.005 + (0.0002 - 0.005) * std::min(1.0, (f - 0.7) / 0.3);
  while (!out_of_budget()) {
    const double ratio = explore_ratio;
    const double target = end - ratio * (end - w.left);
    if (w.right - target > w.cap) {
      if (explore_ratio <= 1e-4) break;
      explore_ratio *= 0.6;
      continue;
    }
    for (std::size_t i = 0; i < n_; ++i)
      place(i, best[i]);
    length_ = end;
    squeeze_window(target);
    if (separate(f < 0.7 ? 2 : 3, f < 0.7 ? 40 : 25)) {
      best = poses_;
      end = target;
    } else {
      explore_ratio = std::max(std::min(explore_ratio, 0.002), explore_ratio * 0.6);
    }
  }
  return {w.right - end, best};
}

}  // namespace

Layout shorten(const Problem& p, const Layout& start, std::uint64_t seed,
               const SearchBudget& budget) {
  if (p.pieces.size() < 2) return start;
  std::vector<int> all(p.pieces.size());
  std::iota(all.begin(), all.end(), 0);
  Search search(p, std::move(all), seed, budget);
  return search.run(start);
}

WindowResult compact_window(const Problem& p, const Window& w, const Layout& start,
                            std::uint64_t seed, const SearchBudget& budget) {
  Search search(p, w.pieces, seed, budget);
  return search.run_window(w, start);
}

}  // namespace optimizer::detail
