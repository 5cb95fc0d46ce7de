#pragma once

// An independent check of a layout for tests and the benchmark. It rebuilds every placed shape
// through the geometry layer from the item's own ring and the reported rotation and
// translation, and measures containment, distances and overlaps there; it shares no code with
// the optimizer's search. A shape that cannot be rebuilt (too few or non-finite points) is a
// fault of the layout, never a crash of the check.

#include <string>
#include <vector>

#include "optimizer/optimizer.hpp"

namespace optimizer::check {

struct Report {
  std::vector<std::string> faults;  // empty when the layout is feasible
  double min_distance = -1;  // smallest distance between two placed shapes (-1: fewer than 2)
  double max_x = 0;          // largest x of any placed shape
  double item_area = 0;      // area of the placed shapes
  bool ok() const { return faults.empty(); }
  std::string summary() const;
};

Report check_layout(const StripPackingInstance& instance, const StripPackingConfig& config,
                    const StripPackingSolution& solution);

}  // namespace optimizer::check
