#pragma once

// Copies of a whole design: filling a print block, step and repeat in a grid, and slicing a
// design too large for the media into tiles.

#include <optional>
#include <string>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// ---- Block filling ----------------------------------------------------------------------------

struct FillBlockOptions {
  double gap = 0.0;          // between neighbouring copies; none at the block edges
  long long copies = 0;      // above 0: only the first `copies` cells
  bool staggered = false;    // every odd row shifted right by half a column pitch
  bool two_dirs = false;     // also try the group turned by 90 degrees, keep the larger count
  double cross = 0.0;        // above 0: cross marks this long at two corners of every copy
  bool with_xforms = false;  // also hand back the map of every copy
};

struct BlockFill {
  GeometryList out;    // per cell in cell order, every part in list order
  GeometryList marks;  // per cell: lower-left horizontal and vertical, upper-right ditto
  std::string info;    // "block %.0f x %.0f" of the block size, or "turned 90°"
  // With with_xforms: per cell the map that takes the input parts onto that copy.
  std::optional<std::vector<AffineMatrix>> xf;
};

// Fills a block_w x block_h block, whose lower-left corner is that of the parts' common box
// (w x h), with copies of the whole list as one group: rows from the bottom up, copies left to
// right, pitches w + gap and h + gap, a copy fitting when its far edges lie within the block
// plus 1e-6 mm. With two_dirs the group turned 90 degrees counter-clockwise about that corner
// is used when it gives strictly more cells (before the `copies` cap). No parts with bounds
// throw std::invalid_argument; so does a pitch of 0 or less in an arrangement where a copy fits
// (its rows or columns would never end), and a block of more than MAX_ITEMS cells, copies or
// marks.
BlockFill fill_block(const GeometryList& parts, double block_w, double block_h,
                     const FillBlockOptions& options = {});

namespace detail {
// The cell offsets (from the block's corner) for copies of extents w x h, bottom row first.
std::vector<Coord> plan(double w, double h, double block_w, double block_h, double gap,
                        bool staggered);
}  // namespace detail

// ---- Step and repeat ------------------------------------------------------------------------

struct MultiplyOptions {
  double columns = 3.0;  // truncated, at least 1
  double rows = 2.0;     // truncated, at least 1
  double gap_x = 5.0;
  double gap_y = 5.0;
  double row_shift = 0.0;  // row r is shifted right by r · row_shift
  bool fit_media = false;  // columns from media_w instead of `columns`
  double media_w = 0.0;
  bool keep_original = true;  // include cell (0, 0), the parts where they are
};

// Repeats the whole list in a grid, pitches W + gap_x and H + gap_y of the common box W x H:
// cell (r, c) is moved by (c·dx + r·row_shift, r·dy). Rows first, then columns, then the parts
// in order. With fit_media, media_w > 0 and dx > 0 the column count is the most copies
// W + (n - 1)·gap_x that fit in media_w, at least one. A cell moved by (0, 0) holds the parts
// themselves. No parts with bounds, or more than MAX_ITEMS geometries, throw
// std::invalid_argument.
GeometryList multiply(const GeometryList& parts, const MultiplyOptions& options = {});

// ---- Sheet slicing ------------------------------------------------------------------------------

struct SliceSheetsOptions {
  std::string mode = "media";  // "count": columns from `cols`; anything else: from the sheet
  double sheet_w = 1500.0;
  double sheet_h = 1000.0;
  double cols = 2.0;       // "count" only; truncated, at least 1
  double rows = 0.0;       // "count" only; truncated, 0 or less: rows near square tiles
  double overlap = 10.0;   // shared by two pieces at an inner seam, half on either side
  bool distribute = true;  // equal tiles; false: whole sheets and a remainder at the far end
  bool make_pieces = false;
  bool with_boxes = false;
};

struct SheetSlices {
  GeometryList cut_lines;     // vertical seams left to right, then horizontal ones bottom up
  GeometryList pieces;        // the design clipped to each tile that it reaches
  std::vector<Bounds> boxes;  // with with_boxes: the clip box of each piece; else empty
};

// Tiles the common box W x H of the design. Media mode: ceil((W - 1e-9) / sheet_w) columns and
// likewise rows, at least one. Count mode: `cols` columns and `rows` rows, or rows of
// round(H / (W / cols)) (halves to even). Tiles are visited column by column, bottom up; a
// piece's box reaches overlap / 2 past every inner seam but stays on the design's bounds
// outside. A design without width or height gives empty lists. No parts with bounds, a zero
// sheet size in media mode, or more than MAX_ITEMS cut lines or tiles throw
// std::invalid_argument.
SheetSlices slice_sheets(const GeometryList& parts, const SliceSheetsOptions& options = {});

}  // namespace kd_tools
