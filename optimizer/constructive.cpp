#include "optimizer/constructive.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "optimizer/collision.hpp"
#include "optimizer/pool.hpp"
#include "optimizer/primitives.hpp"

namespace optimizer::detail {

Sheet::Sheet(const Problem& p) : p_(p) {
  // Lines close enough that every shape spans at least two of them.
  double lowest = p.height, narrowest = p.height, extent = p.height, widest = 0, size = 0;
  for (const ItemType& t : p.types)
    for (const Shape& s : t.shapes) {
      lowest = std::min(lowest, s.box.y1 - s.box.y0);
      narrowest = std::min(narrowest, s.box.x1 - s.box.x0);
      widest = std::max(widest, s.box.x1 - s.box.x0);
      extent = std::max(extent, std::max(s.box.x1 - s.box.x0, s.box.y1 - s.box.y0));
    }
  for (const Piece& piece : p.pieces) {
    const Box& b = p.types[piece.type].shapes[0].box;
    size += std::max(b.x1 - b.x0, b.y1 - b.y0);
  }
  // Cells about the size of an average piece, at most a few hundred across the strip. A layout
  // reaches no farther than every piece in a column of its own, the gap apart (twice that
  // leaves room for loose pattern blocks); the cells grow so that no more than about MAX_CELLS
  // cover it, as with a separation much larger than the pieces.
  const double n = static_cast<double>(p.pieces.size());
  const double reach = 2 * (size + n * p.gap);
  const double most = 64 * n + 65536;
  cell_ = std::max({p.pieces.empty() ? p.height : size / n, p.height / 256,
                    std::sqrt(reach * p.height / most), 2 * reach / most});
  rows_ = clamped_index(std::ceil(p.height / cell_), 1, 1 << 16);
  columns_ = clamped_index(std::ceil(reach / cell_) + 1, 1, 1 << 24);
  line_step_ = std::clamp(lowest / 2, p.height / 1024, p.height / 32);
  const int count = clamped_index(std::ceil(p.height / line_step_), 1, 1024);
  for (int k = 0; k < count; ++k)
    line_y_.push_back((k + 0.5) * line_step_);
  covered_[0].resize(line_y_.size());
  // Upright lines along the strip as far as the layout reaches, for the drops; no shape spans
  // more than a few hundred of them.
  column_step_ =
      std::max({narrowest / 2, widest / 256, reach / static_cast<double>(MAX_UPRIGHT_LINES)});
  eps_ = 1e-9 * extent;
}

double Sheet::line_at(int axis, std::size_t line) const {
  return axis == 0 ? line_y_[line] : (static_cast<double>(line) + 0.5) * column_step_;
}

std::pair<std::size_t, std::size_t> Sheet::upright_lines(double x0, double x1) const {
  const double guess = std::floor(x0 / column_step_ - 0.5);
  if (!(guess < static_cast<double>(MAX_UPRIGHT_LINES))) return {0, 0};
  std::size_t first = guess > 0 ? static_cast<std::size_t>(guess) : 0, last = first;
  while (first < MAX_UPRIGHT_LINES && line_at(1, first) <= x0)
    ++first;
  for (last = first; last < MAX_UPRIGHT_LINES && line_at(1, last) < x1;)
    ++last;
  return {first, last};
}

// The stretches of line `line` (across the strip for axis 0, along it for axis 1) inside s at
// `at`, each shrunk by eps_ at both ends.
void Sheet::chords_of(const Shape& s, Point at, int axis, int line, std::vector<Chord>& out) const {
  thread_local std::vector<double> xs;
  xs.clear();
  const std::size_t n = s.pts.size();
  if (axis == 0) {
    const double y = line_y_[static_cast<std::size_t>(line)] - at.y;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const Point& a = s.pts[i];
      const Point& b = s.pts[j];
      if ((a.y > y) != (b.y > y)) xs.push_back(a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y) + at.x);
    }
  } else {
    const double x = line_at(1, static_cast<std::size_t>(line)) - at.x;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const Point& a = s.pts[i];
      const Point& b = s.pts[j];
      if ((a.x > x) != (b.x > x)) xs.push_back(a.y + (x - a.x) * (b.y - a.y) / (b.x - a.x) + at.y);
    }
  }
  std::sort(xs.begin(), xs.end());
  for (std::size_t k = 0; k + 1 < xs.size(); k += 2)
    if (xs[k + 1] - xs[k] > 2 * eps_) out.push_back({line, xs[k] + eps_, xs[k + 1] - eps_});
}

