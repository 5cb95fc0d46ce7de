#pragma once

// Hole placement: turns candidate centres into the holes of a pattern, under the field controls,
// and keeps a web of material between them.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/random.hpp"
#include "toolbox/core/core.hpp"
#include "toolbox/perforation/vent_centers.hpp"
#include "toolbox/perforation/vent_controls.hpp"

namespace kd_tools {

// Where a hole went: its centre after the controls moved it, its size and its angle (degrees).
struct VentSpot {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double a = 0.0;
  friend bool operator==(const VentSpot&, const VentSpot&) = default;
};

// The answer of the pattern tools: the holes and, entry for entry, their spots.
struct VentHoles {
  GeometryList holes;
  std::vector<VentSpot> spots;
};

// What place() reads: the settings of one vent_pattern call, fixed before the first centre.
struct PlaceContext {
  VentControls ctrls;
  Geometry region;       // centres and holes must lie in it
  double dropout = 0.0;  // above 0: holes near size (or spacing) controls may be dropped
  double size = 6.0;     // base hole size
  std::function<double(double, double)> size_mult = [](double, double) { return 1.0; };
  double noise = 0.0;    // above 0: random variation of the size
  bool lattice = false;  // a regular lattice: the size is capped by the local spacing
  std::string shape = "Circle";
  std::optional<std::string> shape2;  // the shape holes morph towards under "morph" controls
  double slot = 2.5;
  double pitch = 10.0;
  double web = 2.0;       // least material between holes; 0 or less: no crowding removal
  double ext = 1.0;       // how far a hole of size 1 reaches, for the size cap
  double min_size = 0.5;  // smallest size kept; its square is the smallest clipped area kept
  double hole_angle = 0.0;
  std::string turn = "fixed";     // "follow": plus the layout's direction; "random"; else nothing
  std::optional<Geometry> stamp;  // every hole a scaled, turned copy of it
  double sw = 1.0;                // the stamp's larger bounds side
  double scx = 0.0;               // the centre of the stamp's bounds
  double scy = 0.0;
  std::string fit = "whole";  // "whole": only holes wholly inside; else holes clipped to region
};

// The holes at the centres pts, in their order. Per centre: moved by _ctrl_warp; skipped unless
// strictly inside region; with dropout, near a size control (else a spacing control) whose
// least fade there is t, dropped when a draw in [0, 1) falls below dropout·(1 - t/2); size
// size·size_mult(x, y), with noise times 1 + noise·v for a draw v in [-1, 1); on a lattice
// (not for slots) at most (pitch·lm - web - 0.01) / ext; skipped below min_size; angle
// hole_angle (+ tang when following, + a draw in [0, 360) when random) + the controls' angle
// amount; outline the stamp scaled to w and turned about its bounds' centre, or the morph
// towards shape2 above an amount of 0.01, or the plain hole; then fitted (whole, or clipped and
// kept from min_size² up, one hole however many pieces). Draws come only from rnd, only as
// said, in that order. Last, with web > 0, a hole whose outline grown by web/2 - 1e-6 (6
// segments per quarter circle) meets that of an earlier hole still kept is removed.
VentHoles place(const PlaceContext& ctx, const std::vector<VentCenter>& pts, common::Random& rnd);

}  // namespace kd_tools
