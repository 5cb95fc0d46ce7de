#pragma once

// Layouts that repeat a pattern, for jobs of a few part types in many copies: per type, a motif
// (one copy, or two copies at a tight relative pose) is stacked up the strip into columns, and
// the columns follow one another along it, each shifted against the one before when that packs
// tighter. The copies left over and the types in few copies are then placed by the bottom-left
// fill around the columns.

#include <chrono>
#include <optional>
#include <stop_token>
#include <vector>

#include "optimizer/problem.hpp"

namespace optimizer::detail {

// One copy of a motif: the orientation and where it lies against the motif's origin.
struct MotifPart {
  int orient = 0;
  Point at;
};

// A motif repeated over a lattice: up the strip by `rise`, leaning by `lean` along it (so that
// crescents and arcs can nest), and from column to column by `step` along the strip and `shift`
// up it (0 <= shift < rise).
struct Lattice {
  std::vector<MotifPart> motif;
  double rise = 0, lean = 0, step = 0, shift = 0;
  // Whether the block is cut square: the leftmost motifs of the lattice that fit the strip, not
  // whole leaning columns (whose block is a parallelogram with two empty corners).
  bool square = false;
  double density = 0;  // of the block of the type's copies: item area over the strip's area
};

// Whether repeating patterns is worth a try: types of at least this many copies hold most of
// the item area.
bool worth_patterns(const Problem& p);

// Pattern layouts of the whole problem: one with every type's densest block, and, when some
// blocks are loose, one with the dense blocks alone; each also with only the full columns of
// straight blocks, leaving the last column's copies to the fill. None when the deadline or a
// stop comes first. The lattices of the types are sought in `threads` threads.
std::vector<Layout> pattern_layouts(const Problem& p, int threads,
                                    std::optional<std::chrono::steady_clock::time_point> deadline,
                                    std::stop_token stop);

}  // namespace optimizer::detail
