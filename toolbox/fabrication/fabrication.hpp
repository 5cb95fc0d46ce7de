#pragma once

// Production geometry for signs and panels. One header per group of tools in this folder;
// include the one you use:
//   finger_joints.hpp  fingerjoint, _fj_polygon and its helpers (_ring_pts, _signed_area,
//                      _fj_corners, _fj_edge_trims)
//   panels.hpp         slat_boxes, door_panel
//   cassettes.hpp      cassette, _slot, cassette_pro
//   bending.hpp        bend_allowance, unfold, edgeroll
//   return_strips.hpp  return_strips
//   polylines.hpp      _fillet_line, _split_even
//   neon.hpp           neon_pro, neon, _total_tube_length, _seg_min_x
//   annotations.hpp    dimension_lines, part_frames
//   color_layers.hpp   color_layers, smart_trim, _without_thin
//   holes.hpp          mount_holes, eyelets
//   led.hpp            led, _place_by_sides, _place_along
//   node_holes.hpp     extend_nodes, _nodes_y, _seg_x_pairs
//   weeding.hpp        weeding
