#pragma once

// Rows of holes laid across parts at the heights of their nodes (sharp corners), inside the
// parts shrunk by the tool.

#include <string>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// The node heights of the parts' rings (_rings order), ascending and thinned: every vertex of
// a ring of at most four points, and every vertex turning by more than corner_deg (_turn_at,
// the unsigned change between the edge directions), gives its y; a ring without a
// node gives its middle height. A height is kept only when it lies more than tol above the
// last height kept.
std::vector<double> _nodes_y(const GeometryList& parts, double tol = 1e-06,
                             double corner_deg = 10.0);

// The x extent of one line.
struct Span {
  double xa = 0.0;
  double xb = 0.0;
  friend bool operator==(const Span&, const Span&) = default;
};

// One span per line string inside geom (_as_lines; points and polygons give none), sorted by
// xa, then xb.
std::vector<Span> _seg_x_pairs(const Geometry& geom);

struct ExtendNodesOptions {
  double tool = 3.0;             // |tool| shrinks the parts; the row lines reach tool past them
  double hole_size = 3.0;        // hole diameter, and the least distance between rows
  double gap = 10.0;             // hole pitch along a span
  long long max_holes = 20;      // most holes in one span
  double add_length = 0.0;       // held back at each end of a span
  bool distribute = true;        // spread over the usable length; false: pitch gap, centred
  std::string corner = "round";  // join of the shrinking; unknown names give round
};

// Holes (discs of diameter hole_size) in rows at the node heights of the parts
// (_nodes_y with tol max(hole_size, 1e-6)), across the spans where each row line meets the
// union of the parts shrunk by |tool| (a part whose shrinking fails is passed over). Per
// span of width w with usable length u = w − 2 · add_length: none when w ≤ 0; one centred
// hole when u < gap or max_holes is 1 or less; else n = min(round_int((u + 1e-5) / gap),
// max_holes − 1) and, when n ≥ 1, n + 1 holes: from xa + add_length at (u + 1e-5) / n apart
// with distribute, else gap apart centred in the span (which may overhang it by half a gap).
// A gap of 0 that a span must be divided by throws std::domain_error; more than MAX_ITEMS
// holes throw std::invalid_argument.
GeometryList extend_nodes(const GeometryList& parts, const ExtendNodesOptions& options = {});

}  // namespace kd_tools
