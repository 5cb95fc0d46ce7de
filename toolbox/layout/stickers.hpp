#pragma once

// Stickers: the cut contour around a sticker's artwork, and a sheet of sticker copies with
// their contours and crop marks.

#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct StickerContourOptions {
  std::string source = "outer";  // "outer", "rect", or any other text: grown outline
  double offset = 2.0;           // how far a made contour lies outside the artwork
};

struct StickerContour {
  Geometry contour;                // null when none was found or made
  std::optional<long long> index;  // "outer": the position of the recognised part
};

// The cut contour of one sticker. "outer" recognises the part of largest area (the first among
// equal ones; at least two parts with area needed) as the contour when, with its holes filled
// and grown by 0.01 mm, it contains the union of all other parts with area: the part itself
// comes back with its index. "rect" is the bounds of the union of all non-empty parts grown by
// `offset` (negative shrinks); parts that are all empty give none. Any other source grows that
// union by max(0, offset) with round joins and fills the holes. In "outer" a largest part that
// is a collection with a member other than a polygon throws std::invalid_argument.
StickerContour sticker_contour(const GeometryList& parts,
                               const StickerContourOptions& options = {});

struct StickerSheetOptions {
  double sheet_w = 1000.0;
  double sheet_h = 700.0;
  double gap = 3.0;      // between neighbouring copies
  long long copies = 0;  // above 0: at most this many copies
  std::string mark_shape = "L";
  double mark_size = 10.0;
  double mark_gap = 5.0;
};

struct StickerSheet {
  std::vector<AffineMatrix> xforms;  // per copy, the map of the block filling
  GeometryList art;                  // per copy the parts, then the contour when there is one
  GeometryList contours;             // per copy the contour; empty without one
  GeometryList mark_lines;           // crop marks around all copies
  GeometryList marks;
  long long count = 0;  // the number of copies
  std::string info;     // the block filling's "block %.0f x %.0f"
};

// Fills the sheet less a strip of mark_size + mark_gap along every edge (at least 1 x 1 mm)
// with copies of the parts and their contour (a null contour: the parts alone), in the
// coordinates of the artwork from the lower-left corner of its bounds, and puts crop marks
// around all copies. No copy that fits gives empty lists and no marks. No parts with bounds
// and no contour throw std::invalid_argument.
StickerSheet sticker_sheet(const GeometryList& parts, const Geometry& contour,
                           const StickerSheetOptions& options = {});

}  // namespace kd_tools