void Sheet::near(const Box& b, std::vector<int>& out) const {
  thread_local std::vector<std::uint32_t> mark;
  thread_local std::uint32_t stamp = 0;
  out.clear();
  if (mark.size() < placed_.size()) mark.resize(placed_.size() + 1024, 0);
  if (++stamp == 0) {
    std::fill(mark.begin(), mark.end(), 0);
    stamp = 1;
  }
  const int columns = static_cast<int>(cells_.size()) / rows_;
  const int c0 = column(b.x0);
  const int c1 = std::min(columns - 1, column(b.x1));
  const int r0 = row(b.y0), r1 = row(b.y1);
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r)
      for (const int id : cells_[cell(c, r)])
        if (mark[static_cast<std::size_t>(id)] != stamp) {
          mark[static_cast<std::size_t>(id)] = stamp;
          out.push_back(id);
        }
}

void Sheet::add(const Shape& s, Point at) {
  const int id = static_cast<int>(placed_.size());
  placed_.push_back({&s, at, moved(s.box, at)});
  const Box box = placed_.back().box;
  const int c0 = column(box.x0), c1 = column(box.x1);
  const int r0 = row(box.y0), r1 = row(box.y1);
  const std::size_t need = static_cast<std::size_t>(c1 + 1) * static_cast<std::size_t>(rows_);
  if (cells_.size() < need) cells_.resize(need);
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r)
      cells_[cell(c, r)].push_back(id);
  thread_local std::vector<Chord> chords;
  chords.clear();
  for (std::size_t k = 0; k < line_y_.size(); ++k)
    if (line_y_[k] > box.y0 && line_y_[k] < box.y1)
      chords_of(s, at, 0, static_cast<int>(k), chords);
  cover(0, chords);
  chords.clear();
  const auto [first, last] = upright_lines(box.x0, box.x1);
  for (std::size_t k = first; k < last; ++k)
    chords_of(s, at, 1, static_cast<int>(k), chords);
  cover(1, chords);
}

void Sheet::cover(int axis, const std::vector<Chord>& chords) {
  std::vector<std::vector<Span>>& lines = covered_[axis];
  for (const Chord& c : chords) {
    if (static_cast<std::size_t>(c.line) >= lines.size())
      lines.resize(static_cast<std::size_t>(c.line) + 1);
    std::vector<Span>& line = lines[static_cast<std::size_t>(c.line)];
    Span add{c.lo, c.hi};
    auto first = std::lower_bound(line.begin(), line.end(), add.lo,
                                  [](const Span& sp, double x) { return sp.hi < x; });
    auto last = first;
    while (last != line.end() && last->lo <= add.hi) {
      add.lo = std::min(add.lo, last->lo);
      add.hi = std::max(add.hi, last->hi);
      ++last;
    }
    if (first == last) {
      line.insert(first, add);
    } else {
      *first = add;
      line.erase(first + 1, last);
    }
  }
}

