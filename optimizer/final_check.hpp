#pragma once

// The check that every layout passes before the optimizer keeps it or hands it back. It judges
// the items' own rings with the tolerance the placement works to: a layout built correctly is
// never thrown away for the rounding of its coordinates, nor because only the coarser rings of
// the collision tests touch.

#include "optimizer/problem.hpp"

namespace optimizer::detail {

// How much closer than the gap two pieces may come in a layout that passes: the rounding of a
// placement that put them exactly at the gap, far below anything a user could measure.
double check_slack(const Problem& p);

// Whether every piece lies across the strip and no two pieces come closer than the gap less
// the slack. Pairs whose collision rings come too close are judged again on their own rings.
bool layout_fits(const Problem& p, const Layout& layout);

}  // namespace optimizer::detail
