#pragma once

// Eyelets (grommets) for banners: positions along the edges of a rectangle around the artwork
// or evenly along any outline, hem band lines, and drawable marks at given positions.

#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct EyeletPointsOptions {
  double edge_offset = 20.0;         // distance of the eyelet rectangle from the parts' bounds
  double max_dist_h = 300.0;         // spacing step along the bottom and top edges (auto)
  double max_dist_v = 300.0;         // spacing step along the left and right edges (auto)
  double count_h = 4.0;              // positions per horizontal edge without auto; truncated
  double count_v = 3.0;              // positions per vertical edge without auto; truncated
  bool auto_ = true;                 // counts from the spacing steps
  bool corners_only = false;         // the four corners alone
  std::string direction = "inside";  // "outside": rectangle and bands outside the bounds
  bool band = false;                 // hem band lines
  double band_width = 100.0;         // distance of the first band line from the bounds
  bool double_band = false;          // with band: a second one at twice band_width
};

struct EyeletPoints {
  std::vector<Coord> pts;  // bottom and top pairs left to right, then left and right pairs
  GeometryList lines;      // band lines: closed, counter-clockwise from the lower-right corner
};

// Eyelet positions on the rectangle `edge_offset` inside (or outside) the bounds of all parts,
// nh per horizontal and nv per vertical edge, corners included: with auto and a step above 0,
// floor(length / step + 1e-9) + 1, else the truncated fixed count, at least 2 either way. The
// band lines lie band_width (and 2 · band_width) inside or outside the bounds themselves. No
// parts with bounds, or more than MAX_ITEMS positions, throw std::invalid_argument.
EyeletPoints eyelet_points(const GeometryList& parts, const EyeletPointsOptions& options = {});

// Positions at equal spacing along every polygon ring of the parts (_rings order), each ring
// from its first point in its own direction: n = ceil_count(L / distance) of them, at least
// one, L / n apart, the end point not repeated. A distance of 0 or less gives each ring's
// first point. More than MAX_ITEMS positions throw std::invalid_argument.
std::vector<Coord> points_along(const GeometryList& parts, double distance);

struct EyeletMarks {
  GeometryList polys;  // circles ("Grommet", "Grommet + cross") or boxes ("Rectangle")
  GeometryList lines;  // crosses ("Cross", "Grommet + cross"): horizontal, then vertical
};

// Marks at every position: a circle of diameter `size` (16 segments per quarter), a box `size`
// wide and `rect_h` high centred on it, or a cross of two lines `cross_size` long. Any other
// kind gives nothing.
EyeletMarks eyelet_marks(const std::vector<Coord>& points, std::string_view kind, double size,
                         double rect_h, double cross_size);

}  // namespace kd_tools
