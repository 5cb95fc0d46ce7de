#pragma once

// Generated strip-packing jobs that stand in for the jobs of real workshops: detailed outlines
// made of arcs and splines, homogeneous jobs of a few part types in many copies, mixed
// sheet-metal parts. Every instance comes from a fixed seed, so the set is the same on every
// machine. Also the two stress inputs for the time limit: one outline of very many points, and
// thousands of pieces.

#include <string>
#include <vector>

#include "optimizer/optimizer.hpp"

namespace bench {

struct GeneratedJob {
  std::string family;  // "detailed", "homogeneous", "sheet metal" or "exact fit"
  optimizer::StripPackingInstance instance;
  std::optional<double> separation;
  // No layout is shorter than this: the total item area over the strip height, or the
  // narrowest orientation of the widest piece.
  double length_bound = 0;
};

// The benchmark set, in a fixed order.
std::vector<GeneratedJob> own_jobs();

// Jobs whose pieces fill the strip exactly: a rectangle cut into 8 to 30 pieces, some concave,
// at fixed turns. `length_bound` is the rectangle's length, reached only by an exact fit.
std::vector<GeneratedJob> exact_fit_jobs();

// One part of `points` points (a wavy disc) and a few small squares, on a strip it fits.
optimizer::StripPackingInstance huge_outline(int points);

// `pieces` pieces of `types` concave types (5 to 24 points) on a 1500 mm roll.
optimizer::StripPackingInstance many_pieces(int pieces, int types);

// The area bound of `length_bound` for any instance.
double length_bound(const optimizer::StripPackingInstance& inst);

}  // namespace bench
