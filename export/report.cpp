#include "export/report.hpp"

#include <algorithm>
#include <ctime>

#include "common/local_time.hpp"
#include "common/numbers.hpp"
#include "export/summary.hpp"

namespace twk_export {

namespace {

using platform::PdfDocument;
using platform::PdfPoint;
using platform::TextStyle;

constexpr std::size_t NAME_CHARS = 48;
// Where the table's columns start, and last the page's right edge, where the last one ends.
constexpr double COLUMNS[] = {0.08, 0.13, 0.55, 0.75, 0.85, 1.0};

// Text at page fractions, anchored at the left end of its baseline.
void page_text(PdfDocument& doc, double x, double y, const std::string& text, double size,
               bool bold = false, const char* colour = "#000") {
  platform::PageSize page = doc.page_size();
  doc.text({x * page.width, y * page.height}, text,
           TextStyle{size, bold, platform::hex_colour(colour)});
}

platform::Column column(const PdfDocument& doc, std::size_t c) {
  double width = doc.page_size().width;
  return {COLUMNS[c] * width, COLUMNS[c + 1] * width};
}

// A name is cut where the font says it would reach the next column: a fixed number of
// characters is either too short for narrow letters or too long for capitals.
void table_row(PdfDocument& doc, double y, const PartRow& row) {
  const double base = y * doc.page_size().height;
  const TextStyle plain{.size = 9, .colour = platform::hex_colour("#000")};
  const TextStyle placed{.size = 9, .colour = platform::hex_colour(row.placed < row.qty ? "#c00" : "#000")};
  platform::table_figure(doc, column(doc, 0), base, std::to_string(row.number), plain);
  platform::table_name(doc, column(doc, 1), base, row.name, plain, NAME_CHARS);
  platform::table_figure(doc, column(doc, 2), base, row.size, plain);
  platform::table_figure(doc, column(doc, 3), base, std::to_string(row.qty), plain);
  platform::table_figure(doc, column(doc, 4), base, std::to_string(row.placed), placed);
}

// The summary pages. The y positions come from repeated subtraction, as the page counts depend
// on it: 32 rows on the first page (31 with the offcut line), 44 on every further page.
void summary_pages(PdfDocument& doc, const Summary& s, const std::string& title) {
  doc.begin_page(platform::A4_PORTRAIT);
  page_text(doc, 0.08, 0.95, title, 18, true);
  page_text(doc, 0.08, 0.925, "Tarnwick Nest · " + common::local_time_text("%Y-%m-%d %H:%M"), 9, false, "#666");
  double y = 0.88;
  for (const InfoLine& line : s.info) {
    page_text(doc, 0.08, y, line.label, 10, false, "#555");
    page_text(doc, 0.4, y, line.text, 10, true);
    y -= 0.022;
  }
  y -= 0.02;
  const char* headers[] = {"#", "Part", "Size, mm", "Qty", "Placed"};
  for (std::size_t c = 0; c < 5; ++c)
    page_text(doc, COLUMNS[c], y, headers[c], 9, true);
  for (const PartRow& row : s.rows) {
    y -= 0.02;
    if (y < 0.05) {
      doc.begin_page(platform::A4_PORTRAIT);  // finishes the page before
      y = 0.93;
    }
    table_row(doc, y, row);
  }
  doc.end_page();
}

double sheet_length(const twk_core::Result& result, const twk_core::Sheet& sheet) {
  return result.settings.sheet_length > 0.0 ? result.settings.sheet_length : sheet.used_length;
}

void sheet_page(PdfDocument& doc, const twk_core::Result& result, std::size_t k) {
  const twk_core::Sheet& sheet = result.sheets[k];
  doc.begin_page(platform::A4_LANDSCAPE);
  DrawingArea ax(doc, 0.04, 0.06, 0.92, 0.84);
  _draw_sheet(ax, result, k);
  double area = 0.0;
  for (const twk_core::Placed& p : sheet.placed)
    area += p.geom.area();
  double sheet_area = sheet_length(result, sheet) * result.settings.sheet_width;
  double used = 100.0 * area / std::max(sheet_area, 1e-9);
  page_text(doc, 0.04, 0.94,
            common::strprintf("Sheet %zu of %zu · %zu parts · %.1f %% used", k + 1,
                              result.sheets.size(), sheet.placed.size(), used),
            13, true);
  doc.end_page();
}

}  // namespace

DrawingArea::DrawingArea(PdfDocument& doc, double x, double y, double width, double height)
    : doc_(doc) {
  platform::PageSize page = doc.page_size();
  left_ = x * page.width;
  bottom_ = y * page.height;
  width_ = width * page.width;
  height_ = height * page.height;
}

void DrawingArea::set_limits(double x0, double x1, double y0, double y1) {
  auto widen = [](double& lo, double& hi) {
    if (hi - lo > 0.0) return;
    double mid = (lo + hi) / 2.0;
    lo = mid - 0.5, hi = mid + 0.5;
  };
  widen(x0, x1);
  widen(y0, y1);
  scale_ = std::min(width_ / (x1 - x0), height_ / (y1 - y0));
  // Centre the data range in the area along the axis that has room to spare.
  x_off_ = left_ + (width_ - scale_ * (x1 - x0)) / 2.0 - scale_ * x0;
  y_off_ = bottom_ + (height_ - scale_ * (y1 - y0)) / 2.0 - scale_ * y0;
}

PdfPoint DrawingArea::at(double x, double y) const {
  return {x_off_ + scale_ * x, y_off_ + scale_ * y};
}

void DrawingArea::rectangle(double x0, double y0, double x1, double y1, const std::string& fill,
                            const std::string& edge, double edge_width) {
  doc_.rectangle(at(x0, y0), scale_ * (x1 - x0), scale_ * (y1 - y0), platform::hex_colour(fill),
                 platform::Stroke{platform::hex_colour(edge), edge_width});
}

void DrawingArea::polygon(const geo::Coords& ring, const std::string& fill, const std::string& edge,
                          double edge_width) {
  std::vector<PdfPoint> points;
  points.reserve(ring.size());
  for (const geo::Point& p : ring)
    points.push_back(at(p.x, p.y));
  doc_.polygon({points}, platform::hex_colour(fill),
               platform::Stroke{platform::hex_colour(edge), edge_width});
}

void DrawingArea::text(double x, double y, const std::string& utf8, double size,
                       const std::string& colour) {
  doc_.text(at(x, y), utf8, TextStyle{size, false, platform::hex_colour(colour)},
            platform::Anchor::centre);
}

void _draw_sheet(DrawingArea& ax, const twk_core::Result& result, std::size_t sh) {
  const twk_core::Sheet& sheet = result.sheets.at(sh);
  const double len = sheet_length(result, sheet);
  const double w = result.settings.sheet_width;
  ax.set_limits(-0.02 * len, 1.02 * len, -0.04 * w, 1.04 * w);
  const std::string sheet_colour = "#f4f6f8";
  ax.rectangle(0, 0, len, w, sheet_colour, "#5980a6", 1.2);
  for (const twk_core::Placed& p : sheet.placed) {
    ax.polygon(p.geom.exterior_ring().coords(), "#c7d3e3", "#2f5f9a", 0.6);
    for (const geo::Geometry& hole : p.geom.interior_rings())
      ax.polygon(hole.coords(), sheet_colour, "#2f5f9a", 0.6);
    geo::Point label = geo::point_on_surface(p.geom).xy();
    ax.text(label.x, label.y, std::to_string(p.part + 1), 6, "#1d1f20");
  }
}

void write_pdf(const twk_core::Result& result, const std::vector<twk_core::Part>& parts,
               const std::filesystem::path& path, const std::string& title) {
  Summary s = summary(result, parts);
  PdfDocument doc(path);  // dropped without close() on an error: the old file stays
  summary_pages(doc, s, title);
  for (std::size_t k = 0; k < result.sheets.size(); ++k)
    sheet_page(doc, result, k);
  doc.close();
}

}  // namespace twk_export
