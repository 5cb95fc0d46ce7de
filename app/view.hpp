#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/records.hpp"
#include "geometry/geometry.hpp"

// The arithmetic of the layout view, kept apart from Tk: the sheet-to-canvas transform and its
// fitting, the zoom about the pointer, the grid of the parts overview and the shortening of
// part names for its labels.
namespace twk_app {

// The sheet-to-canvas transform of one sheet drawing: the canvas position of the sheet corner
// drawn top left (x = 0, y = W), pixels per mm with the zoom included, and the sheet width in
// mm. Sheet y points up, canvas y down.
struct Transform {
  double ox = 0.0, oy = 0.0, k = 1.0, W = 0.0;

  // Sheet mm to canvas pixels.
  geo::Point P(double x, double y) const { return {ox + x * k, oy + (W - y) * k}; }
  // Canvas pixels to sheet mm; the inverse of P.
  geo::Point to_mm(double sx, double sy) const { return {(sx - ox) / k, W - (sy - oy) / k}; }
};

// A canvas reports 1 × 1 before it is laid out; the view takes every side as at least this.
inline constexpr double MIN_CANVAS = 50.0;
// The narrowest the sheet label above the canvas gets, in pixels: room for a sheet's header
// without its warning ("Sheet 10 of 12 · 140 parts · 88.8 % used").
inline constexpr int MIN_SHEET_LABEL = 240;

inline constexpr double MIN_ZOOM = 1.0;
inline constexpr double MAX_ZOOM = 200.0;

// The length of a sheet as the view draws it: the sheet length, or on a roll the length used
// on that sheet, at least 1 mm.
double drawn_length(const twk_core::Settings& settings, const twk_core::Sheet& sheet);

// Whether a sheet of drawn length L and width W can be drawn at all; a width of 0 or less (or
// a size that is no number) has no scale, and the view shows the parts overview instead.
bool drawable(double L, double W);

// The transform that fits an L × W mm sheet into a cw × ch pixel canvas with 20 pixels to spare
// on each side along the tighter direction, magnified by `zoom` and shifted by `pan` pixels
// from the centred position. Canvas sides below MIN_CANVAS count as MIN_CANVAS.
Transform fit_sheet(double L, double W, double cw, double ch, double zoom,
                    std::pair<double, double> pan);

// The view after one wheel step at canvas point (x, y): the new zoom, and the pan that keeps the
// sheet point under the pointer where it is. A positive delta zooms in by 1.25, anything else
// out by 0.8, within [MIN_ZOOM, MAX_ZOOM]; back at MIN_ZOOM the sheet is centred again. None
// when the zoom is already at its limit in that direction.
struct ZoomStep {
  double zoom = 1.0;
  std::pair<double, double> pan{0.0, 0.0};
};
std::optional<ZoomStep> zoom_about(const Transform& xf, double zoom, int delta, double x,
                                   double y, double L, double cw, double ch);

// An angle in degrees reduced into [0, 360): -90 gives 270, 360 gives 0, and so does a tiny
// negative angle, whose sum with 360 rounds to 360.
double reduce_degrees(double angle);

// The smallest cell of the parts overview in which a thumbnail and its label can be read: the
// label keeps room for the row number, the quantity and a few characters of the name, and the
// thumbnail 60 pixels of height.
inline constexpr double MIN_CELL_W = 120.0;
inline constexpr double MIN_CELL_H = 100.0;

// The grid of the parts overview: n thumbnails in a cw × ch canvas (sides at least
// MIN_CANVAS), columns following the canvas's aspect ratio, a 10-pixel border around it. Cells
// are never narrower than MIN_CELL_W (fewer columns instead) nor lower than MIN_CELL_H; rows
// that then do not fit the canvas's height are scrolled to.
struct Grid {
  int cols = 1;
  int rows = 1;
  double cell_w = 0.0;
  double cell_h = 0.0;

  // The height of the whole grid with its border.
  double height() const { return 20 + rows * cell_h; }
};
Grid overview_grid(std::size_t n, double cw, double ch);

// The names without what all of them share at the front and at the back, cut at a separator
// (SEPS) so that words stay whole, and stripped of separators at both ends. A name that would
// come out empty stays as it is. Fewer than two names come back unchanged. Lengths count
// characters, not bytes.
std::vector<std::string> short_names(const std::vector<std::string>& names);

// Width of a text in pixels.
using Measure = std::function<double(std::string_view)>;

// `text` itself when it fits `width` pixels; otherwise as many of its characters as fit with
// "…" in the middle (the head getting the odd one), or "…" alone when none fit. Assumes that
// keeping more characters never makes the text narrower.
std::string elide(std::string_view text, const Measure& measure, double width);

}  // namespace twk_app
