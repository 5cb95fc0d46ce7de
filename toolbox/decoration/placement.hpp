#pragma once

// Placement matrices: the transforms that put a design onto targets, along a rail or at random
// places. The tools hand back AffineMatrix values (x' = a·x + b·y + xoff, y' = d·x + e·y + yoff)
// for the caller to apply; random_scatter also returns the copies.

#include <string>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

// Scales by k and turns by ang degrees counter-clockwise about (cx, cy), then moves (cx, cy)
// onto (px, py): with c = cos·k and s = sin·k (unsnapped), (c, -s, s, c, px - (c·cx - s·cy),
// py - (s·cx + c·cy)).
AffineMatrix _rot_move(double cx, double cy, double ang, double k, double px, double py);

struct ReplacePlanOptions {
  std::string size = "keep";        // "fit": scaled evenly into the target's bounds;
                                    // "stretch": scaled to them in x and y; else unscaled
  std::string angle_mode = "keep";  // "set": turned by angle; "random": by a random angle;
                                    // else not turned
  double angle = 0.0;               // degrees, for "set"
  long long seed = 1;
};

// One matrix per target, in order, that puts `master` onto the target: scaled about the
// centre of its bounds as `size` says (from the unturned bounds; a master without width or
// height counts 1e-9 of it), turned as angle_mode says, its bounds' centre on the target's.
// A turned copy is moved once more so that its own bounds are centred on the target's. Every
// target draws one uniform(0, 360) from common::Random(seed), whatever the mode, so target i
// always gets the i-th draw. An empty or null master or target throws std::invalid_argument
// naming it.
std::vector<AffineMatrix> replace_plan(const Geometry& master, const GeometryList& targets,
                                       const ReplacePlanOptions& options = {});

struct AlongPathOptions {
  std::string spacing = "center";  // "gap": spacing between the items' extents, else between
                                   // their centres
  std::string rotate = "none";     // "path": along the rail's direction; "random"; else none
  double step = 0.0;               // above 0 the fixed spacing, else spread over the rail
  long long seed = 1;
};

struct PathPlacement {
  std::vector<AffineMatrix> mats;  // one per item, in input order
  ToolReport report;               // "placed", "fits", "length"
};

// Lines the items up along `rail` (a line string or ring; closed when it is a closed simple
// ring) in the order their centroids project onto it (stable), each item's width being the x
// extent of its bounds. Centre spacing puts centre k at k·step, or spreads the centres from the
// rail's start to its end (closed: n equal steps round it; a single item at the start); "gap"
// spacing puts the first centre half its width from the start and leaves `step` (or the rail
// length left over by the widths, shared out: by n on a closed rail, n - 1 on an open one)
// between neighbours. A position beyond the rail wraps round a closed rail (modulo taking the
// divisor's sign) and stops at the end of an open one. Each matrix moves the centre of the
// item's bounds onto its point, turned by the rail's direction over ±0.5 mm ("path"), by a
// uniform(0, 360) per item in rail order ("random") or not at all.
// Report: "placed" (items), "fits" (the last centre within the length + 1e-6), "length". No
// items, or a rail without length, gives no matrix and {"placed": 0, "fits": true}. An empty
// or null item throws std::invalid_argument naming its index.
PathPlacement along_path(const GeometryList& items, const Geometry& rail,
                         const AlongPathOptions& options = {});

struct RandomScatterOptions {
  long long count = 50;   // copies wanted
  double width = 1000.0;  // the copies' centres fall in a box this size centred on the design
  double height = 1000.0;
  bool rotate = true;  // a random turn per copy
  bool scale = true;   // a random scale between min_scale and max_scale per copy
  double min_scale = 0.5;
  double max_scale = 1.5;
  bool no_overlap = false;  // throw away copies that meet the design or another copy
  double gap = 0.0;         // clearance of the overlap test: every outline grown by gap / 2
  long long seed = 1;
};

struct Scatter {
  std::vector<AffineMatrix> mats;  // per copy, in the order they were accepted
  GeometryList copies;             // the union of the parts through each matrix
};

// Strews copies of the union of `parts` around it: per try the draws scale, angle, x and y
// (scale and angle only when asked for) from common::Random(seed), thrown-away tries included.
// Without no_overlap every try is a copy (count tries); with it a copy whose outline grown by
// gap/2 meets (touching counts) the design's or an earlier copy's is thrown away, and at most
// max(200, min(20000, 60·count)) tries are made. An empty union gives nothing and draws
// nothing; more than MAX_ITEMS copies throws std::invalid_argument.
Scatter random_scatter(const GeometryList& parts, const RandomScatterOptions& options = {});

}  // namespace kd_tools
