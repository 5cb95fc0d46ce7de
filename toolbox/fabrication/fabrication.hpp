#pragma once

// Production geometry for signs and panels. One header per group of tools in this folder;
// include the one you use:
//   finger_joints.hpp  _fj_polygon and its helpers (_ring_pts, _signed_area, _fj_corners,
//                      _fj_edge_trims)
//   panels.hpp         slat_boxes, door_panel
//   cassettes.hpp      cassette, _slot, cassette_pro
//   bending.hpp        bend_allowance, unfold, edgeroll
