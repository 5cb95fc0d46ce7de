#pragma once

// Decoration and rhinestone templates. One header per group of tools in this folder; include
// the one you use:
//   rhinestones.hpp        rhinestone templates (outline rows, staggered, square, concentric
//                          and dense fills)
//   rhinestone_fit.hpp     stroke width, rows and best stone size; filler sizes
//   dense_stones.hpp       dense multi-size packing of one polygon
//   concentric_stones.hpp  rows parallel to the outline
//   stone_spacing.hpp      the spacing test of placed stone centres
//   discs.hpp              centre-and-radius stones and their circle polygons
//   support.hpp            small routines the tools share
