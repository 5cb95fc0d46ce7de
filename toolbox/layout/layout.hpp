#pragma once

// Arranging parts on the sheet: aligning, resizing, shadows and isometric views, grids,
// nesting outlines and clusters, rectangle packing, part lists, block filling, eyelet points,
// puzzles, intersections, height and length bands, print marks, number spots, stickers, step
// and repeat, sheet slicing. One header per group of tools in this folder; include the one
// you use:
//   arrange.hpp    align, set_size, shadow_extrude, isometric
//   grids.hpp      grid, puzzle, divide_shape
//   clusters.hpp   nest_outline, cluster_parts
//   rect_pack.hpp  rect_pack
//   part_list.hpp  parse_part_list, layout_part_list
//   copies.hpp     fill_block, multiply, slice_sheets
//   eyelets.hpp    eyelet_points, points_along, eyelet_marks
//   marks.hpp      aas_marks, cropmarks, number_spots
//   stickers.hpp   sticker_contour, sticker_sheet
//   checks.hpp     intersections, separate_by_height, separate_by_length
