#include "optimizer/patterns.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "optimizer/collision.hpp"
#include "optimizer/constructive.hpp"
#include "optimizer/pool.hpp"
#include "optimizer/primitives.hpp"

namespace optimizer::detail {

namespace {

using Motif = std::vector<MotifPart>;

// Types in fewer copies are left to the bottom-left fill.
constexpr int MIN_COPIES = 6;
// Heights (or widths) at which the second copy of a pair comes up against the first.
constexpr int PAIR_APPROACHES = 24;
// Blocks of at least this density make the second pattern layout; the others are left to the
// fill there.
constexpr double DENSE_BLOCK = 0.7;
// The most compact pairs of a type that are tried as motifs.
constexpr std::size_t PAIRS_KEPT = 6;
// Shifts of a column against the one before, as shares of the rise.
constexpr double SHIFTS[] = {0.0, 0.5, 1.0 / 3, 2.0 / 3, 0.25, 0.75};
// Heights at which a motif comes up against itself to find leaning columns, and how many of the
// shortest such steps are tried.
constexpr int LEAN_HEIGHTS = 24;
constexpr std::size_t LEANS_KEPT = 8;
// A block that has not found its place after this many moves is given up.
constexpr int MAX_BLOCK_MOVES = 100000;
// A leaning lattice is cut square only when the block meets at most this many of its columns.
constexpr double MAX_SQUARE_COLUMNS = 100000;
// The most motifs counted in one column: far more than any job has pieces.
constexpr int MAX_COLUMN_MOTIFS = 1 << 24;

// Whether a stop was asked for or the deadline, if any, has passed.
bool interrupted(const std::optional<std::chrono::steady_clock::time_point>& deadline,
                 const std::stop_token& stop) {
  return stop.stop_requested() || (deadline && std::chrono::steady_clock::now() >= *deadline);
}

// The deadline and stop request of a call, looked at between steps of bounded work.
struct Due {
  std::optional<std::chrono::steady_clock::time_point> deadline;
  std::stop_token stop;
  bool passed() const { return interrupted(deadline, stop); }
};

Point plus(Point a, Point b) {
  return {a.x + b.x, a.y + b.y};
}
double along(Point p, int axis) {
  return axis == 0 ? p.x : p.y;
}

class MotifGeometry {
 public:
  MotifGeometry(const Problem& p, int type)
      : type_(p.types[static_cast<std::size_t>(type)]), gap_(p.gap) {}

  const Shape& shape(const MotifPart& part) const {
    return type_.shapes[static_cast<std::size_t>(part.orient)];
  }

  Box box(const Motif& m) const {
    Box b{1e300, 1e300, -1e300, -1e300};
    for (const MotifPart& part : m) {
      const Box s = moved(shape(part).box, part.at);
      b = {std::min(b.x0, s.x0), std::min(b.y0, s.y0), std::max(b.x1, s.x1), std::max(b.y1, s.y1)};
    }
    return b;
  }

  // Whether the motif, moved by d, comes closer than the gap to itself.
  bool hits_itself(const Motif& m, Point d) const {
    for (const MotifPart& a : m)
      for (const MotifPart& b : m)
        if (collide(shape(a), a.at, shape(b), plus(b.at, d), gap_)) return true;
    return false;
  }

  // The least t above 0 at which the motif, moved by every offset of `offsets` plus t along the
  // axis, is clear of itself; each offset with its multiples `also` (the same offset taken
  // twice, say) is checked too. None when no such t exists within `limit`.
  std::optional<double> least_clear(const Motif& m, const std::vector<Point>& offsets, int axis,
                                    const std::vector<std::vector<Point>>& also,
                                    double limit) const {
    // Within a blocked stretch the motifs surely collide, and between two of them nothing
    // changes: only the ends of the stretches (merged over all offsets) need a test.
    std::vector<Span> blocked, spans;
    for (const Point& d : offsets)
      for (const MotifPart& a : m)
        for (const MotifPart& b : m) {
          const Point at = plus(b.at, d);
          blocked_spans(shape(a), a.at, shape(b), at, axis, gap_, spans);
          for (const Span& s : spans)
            blocked.push_back({s.lo - along(at, axis), s.hi - along(at, axis)});
        }
    std::sort(blocked.begin(), blocked.end(),
              [](const Span& a, const Span& b) { return a.lo < b.lo; });
    std::vector<double> ends;
    for (std::size_t k = 0; k < blocked.size();) {
      double hi = blocked[k].hi;
      for (++k; k < blocked.size() && blocked[k].lo <= hi; ++k)
        hi = std::max(hi, blocked[k].hi);
      if (hi > 0) ends.push_back(hi);
    }
    for (const double t : ends) {
      if (t > limit) break;
      auto clear = [&](const std::vector<Point>& list, double scale) {
        for (const Point& d : list) {
          const Point shift = axis == 0 ? Point{d.x + scale * t, d.y} : Point{d.x, d.y + scale * t};
          if (hits_itself(m, shift)) return false;
        }
        return true;
      };
      if (!clear(offsets, 1)) continue;
      bool ok = true;
      for (std::size_t k = 0; k < also.size() && ok; ++k)
        ok = clear(also[k], static_cast<double>(k + 2));
      if (ok) return t;
    }
    return std::nullopt;
  }

