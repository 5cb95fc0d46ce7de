#pragma once

#include <chrono>
#include <cmath>
#include <optional>
#include <stop_token>
#include <utility>
#include <vector>

#include "optimizer/collision.hpp"
#include "optimizer/primitives.hpp"
#include "optimizer/problem.hpp"

namespace optimizer::detail {

// What a first layout cost, for planning further ones.
struct FillStats {
  bool complete = false;    // every piece placed by the search, none by the fallback
  int heights = 0;          // heights tried per piece at the end
  double task_seconds = 0;  // time of one try (one shape at one height), as measured
  double seconds = 0;       // wall time of the whole layout
};

struct FillBudget {
  using Clock = std::chrono::steady_clock;
  // When given, the number of heights tried per piece follows the time taken so far: more while
  // the layout should still be complete by `aim`, fewer once it would not be by `latest` (at
  // least `aim`); otherwise it depends on the instance alone.
  std::optional<Clock::time_point> aim;
  std::optional<Clock::time_point> latest;
  // When given, or once a stop is requested, the pieces not yet placed are appended at the
  // right end by `append_by_boxes`.
  std::optional<Clock::time_point> deadline;
  std::stop_token stop;
  // Threads that try the spots of a piece at once (the caller included); the layout does not
  // depend on it.
  int threads = 1;
  // When given, this many heights per piece (one of heights_ladder()), with no pacing.
  std::optional<int> heights;
  // When given, the pieces in this order instead of the problem's; the layout follows it.
  const std::vector<Piece>* order = nullptr;
  // When given, one entry per piece of the order: the pose of a piece that is placed already.
  // Such pieces come first in the order.
  const std::vector<std::optional<Pose>>* preset = nullptr;
  FillStats* stats = nullptr;
};

// The numbers of heights per piece that the constructive phase chooses from, fewest first.
std::vector<int> heights_ladder();

// Places the pieces one at a time, in the problem's order (largest first) or the budget's, each
// at the spot where it ends leftmost along the strip, lowest on ties, holes between earlier
// pieces included.
Layout bottom_left_fill(const Problem& p, const FillBudget& budget = {});

// Places `pieces` from index `from` on, given poses for those before it: each where its
// bounding box, kept the gap away from every box placed so far, ends leftmost. Cheap, and
// feasible by construction; it fills the ragged right end of the layout.
void append_by_boxes(const Problem& p, const std::vector<Piece>& pieces, Layout& layout,
                     std::size_t from);

// The placed shapes that a sliding piece may run into, with the search over free positions.
class Sheet {
 public:
  // Most lines whose chords a search along x uses: more skip better but cost more to set up.
  static constexpr std::size_t LINES_PER_SHAPE = 4;

  explicit Sheet(const Problem& p);

  void add(const Shape& s, Point at);

  // Smallest x >= x_from at which s, at height y, collides with nothing placed. The search
  // skips the dense part of the layout by the chords of s (see `skip`).
  double leftmost(const Shape& s, double y, double x_from) const;
  // Smallest y in [y_from, y_to] at which s, at x, collides with nothing; none if there is none.
  // The search skips what placed shapes cover by the chords of s on upright lines.
  std::optional<double> lowest(const Shape& s, double x, double y_from, double y_to) const;

 private:
  struct Entry {
    const Shape* shape;
    Point at;
    Box box;
  };
  // A stretch of a horizontal line that lies inside a shape: x from lo to hi at line `line`.
  struct Chord {
    int line;
    double lo, hi;
  };
  double slide(const Shape& s, Point at, int axis, double from, double to,
               const std::vector<Chord>& chords) const;
  // The least x' >= x at which no chord of the sliding shape, moved by x', comes within the gap
  // of what placed shapes cover on the same line; below it the shape surely collides.
  double skip(int axis, const std::vector<Chord>& chords, double x) const;
  void chords_of(const Shape& s, Point at, int axis, int line, std::vector<Chord>& out) const;
  // Merges the chords into what placed shapes cover on the lines of the axis.
  void cover(int axis, const std::vector<Chord>& chords);
  // Where line `line` of the axis lies: its y across the strip, or its x along it.
  double line_at(int axis, std::size_t line) const;
  // The upright lines strictly between x0 and x1, as a range of their numbers.
  std::pair<std::size_t, std::size_t> upright_lines(double x0, double x1) const;
  // The placed shapes whose boxes lie in the cells that `b` touches, each once.
  void near(const Box& b, std::vector<int>& out) const;
  // The cells' column and row of a coordinate. Shapes beyond the last column the cells may
  // have go into it, and are found there.
  int column(double x) const { return clamped_index(std::floor(x / cell_), 0, columns_ - 1); }
  int row(double y) const { return clamped_index(std::floor(y / cell_), 0, rows_ - 1); }
  std::size_t cell(int column, int row) const {
    return static_cast<std::size_t>(column) * static_cast<std::size_t>(rows_) +
           static_cast<std::size_t>(row);
  }

  const Problem& p_;
  std::vector<Entry> placed_;
  // Square cells across the strip, column after column as the layout grows: the placed shapes
  // whose boxes reach into each.
  double cell_ = 1;
  int rows_ = 1;
  int columns_ = 1;  // the most columns the cells may have
  std::vector<std::vector<int>> cells_;
  // Horizontal lines across the strip, each with the sorted, disjoint stretches that placed
  // shapes cover (shrunk by eps_): a quick way past the dense part of the layout.
  double line_step_ = 1;
  std::vector<double> line_y_;
  // The same along upright lines column_step_ apart, for searches along y; as many as the
  // layout reaches, at most MAX_UPRIGHT_LINES.
  static constexpr std::size_t MAX_UPRIGHT_LINES = 1 << 16;
  double column_step_ = 1;
  // By axis: the lines across the strip, then the upright ones.
  std::vector<std::vector<Span>> covered_[2];
  double eps_ = 0;
};

}  // namespace optimizer::detail
