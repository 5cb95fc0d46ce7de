#pragma once

// Decoration and rhinestone templates. One header per group of tools in this folder; include
// the one you use:
//   rhinestones.hpp        rhinestone templates (outline rows, staggered, square, concentric
//                          and dense fills)
//   rhinestone_fit.hpp     stroke width, rows and best stone size; filler sizes
//   dense_stones.hpp       dense multi-size packing of one polygon
//   concentric_stones.hpp  rows parallel to the outline
//   stone_spacing.hpp      the spacing test of placed stone centres
//   stamps.hpp             stamp shapes and the matrix that makes a user shape a stamp
//   circle_fill.hpp        filling shapes with circles of several sizes
//   tessellation.hpp       square, triangle, hexagon and Voronoi cells; lattice cut-outs
//   placement.hpp          matrices onto targets, along a rail and scattered at random
//   shadows.hpp            wall and floor shadows
//   discs.hpp              centre-and-radius circles and their polygons
//   cell_grid.hpp          items filed by square cells, for nearby searches
//   support.hpp            small routines the tools share
