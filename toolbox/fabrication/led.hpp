#pragma once

// LED modules in sign shapes: guide lines inside or around the outlines, and module
// footprints along them with a module on every corner.

#include <string>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// Footprints (discs of radius r) evenly along a line: n = max(1, round_int(L / spacing))
// steps of L / n from its start, n + 1 footprints on an open line and n on a closed one,
// whose end is its start. A line of length 0 or a spacing of 0 or less gives none. More than
// MAX_ITEMS footprints throw std::invalid_argument.
GeometryList _place_along(const Geometry& line, double spacing, double r, bool closed);

// Footprints with one on every corner: the line is split at its corners (vertices turning by
// more than corner_deg; an open line's two ends always count) into sides, and each side of
// length L gets m = max(1, ceil_count(L / pitch)) footprints L / m apart from its start
// corner, its end corner left to the next side; an open line gets one more at its end. A
// closed line (at least 4 coordinates ending on the first) starts at its first corner and
// follows its direction; without any corner it goes to _place_along. A pitch of 0 where a
// side must be divided throws std::domain_error before any footprint is made; a negative
// pitch puts one module on every corner. More than MAX_ITEMS footprints throw
// std::invalid_argument.
GeometryList _place_by_sides(const Geometry& ln, double pitch, double r, double corner_deg = 20.0);

struct LedOptions {
  double module = 10.0;               // footprint diameter, and the extra spacing
  double spacing = 30.0;              // along a guide; the pitch is spacing + extra
  std::string method = "contour";     // "outline", "parallel", or any other text for contour
  double rows = 1.0;                  // contour rows per direction; truncated, at least 1
  double row_spacing = 30.0;          // contour: step between rows, plus extra
  double first_margin = 15.0;         // contour: offset of the first row
  std::string direction = "inside";   // "outside", "both", or any other text for inside
  double copies = 2.0;                // parallel: stacked copies; truncated, at least 1
  double copy_spacing = 30.0;         // parallel: step upward between copies, plus extra
  bool add_module_to_spacing = true;  // extra = module (clear gaps) or 0 (centre distances)
  std::string corner = "mitre";       // join of the contour offsets; unknown names give round
};

struct LedLayout {
  GeometryList guides;  // closed lines, shape by shape
  GeometryList diodes;  // footprints, guide by guide (_place_by_sides order)
};

// Guides per part, then footprints along each with _place_by_sides at pitch spacing + extra
// and radius module / 2:
//  - "outline": every ring of the part (_rings) as a closed line;
//  - "parallel": every ring and copies − 1 copies of it stacked upward k · (copy_spacing +
//    extra) apart, a ring's copies together;
//  - any other method: rows at first_margin, then first_margin + (k − 1) · (row_spacing +
//    extra), each inward then outward as `direction` asks, the rings of each offset (mitre
//    limit 5). An offset the geometry layer refuses (a distance that is not finite among
//    them) is passed over, and an empty one gives no guide.
// A contour side whose rows shrink the part more and more stops at its first empty row (no
// deeper one can hold anything). More than MAX_ITEMS rows, copies, guides or footprints over
// the whole call throw std::invalid_argument, and before anything is made where the arguments
// tell: the guides of rings and copies, the contour rows that grow a part (a guide each),
// and every footprint (planned with its guide, counted before the first is made). A pitch of
// 0 on a guide with a corner throws std::domain_error.
LedLayout led(const GeometryList& parts, const LedOptions& options = {});

}  // namespace kd_tools