  // Steps (lean, rise) up a column: straight up, and, for a single copy, the shortest of those
  // where a copy comes to rest against it from either side at a number of heights below
  // `reach` (the directions in which arcs and crescents nest). Each leaves the column's copies
  // clear of one another. Cut short when the call is due.
  std::vector<Point> stacks(const Motif& m, double reach, const Due& due) const {
    std::vector<Point> out;
    std::vector<std::vector<Point>> multiples;
    for (int q = 2; q <= 4; ++q)
      multiples.push_back({{0, 0}});
    if (const std::optional<double> rise = least_clear(m, {{0, 0}}, 1, multiples, reach + gap_))
      out.push_back({0, *rise});
    std::vector<Point> leaning;
    std::vector<Span> spans;
    const Box b = box(m);
    const double across = b.x1 - b.x0 + gap_;
    for (int k = 1; k < LEAN_HEIGHTS && !due.passed(); ++k) {
      const double y = reach * k / LEAN_HEIGHTS;
      // The nearest places clear of the column, to the right and (as the column's step taken
      // downwards) to the left; pockets between blocked stretches count.
      for (const double dir : {1.0, -1.0}) {
        const std::vector<std::vector<Point>> further{{{0, 2 * dir * y}}, {{0, 3 * dir * y}}};
        if (const std::optional<double> t = least_clear(m, {{0, dir * y}}, 0, further, across))
          leaning.push_back({dir * *t, y});
      }
      if (m.size() != 1) continue;
      const MotifPart& a = m.front();
      blocked_spans(shape(a), a.at, shape(a), {a.at.x, a.at.y + y}, 0, gap_, spans);
      if (spans.empty()) continue;
      for (const double x : {spans.back().hi - a.at.x, spans.front().lo - a.at.x}) {
        const Point u{x, y};
        if (!hits_itself(m, u) && !hits_itself(m, {2 * x, 2 * y}) &&
            !hits_itself(m, {3 * x, 3 * y}))
          leaning.push_back(u);
      }
    }
    std::sort(leaning.begin(), leaning.end(),
              [](Point a, Point b) { return std::hypot(a.x, a.y) < std::hypot(b.x, b.y); });
    if (leaning.size() > LEANS_KEPT) leaning.resize(LEANS_KEPT);
    out.insert(out.end(), leaning.begin(), leaning.end());
    return out;
  }

  // Where b, at `cross` across the axis, comes to rest when it slides along the axis from far
  // beyond a (fixed at the origin); none when it passes a untouched.
  std::optional<double> rest(const MotifPart& a, const MotifPart& b, int axis, double cross) const {
    const Point at = axis == 0 ? Point{0, cross} : Point{cross, 0};
    std::vector<Span> spans;
    blocked_spans(shape(a), a.at, shape(b), at, axis, gap_, spans);
    if (spans.empty()) return std::nullopt;
    return spans.back().hi;
  }

  double area(const Motif& m) const { return type_.area * static_cast<double>(m.size()); }
  const ItemType& type() const { return type_; }

