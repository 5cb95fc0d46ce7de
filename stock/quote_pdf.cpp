#include "stock/quote_pdf.hpp"

#include <ctime>

#include "common/local_time.hpp"
#include "common/numbers.hpp"
#include "platform/pdf.hpp"

namespace twk_stock {

namespace {

using platform::PdfDocument;
using platform::TextStyle;

// Layout in fractions of the page, x from the left edge and y from the bottom edge.
constexpr double COL_NUMBER = 0.08;
constexpr double COL_NAME = 0.13;
constexpr double COL_PIECES = 0.58;
constexpr double COL_UNIT = 0.68;
constexpr double COL_TOTAL = 0.84;
constexpr double PAGE_RIGHT = 1.0;  // where the last column ends
constexpr double HEADER_Y = 0.88;
constexpr double ROW_STEP = 0.022;
constexpr double LOWEST_ROW = 0.2;      // a row below this starts a new page
constexpr double NEXT_PAGE_Y = 0.93;    // first row of a continuation page
constexpr double LINE_STEP = 0.018;     // calculation lines
constexpr std::size_t NAME_CHARS = 44;  // at most; the font decides how many fit

const TextStyle REGULAR{.size = 10};
const TextStyle BOLD{.size = 10, .bold = true};

// Writes at a position given in fractions of the page.
void put(PdfDocument& doc, double fx, double fy, const std::string& text, const TextStyle& style) {
  platform::PageSize page = doc.page_size();
  doc.text({fx * page.width, fy * page.height}, text, style);
}

// A column from its start to the next one's, in points.
platform::Column column(const PdfDocument& doc, double from, double to) {
  double width = doc.page_size().width;
  return {from * width, to * width};
}

std::string money(double amount, const Rates& rates) {
  return common::strprintf("%.2f %s", amount, rates.currency.c_str());
}

}  // namespace

void write_quote_pdf(const Quote& q, const Rates& rates, const std::filesystem::path& path,
                     const std::string& title, const std::string& customer) {
  const TextStyle grey_date{.size = 10, .colour = platform::hex_colour("#555")};
  const TextStyle grey_small{.size = 7.5, .colour = platform::hex_colour("#555")};
  const TextStyle total_style{.size = 13, .bold = true};

  PdfDocument doc(path);
  doc.begin_page(platform::A4_PORTRAIT);
  put(doc, 0.08, 0.95, title, {.size = 20, .bold = true});
  const std::string date = common::local_time_text("%Y-%m-%d");
  put(doc, 0.08, 0.925, customer.empty() ? date : date + "   ·   " + customer, grey_date);
  double y = HEADER_Y;
  put(doc, COL_NUMBER, y, "#", BOLD);
  put(doc, COL_NAME, y, "Part", BOLD);
  put(doc, COL_PIECES, y, "Qty", BOLD);
  put(doc, COL_UNIT, y, "Unit price", BOLD);
  put(doc, COL_TOTAL, y, "Total", BOLD);

  for (const QuoteRow& row : q.rows) {
    y -= ROW_STEP;
    if (y < LOWEST_ROW) {
      doc.begin_page(platform::A4_PORTRAIT);
      y = NEXT_PAGE_Y;
    }
    // Nothing may reach into the next column: a name is cut to what fits, and a figure too wide
    // is written smaller.
    const double base = y * doc.page_size().height;
    platform::table_figure(doc, column(doc, COL_NUMBER, COL_NAME), base,
                           std::to_string(row.number), REGULAR);
    platform::table_name(doc, column(doc, COL_NAME, COL_PIECES), base, row.name, REGULAR,
                         NAME_CHARS);
    platform::table_figure(doc, column(doc, COL_PIECES, COL_UNIT), base,
                           std::to_string(row.pieces), REGULAR);
    platform::table_figure(doc, column(doc, COL_UNIT, COL_TOTAL), base,
                           money(row.unit_price, rates), REGULAR);
    platform::table_figure(doc, column(doc, COL_TOTAL, PAGE_RIGHT), base,
                           money(row.total, rates), REGULAR);
  }

  y -= 0.04;
  put(doc, COL_PIECES, y, "Total", total_style);
  platform::table_figure(doc, column(doc, COL_TOTAL, PAGE_RIGHT), y * doc.page_size().height,
                         money(q.total, rates), total_style);
  // The calculation lines stay with the total, however low they come.
  y -= 0.05;
  for (const std::string& line : q.lines) {
    put(doc, 0.08, y, line, grey_small);
    y -= LINE_STEP;
  }
  doc.close();
}

}  // namespace twk_stock
