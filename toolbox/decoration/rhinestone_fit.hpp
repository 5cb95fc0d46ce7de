#pragma once

// Advice for rhinestone templates: how many rows of stones fit across the stroke of a shape,
// which stone size fits it best, and which smaller stones fill between the main ones.

#include <array>
#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

// Rhinestone sizes by ascending stone diameter (mm); the default size table of the rhinestone
// tools.
struct StoneSize {
  std::string_view name;
  double diameter;
};
inline constexpr std::array<StoneSize, 7> RH_SIZES{{
    {"SS6", 2.0},
    {"SS8", 2.4},
    {"SS10", 2.8},
    {"SS12", 3.0},
    {"SS16", 3.9},
    {"SS20", 4.7},
    {"SS30", 6.4},
}};

struct RhinestoneFitOptions {
  double gap = 0.5;   // clearance between neighbouring rows; below 0 counts as 0
  double edge = 0.0;  // margin kept free on each side of a stroke
  std::vector<StoneSize> sizes{RH_SIZES.begin(), RH_SIZES.end()};  // table searched for "best"
};

// Measures the stroke width of `shape` (the typical width of its bands) and the rows of stones
// of diameter `size` that fit across it. The members of a multi-part shape with area above 0
// are measured one by one: the inset at which a quarter of the member's area is left, found by
// 16 bisection steps between 0 and the larger side of its bounds, divided by 0.375 (a long
// strip of width W measures about W); the stroke is the area-weighted mean of the members.
//
// Rows across the available width avail = stroke - 2·edge for a diameter d are
// floor((avail + g) / (d + g)) with g = max(0, gap), never below 0, and the slack is what those
// rows leave of avail. Report keys, in order:
//   "stroke"   the stroke width, rounded to 2 decimals (half to even)
//   "rows"     rows of `size` (integer)
//   "slack"    their slack, rounded to 2 decimals
//   "best"     [name, diameter, rows, slack] of the table size whose rows fall in 3..5, else
//              whose slack per diameter is least (the first of equals; slack unrounded), or
//              None when no size gives a row
//   "gap_alt"  [rows, gap]: when a gap between 0.2 and `gap` (rounded to 2 decimals) lets at
//              least two and more rows of `size` fit, that number of rows and that gap; None
//              otherwise
// A shape without area (lines, points, empty, null) gives {"stroke": 0.0, "rows": 0,
// "slack": 0.0, "best": None} and no "gap_alt". A diameter d with d + g = 0, and a table
// diameter of 0 that gives a row, throw std::domain_error.
ToolReport rhinestone_fit(const Geometry& shape, double size,
                          const RhinestoneFitOptions& options = {});

struct RhinestoneFillersOptions {
  double n = 1;  // filler sizes wanted, truncated toward zero: 1 or 2 (above 2 counts as 2)
  std::vector<StoneSize> sizes{RH_SIZES.begin(), RH_SIZES.end()};
};

// Up to two filler diameters from the table for main stones of diameter `size`: the first
// nearest 0.7·size, then the one nearest 0.5·size, both from the diameters below size - 1e-9
// and never the same one twice (the first of equal candidates wins). Largest first.
std::vector<double> rhinestone_fillers(double size, const RhinestoneFillersOptions& options = {});

}  // namespace kd_tools