 private:
  const ItemType& type_;
  double gap_;
};

// Two copies at tight relative poses: for every pair of orientations, the second slides up to
// the first from the right, and from above, at a number of heights; the pairs whose box they
// fill best are kept. Cut short when the call is due.
std::vector<Motif> tight_pairs(const MotifGeometry& g, const Due& due) {
  struct Found {
    Motif motif;
    double fill;
  };
  std::vector<Found> found;
  const int orients = static_cast<int>(g.type().shapes.size());
  for (int o1 = 0; o1 < orients; ++o1)
    for (int o2 = 0; o2 < orients && !due.passed(); ++o2)
      for (int axis = 0; axis < 2; ++axis) {
        const MotifPart a{o1, {0, 0}};
        const Box ba = g.shape(a).box, bb = g.type().shapes[static_cast<std::size_t>(o2)].box;
        const double lo = axis == 0 ? ba.y0 - bb.y1 : ba.x0 - bb.x1;
        const double hi = axis == 0 ? ba.y1 - bb.y0 : ba.x1 - bb.x0;
        for (int k = 1; k < PAIR_APPROACHES; ++k) {
          const double cross = lo + (hi - lo) * k / PAIR_APPROACHES;
          const std::optional<double> t = g.rest(a, {o2, {0, 0}}, axis, cross);
          if (!t) continue;
          const Point at = axis == 0 ? Point{*t, cross} : Point{cross, *t};
          Motif m{a, {o2, at}};
          const Box b = g.box(m);
          const double fill = g.area(m) / ((b.x1 - b.x0) * (b.y1 - b.y0));
          found.push_back({std::move(m), fill});
        }
      }
  std::stable_sort(found.begin(), found.end(),
                   [](const Found& x, const Found& y) { return x.fill > y.fill; });
  std::vector<Motif> out;
  for (const Found& f : found) {
    if (out.size() == PAIRS_KEPT) break;
    // Pairs of nearly the same fill are mostly the same pair found at neighbouring heights.
    const bool seen = std::any_of(out.begin(), out.end(), [&](const Motif& m) {
      const Box a = g.box(m), b = g.box(f.motif);
      return std::abs((a.x1 - a.x0) - (b.x1 - b.x0)) < 1e-6 * (a.x1 - a.x0) &&
             std::abs((a.y1 - a.y0) - (b.y1 - b.y0)) < 1e-6 * (a.y1 - a.y0);
    });
    if (!seen) out.push_back(f.motif);
  }
  return out;
}

// How many motifs column j holds: the column's lowest motif sits j * shift (modulo the rise)
// above the strip's bottom.
int column_count(const Lattice& l, double motif_height, double strip, int j) {
  const double phase = std::fmod(j * l.shift, l.rise);
  const double room = strip - motif_height - phase;
  if (room < -EDGE_TOLERANCE / 2) return 0;
  return clamped_index(std::floor(room / l.rise + 1e-9), 0, MAX_COLUMN_MOTIFS) + 1;
}

// The origins of `motifs` motifs of a lattice cut square: of the motifs that fit the strip's
// height, those whose origins lie leftmost at or right of the first column's origin.
std::vector<Point> square_slots(const Lattice& l, const Box& b, double strip, std::size_t motifs) {
  const double h = b.y1 - b.y0;
  // Motif (i, j) lies at x = j * period + y * lean / rise, where y = j * shift + i * rise runs
  // from 0 to `top` in every column: a column's motifs reach `drift` along the strip.
  const double period = l.step - l.shift * l.lean / l.rise;
  const double top = strip - h + EDGE_TOLERANCE / 2;
  if (!(period > 0) || top < 0) return {};
  const double drift = top * l.lean / l.rise;
  const double per_column = std::floor(top / l.rise) + 1;
  const double most = 64 * static_cast<double>(motifs) + 65536;
  std::vector<Point> found;
  for (double reach = (static_cast<double>(motifs) / per_column + 2) * period;
       found.size() < motifs && reach < 64 * (static_cast<double>(motifs) + 2) * period;
       reach *= 2) {
    found.clear();
    const double j0 = std::floor(-std::max(0.0, drift) / period) - 1;
    const double j1 = std::ceil((reach - std::min(0.0, drift)) / period) + 1;
    // Columns so steep and narrow that they cross the block many thousand times are not cut.
    if (!(j1 - j0 <= MAX_SQUARE_COLUMNS && std::abs(j0) < MAX_SQUARE_COLUMNS)) return {};
    for (int j = static_cast<int>(j0); j <= static_cast<int>(j1); ++j) {
      const double base = j * l.shift;
      double i0 = std::ceil(-base / l.rise - 1e-9), i1 = std::floor((top - base) / l.rise + 1e-9);
      // Only the motifs of the column that lie between 0 and `reach` along the strip.
      if (l.lean != 0) {
        const double a = -j * l.step / l.lean, c = (reach - j * l.step) / l.lean;
        i0 = std::max(i0, std::ceil(std::min(a, c) - 1e-9));
        i1 = std::min(i1, std::floor(std::max(a, c) + 1e-9));
      }
      if (i0 > i1) continue;
      // Nor are columns so high that they hold many more motifs than wanted.
      if (!(i1 - i0 + static_cast<double>(found.size()) <= most && std::abs(i0) <= most)) return {};
      for (int i = static_cast<int>(i0); i <= static_cast<int>(i1); ++i) {
        const Point at{j * l.step + i * l.lean, -b.y0 + base + i * l.rise};
        if (at.x >= -1e-9 * period && at.x <= reach) found.push_back(at);
      }
    }
  }
  if (found.size() < motifs) return {};
  // Leftmost first, lowest first along one line across the strip.
  std::partial_sort(found.begin(), found.begin() + static_cast<std::ptrdiff_t>(motifs), found.end(),
                    [](Point a, Point b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  found.resize(motifs);
  return found;
}

// The origins of `motifs` motifs of the lattice, column after column from the strip's bottom,
// relative to the first column's origin; `b` is the motif's box.
std::vector<Point> lattice_slots(const Lattice& l, const Box& b, double strip, std::size_t motifs) {
  if (l.square) return square_slots(l, b, strip, motifs);
  std::vector<Point> slots;
  const double h = b.y1 - b.y0;
  for (int j = 0; slots.size() < motifs; ++j) {
    const int count = column_count(l, h, strip, j);
    if (count == 0 && j > 64) break;
    // The lattice's row of the column's lowest motif.
    const double low = -std::floor(j * l.shift / l.rise);
    for (int i = 0; i < count && slots.size() < motifs; ++i)
      slots.push_back({j * l.step + (low + i) * l.lean, -b.y0 + j * l.shift + (low + i) * l.rise});
  }
  return slots;
}

// How long the block of the slots is along the strip.
double block_length(const std::vector<Point>& slots, const Box& b) {
  double x0 = 1e300, x1 = -1e300;
  for (const Point& s : slots) {
    x0 = std::min(x0, s.x + b.x0);
    x1 = std::max(x1, s.x + b.x1);
  }
  return x1 - x0;
}

// The densest block of `copies` copies over the leans and shifts tried: its density counts the
// copies in whole motifs over the block's length, which holds the lean and the last column.
// Cut short when the call is due.
std::optional<Lattice> lattice_of(const MotifGeometry& g, const Motif& m, double strip, double gap,
                                  std::size_t copies, const Due& due) {
  const Box b = g.box(m);
  const double h = b.y1 - b.y0, w = b.x1 - b.x0;
  if (h > strip + EDGE_TOLERANCE / 2) return std::nullopt;
  std::optional<Lattice> best;
  for (const Point& stack : g.stacks(m, h + gap, due)) {
    const double lean = stack.x, rise = stack.y;
    for (const double share : SHIFTS) {
      if (due.passed()) return best;
      Lattice l{m, rise, lean, 0, share * rise, 0};
      // The motifs of the next column (and of the one after) that the motif can reach.
      auto rows = [&](double shift) {
        std::vector<Point> out;
        const int i0 = clamped_index(std::floor((-h - gap - shift) / l.rise), -4096, 0);
        const int i1 = clamped_index(std::ceil((h + gap - shift) / l.rise), 0, 4096);
        for (int i = i0; i <= i1; ++i)
          out.push_back({i * l.lean, shift + i * l.rise});
        return out;
      };
      const std::optional<double> step =
          g.least_clear(m, rows(l.shift), 0, {rows(std::fmod(2 * l.shift, l.rise))},
                        w + 2 * gap + 4 * std::abs(lean));
      if (!step) continue;
      l.step = *step;
      const std::size_t motifs = copies / m.size();
      // Leaning columns are also tried cut square; straight ones are square already.
      for (const bool square : {false, true}) {
        if (square && lean == 0) continue;
        l.square = square;
        const std::vector<Point> slots = lattice_slots(l, b, strip, motifs);
        if (slots.size() < motifs) continue;
        l.density = g.area(m) * static_cast<double>(motifs) / (strip * block_length(slots, b));
        if (!best || l.density > best->density * (1 + 1e-9)) best = l;
      }
    }
  }
  return best;
}

// The motifs tried for a type: one copy at each orientation, and the tightest pairs.
std::vector<Motif> motifs_of(const MotifGeometry& g, const Due& due) {
  std::vector<Motif> motifs;
  for (int o = 0; o < static_cast<int>(g.type().shapes.size()); ++o)
    motifs.push_back({{o, {0, 0}}});
  for (Motif& m : tight_pairs(g, due))
    motifs.push_back(std::move(m));
  return motifs;
}

}  // namespace

bool worth_patterns(const Problem& p) {
  std::vector<int> copies(p.types.size(), 0);
  for (const Piece& piece : p.pieces)
    ++copies[static_cast<std::size_t>(piece.type)];
  double many = 0, all = 0;
  for (std::size_t t = 0; t < p.types.size(); ++t) {
    const double area = p.types[t].area * copies[t];
    all += area;
    if (copies[t] >= MIN_COPIES) many += area;
  }
  return all > 0 && many >= 0.5 * all;
}

namespace {

// The pattern layout from the lattices given (none for a type left to the fill); with `whole`,
// a straight block's last column, when not full, is left to the fill too.
std::optional<Layout> assemble(const Problem& p, const std::vector<const Lattice*>& lattices,
                               const std::vector<std::vector<std::size_t>>& of_type, int threads,
                               std::optional<std::chrono::steady_clock::time_point> deadline,
                               const std::stop_token& stop, bool whole) {
  // Types by the area of all their copies, largest first.
  std::vector<int> order(p.types.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    return p.types[ua].area * of_type[ua].size() > p.types[ub].area * of_type[ub].size();
  });
  Sheet sheet(p);
  double reach = 0;           // the largest x of the columns so far
  std::vector<Piece> pieces;  // the order for the fill: the columns' pieces first
  std::vector<std::optional<Pose>> preset;
  std::vector<std::size_t> taken(p.types.size(), 0);  // pieces of each type in columns
  for (const int t : order) {
    if (interrupted(deadline, stop)) return std::nullopt;
    const auto ut = static_cast<std::size_t>(t);
    const Lattice* l = lattices[ut];
    if (!l) continue;
    const MotifGeometry g(p, t);
    const Box b = g.box(l->motif);
    std::vector<Point> slots = lattice_slots(*l, b, p.height, of_type[ut].size() / l->motif.size());
    if (whole && l->lean == 0 && !slots.empty()) {
      // The last column, when it is not full, is left to the fill.
      std::size_t k = slots.size();
      while (k > 0 && slots[k - 1].x == slots.back().x)
        --k;
      const int j = clamped_index(std::round(slots.back().x / l->step), 0, MAX_COLUMN_MOTIFS);
      if (static_cast<int>(slots.size() - k) < column_count(*l, b.y1 - b.y0, p.height, j))
        slots.resize(k);
    }
    if (slots.empty()) continue;
    // The block starts at the strip's left end and moves right until none of its copies meets
    // what is placed. Every move is at least one step of the number itself: a distance below
    // that vanished when added, and the block stood still for ever.
    double x = -b.x0;
    for (const Point& s : slots)
      x = std::max(x, -b.x0 - s.x);  // so that a column leaning left starts in the strip
    int moves = 0;
    for (bool moved = true; moved;) {
      moved = false;
      if (interrupted(deadline, stop) || ++moves > MAX_BLOCK_MOVES) return std::nullopt;
      for (const Point& s : slots) {
        if (x + s.x + b.x0 > reach + p.gap) continue;
        for (const MotifPart& part : l->motif) {
          const Point at = plus(plus(s, part.at), {x, 0});
          const double free = sheet.leftmost(g.shape(part), at.y, at.x);
          if (free > at.x) {
            x = std::max(x + (free - at.x),
                         std::nextafter(x, std::numeric_limits<double>::infinity()));
            moved = true;
          }
        }
        if (moved) break;
      }
    }
    for (const Point& s : slots)
      for (const MotifPart& part : l->motif) {
        const Pose pose{part.orient, plus(plus(s, part.at), {x, 0})};
        sheet.add(g.shape(part), pose.at);
        reach = std::max(reach, g.shape(part).box.x1 + pose.at.x);
        pieces.push_back({t});
        preset.push_back(pose);
        ++taken[ut];
      }
  }
  if (pieces.empty()) return std::nullopt;
  // The rest by the bottom-left fill, largest first as always.
  for (const Piece& piece : p.pieces) {
    const auto ut = static_cast<std::size_t>(piece.type);
    if (taken[ut] > 0) {
      --taken[ut];
      continue;
    }
    pieces.push_back(piece);
    preset.push_back(std::nullopt);
  }
  FillBudget budget;
  budget.deadline = deadline;
  budget.stop = stop;
  budget.order = &pieces;
  budget.preset = &preset;
  budget.threads = threads;
  const Layout got = bottom_left_fill(p, budget);
  if (interrupted(deadline, stop)) return std::nullopt;
  // Back to the problem's pieces, type by type.
  Layout out(p.pieces.size());
  std::vector<std::size_t> next(p.types.size(), 0);
  for (std::size_t k = 0; k < pieces.size(); ++k) {
    const auto ut = static_cast<std::size_t>(pieces[k].type);
    out[of_type[ut][next[ut]++]] = got[k];
  }
  return out;
}

}  // namespace

std::vector<Layout> pattern_layouts(const Problem& p, int threads,
                                    std::optional<std::chrono::steady_clock::time_point> deadline,
                                    std::stop_token stop) {
  // The problem's pieces of each type; pieces of one type are interchangeable.
  std::vector<std::vector<std::size_t>> of_type(p.types.size());
  for (std::size_t i = 0; i < p.pieces.size(); ++i)
    of_type[static_cast<std::size_t>(p.pieces[i].type)].push_back(i);
  // The densest lattice of each type in many copies, its motifs tried in parallel.
  std::vector<std::optional<Lattice>> lattices(p.types.size());
  {
    TaskPool pool(std::max(1, threads));
    const Due due{deadline, stop};
    std::vector<std::vector<Motif>> motifs(p.types.size());
    pool.run(p.types.size(), [&](std::size_t t) {
      if (of_type[t].size() >= MIN_COPIES && !due.passed())
        motifs[t] = motifs_of(MotifGeometry(p, static_cast<int>(t)), due);
    });
    std::vector<std::pair<std::size_t, const Motif*>> tasks;
    for (std::size_t t = 0; t < p.types.size(); ++t)
      for (const Motif& m : motifs[t])
        tasks.emplace_back(t, &m);
    std::vector<std::optional<Lattice>> found(tasks.size());
    pool.run(tasks.size(), [&](std::size_t k) {
      const auto [t, m] = tasks[k];
      if (!due.passed())
        found[k] = lattice_of(MotifGeometry(p, static_cast<int>(t)), *m, p.height, p.gap,
                              of_type[t].size(), due);
    });
    if (interrupted(deadline, stop)) return {};
    // In the order of the motifs, so that the choice does not depend on the threads.
    for (std::size_t k = 0; k < tasks.size(); ++k) {
      std::optional<Lattice>& best = lattices[tasks[k].first];
      if (found[k] && (!best || found[k]->density > best->density * (1 + 1e-9)))
        best = std::move(found[k]);
    }
  }
  // Every lattice found, and the dense ones alone: a loose block may do worse than the fill.
  std::vector<const Lattice*> all(p.types.size(), nullptr), dense(p.types.size(), nullptr);
  for (std::size_t t = 0; t < p.types.size(); ++t)
    if (lattices[t]) {
      all[t] = &*lattices[t];
      if (lattices[t]->density >= DENSE_BLOCK) dense[t] = all[t];
    }
  std::vector<Layout> out;
  for (const bool whole : {false, true})
    for (const std::vector<const Lattice*>* use : {&all, &dense}) {
      if (use == &dense && dense == all) break;
      if (std::optional<Layout> l = assemble(p, *use, of_type, threads, deadline, stop, whole))
        out.push_back(std::move(*l));
    }
  return out;
}

}  // namespace optimizer::detail
