#pragma once

// Arranging a set of parts as a whole: aligning and spreading them, scaling the set to a size,
// a displaced shadow copy with vertex connectors, and the isometric view of one box face.
// Every tool answers one geometry per input part, at its index; a null part stays null.

#include <optional>
#include <string>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct AlignOptions {
  std::string mode = "center-h";
};

// Moves every part along one axis against the box around all parts: "left", "right",
// "center-h" (centres on the box's vertical centre line), "bottom", "top", "middle-v"; or
// spreads their centres evenly between the outermost ones, "distribute-h" and "distribute-v"
// (parts ordered by centre, ties in input order; two parts or fewer stay). Any other mode
// moves nothing. An empty geometry has no bounds: it neither widens the box nor takes a place
// in the spread, and comes back unmoved.
GeometryList align(const GeometryList& parts, const AlignOptions& options = {});

struct SetSizeOptions {
  double target_w = 0.0;  // wanted width; 0 or less: not given
  double target_h = 0.0;  // wanted height; 0 or less: not given
  bool keep_aspect = true;
};

struct Resized {
  GeometryList out;
  double width = 0.0;   // W x sx
  double height = 0.0;  // H x sy
  double sx = 1.0;
  double sy = 1.0;
};

// Scales all parts about the lower-left corner of their common box (W x H) to the targets.
// With keep_aspect one factor serves both axes: the smaller of the given ones, 1 when none is
// given; without it an axis without a target keeps factor 1. A box without width or height
// scales nothing and reports (parts, W, H, 1, 1); no parts give ({}, 0, 0, 1, 1). Parts none
// of which has bounds throw std::invalid_argument.
Resized set_size(const GeometryList& parts, const SetSizeOptions& options = {});

struct ShadowExtrudeOptions {
  double dx = 15.0;
  double dy = -15.0;
  std::string mode = "extrude";  // any other text: no connectors
};

struct ShadowExtrusion {
  GeometryList base;        // the parts, unmoved
  GeometryList copy;        // the parts moved by (dx, dy)
  GeometryList connectors;  // two-point lines from each ring coordinate to its moved twin
};

// A displaced copy of the parts and, in "extrude" mode, one connector per stored coordinate
// of every polygon ring (_rings order, the closing coordinate included, so a ring of m corners
// gives m + 1). Lines and points get a copy but no connectors.
ShadowExtrusion shadow_extrude(const GeometryList& parts, const ShadowExtrudeOptions& options = {});

struct IsometricOptions {
  std::string face = "top";     // "top", "left" or "right"; any other text: "top"
  std::optional<Coord> origin;  // fixed point; absent: lower-left corner of all parts' bounds
};

// Maps the parts onto one face of an isometric box: receding axes at 30 degrees, every axis
// shortened to 0.82. With c = 0.82 cos 30° and s = 0.82 sin 30°, (x, y) relative to the origin
// goes to "top" (c x - c y, s x + s y), "left" (c x, -s x + 0.82 y), "right" (c x, s x + 0.82 y).
// No parts and no origin throw std::invalid_argument (no bounds).
GeometryList isometric(const GeometryList& parts, const IsometricOptions& options = {});

}  // namespace kd_tools
