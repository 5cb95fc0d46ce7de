/*
 * Copies or cuts up a list of parts treated as one rigid group. The three public functions are
 * independent of each other, keep no state between calls and start by measuring the group's common
 * box. From that box they derive a grid of cell offsets, pitches or tile borders, check the
 * resulting item count, and only then build geometry by translating or clipping. fill_block takes
 * its grid from detail::plan, which works on plain extents and so can be run again with width and
 * height swapped; slice_sheets takes its grid from sheets_along and borders.
 */
#include "toolbox/layout/copies.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/numbers.hpp"
#include "toolbox/layout/support.hpp"

namespace kd_tools {

using detail::count_product;
using detail::each_part;

// ---- Block filling ----------------------------------------------------------------------------

namespace detail {

// A row or column counts its gaps only between copies, so the last one needs no gap after it. With
// 30 x 20 copies, gap 5 and a 100 x 50 block, columns end at 30, 65 and 100 and rows at 20 and 45,
// giving 6 cells. Staggered, the second row starts at 17.5 and holds only two copies, giving 5.
std::vector<Coord> plan(double w, double h, double block_w, double block_h, double gap,
                        bool staggered) {
  const double dx = w + gap;
  const double dy = h + gap;
  const double tol = 1e-06;
  std::vector<Coord> cells;
  // Rows repeat with a period of one row, two when staggered: once a whole period is empty,
  // every later row is too, so the walk may stop there.
  const int period = staggered ? 2 : 1;
  int empty_rows = 0;
  for (long long r = 0;
       static_cast<double>(r + 1) * h + static_cast<double>(r) * gap <= block_h + tol; ++r) {
    const double sh = staggered && r % 2 == 1 ? dx / 2.0 : 0.0;
    const std::size_t before = cells.size();
    for (long long c = 0;
         sh + static_cast<double>(c + 1) * w + static_cast<double>(c) * gap <= block_w + tol; ++c) {
      // Tested inside the loop, so it fires only once a copy is known to fit; a block too small
      // for one copy yields an empty plan whatever the pitch.
      if (dx <= 0.0 || dy <= 0.0)
        throw std::invalid_argument("fill_block: the pitch (size + gap) must be above 0, not " +
                                    common::repr_float(dx <= 0.0 ? dx : dy));
      cells.push_back({sh + static_cast<double>(c) * dx, static_cast<double>(r) * dy});
      // Checked per cell, so an oversized block stops while the list grows, not after it has
      // filled memory.
      check_items(static_cast<long long>(cells.size()), "fill_block");
    }
    empty_rows = cells.size() == before ? empty_rows + 1 : 0;
    // Also ends the walk when no copy fits across and the row pitch is 0 or less, where the row
    // condition alone could stay true forever.
    if (empty_rows == period) break;
  }
  return cells;
}

}  // namespace detail

BlockFill fill_block(const GeometryList& parts, double block_w, double block_h,
                     const FillBlockOptions& options) {
  const Bounds b = _overall_bounds(parts);
  const double w = b.x1 - b.x0;
  const double h = b.y1 - b.y0;
  auto plan = [&](double pw, double ph) {
    return detail::plan(pw, ph, block_w, block_h, options.gap, options.staggered);
  };
  std::vector<Coord> cells = plan(w, h);
  bool turned = false;
  if (options.two_dirs) {
    std::vector<Coord> alt = plan(h, w);
    // Strictly more, so on a tie the group stays unturned.
    if (alt.size() > cells.size()) {
      cells = std::move(alt);
      turned = true;
    }
  }
  // Trimming from the end keeps the bottom rows; 0 or a negative number sets no limit.
  if (options.copies > 0 && static_cast<std::size_t>(options.copies) < cells.size())
    cells.resize(static_cast<std::size_t>(options.copies));
  const auto n_cells = static_cast<long long>(cells.size());
  check_items(count_product(n_cells, static_cast<long long>(parts.size())), "fill_block");
  if (options.cross > 0.0) check_items(count_product(n_cells, 4), "fill_block");

  const Coord corner{b.x0, b.y0};
  const GeometryList src =
      turned ? each_part(parts, [&](const Geometry& g) { return geo::rotate(g, 90.0, corner); })
             : parts;
  // Turning about the lower-left corner swings the group to the left of it: the box then starts at
  // b.x0 - h, so the first cell needs a shift of h to the right. Measuring the turned parts again
  // supplies that shift through sb.
  const Bounds sb = turned ? _overall_bounds(src) : b;
  const double W = turned ? h : w;
  const double H = turned ? w : h;
  const double half = options.cross / 2.0;

  BlockFill result;
  result.out.reserve(cells.size() * parts.size());
  for (const Coord& cell : cells) {
    const double ox = b.x0 + cell.x;
    const double oy = b.y0 + cell.y;
    const double tx = ox - sb.x0;
    const double ty = oy - sb.y0;
    for (const Geometry& g : src)
      result.out.push_back(g.is_null() ? g : geo::translate(g, tx, ty));
    if (options.cross > 0.0) {
      for (Coord c : {Coord{ox, oy}, Coord{ox + W, oy + H}}) {
        result.marks.push_back(geo::line_string({{c.x - half, c.y}, {c.x + half, c.y}}));
        result.marks.push_back(geo::line_string({{c.x, c.y - half}, {c.x, c.y + half}}));
      }
    }
  }
  result.info = turned ? "turned 90°" : common::strprintf("block %.0f x %.0f", block_w, block_h);
  if (options.with_xforms) {
    std::vector<AffineMatrix>& xf = result.xf.emplace();
    for (const Coord& cell : cells) {
      // The same shift as in the copy loop above, so each map matches the copy of its cell.
      const double tx = (b.x0 + cell.x) - sb.x0;
      const double ty = (b.y0 + cell.y) - sb.y0;
      // The turn about the corner and the shift in one matrix: x' = -y + (b.x0 + b.y0) + tx, y' =
      // x + (b.y0 - b.x0) + ty. For a corner at (10, 5) the constants are 15 and -5, which leave
      // the corner in place before the shift.
      xf.push_back(turned
                       ? AffineMatrix{0.0, -1.0, 1.0, 0.0, (b.x0 + b.y0) + tx, (b.y0 - b.x0) + ty}
                       : AffineMatrix{1.0, 0.0, 0.0, 1.0, tx, ty});
    }
  }
  return result;
}

// ---- Step and repeat ------------------------------------------------------------------------

GeometryList multiply(const GeometryList& parts, const MultiplyOptions& options) {
  const Bounds b = _overall_bounds(parts);
  const double dx = (b.x1 - b.x0) + options.gap_x;
  const double dy = (b.y1 - b.y0) + options.gap_y;
  long long cols = std::max(1LL, trunc_int(options.columns));
  // n copies need n * dx - gap_x, hence the gap added to the media width: 95 wide with gap 5 on
  // 500 gives 505 / 100, so 5 columns taking 495. A pitch of 0 or less cannot be divided by and
  // leaves `columns` in force.
  if (options.fit_media && options.media_w > 0.0 && dx > 0.0)
    cols = std::max(1LL, floor_int((options.media_w + options.gap_x) / dx));
  const long long rows = std::max(1LL, trunc_int(options.rows));
  // Counts the full grid, including the first cell even when keep_original leaves it out.
  check_items(count_product(count_product(cols, rows), static_cast<long long>(parts.size())),
              "multiply");

  GeometryList out;
  for (long long r = 0; r < rows; ++r) {
    const double sx = options.row_shift * static_cast<double>(r);
    for (long long c = 0; c < cols; ++c) {
      if (r == 0 && c == 0 && !options.keep_original) continue;
      const double tx = static_cast<double>(c) * dx + sx;
      const double ty = static_cast<double>(r) * dy;
      if (tx == 0.0 && ty == 0.0) {
        out.insert(out.end(), parts.begin(), parts.end());
        continue;
      }
      for (const Geometry& g : parts)
        out.push_back(g.is_null() ? g : geo::translate(g, tx, ty));
    }
  }
  return out;
}

// ---- Sheet slicing ------------------------------------------------------------------------------

namespace {

// ceil((extent - 1e-9) / sheet), at least 1: whole sheets needed along one side.
long long sheets_along(double extent, double sheet) {
  if (sheet == 0.0) throw std::invalid_argument("slice_sheets: a sheet size of 0 in media mode");
  // The small allowance keeps rounding noise from adding a sheet: an extent a hair over 3000 on
  // 1500 sheets still gives 2.
  return std::max(1LL, trunc_int(std::ceil((extent - 1e-09) / sheet)));
}

// count + 1 borders from lo to hi: equal tiles, or whole sheets and a remainder at the end.
std::vector<double> borders(double lo, double hi, long long count, bool distribute, double sheet) {
  const double extent = hi - lo;
  const auto n = static_cast<double>(count);
  std::vector<double> at;
  for (long long i = 0; i < count; ++i) {
    const auto k = static_cast<double>(i);
    // For an extent of 3500, three tiles and 1500 sheets, equal tiles start at 0, 1166.67 and
    // 2333.33, whole sheets at 0, 1500 and 3000. In count mode the count is not derived from the
    // sheet, so the minimum keeps borders from passing the far edge.
    at.push_back(distribute ? lo + (k * extent) / n : lo + std::min(k * sheet, extent));
  }
  at.push_back(distribute ? lo + (n * extent) / n : hi);
  return at;
}

}  // namespace

SheetSlices slice_sheets(const GeometryList& parts, const SliceSheetsOptions& options) {
  const Bounds b = _overall_bounds(parts);
  const double W = b.x1 - b.x0;
  const double H = b.y1 - b.y0;
  SheetSlices result;
  // Leaves before W and H are used as divisors and before the sheet sizes are looked at.
  if (W <= 0.0 || H <= 0.0) return result;

  long long nc = 1;
  long long nr = 1;
  if (options.mode == "count") {
    nc = std::max(1LL, trunc_int(options.cols));
    const long long asked_rows = options.rows != 0.0 ? trunc_int(options.rows) : 0;
    // A design of 300 x 200 in 3 columns has tiles 100 wide, so 2 rows. A `rows` of 0.5 truncates
    // to 0 and takes this path too.
    nr = asked_rows > 0 ? asked_rows : std::max(1LL, round_int(H / (W / static_cast<double>(nc))));
  } else {
    nc = sheets_along(W, options.sheet_w);
    nr = sheets_along(H, options.sheet_h);
  }
  check_items(nc - 1 + nr - 1, "slice_sheets");
  if (options.make_pieces) check_items(count_product(nc, nr), "slice_sheets");

  const std::vector<double> xs = borders(b.x0, b.x1, nc, options.distribute, options.sheet_w);
  const std::vector<double> ys = borders(b.y0, b.y1, nr, options.distribute, options.sheet_h);
  for (long long i = 1; i < nc; ++i)
    result.cut_lines.push_back(geo::line_string({{xs[i], b.y0}, {xs[i], b.y1}}));
  for (long long j = 1; j < nr; ++j)
    result.cut_lines.push_back(geo::line_string({{b.x0, ys[j]}, {b.x1, ys[j]}}));
  if (!options.make_pieces) return result;

  GeometryList present;
  for (const Geometry& g : parts)
    if (!g.is_null()) present.push_back(g);
  // One union for the whole design, so a piece can hold material from several parts and
  // overlapping parts merge.
  const Geometry design = geo::unary_union(present);
  const double half = options.overlap / 2.0;
  for (long long i = 0; i < nc; ++i) {
    for (long long j = 0; j < nr; ++j) {
      // With an overlap of 10 and a seam at 1500, the left box ends at 1505 and the right one
      // starts at 1495.
      const Bounds box{i > 0 ? xs[i] - half : xs[0], j > 0 ? ys[j] - half : ys[0],
                       i < nc - 1 ? xs[i + 1] + half : xs[nc],
                       j < nr - 1 ? ys[j + 1] + half : ys[nr]};
      Geometry clip = geo::intersection(design, geo::box(box));
      // Skipped tiles leave no placeholder, so an index into pieces is not a tile number; boxes
      // skips the same tiles and stays in step.
      if (clip.is_empty()) continue;
      result.pieces.push_back(std::move(clip));
      if (options.with_boxes) result.boxes.push_back(box);
    }
  }
  return result;
}

}  // namespace kd_tools
