#pragma once

// The vent pattern tool: fills a panel with perforation holes, bands along rail lines, or
// cracked openings.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "toolbox/core/core.hpp"
#include "toolbox/perforation/hole_placement.hpp"
#include "toolbox/perforation/vent_centers.hpp"
#include "toolbox/perforation/vent_controls.hpp"

namespace kd_tools {

// Hole shapes of the vent pattern; a second shape not listed here is dropped.
inline constexpr std::array<std::string_view, 8> VENT_SHAPES{
    "Circle", "Hexagon", "Square", "Rounded square", "Diamond", "Slot", "Triangle", "Star"};

// Hole layouts of the vent pattern, as a choice list.
inline constexpr std::array<std::string_view, 10> VENT_LAYOUTS{
    "grid",  "staggered", "random", "sunflower", "spiral",
    "rings", "outline",   "path",   "cracks",    "flow lines"};

// A size factor at a drawing point, such as an ImageField.
using SizeField = std::function<double(double, double)>;

struct VentPatternOptions {
  std::string shape = "Circle";      // hole shape (VENT_SHAPES; any other name is a star)
  std::string layout = "staggered";  // VENT_LAYOUTS
  double size = 6.0;                 // hole size; nominal band width of "flow lines"
  double pitch = 10.0;               // centre spacing, line spacing, crack cell size; at least 0.1
  double angle = 0.0;                // turn of the layout (and of the generated "flow lines" rail)
  double border = 5.0;               // margin kept free along every edge, cut-outs included
  double web = 2.0;                  // least material between holes
  VentControls ctrls;                // field controls
  std::optional<Geometry> rail;      // guide line of "path" and "flow lines"
  std::string turn = "fixed";        // "follow" the layout, "random", else fixed
  double hole_angle = 0.0;
  double slot = 2.5;  // length over width of "Slot" holes
  long long seed = 1;
  std::optional<Geometry> stamp;  // a shape used as the hole instead of a named one
  std::string fit = "whole";      // "whole": holes wholly inside; else clipped to the region
  double min_size = 0.5;          // smallest hole size; pieces of area up to min_size² drop out
  bool even = true;               // fit lattices evenly (fit width, or the phase search)
  double noise = 0.0;             // random variation of the hole size
  double dropout = 0.0;           // random dropping of holes near size and spacing controls
  std::optional<std::string> shape2;  // second shape holes morph towards under the controls
  SizeField image;                    // a size factor such as an ImageField; empty: none
};

// The size factor at (x, y): the controls' combined size multiplier, times image(x, y) when
// there is an image (called after the controls).
double size_mult(const VentControls& ctrls, const SizeField& image, double x, double y);

// The best of sixteen lattice phases: try_phase for fy, then within it fx, in 0, 0.25, 0.5,
// 0.75; the most holes win, the phases with both fractions in {0, 0.5} counting 5 % more, and
// of equal scores the first tried.
VentHoles _best_phase(const std::function<VentHoles(VentPhase)>& try_phase);

// The holes of a perforation pattern over `parts` (the union of its entries of positive area),
// shrunk by border + 0.1 with mitre joins when border > 0; nothing when that leaves nothing.
//   "flow lines"  one band per line of _vent_lines_cover (rail: the given one, else a level line
//       across the region's middle turned by angle about its centroid), as wide as size ×
//       size_mult (at most pitch - web) at stations every max(0.5, pitch/4) or closer, pinched
//       to nothing where that is below min_size, clipped to the region;
//   "cracks"      Voronoi cells of _tess_cells(region, "voronoi", pitch, seed), each shrunk by
//       web/2 (mitre), scaled by its centroid's size factor when below 0.999, clipped;
//   any other layout: centres of _vent_centers placed by place(). "grid" and "staggered" on a
//       region whose polygons are not all nearly rectangles (outline over least-area rectangle
//       at most 0.95) with `even` try sixteen lattice phases and keep the one with most holes
//       (phases on halves count 5 % more; the first wins a tie); otherwise one placement with
//       the fit width w_top·ext when even.
// "path" without a rail is "staggered". Bands and cracks keep pieces of area above min_size²
// and have no spots. Every random draw comes from generators made from seed inside the call,
// so equal calls give equal holes in equal order.
VentHoles vent_pattern(const GeometryList& parts, const VentPatternOptions& options = {});

}  // namespace kd_tools
