#pragma once

// The toolbox's vocabulary: choice lists offered to callers, default price lists and the
// constants the tools take their defaults from. Compile-time constants, read from any thread.

#include <array>
#include <string_view>

namespace kd_tools {

// Densities in g/cm³, the unit of material_weight's `density`; offered to callers as a choice
// list, first entry first.
struct Material {
  std::string_view name;
  double density;
};
inline constexpr std::array<Material, 16> MATERIALS{{
    {"Acrylic (PMMA)", 1.19},
    {"PVC foam board", 0.55},
    {"Polycarbonate", 1.2},
    {"PET-G", 1.27},
    {"Aluminium", 2.7},
    {"Steel", 7.85},
    {"Stainless steel", 7.9},
    {"Brass", 8.5},
    {"Copper", 8.96},
    {"Silver 925", 10.36},
    {"Gold 585", 13.0},
    {"Gold 750", 15.5},
    {"Gold 999", 19.3},
    {"MDF", 0.75},
    {"Plywood (birch)", 0.65},
    {"Acrylic liquid / resin", 1.1},
}};

// Rhinestone sizes by ascending stone diameter (mm); the default size table of the rhinestone
// tools.
struct StoneSize {
  std::string_view name;
  double diameter;
};
inline constexpr std::array<StoneSize, 7> RH_SIZES{{
    {"SS6", 2.0},
    {"SS8", 2.4},
    {"SS10", 2.8},
    {"SS12", 3.0},
    {"SS16", 3.9},
    {"SS20", 4.7},
    {"SS30", 6.4},
}};

// Stamp kinds of stamp_shape, as a choice list.
inline constexpr std::array<std::string_view, 5> STAMPS{"Circle", "Star", "Square", "Hexagon",
                                                        "Triangle"};

// Hole shapes of the vent pattern; a second shape not listed here is dropped.
inline constexpr std::array<std::string_view, 8> VENT_SHAPES{
    "Circle", "Hexagon", "Square", "Rounded square", "Diamond", "Slot", "Triangle", "Star"};

// Hole layouts of the vent pattern, as a choice list.
inline constexpr std::array<std::string_view, 10> VENT_LAYOUTS{
    "grid",  "staggered", "random", "sunflower", "spiral",
    "rings", "outline",   "path",   "cracks",    "flow lines"};

// The sign quote's starting price lists, in the input format of its parsers: one entry per
// line, no line feed after the last. Materials: name; price; unit (sheet WxH, m2 or m);
// waste %.
inline constexpr std::string_view SQ_MATERIALS =
    "Acrylic opal 3 mm; 120; sheet 2050x3050; 18\n"
    "Acrylic opal 5 mm; 230; sheet 2050x3050; 18\n"
    "PVC 3 mm; 45; sheet 2050x3050; 15\n"
    "PVC 5 mm; 70; sheet 2050x3050; 15\n"
    "Aluminium composite 3 mm; 85; sheet 1500x3050; 15\n"
    "Aluminium return 60 mm; 3.5; m; 10\n"
    "Aluminium return 100 mm; 5; m; 10\n"
    "PVC return strip; 1.6; m; 12\n"
    "Translucent vinyl; 9; m2; 20\n"
    "Opaque vinyl; 5; m2; 20";

// Works: name; rate; per letter, m2, m or job.
inline constexpr std::string_view SQ_WORKS =
    "Letter assembly; 9; per letter\n"
    "LED mounting and wiring; 28; per m2\n"
    "Return bending; 1.2; per m\n"
    "Edge finishing; 0.7; per m\n"
    "Packing; 18; per job";

// Cutting-cost factors by lower-case fragment of a material name; the first fragment found
// wins, so the order matters ("composite" before "alumin").
struct CutCoef {
  std::string_view fragment;
  double factor;
};
inline constexpr std::array<CutCoef, 7> SQ_CUT_COEF{{
    {"acryl", 1.35},
    {"plexi", 1.35},
    {"composite", 1.6},
    {"acm", 1.6},
    {"dibond", 1.6},
    {"alumin", 2.2},
    {"pet", 1.15},
}};

// Drawing repair tolerances: node snapping (mm), gap closing (mm), seam joining (mm), and how
// much better the best candidate must be than the next one to be taken without doubt.
inline constexpr double AF_NODE_TOL = 0.01;
inline constexpr double AF_GAP_TOL = 0.5;
inline constexpr double AF_SEAM_TOL = 2.0;
inline constexpr double AF_AMBIGUITY = 2.0;

// Segments per half circle of a snake-cut arc.
inline constexpr int SNAKE_ARC_PTS = 64;

}  // namespace kd_tools
