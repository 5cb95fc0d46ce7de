#pragma once

// Flat blanks of sheet-metal cassettes (trays): a face with a flange on every side, fold lines,
// corner treatments, and hanging slots.

#include <array>
#include <optional>
#include <string>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct CassetteOptions {
  double width = 500.0;  // face size when no parts are given
  double height = 500.0;
  double depth = 40.0;           // flange depth on all four sides
  std::string corner = "mitre";  // "mitre", "gap", or any other text for corner tabs
  double gap = 0.0;              // "gap": each flange shortened by this at both ends
  double tab = 20.0;             // tab corners: tab length, at most depth
};

struct TrayPattern {
  // Separate polygons: the face, the flanges bottom, top, left, right, then (tab corners only)
  // the tabs bottom-left, bottom-right, top-left, top-right.
  GeometryList panels;
  // The face's edges bottom, top, left, right, each a two-point line.
  GeometryList folds;
};

// The flat pattern of a single-fold tray. The face is the overall bounds of `parts` when they
// are given (and not empty), else (0, 0, width, height). Flanges by `corner`:
//  - "mitre": trapezoids whose ends run at 45° out of the face's corners;
//  - "gap": rectangles shortened by `gap` at both ends, the corner squares left open;
//  - any other text: full-length rectangles, plus tabs min(tab, depth) long that lengthen the
//    left and right flanges into the corner squares.
// Rectangles keep their corners as computed, so a zero depth gives zero-area pieces and
// crossed coordinates span the strip between them; nothing is filtered out.
TrayPattern cassette(const std::optional<GeometryList>& parts = std::nullopt,
                     const CassetteOptions& options = {});

// A stadium (straight slot with round ends) centred on (cx, cy), w long along x and h along y:
// a segment along the longer side buffered by min(w, h) / 2 with round caps. Equal sides give
// a disc; a size of 0 or less gives an empty polygon.
Geometry _slot(double cx, double cy, double w, double h);

// Flange depths in the order left, right, bottom, top.
using FlangeDepths = std::array<double, 4>;

struct CassetteProOptions {
  double width = 500.0;  // face size when no face is given
  double height = 500.0;
  FlangeDepths d1{40.0, 40.0, 40.0, 40.0};  // first folds; a negative depth counts as 0
  FlangeDepths d2{0.0, 0.0, 0.0, 0.0};      // second folds (returns)
  std::string corner = "notch";             // "mitre", "tabs", or any other text for plain flanges
  double gap = 1.0;                         // corner relief; below 0 counts as 0
  double tab = 20.0;                        // longest tab ("tabs")
  std::string hang = "none";                // "none"; "top"; any other text: top and bottom
  double hang_from_end = 100.0;             // outermost slot centres from the face's left and right
  double hang_w = 10.0;                     // slot extent across the flange (y)
  double hang_h = 25.0;                     // slot extent along the flange (x)
};

struct CassetteBlank {
  GeometryList outline;  // one geometry: the union of face, flanges, tabs and returns
  GeometryList folds;    // face edges, then tab folds, then return folds
  GeometryList holes;    // hanging slots, top flange left to right, then bottom; not cut out
  std::array<double, 2> size{};  // width and height of the outline's bounds (0 when empty)
};

// The flat blank of a double-fold cassette with its own depth per side, joined into one
// outline. The face is `face` when given, else (0, 0, width, height), used as it is.
//  - First flanges: "mitre" trapezoids without relief; otherwise rectangles, the bottom and top
//    ones full width, the left and right ones shortened by the relief at both ends.
//  - "tabs": on the left and right flanges, at each end, a tab min(tab, end depth − relief)
//    long, the relief narrower than its flange on either side, reaching past the face's edge
//    into the corner square, with its fold line at the flange's end (left-bottom, left-top,
//    right-bottom, right-top); an end without room gets none.
//  - Returns bottom, top, left, right where both depths of a side are above 0, set in from
//    the neighbouring returns' depths plus the relief, with their folds along the first
//    flange's outer edge.
//  - Hanging slots (flanges at least hang_w + 4 deep) across the middle of the flange depth:
//    2 + ⌊span / 600⌋ evenly from hang_from_end inside either edge, span = face width −
//    2 · hang_from_end, or one at the middle when the span is not positive.
// The four face edges are always folds. More than MAX_ITEMS slots throw std::invalid_argument.
CassetteBlank cassette_pro(const std::optional<Bounds>& face = std::nullopt,
                           const CassetteProOptions& options = {});

}  // namespace kd_tools