double Sheet::skip(int axis, const std::vector<Chord>& chords, double x) const {
  const double g = p_.gap;
  const std::vector<std::vector<Span>>& lines = covered_[axis];
  for (bool moved_on = true; moved_on;) {
    moved_on = false;
    for (const Chord& c : chords) {
      if (static_cast<std::size_t>(c.line) >= lines.size()) continue;
      // Shape and line collide for x' strictly between lo - g - c.hi and hi + g - c.lo.
      const std::vector<Span>& line = lines[static_cast<std::size_t>(c.line)];
      auto it = std::upper_bound(line.begin(), line.end(), x,
                                 [&](double v, const Span& sp) { return v < sp.hi + g - c.lo; });
      for (; it != line.end() && it->lo - g - c.hi < x; ++it) {
        x = it->hi + g - c.lo;
        moved_on = true;
      }
    }
  }
  return x;
}

// Moves s from `from` towards `to` along the axis until it is clear of every placed shape; the
// result is past `to` when no free spot lies in between. The chords of s, when given, skip the
// stretches where it surely collides.
double Sheet::slide(const Shape& s, Point at, int axis, double from, double to,
                    const std::vector<Chord>& chords) const {
  // What is known of one placed shape during this slide.
  struct Memo {
    std::uint64_t call = 0;
    std::vector<Span> spans;
    double free_until = -1e300;  // end of a stretch between spans already found free
  };
  thread_local std::vector<Memo> memo;
  thread_local std::uint64_t calls = 0;
  thread_local std::vector<int> candidates;
  const std::uint64_t call = ++calls;
  if (memo.size() < placed_.size()) memo.resize(placed_.size() + 1024);
  const double g = p_.gap;
  const Box& b = s.box;
  double u = chords.empty() ? from : skip(axis, chords, from);
  while (u <= to) {
    // The placed shapes whose boxes come within the gap of the box of s at u.
    const Box reach = axis == 0 ? Box{u + b.x0 - g, at.y + b.y0 - g, u + b.x1 + g, at.y + b.y1 + g}
                                : Box{at.x + b.x0 - g, u + b.y0 - g, at.x + b.x1 + g, u + b.y1 + g};
    near(reach, candidates);
    bool moved_on = false;
    for (const int id : candidates) {
      const Entry& e = placed_[static_cast<std::size_t>(id)];
      double lo, hi;  // translations along the axis at which the boxes come closer than the gap
      if (axis == 0) {
        if (e.box.y1 + g <= at.y + b.y0 || e.box.y0 >= at.y + b.y1 + g) continue;
        lo = e.box.x0 - g - b.x1;
        hi = e.box.x1 + g - b.x0;
      } else {
        if (e.box.x1 + g <= at.x + b.x0 || e.box.x0 >= at.x + b.x1 + g) continue;
        lo = e.box.y0 - g - b.y1;
        hi = e.box.y1 + g - b.y0;
      }
      if (hi <= from || lo >= to || u <= lo || u >= hi) continue;
      Memo& m = memo[static_cast<std::size_t>(id)];
      if (m.call != call) {
        m.call = call;
        blocked_spans(*e.shape, e.at, s, at, axis, g, m.spans);
        m.free_until = -1e300;
      }
      if (u < m.free_until) continue;
      auto next =
          std::find_if(m.spans.begin(), m.spans.end(), [u](const Span& sp) { return u < sp.hi; });
      if (next != m.spans.end() && next->lo < u) {
        u = next->hi;
        moved_on = true;
        break;
      }
      // u lies between spans: the whole stretch up to the next span overlaps or none of it.
      // Before the first span and after the last the shapes are apart, as they are far away.
      Point here = at;
      (axis == 0 ? here.x : here.y) = u;
      const bool inner = next != m.spans.begin() && next != m.spans.end();
      if (inner && collide(*e.shape, e.at, s, here, g)) {
        u = next != m.spans.end() ? next->hi : hi;
        moved_on = true;
        break;
      }
      m.free_until = next != m.spans.end() ? next->lo : hi;
    }
    if (!moved_on) break;
    if (!chords.empty()) u = skip(axis, chords, u);
  }
  return u;
}

