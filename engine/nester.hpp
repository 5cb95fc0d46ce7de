#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "engine/part.hpp"
#include "engine/records.hpp"
#include "geometry/geometry.hpp"
#include "optimizer/optimizer.hpp"

namespace twk_core {

// One piece as the optimizer placed it: the part's outline, turned counter-clockwise by
// `rotation` about (0, 0) of the part and then moved by `translation`, in strip coordinates
// (x along the strip from 0, y across the usable width from 0).
struct StripPlacement {
  int part = 0;
  double rotation = 0.0;
  geo::Point translation;
  friend bool operator==(const StripPlacement&, const StripPlacement&) = default;
};

// The placements of one sheet or roll, in the optimizer's order.
using PlacementList = std::vector<StripPlacement>;

// One part index per chosen piece, largest outline area first.
using PickList = std::vector<int>;

// What one optimizer call gives back.
struct Solved {
  PlacementList placements;
  double length = 0.0;  // strip length used
};

// Most pieces one run lays out. The optimizer and the sheet strategies hold every piece in
// memory, so a mistyped quantity (10^8 pieces) ends the run with an error instead of exhausting
// the machine.
inline constexpr long long MAX_PIECES = 1000000;

// The strip-packing optimizer as the engine calls it. Tests put a scripted one in its place.
using Solver = std::function<optimizer::StripPackingSolution(
    const optimizer::StripPackingInstance&, const optimizer::StripPackingConfig&, std::stop_token)>;

// The time in seconds, with fractions, on a clock that only moves forward.
using Clock = std::function<double()>;

// Receives the run's progress texts, on the thread that runs the engine.
using Progress = std::function<void(const std::string&)>;

// Our own optimizer, the engine's solver unless another is given.
optimizer::StripPackingSolution default_solver(const optimizer::StripPackingInstance& instance,
                                               const optimizer::StripPackingConfig& config,
                                               std::stop_token stop);

// The steady clock in seconds.
double steady_seconds();

struct NesterOptions {
  Solver solver = default_solver;
  Clock clock = steady_seconds;
  // A stop request cuts the optimizer's search short; it returns the best layout found so far.
  std::stop_token stop;
  // The optimizer's search threads; 0 leaves the number to the optimizer (one per hardware
  // thread, at most 16).
  int workers = 0;
};

// The nesting engine of one run, built and used on one worker thread. It holds its own copy of
// the parts list (the records share their immutable geometries with the window's list), so a
// quantity the window edits during the run cannot reach it.
class Nester {
 public:
  Nester(std::vector<twk_core::Part> parts, Settings settings, Progress progress = {},
         NesterOptions options = {});

  // One optimizer call for the pieces of `counts` (entries of 0 pieces left out) with
  // `seconds` truncated to whole seconds, at least 1. A failure of the optimizer becomes
  // std::runtime_error "Nesting engine failed: <first line of its text, at most 200
  // characters>".
  Solved _solve(const Counts& counts, double seconds) const;
  // The part itself (holes kept) turned and moved as the placement says, in sheet coordinates.
  geo::Geometry _place(int i, double rot, geo::Point tr) const;
  // Right end of the placed outline, in strip coordinates.
  double _xmax(int i, double rot, geo::Point tr) const;

  // The engine's clock, in seconds.
  double now() const { return clock_(); }

  // Lays out every piece with a positive quantity: on a roll in one optimizer call with the
  // whole search time, on sheets one sheet after another, then tries to empty the last sheet.
  // The search time is a budget for the layout, not a limit on the run. A stop request ends
  // the run after the pass it interrupts; the pieces not laid out by then are left unplaced.
  // More than MAX_PIECES pieces to lay out throw std::runtime_error before any work.
  Result run() const;

  // Pieces per part index on `pl`, keys in order of first appearance.
  static Counts _counts(const PlacementList& pl);
  // `left` less one piece per placement of `take`, keeping only positive counts in the order of
  // `left`. A part of `take` that `left` lacks throws std::out_of_range.
  Counts _counts_left(const Counts& left, const PlacementList& take) const;
  // Greedy first fit of the pieces of `pool`, largest outline area first (ties in pool order),
  // into the area `free`; a piece too large is skipped and smaller ones still tried.
  PickList _pick(const Counts& pool, double free) const;

  // One optimizer call for `base` plus the pieces of `extra`, accepted only when every piece
  // is placed within the usable length.
  std::optional<PlacementList> _try(const Counts& base, const PickList& extra, double secs) const;
  // The densest sheet of `raw` (at least `dense` of the sheet area, a later one winning ties)
  // whose pieces `left` can supply once more.
  std::optional<PlacementList> _repeat(const std::vector<PlacementList>& raw, const Counts& left,
                                       double dense = 0.6) const;
  // A fresh sheet from an area pick of `left`, shrunk to 80 % after each failed trial, at most
  // three trials of `secs` each.
  std::optional<PlacementList> _sheet_by_area(const Counts& left, double secs) const;
  // `take` solved again with further pieces of `rest` where they fit, in at most two steps.
  PlacementList _fill(PlacementList take, Counts rest, int per) const;
  // The pieces a sheet leaves over make the next sheets, the last one above all, so the
  // smallest are best left: the largest pieces of `left`, one fewer than `take` holds (or the
  // largest alone), tried in a whole sheet's time when that leaves a smaller largest piece over
  // than `take` does; `take` itself when they do not fit.
  PlacementList _largest_kept(PlacementList take, const Counts& left, int per) const;
  // Moves pieces of the last sheet into the earlier ones until `deadline`, dropping the last
  // sheet whenever it empties. Every returned sheet holds at least one piece.
  std::vector<PlacementList> _consolidate(std::vector<PlacementList> raw, double deadline,
                                          int per) const;

  // Sum of the outline areas of the pieces on `pl`, one per placement.
  double outline_area(const PlacementList& pl) const;
  // No layout of the pieces of `counts` is shorter: the longest least length of a piece, or
  // their outline area over the usable width.
  double _least_length(const Counts& counts) const;

  const std::vector<twk_core::Part> parts;
  const Settings S;
  const Angles rots;                      // angles the optimizer may use; none for any angle
  const std::vector<geo::Geometry> outl;  // nesting outline of each part, in list order
  const Progress progress;
  const double W;  // usable width
  const double L;  // usable length; 0 on a roll

 private:
  bool stopped() const { return stop_.stop_requested(); }
  // The sheet loop; the pieces it could not lay out remain in `left`.
  std::vector<PlacementList> sheets_loop(Counts& left, Counts& unplaced,
                                         std::vector<std::string>& notes) const;

  std::vector<geo::Coords> rings_;  // exterior ring of each outline, closed, as stored
  std::vector<double> areas_;       // outline area of each part
  std::vector<double> least_;       // least length of each outline along the sheet
  Solver solver_;
  Clock clock_;
  std::stop_token stop_;
  int workers_;
};

}  // namespace twk_core
