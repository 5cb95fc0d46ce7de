#pragma once

// Snake cutting: small round and rectangular parts standing in rows are cut as a few
// continuous paths, one pen-down per row instead of one per part.

#include <cstddef>
#include <optional>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

// ---- Shape tests and building blocks ------------------------------------------------------------

struct SnakeCircle {
  double cx = 0.0;
  double cy = 0.0;
  double r = 0.0;
};

// A hole-free Polygon whose bounding box is square within 2 % of its width and whose area is
// within 3 % of the circle of radius (w + h) / 4: the centre of its box and that radius.
// Anything else gives nothing; a null geometry throws std::invalid_argument.
std::optional<SnakeCircle> _snake_circle(const Geometry& g);

// A hole-free Polygon of positive width and height that fills at least 99.5 % of its bounding
// box (small notches and corner radii pass, a turned rectangle does not): its bounds.
// Anything else gives nothing; a null geometry throws std::invalid_argument.
std::optional<Bounds> _snake_rect(const Geometry& g);

// Segments per half circle of a snake-cut arc.
inline constexpr int SNAKE_ARC_PTS = 64;

// SNAKE_ARC_PTS + 1 points of the upper (top) or lower half of a circle, from its left end
// (cx - r, cy) to its right end, or the reverse when !left_to_right. The ends come from the
// same formula as the other points and are not snapped.
geo::Coords _half_arc(double cx, double cy, double r, bool top, bool left_to_right);

// A rectangle of the caller's, `id` handed back untouched when it stays alone.
struct RectEntry {
  std::size_t id = 0;
  Bounds b;
};

struct RectRows {
  GeometryList out;               // one closed path per chain of two or more rectangles
  std::vector<std::size_t> lone;  // ids that no path covers, in processing order
  long long n = 0;                // number of paths, the size of `out`
};

// Groups rectangles into rows (bottom and top within tol of the row's first rectangle), splits
// each row into chains of neighbours whose gap lies in [-tol, max_gap], and gives each chain of
// two or more one closed path over the tops and back along the common bottom line. A chain
// whose path touches `blocked` is left alone whole.
RectRows _rect_rows(const std::vector<RectEntry>& rect, double max_gap, const Geometry& blocked,
                    double tol = 0.05);

// ---- The tool -----------------------------------------------------------------------------------

struct SnakeCutOptions {
  double max_gap = 3.0;   // largest gap (mm) that still joins two neighbours
  double row_tol = 0.25;  // height tolerance of a circle row, a fraction of its first radius
};

// Replaces rows of circles by closed paths over their tops and back under their bottoms, and
// two or more rectangles either by their merged shared edges (a clean grid) or by row paths.
// Report keys, in order: "lines" (LineStrings), "used" and "left" (part indices, ascending),
// "circles", "rects", "runs", "pen_before", "pen_after" (integers), "len_before",
// "len_after" (mm). A null part throws std::invalid_argument; any other part that is neither
// circle nor rectangle is left.
ToolReport snake_cut(const GeometryList& parts, const SnakeCutOptions& options = {});

}  // namespace kd_tools