double Sheet::leftmost(const Shape& s, double y, double x_from) const {
  // The chords of s on up to LINES_PER_SHAPE of the lines across it, spread evenly.
  thread_local std::vector<Chord> chords;
  chords.clear();
  const auto first = static_cast<std::size_t>(
      std::upper_bound(line_y_.begin(), line_y_.end(), y + s.box.y0) - line_y_.begin());
  const auto last = static_cast<std::size_t>(
      std::lower_bound(line_y_.begin(), line_y_.end(), y + s.box.y1) - line_y_.begin());
  if (last > first) {
    const std::size_t count = last - first, step = count / LINES_PER_SHAPE + 1;
    for (std::size_t k = first + (count - 1) % step / 2; k < last; k += step)
      chords_of(s, {0, y}, 0, static_cast<int>(k), chords);
  }
  return slide(s, {x_from, y}, 0, x_from, 1e300, chords);
}

std::optional<double> Sheet::lowest(const Shape& s, double x, double y_from, double y_to) const {
  // The chords of s on up to LINES_PER_SHAPE of the upright lines across it, spread evenly.
  thread_local std::vector<Chord> chords;
  chords.clear();
  const auto [first, last] = upright_lines(x + s.box.x0, x + s.box.x1);
  if (last > first) {
    const std::size_t count = last - first, step = count / LINES_PER_SHAPE + 1;
    for (std::size_t k = first + (count - 1) % step / 2; k < last; k += step)
      chords_of(s, {x, 0}, 1, static_cast<int>(k), chords);
  }
  const double y = slide(s, {x, y_from}, 1, y_from, y_to, chords);
  if (y > y_to) return std::nullopt;
  return y;
}

namespace {

// The heights tried across the strip are taken from a grid of LEVELS - 1 equal steps: every
// STRIDE-th of them (3, 4, 5, 7, 12, 23, 34, 45, 67, 89, 133 or 265 heights). More heights
// make a denser layout (on a thousand pieces 85 % at 133 heights against 81 % at 12) and cost
// time in proportion.
constexpr int LEVELS = 265;
constexpr int STRIDES[] = {132, 88, 66, 44, 24, 12, 8, 6, 4, 3, 2, 1};
constexpr int STRIDE_COUNT = static_cast<int>(sizeof(STRIDES) / sizeof(STRIDES[0]));
constexpr int TWELVE = 4;  // index of stride 24: twelve heights
// The first x found per shape and height is kept for the next piece of the same type; on
// instances of very many types, only for fewer heights.
constexpr double MAX_KEPT = 4e6;
int heights_of(int index) {
  return (LEVELS - 1) / STRIDES[index] + 1;
}
// The step between the levels that strides up to STRIDES[highest] can reach.
int level_step(int highest) {
  int g = STRIDES[0];
  for (int k = 1; k <= highest; ++k)
    g = std::gcd(g, STRIDES[k]);
  return g;
}
// Only instances of this many pieces try more heights than the default when time allows: on
// smaller ones the improvement phase makes better use of the time.
constexpr std::size_t MANY_PIECES = 150;
// Tries of a piece are shared among the threads only when they take this long together.
constexpr double SHARED_ROUND = 3e-3;

struct Trial {
  bool done = false;
  double right = 0, y = 0;
  Pose pose;
  double seconds = 0;  // time taken by the try
};

// Adapts the number of heights to the time left before the aim. The time per piece hardly
// grows with the pieces placed (the searches skip the dense part of the layout by its chords),
// so the time of the pieces so far, per round of tries, predicts that of the rest.
class Pacer {
 public:
  Pacer(const Problem& p, int threads, int lowest, int highest, int index)
      : n_(p.pieces.size()),
        threads_(std::max(1, threads)),
        lowest_(lowest),
        highest_(highest),
        index_(index) {
    double orients = 0;
    for (const Piece& piece : p.pieces)
      orients += static_cast<double>(p.types[piece.type].shapes.size());
    orients_ = orients / static_cast<double>(n_);
  }

  int index() const { return index_; }

