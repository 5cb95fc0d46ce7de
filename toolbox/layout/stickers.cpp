/*
 * Finds or makes the cut contour of one sticker, then repeats artwork and contour over a sheet. A
 * contour is either a part that already encloses the others or new geometry built from the union
 * of the parts. The two public functions share no state: the contour of the first, null included,
 * can be handed to the second, which treats it as one more part of the unit being copied.
 */
#include "toolbox/layout/stickers.hpp"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "toolbox/layout/copies.hpp"
#include "toolbox/layout/marks.hpp"
#include "toolbox/layout/support.hpp"

namespace kd_tools {

using geo::Kind;

namespace {

// The polygon bounded by a polygon's exterior ring.
Geometry filled(const Geometry& poly) {
  return geo::polygon(poly.exterior_ring());
}

// A part with its holes filled: a polygon, or every member of a multi-polygon or collection
// of polygons filled and united.
Geometry filled_outline(const Geometry& part) {
  if (part.kind() == Kind::polygon) return filled(part);
  GeometryList pieces;
  for (const Geometry& m : part.members()) {
    if (m.kind() != Kind::polygon)
      throw std::invalid_argument("sticker_contour: the largest part holds a " +
                                  std::string(m.kind_name()) + ", which has no outline");
    pieces.push_back(filled(m));
  }
  return geo::unary_union(pieces);
}

StickerContour outer_contour(const GeometryList& parts) {
  std::vector<std::size_t> with_area;
  // Positions are collected rather than geometries, so the index handed back still counts the
  // nulls and lines skipped here.
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!parts[i].is_null() && parts[i].area() > 0.0) with_area.push_back(i);
  if (with_area.size() < 2) return {};
  std::size_t chosen = with_area.front();
  for (std::size_t i : with_area)
    if (parts[i].area() > parts[chosen].area()) chosen = i;

  GeometryList rest;
  for (std::size_t i : with_area)
    if (i != chosen) rest.push_back(parts[i]);
  // The growth is a tolerance: with an outline ending at x = 100, a part reaching 100.005 still
  // passes and one reaching 101 does not.
  const Geometry grown = geo::buffer(filled_outline(parts[chosen]), 0.01);
  if (!geo::contains(grown, geo::unary_union(rest))) return {};
  return {parts[chosen], static_cast<long long>(chosen)};
}

}  // namespace

StickerContour sticker_contour(const GeometryList& parts, const StickerContourOptions& options) {
  if (options.source == "outer") return outer_contour(parts);

  GeometryList present;
  for (const Geometry& g : parts)
    if (detail::has_bounds(g)) present.push_back(g);
  const Geometry all = geo::unary_union(present);
  const double off = options.offset;
  if (options.source == "rect") {
    if (all.is_empty()) return {};
    const Bounds b = all.bounds();
    return {geo::box(b.x0 - off, b.y0 - off, b.x1 + off, b.y1 + off), std::nullopt};
  }
  GeometryList outlines;
  // Filling can make one outline cover another that lay in its hole, so the filled pieces are
  // united once more below.
  for (const Geometry& poly : _as_polys(geo::buffer(all, std::max(0.0, off))))
    outlines.push_back(filled(poly));
  return {geo::unary_union(outlines), std::nullopt};
}

StickerSheet sticker_sheet(const GeometryList& parts, const Geometry& contour,
                           const StickerSheetOptions& options) {
  const double margin = options.mark_size + options.mark_gap;
  GeometryList unit = parts;
  // The contour goes last, so with two parts the contour of copy k is art[3k + 2]. Being in the
  // unit, it also counts towards the spacing of copies.
  if (!contour.is_null()) unit.push_back(contour);
  // With the defaults the margin is 15, leaving 970 x 670; a 20 mm sheet would give -10, hence the
  // floor of 1.
  const double block_w = std::max(1.0, options.sheet_w - 2 * margin);
  const double block_h = std::max(1.0, options.sheet_h - 2 * margin);
  BlockFill fill = fill_block(unit, block_w, block_h,
                              {.gap = options.gap, .copies = options.copies, .with_xforms = true});

  StickerSheet sheet;
  sheet.xforms = std::move(*fill.xf);
  sheet.art = std::move(fill.out);
  if (!contour.is_null())
    for (const AffineMatrix& m : sheet.xforms)
      sheet.contours.push_back(geo::affine_transform(contour, m));
  GeometryList copies = sheet.art;
  copies.insert(copies.end(), sheet.contours.begin(), sheet.contours.end());
  if (!copies.empty()) {
    CropMarks crop = cropmarks(
        copies, {.size = options.mark_size, .gap = options.mark_gap, .shape = options.mark_shape});
    sheet.mark_lines = std::move(crop.lines);
    sheet.marks = std::move(crop.marks);
  }
  // Counted from the maps, as art holds several entries per copy.
  sheet.count = static_cast<long long>(sheet.xforms.size());
  sheet.info = std::move(fill.info);
  return sheet;
}

}  // namespace kd_tools
