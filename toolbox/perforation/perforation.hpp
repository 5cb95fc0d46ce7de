#pragma once

// Perforation patterns. One header per group of tools in this folder; include the one you use:
//   vent_pattern.hpp      the vent pattern tool: holes, bands along rail lines, cracks
//   hole_placement.hpp    candidate centres made into holes under the controls, with a web kept
//   vent_centers.hpp      candidate hole centres of the point-by-point layouts
//   rail_lines.hpp        lines parallel to a rail, for the "path" and "flow lines" layouts
//   vent_holes.hpp        hole shapes, their radius profiles and holes morphed between two shapes
//   vent_profiles.hpp     the process-wide cache of the radius profiles
//   vent_controls.hpp     field controls and their evaluation at a point
//   drawing_controls.hpp  controls made from a drawing's cut-outs and outlines
//   image_field.hpp       a picture read as a hole-size factor
//   support.hpp           small routines the tools share