  // After piece i took `seconds` with `trials` tries; `left` seconds remain until the aim and
  // `latest` until the latest end.
  void placed(std::size_t i, double seconds, std::size_t trials, double left, double latest) {
    // The mean over all pieces so far: single pieces vary much with the machine's load.
    seconds_ += seconds;
    waves_ += waves(static_cast<double>(trials));
    const double unit = seconds_ / waves_;
    const double rest = static_cast<double>(n_ - i - 1);
    auto predicted = [&](int index) { return unit * rest * waves(orients_ * heights_of(index)); };
    // Fewer heights as soon as the rest would end too late; more only with room to spare.
    while (index_ > lowest_ && predicted(index_) > latest)
      --index_;
    if (index_ < highest_ && predicted(index_ + 1) < 0.7 * left) ++index_;
  }

 private:
  double waves(double trials) const { return std::max(1.0, trials / threads_); }

  std::size_t n_;
  double threads_;
  int lowest_, highest_, index_;
  double orients_ = 1, seconds_ = 0, waves_ = 0;
};

}  // namespace

namespace {

// One bottom-left fill: the pieces in order, each at the best of its tries (one per orientation
// and height across the strip), with the number of heights paced by the time when the budget
// says so.
class Filler {
 public:
  using Clock = FillBudget::Clock;

  Filler(const Problem& p, const FillBudget& budget)
      : began_(Clock::now()),
        p_(p),
        budget_(budget),
        pieces_(budget.order ? *budget.order : p.pieces),
        sheet_(p),
        pool_(pieces_.size() >= 2 ? budget.threads : 1),
        pacer_(p, budget.threads, 0, 0, 0) {
    choose_heights();
    keep_starts();
  }

  Layout run() {
    if (budget_.stats) *budget_.stats = {};
    Layout out(pieces_.size());
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      if (budget_.preset && (*budget_.preset)[i]) {
        out[i] = *(*budget_.preset)[i];
        sheet_.add(shape(i, out[i].orient), out[i].at);
        continue;
      }
      if (interrupted() || !place(i, out[i])) {
        append_by_boxes(p_, pieces_, out, i);
        if (budget_.stats) budget_.stats->heights = heights_of(pacer_.index());
        return out;
      }
    }
    if (budget_.stats)
      *budget_.stats = {true, heights_of(pacer_.index()),
                        tasks_done_ > 0 ? task_seconds_ / tasks_done_ : 0,
                        std::chrono::duration<double>(Clock::now() - began_).count()};
    return out;
  }

 private:
  // One try: the orientation, the level of its height and its place among the heights tried.
  struct Task {
    int orient, level, step, steps;
  };

  const Shape& shape(std::size_t i, int orient) const {
    return p_.types[pieces_[i].type].shapes[static_cast<std::size_t>(orient)];
  }
  bool interrupted() const {
    return budget_.stop.stop_requested() || (budget_.deadline && Clock::now() >= *budget_.deadline);
  }

  // The first layout must come fast, so large instances try fewer heights and refine only the
  // winner. The work grows with the pieces, their orientations and the product of point counts.
  // Timed fills of many pieces may try more heights, up to as many as the memory of the kept
  // starts allows.
  void choose_heights() {
    double effort = 0, shapes = 0;
    for (const Piece& piece : pieces_) {
      const ItemType& t = p_.types[piece.type];
      const double points = static_cast<double>(t.shapes[0].pts.size());
      effort += static_cast<double>(t.shapes.size()) * points * points;
    }
    refine_ = effort <= 150000;
    int index = TWELVE;
    if (!refine_) {
      const int wanted = std::clamp(static_cast<int>(6 * std::sqrt(8e5 / effort)), 3, 8);
      index = index_of_heights(wanted);
    }
    if (budget_.heights) index = index_of_heights(*budget_.heights);
    for (const ItemType& t : p_.types)
      shapes += static_cast<double>(t.shapes.size());
    int highest = budget_.aim && pieces_.size() >= MANY_PIECES ? STRIDE_COUNT - 1 : index;
    while (highest > index && shapes * ((LEVELS - 1) / level_step(highest) + 1) > MAX_KEPT)
      --highest;
    step_ = level_step(highest);
    slots_ = static_cast<std::size_t>((LEVELS - 1) / step_ + 1);
    pacer_ = Pacer(p_, budget_.threads, 0, highest, index);
  }
  static int index_of_heights(int wanted) {
    int index = 0;
    while (index + 1 < STRIDE_COUNT && heights_of(index + 1) <= wanted)
      ++index;
    return index;
  }

