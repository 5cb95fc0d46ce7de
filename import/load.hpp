#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/ordered_map.hpp"
#include "engine/part.hpp"
#include "import/dxf_rings.hpp"

// The import's entry: a DXF or SVG drawing read into parts with holes, with notes for the user.
namespace twk_dxf {

// The engine declares the part record; the import fills it.
using twk_core::Part;

// Rings wider than this (mm) make the drawing's own units suspect.
inline constexpr double MAX_PART = 20000.0;

// The unit choices a caller may pass to load, with millimetres per drawing unit; "auto" (none)
// keeps the drawing's own units.
extern const common::OrderedMap<std::string, std::optional<double>> UNIT_NAMES;

struct Loaded {
  std::vector<Part> parts;
  std::vector<std::string> notes;  // findings for the user, in a fixed order
};

// Reads a ".dxf" or ".svg" drawing (extension in any case) into one part per closed outer
// contour, lowest first (then leftmost), each moved so that its box starts at (0, 0) and named
// after the file ("bracket", or "bracket-1", "bracket-2" ... when there are several).
// `units` (a key of UNIT_NAMES; anything else counts as "auto") overrides the units a DXF
// drawing declares; layers named in `skip_layers` (any case) are left out of a DXF drawing.
// A drawing without closed shapes is no error: it gives no parts and a note saying so. A
// damaged DXF drawing is read as far as it can be, with a note that parts may be missing.
// Throws std::runtime_error for another file type; errors of the readers pass through.
Loaded load(const std::string& path, const std::string& units = "auto",
            const std::vector<std::string>& skip_layers = {});

namespace detail {
// load with a budget of points other than MAX_POINTS.
Loaded load(const std::string& path, const std::string& units,
            const std::vector<std::string>& skip_layers, std::size_t max_points);
}  // namespace detail

// Entities of one layer that the import can use, and those it always ignores.
struct LayerCount {
  int usable = 0;
  int ignored = 0;
  friend bool operator==(const LayerCount&, const LayerCount&) = default;
};

// The entities of each layer of a DXF drawing (names as the drawing writes them, in the order
// they first come up, block content counted under the layer it takes); empty for other files.
common::OrderedMap<std::string, LayerCount> layers(const std::string& path);

// The outlines of an SVG drawing's shapes as rings in millimetres, each exterior followed by
// its holes, first point repeated at the end; no open paths, nothing skipped, unit factor 1.
DxfRings _rings_from_svg(const std::string& path);

}  // namespace twk_dxf
