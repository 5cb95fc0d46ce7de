#pragma once

// Contour editing and drawing repair, one header per group of tools; include the one you use:
//   outline.hpp       offset with dip closing, simplify
//   inspect.hpp       corner statistics, duplicate removal
//   linework.hpp      path joining, double-edge removal
//   centerline.hpp    centre lines of filled shapes
//   repair_plan.hpp   the drawing repair's records and planner
//   repair_apply.hpp  carrying out a repair plan, reopening closed sub-paths
//   corners.hpp       corner processing, fillet and chamfer of whole outlines