  // The leftmost free x for one shape at one height only grows as pieces are added, so each
  // search starts where the last one for the same shape and height ended (types of one piece
  // have no use for it).
  void keep_starts() {
    std::vector<int> copies(p_.types.size(), 0);
    for (const Piece& piece : pieces_)
      ++copies[static_cast<std::size_t>(piece.type)];
    kept_.resize(p_.types.size());
    for (std::size_t t = 0; t < p_.types.size(); ++t)
      if (copies[t] > 1) kept_[t].assign(p_.types[t].shapes.size() * slots_, -1e300);
  }

  // Places piece i at the best of its tries; false when the tries were cut short.
  bool place(std::size_t i, Pose& pose) {
    const auto began = Clock::now();
    const ItemType& type = p_.types[pieces_[i].type];
    make_tasks(type);
    trials_.assign(tasks_.size(), Trial{});
    // Rounds of little work run on this thread alone: waking the others costs more.
    const bool alone =
        tasks_done_ > 0 &&
        task_seconds_ / tasks_done_ * static_cast<double>(tasks_.size()) < SHARED_ROUND;
    pool_.run(
        tasks_.size(),
        [&](std::size_t k) {
          if (!interrupted()) trials_[k] = attempt(pieces_[i].type, tasks_[k]);
        },
        alone);
    const std::optional<Pose> best = best_trial();
    if (!best) return false;
    pose = *best;
    const Shape& s = type.shapes[static_cast<std::size_t>(pose.orient)];
    // On large instances only the winner is dropped to its lowest spot, which leaves its x and
    // so the ranking unchanged.
    if (!refine_) pose.at.y = sheet_.lowest(s, pose.at.x, y_low(s), pose.at.y).value_or(pose.at.y);
    sheet_.add(s, pose.at);
    for (const Trial& trial : trials_)
      if (trial.done) {
        task_seconds_ += trial.seconds;
        tasks_done_ += 1;
      }
    pace(i, began);
    return true;
  }

  // Every orientation of the type at every height of the current stride; a shape as high as
  // the strip has one height only.
  void make_tasks(const ItemType& type) {
    const int stride = STRIDES[pacer_.index()];
    tasks_.clear();
    for (std::size_t o = 0; o < type.shapes.size(); ++o) {
      const Shape& s = type.shapes[o];
      if (y_high(s, p_.height) - y_low(s) > 1e-9) {
        for (int k = 0; k < LEVELS; k += stride)
          tasks_.push_back({static_cast<int>(o), k, k / stride, (LEVELS - 1) / stride});
      } else {
        tasks_.push_back({static_cast<int>(o), 0, 0, 0});
      }
    }
  }

