#include "stock/quote_pdf.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <map>

#include "common/numbers.hpp"
#include "common/test_support.hpp"
#include "platform/pdf.hpp"
#include "platform/pdf_testing.hpp"

namespace twk_stock {
namespace {

namespace fs = std::filesystem;
using common::TempDir;
using platform::testing::pdf_pages;
using platform::testing::pdf_text;
using platform::testing::pdf_words;
using platform::testing::PdfWord;

constexpr double W = platform::A4_PORTRAIT.width;
constexpr double H = platform::A4_PORTRAIT.height;

// A quote of `n` rows named Row01, Row02, ... with a unit price of 12.5.
Quote quote_of(int n) {
  Quote q;
  for (int i = 1; i <= n; ++i)
    q.rows.push_back({i, common::strprintf("Row%02d", i), 2, 12.5, 25.0});
  q.total = 25.0 * n + 10;
  q.lines = {
      "Material: 94.20 kg (2 whole sheet(s), 2 mm, 7.85 g/cm³) × 1.20 €/kg + 15 % = 130.00 €",
      "Cutting: 50.00 m at 3000 mm/min + 50 pierces × 1 s = 17.5 min × 60.00 €/h + 20 % "
      "= 21.00 €",
      "Setup: 10.00 €"};
  return q;
}

// Whether a word starts at x and has its baseline at y, both fractions of the page from its
// lower-left corner. pdftotext boxes run from the font's ascent to its descent around the
// baseline, and they count y from the top.
bool stands_at(const PdfWord& w, double x, double y) {
  double baseline = H - y * H;
  return std::abs(w.x0 - x * W) < 1.0 && w.y0 < baseline && baseline < w.y1;
}

// Whether a word of that text stands at (x, y) on the page.
bool shown_at(const std::vector<PdfWord>& words, const std::string& text, int page, double x,
              double y) {
  return std::any_of(words.begin(), words.end(), [&](const PdfWord& w) {
    return w.text == text && w.page == page && stands_at(w, x, y);
  });
}

// The first word of that text on the page, in pdftotext's reading order.
const PdfWord* find_word(const std::vector<PdfWord>& words, const std::string& text, int page) {
  for (const PdfWord& w : words)
    if (w.text == text && w.page == page) return &w;
  return nullptr;
}

std::string today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

TEST(QuotePdf, RowsRunOverPages) {
  struct Case {
    int rows;
    std::vector<int> per_page;
  };
  const Case cases[] = {{0, {0}}, {30, {30}}, {31, {30, 1}}, {65, {30, 34, 1}}};
  for (const Case& c : cases) {
    TempDir dir;
    fs::path path = dir / "quote.pdf";
    write_quote_pdf(quote_of(c.rows), Rates{}, path);
    ASSERT_EQ(pdf_pages(path), static_cast<int>(c.per_page.size())) << c.rows;
    std::map<int, int> rows;
    for (const PdfWord& w : pdf_words(path))
      if (w.text.starts_with("Row")) ++rows[w.page];
    for (std::size_t p = 0; p < c.per_page.size(); ++p)
      EXPECT_EQ(rows[static_cast<int>(p) + 1], c.per_page[p]) << c.rows << " rows, page " << p + 1;
  }
}

TEST(QuotePdf, FirstPageLayout) {
  TempDir dir;
  fs::path path = dir / "quote.pdf";
  Quote q = quote_of(30);
  const std::string cut = std::string(43, 'i') + "Y";  // narrow letters: the name stays one word
  q.rows[1].name = cut + std::string(16, 'j');
  write_quote_pdf(q, Rates{}, path, "Offer 17");
  auto words = pdf_words(path);

  EXPECT_TRUE(shown_at(words, "Offer", 1, 0.08, 0.95));
  EXPECT_TRUE(shown_at(words, today(), 1, 0.08, 0.925));
  EXPECT_EQ(find_word(words, "·", 1), nullptr);  // no customer, no separator

  struct Cell {
    const char* text;
    double x, y;
  };
  const Cell cells[] = {
      {"#", 0.08, 0.88},     {"Part", 0.13, 0.88},       {"Qty", 0.58, 0.88},
      {"Unit", 0.68, 0.88},  {"1", 0.08, 0.858},         {"Row01", 0.13, 0.858},
      {"2", 0.58, 0.858},    {"12.50", 0.68, 0.858},     {"25.00", 0.84, 0.858},
      {"Row30", 0.13, 0.22}, {cut.c_str(), 0.13, 0.836},
  };
  for (const Cell& c : cells)
    EXPECT_TRUE(shown_at(words, c.text, 1, c.x, c.y)) << c.text;
  EXPECT_TRUE(shown_at(words, "Total", 1, 0.84, 0.88));
  EXPECT_TRUE(shown_at(words, "Total", 1, 0.58, 0.18));

  // Amounts carry two decimals and the currency sign after a blank.
  std::string text = pdf_text(path, 1);
  EXPECT_NE(text.find("12.50 €"), std::string::npos);
  EXPECT_EQ(text.find("Yj"), std::string::npos);
}

// 44 capitals are wider than the name column in the quote's font: a name is cut where it would
// reach the pieces column, and an amount too wide for its column is written smaller.
TEST(QuotePdf, NoCellOfTheTableReachesTheNextColumn) {
  TempDir dir;
  fs::path path = dir / "wide.pdf";
  Quote q = quote_of(4);
  q.rows[0].name = std::string(60, 'W');
  q.rows[1].name = "MOUNTING BRACKET " + std::string(40, 'M');
  q.rows[2].name = std::string(44, 'i') + "jjj";
  q.rows[3] = {4, "costly", 1000000, 123456789012.5, 123456789012345.0};
  q.total = 98765432109876.5;
  write_quote_pdf(q, Rates{}, path);

  std::vector<PdfWord> words = pdf_words(path);
  EXPECT_TRUE(platform::testing::words_over_columns(
                  words, 1, {0.08 * W, 0.13 * W, 0.58 * W, 0.68 * W, 0.84 * W, W},
                  platform::CELL_GAP)
                  .empty());
  std::vector<std::string> names;
  for (const PdfWord& w : words)
    if (w.page == 1 && std::abs(w.x0 - 0.13 * W) < 1.0)
      names.push_back(w.text);
  ASSERT_EQ(names.size(), 5u);  // the header and four rows
  EXPECT_GT(names[1].size(), 20u);
  EXPECT_LT(names[1].size(), 44u);
  EXPECT_EQ(names[1], std::string(names[1].size(), 'W'));
  EXPECT_EQ(names[2], "MOUNTING");
  EXPECT_EQ(names[3], std::string(44, 'i'));
  EXPECT_EQ(names[4], "costly");
  std::string text = pdf_text(path, 1);
  EXPECT_NE(text.find("123456789012.50 €"), std::string::npos) << text;
  EXPECT_NE(text.find("123456789012345.00 €"), std::string::npos);
  // The total stands below the last column and stays on the page too.
  const PdfWord* total = find_word(words, "98765432109876.50", 1);
  ASSERT_NE(total, nullptr);
  EXPECT_LT(total->x1, W - platform::CELL_GAP);
}

TEST(QuotePdf, TotalAndLinesFollowTheLastRow) {
  TempDir dir;
  fs::path path = dir / "quote.pdf";
  Quote q = quote_of(31);
  Rates rates;
  rates.currency = "CHF";
  write_quote_pdf(q, rates, path);
  auto words = pdf_words(path);

  EXPECT_TRUE(shown_at(words, "Row31", 2, 0.13, 0.93));
  EXPECT_EQ(find_word(words, "Part", 2), nullptr);  // no header on later pages
  EXPECT_TRUE(shown_at(words, "Total", 2, 0.58, 0.89));
  EXPECT_TRUE(shown_at(words, common::strprintf("%.2f", q.total), 2, 0.84, 0.89));
  EXPECT_TRUE(shown_at(words, "Material:", 2, 0.08, 0.84));
  EXPECT_TRUE(shown_at(words, "Setup:", 2, 0.08, 0.804));

  // The signs of the calculation lines come out as text.
  std::string text = pdf_text(path, 2);
  for (const std::string& line : q.lines)
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  EXPECT_NE(text.find(common::strprintf("%.2f CHF", q.total)), std::string::npos);
}

TEST(QuotePdf, EmptyQuoteAndCustomer) {
  TempDir dir;
  fs::path path = dir / "quote.pdf";
  Quote q;
  q.total = 10;
  write_quote_pdf(q, Rates{}, path, "Quote", "ACME Ltd");
  auto words = pdf_words(path);
  EXPECT_TRUE(shown_at(words, "Total", 1, 0.58, 0.84));
  EXPECT_TRUE(shown_at(words, "Qty", 1, 0.58, 0.88));

  const PdfWord* date = find_word(words, today(), 1);
  const PdfWord* dot = find_word(words, "·", 1);
  const PdfWord* name = find_word(words, "ACME", 1);
  ASSERT_TRUE(date && dot && name);
  // Three blanks on either side of the dot.
  EXPECT_GT(dot->x0 - date->x1, 6.0);
  EXPECT_GT(name->x0 - dot->x1, 6.0);
  EXPECT_NE(pdf_text(path).find("10.00 €"), std::string::npos);
}

TEST(QuotePdf, FailureReachesTheCaller) {
  TempDir dir;
  EXPECT_THROW(write_quote_pdf(quote_of(3), Rates{}, dir / "no" / "quote.pdf"), std::system_error);
}

}  // namespace
}  // namespace twk_stock
