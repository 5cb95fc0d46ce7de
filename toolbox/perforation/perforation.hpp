#pragma once

// Perforation patterns. One header per group of tools in this folder; include the one you use:
//   vent_holes.hpp     hole shapes, their radius profiles and holes morphed between two shapes
//   vent_profiles.hpp  the process-wide cache of the radius profiles
//   rail_lines.hpp     lines parallel to a rail, for the "path" and "flow lines" layouts
//   vent_centers.hpp   candidate hole centres of the point-by-point layouts
//   vent_controls.hpp  field controls and their evaluation at a point
//   support.hpp        small routines the tools share