  // One try: the shape slides left at its height until it meets nothing; on small instances it
  // then drops and slides again, a little (within two diameters: searching a whole column or
  // row again costs too much on wide strips, and the spots far off are found from the other
  // heights).
  Trial attempt(int t, const Task& task) {
    const auto began = Clock::now();
    const Shape& s =
        p_.types[static_cast<std::size_t>(t)].shapes[static_cast<std::size_t>(task.orient)];
    const double ylo = y_low(s), yhi = y_high(s, p_.height);
    const double y0 = task.steps == 0 ? ylo : ylo + (yhi - ylo) * task.step / task.steps;
    std::vector<double>& kept = kept_[static_cast<std::size_t>(t)];
    const std::size_t slot = static_cast<std::size_t>(task.orient) * slots_ +
                             static_cast<std::size_t>(task.level / step_);
    double x = sheet_.leftmost(s, y0, kept.empty() ? -s.box.x0 : std::max(kept[slot], -s.box.x0));
    if (!kept.empty()) kept[slot] = x;
    const double reach = 2 * s.diameter;
    double y = refine_ ? sheet_.lowest(s, x, std::max(ylo, y0 - reach), y0).value_or(y0) : y0;
    for (int round = 0; refine_ && round < 2; ++round) {
      const double x2 = sheet_.leftmost(s, y, std::max(-s.box.x0, x - reach));
      if (x2 >= x) break;
      x = x2;
      y = sheet_.lowest(s, x, std::max(ylo, y - reach), y).value_or(y);
    }
    return {true,
            x + s.box.x1,
            y,
            {task.orient, {x, y}},
            std::chrono::duration<double>(Clock::now() - began).count()};
  }

  // The try that ends leftmost, lowest on ties, ranked in a fixed order so that the layout does
  // not depend on the threads; none when no try was made.
  std::optional<Pose> best_trial() const {
    double best_right = 1e300, best_y = 1e300;
    std::optional<Pose> best;
    for (const Trial& trial : trials_) {
      if (!trial.done) continue;
      if (!best || trial.right < best_right - 1e-9 ||
          (trial.right <= best_right + 1e-9 && trial.y < best_y)) {
        best_right = trial.right;
        best_y = trial.y;
        best = trial.pose;
      }
    }
    return best;
  }

  // Timed fills adapt the number of heights after each piece.
  void pace(std::size_t i, Clock::time_point began) {
    if (!budget_.aim) return;
    const auto now = Clock::now();
    const auto latest = std::max(*budget_.aim, budget_.latest.value_or(*budget_.aim));
    pacer_.placed(i, std::chrono::duration<double>(now - began).count(), tasks_.size(),
                  std::chrono::duration<double>(*budget_.aim - now).count(),
                  std::chrono::duration<double>(latest - now).count());
  }

  Clock::time_point began_;
  const Problem& p_;
  const FillBudget& budget_;
  const std::vector<Piece>& pieces_;
  Sheet sheet_;
  TaskPool pool_;
  Pacer pacer_;
  bool refine_ = true;
  int step_ = 1;           // between the levels the kept starts are held for
  std::size_t slots_ = 1;  // kept starts per shape
  std::vector<std::vector<double>> kept_;
  std::vector<Task> tasks_;
  std::vector<Trial> trials_;
  // The time of one try alone, measured inside the tries: the time of the pieces also holds
  // the waits for the slowest thread of each round.
  double task_seconds_ = 0, tasks_done_ = 0;
};

}  // namespace

Layout bottom_left_fill(const Problem& p, const FillBudget& budget) {
  if ((budget.order ? *budget.order : p.pieces).empty()) return {};
  return Filler(p, budget).run();
}

std::vector<int> heights_ladder() {
  std::vector<int> out;
  for (int k = 0; k < STRIDE_COUNT; ++k)
    out.push_back(heights_of(k));
  return out;
}

