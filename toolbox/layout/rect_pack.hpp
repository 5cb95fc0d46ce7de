#pragma once

// Rectangle packing: axis-parallel items given by their sizes alone, packed onto sheets of one
// size or onto a roll, with a gap between neighbours and optional quarter turns. Positions
// only; the caller moves whatever geometry stands behind an item.

#include <optional>
#include <tuple>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// One item: width along x (the sheet's length), height along y (across the sheet).
struct ItemSize {
  double w = 0.0;
  double h = 0.0;
};

// Where one item lies: the sheet (0 for the first sheet opened) and the lower-left corner of
// the item itself, in the sheet's frame; `rotated` when it lies turned by 90 degrees (its
// height then runs along x). `forced` marks an item that fits on no sheet in any allowed
// orientation: it lies unturned at (0, 0) of a sheet opened for it and runs over that sheet's
// edges, so the caller must not cut it there.
struct PackPlacement {
  long long sheet = 0;
  double x = 0.0;
  double y = 0.0;
  bool rotated = false;
  bool forced = false;
  friend bool operator==(const PackPlacement&, const PackPlacement&) = default;
};

// `res` has one placement per item, in the order of the sizes (not the packing order);
// `sheets` counts the sheets opened; `used` is the farthest right edge of any item on any
// sheet (the used roll length on a roll), 0 without items.
struct PackResult {
  std::vector<PackPlacement> res;
  long long sheets = 0;
  double used = 0.0;
  friend bool operator==(const PackResult&, const PackResult&) = default;
};

struct RectPackOptions {
  double gap = 2.0;     // between neighbouring items; none at the sheet edges
  bool rotate = true;   // items may also lie turned by 90 degrees
  double passes = 1.0;  // packing passes in all, truncated; 1 or less runs one, at most 2001
};

// Packs the items largest area first by maximal free rectangles: on sheets the best short
// side fit (then long side), on a roll (sheet_len <= 0, one sheet 1e9 mm long) the leftmost
// free rectangle first. The first open sheet with room takes an item; an item that fits on no
// open sheet opens a new one. Every item counts as (w + gap) x (h + gap) against a sheet of
// (sheet_len + gap) x (sheet_w + gap), so neighbours lie `gap` apart while items may touch the
// sheet edges. Further passes start from the area order with max(1, n / 3) random exchanges
// (a generator seeded with 1 inside the call) and replace the best only with strictly fewer
// sheets, or as many sheets and a strictly shorter `used`; equal calls give equal results.
// No items give ({}, 0, 0.0). An item size that is not finite throws std::invalid_argument
// (the area order needs comparable areas); a `passes` that is NaN or -inf throws
// std::domain_error.
PackResult rect_pack(const std::vector<ItemSize>& sizes, double sheet_len, double sheet_w,
                     const RectPackOptions& options = {});

// One packing pass in the given order (absent: largest area first, ties by index). An order
// that is not a permutation of the item indices throws std::invalid_argument.
PackResult _rect_pack_once(const std::vector<ItemSize>& sizes, double sheet_len, double sheet_w,
                           double gap, bool rotate, const std::optional<Order>& order);

namespace detail {

// A free rectangle of a sheet in the widened frame; those of one sheet may overlap.
struct FreeRect {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  friend bool operator==(const FreeRect&, const FreeRect&) = default;
};
using FreeList = std::vector<FreeRect>;

// The best place for an item in one free list: the fit key (x of the free rectangle on a roll,
// else 0; smaller leftover; larger leftover), compared lexicographically, smaller better; the
// corner of the chosen free rectangle; the item's widened extents as placed.
struct FitChoice {
  std::tuple<double, double, double> key;
  double x = 0.0;
  double y = 0.0;
  double pw = 0.0;
  double ph = 0.0;
  bool rot = false;
};

// The best fit of an item of widened size w x h in `free` (1e-9 mm tolerance), unturned before
// turned, the first free rectangle on ties; absent when it fits nowhere.
std::optional<FitChoice> place(const FreeList& free, double w, double h, bool rotate, bool roll);

// The free list after an item of extents w x h was put at (x, y): every free rectangle it
// overlaps is cut into its maximal left, right, lower and upper pieces; pieces of 1e-6 mm or
// less across, and pieces lying inside another, are dropped. Order is kept.
FreeList split(const FreeList& free, double x, double y, double w, double h);

}  // namespace detail

}  // namespace kd_tools
