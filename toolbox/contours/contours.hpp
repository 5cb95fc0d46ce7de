#pragma once

// Contour editing and drawing repair, one header per group of tools; include the one you use:
//   outline.hpp     offset with dip closing, simplify
//   inspect.hpp     corner statistics, duplicate removal
//   linework.hpp    path joining, double-edge removal
//   centerline.hpp  centre lines of filled shapes
