#pragma once

// Arranging parts on the sheet: aligning, resizing, shadows and isometric views, grids,
// nesting outlines and clusters, rectangle packing, part lists, block filling, eyelet points,
// puzzles, intersections, height and length bands, print marks, number spots, stickers, step
// and repeat, sheet slicing. One header per group of tools in this folder; include the one
// you use.
