#pragma once

// Tessellation: square, triangle, hexagon and relaxed Voronoi cells over a region, and lattice
// cut-outs made from them.

#include <string>
#include <string_view>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// The cells of `pattern` over the bounds (x0, y0, x1, y1) of `region`, not clipped to it:
//   "square"    squares of side cell from (x0, y0), row by row from the bottom, left to right,
//               while the running corner is below x1 and y1 (each a box, counter-clockwise
//               from its corner of greatest x and least y);
//   "triangle"  rows of height cell·√3/2 from y0 - h while below y1 + h, odd rows shifted by
//               cell/2, each step of cell from x0 - cell (+ shift) while below x1 + cell giving
//               an upward then a downward triangle of side cell;
//   "voronoi"   max(4, area / cell²) seeds drawn from common::Random(seed) (x then y, uniform
//               over the bounds, kept when strictly inside the region, at most 50 draws per
//               seed), moved twice to the centroids of their cells clipped to the region (when
//               at least 4 clips are not empty), then the cells of their Voronoi diagram over
//               the bounds grown by one cell, in the order GEOS gives them;
//   any other   flat-topped hexagons measuring cell across their flats, columns 1.5·R apart
//               from x0 - R while below x1 + R (R = cell/√3), odd columns cell/2 higher, each
//               column from y0 - cell while below y1 + cell, vertices from the right-hand corner
//               counter-clockwise.
// Coordinates advance by repeated addition. An empty region gives no cell, and so does a
// Voronoi region that no seed lands in. A cell that is not a positive finite number, or a step
// too small to advance the coordinates, throws std::invalid_argument before any cell is made,
// as does a lattice or seed count above MAX_ITEMS.
GeometryList _tess_cells(const Geometry& region, std::string_view pattern, double cell,
                         long long seed);

struct TessellateOptions {
  std::string pattern = "hex";  // passed to _tess_cells: "square", "triangle", "voronoi", else
                                // hexagons
  double cell = 30.0;           // cell size
  double web = 4.0;             // material left between neighbouring openings
  double border = 10.0;         // solid frame along each part's outline; 0 or less: none
  double radius = 0.0;          // above 0: corners of the openings rounded to this radius
  long long seed = 1;           // seeds of the Voronoi pattern, afresh for every part
  double min_frac = 0.2;        // least share of a full cell an opening piece must keep
};

// The openings that turn each part into a lattice: per part, the cells of _tess_cells over the
// part shrunk by border, each shrunk by web/2 with mitre joins, clipped to the shrunk part and,
// with a radius, opened by it (in and out with round joins); every polygon piece whose area is
// at least min_frac of a full cell (the first cell's area; a Voronoi piece's own cell's) and
// above 1 mm² is an opening. Ordered by part, cell and piece. A cell that is not a positive
// finite number throws std::invalid_argument, whatever the parts.
GeometryList tessellate(const GeometryList& parts, const TessellateOptions& options = {});

}  // namespace kd_tools
