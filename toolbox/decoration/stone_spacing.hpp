#pragma once

// The spacing test of the rhinestone templates: may a new stone centre be placed, or does it
// come too close to one already placed?

#include <cstddef>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/decoration/cell_grid.hpp"

namespace kd_tools {

// The centres placed so far in one template run, with a grid of cells of side d that finds
// the centres near a point. The index owns its centres, so a grid can only ever be read
// against the centres it was built from; the caller makes one per run and passes it along to
// every routine that places stones. Not for use from two threads at once.
class StoneSpacing {
 public:
  // Appends a placed centre; the next test indexes it.
  void add(Coord c) { centers_.push_back(c); }
  const std::vector<Coord>& centers() const { return centers_; }
  std::size_t size() const { return centers_.size(); }
  // How many centres the grid holds (the ones added before the last test).
  std::size_t indexed() const { return n_; }

  // True when no centre lies closer to (x, y) than d - 1e-6 (squared distances compared
  // strictly), false otherwise. Indexes the centres added since the previous test first; a
  // test with another d than the previous one regrids every centre. d = 0 throws
  // std::domain_error; a point or centre whose cell is beyond the integers throws
  // std::out_of_range, and the grid is then rebuilt from all centres at the next test.
  bool far_enough(double x, double y, double d);

 private:
  void index_new_centres();

  std::vector<Coord> centers_;
  std::size_t n_ = 0;
  CellGrid<Coord> grid_{0.0};  // cells of side d, the spacing of the last test
};

// The stone spacing test as the templates call it: placed.far_enough(x, y, d).
bool _far_enough(StoneSpacing& placed, double x, double y, double d);

}  // namespace kd_tools
