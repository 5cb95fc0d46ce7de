#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/part.hpp"
#include "engine/records.hpp"
#include "geometry/geometry.hpp"
#include "platform/pdf.hpp"

// The PDF report of a nesting job: A4 portrait pages with the job's figures and the table of
// part types, then one A4 landscape page per sheet with a drawing of its numbered parts.
namespace twk_export {

// Writes the report to `path`, replacing the file only once the whole document is written.
// Errors of the writer or the geometry reach the caller; no partial file is left.
void write_pdf(const twk_core::Result& result, const std::vector<twk_core::Part>& parts,
               const std::filesystem::path& path, const std::string& title = "Nesting report");

// A rectangle of the page, given in fractions of the page's width and height from its lower-left
// corner, drawn into in data units (mm) at one scale for both axes: the data limits fill the
// rectangle as far as that scale allows and sit centred in it.
class DrawingArea {
 public:
  DrawingArea(platform::PdfDocument& doc, double x, double y, double width, double height);

  // The data range to show; a range of no extent is widened to 1 mm about its middle.
  void set_limits(double x0, double x1, double y0, double y1);

  void rectangle(double x0, double y0, double x1, double y1, const std::string& fill,
                 const std::string& edge, double edge_width);
  // A closed ring, filled and edged.
  void polygon(const geo::Coords& ring, const std::string& fill, const std::string& edge,
               double edge_width);
  // Text centred on (x, y) horizontally and vertically.
  void text(double x, double y, const std::string& utf8, double size, const std::string& colour);

  platform::PdfPoint at(double x, double y) const;

 private:
  platform::PdfDocument& doc_;
  double left_, bottom_, width_, height_;  // in points
  double scale_ = 1.0, x_off_ = 0.0, y_off_ = 0.0;
};

// Draws sheet `sh` (from 0) of `result` into `ax`: the sheet, every part with its holes in the
// sheet's colour, and each part's number in the parts list on a point inside its material.
void _draw_sheet(DrawingArea& ax, const twk_core::Result& result, std::size_t sh);

}  // namespace twk_export