void append_by_boxes(const Problem& p, const std::vector<Piece>& pieces, Layout& layout,
                     std::size_t from) {
  // The strip is cut across into bins; each bin holds the least x at which a box that reaches
  // into it stays the gap away from every box placed so far. Thousands of pieces may come here
  // at once, each tried at every bin and orientation, so the range maxima of the walls are kept
  // up to date where a box changed them, and only bottoms where the wall steps are tried.
  constexpr int BINS = 256;
  constexpr int LEVELS = 9;  // ranges of 1 to 256 bins
  const double bin = p.height / BINS;
  const double g = p.gap;
  auto bin_of = [bin](double y) {
    const double b = std::floor(y / bin);
    return clamped_index(b, 0, BINS - 1);
  };
  // Level k holds the maximum of the walls of 2^k bins from each bin on; level 0 the walls.
  std::vector<std::array<double, LEVELS>> most(BINS, std::array<double, LEVELS>{});
  auto at = [&most](int a, int k) -> double& {
    return most[static_cast<std::size_t>(a)][static_cast<std::size_t>(k)];
  };
  std::array<int, BINS + 1> level{};
  for (int len = 2; len <= BINS; ++len)
    level[static_cast<std::size_t>(len)] = level[static_cast<std::size_t>(len / 2)] + 1;
  auto range_max = [&](int a, int b) {
    const int k = level[static_cast<std::size_t>(b - a + 1)];
    return std::max(at(a, k), at(b - (1 << k) + 1, k));
  };
  // The maxima of the ranges that meet bins k0 to k1, after their walls changed.
  auto update = [&](int k0, int k1) {
    for (int k = 1; k < LEVELS; ++k) {
      const int half = 1 << (k - 1);
      for (int a = std::max(0, k0 - (1 << k) + 1); a <= k1 && a + (1 << k) <= BINS; ++a)
        at(a, k) = std::max(at(a, k - 1), at(a + half, k - 1));
    }
  };
  auto add = [&](const Box& b, bool refresh) {
    const int k0 = bin_of(b.y0 - g), k1 = bin_of(b.y1 + g);
    for (int k = k0; k <= k1; ++k)
      at(k, 0) = std::max(at(k, 0), b.x1 + g);
    if (refresh) update(k0, k1);
  };
  for (std::size_t i = 0; i < from; ++i) {
    const Shape& s = p.types[pieces[i].type].shapes[layout[i].orient];
    add(moved(s.box, layout[i].at), false);
  }
  update(0, BINS - 1);
  // A bottom at bin k whose wall is that of bin k - 1 ends no further left than the bottom a
  // bin lower, which wins the tie: only the first bin of each step of the walls is tried (when
  // its bottom falls in it exactly), and the highest bottom.
  std::array<int, BINS> bottom_bin{};
  for (int k = 0; k < BINS; ++k)
    bottom_bin[static_cast<std::size_t>(k)] = bin_of(k * bin);
  for (std::size_t i = from; i < layout.size(); ++i) {
    const ItemType& type = p.types[pieces[i].type];
    double best_right = 1e300, best_bottom = 1e300;
    Pose best;
    for (std::size_t o = 0; o < type.shapes.size(); ++o) {
      const Shape& s = type.shapes[o];
      const double h = s.box.y1 - s.box.y0, w = s.box.x1 - s.box.x0;
      const double top = y_high(s, p.height) + s.box.y0;  // highest bottom edge allowed
      for (int k = 0; k <= BINS; ++k) {
        const bool step = k < BINS && k * bin <= top;
        if (step && k > 0 && bottom_bin[static_cast<std::size_t>(k)] == k &&
            bottom_bin[static_cast<std::size_t>(k - 1)] == k - 1 && at(k, 0) == at(k - 1, 0))
          continue;
        const double bottom = step ? k * bin : top;
        const int lo = step ? bottom_bin[static_cast<std::size_t>(k)] : bin_of(bottom);
        const double x0 = range_max(lo, bin_of(bottom + h));
        const double right = x0 + w;
        if (right < best_right || (right == best_right && bottom < best_bottom)) {
          best_right = right;
          best_bottom = bottom;
          // A hair beyond the wall, so that rounding cannot bring the box closer than the gap.
          best = {static_cast<int>(o),
                  {x0 + 1e-9 * (1 + std::abs(x0)) - s.box.x0, bottom - s.box.y0}};
        }
        if (bottom >= top) break;
      }
    }
    layout[i] = best;
    add(moved(type.shapes[best.orient].box, best.at), true);
  }
}

}  // namespace optimizer::detail
