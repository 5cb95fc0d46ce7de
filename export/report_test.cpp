#include "export/report.hpp"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>
#include <regex>

#include "common/files.hpp"
#include "common/test_support.hpp"
#include "platform/pdf_testing.hpp"

namespace twk_export {
namespace {

using platform::testing::pdf_pages;
using platform::testing::pdf_text;
using platform::testing::pdf_words;
using platform::testing::run_program;
using twk_core::Part;
using twk_core::Result;
using twk_core::Sheet;

std::vector<Part> part_types(int n) {
  std::vector<Part> parts;
  for (int k = 0; k < n; ++k)
    parts.push_back({"part" + std::to_string(k + 1), geo::box(0, 0, 100, 50), 1});
  return parts;
}

// `sheets` sheets of 3000 × 1500, each holding one 100 × 50 piece of part 0. The last sheet is
// used to its end unless `offcut`, so that the summary has no offcut line.
Result job(int sheets, bool offcut = false) {
  Result r;
  for (int k = 0; k < sheets; ++k) {
    Sheet s;
    s.placed.push_back({0, 0.0, geo::box(10, 10, 110, 60)});
    s.used_length = offcut ? 120 : 3000;
    r.sheets.push_back(s);
  }
  return r;
}

// One sheet of length × width holding `piece` of part `part`.
Result one_sheet(double length, double width, const geo::Geometry& piece, int part, double used) {
  Result r;
  r.settings.sheet_length = length;
  r.settings.sheet_width = width;
  r.sheets.push_back({{{part, 0.0, piece}}, used});
  return r;
}

std::vector<std::string> page_sizes(const std::filesystem::path& pdf, int pages) {
  std::string info = run_program({"pdfinfo", "-f", "1", "-l", std::to_string(pages), pdf.string()});
  std::vector<std::string> sizes;
  std::regex size("Page +\\d+ size: +([0-9.]+ x [0-9.]+) pts");
  for (std::sregex_iterator it(info.begin(), info.end(), size), end; it != end; ++it)
    sizes.push_back((*it)[1].str());
  return sizes;
}

TEST(WritePdf, SummaryPageThenOneLandscapePagePerSheet) {
  common::TempDir dir;
  write_pdf(job(3), part_types(5), dir / "r.pdf");
  ASSERT_EQ(pdf_pages(dir / "r.pdf"), 4);
  const std::string portrait = "595.44 x 841.68", landscape = "841.68 x 595.44";
  EXPECT_EQ(page_sizes(dir / "r.pdf", 4),
            (std::vector<std::string>{portrait, landscape, landscape, landscape}));
  std::string first = pdf_text(dir / "r.pdf", 1);
  EXPECT_EQ(first.rfind("Nesting report\n", 0), 0u);
  EXPECT_TRUE(
      std::regex_search(first, std::regex("Tarnwick Nest · \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d")));
  // 5000 mm² of 4.5 m² is 0.1 %.
  EXPECT_EQ(pdf_text(dir / "r.pdf", 2).rfind("Sheet 1 of 3 · 1 parts · 0.1 % used", 0), 0u);
  EXPECT_EQ(pdf_text(dir / "r.pdf", 4).rfind("Sheet 3 of 3 · ", 0), 0u);
}

TEST(WritePdf, TableRowsPerPage) {
  struct Case {
    int types;
    bool offcut;
    int summary_pages;
  };
  // 32 rows fit the first page, 31 beside the offcut line; a further page holds 44.
  const Case cases[] = {{32, false, 1}, {33, false, 2}, {31, true, 1},
                        {32, true, 2},  {76, false, 2}, {77, false, 3}};
  common::TempDir dir;
  for (const Case& c : cases) {
    write_pdf(job(1, c.offcut), part_types(c.types), dir / "t.pdf");
    EXPECT_EQ(pdf_pages(dir / "t.pdf"), c.summary_pages + 1) << c.types << " " << c.offcut;
  }
  // The 33rd row opens the second page at 0.93 of its height, without a header.
  write_pdf(job(1), part_types(33), dir / "t.pdf");
  EXPECT_EQ(pdf_text(dir / "t.pdf", 2).rfind("33", 0), 0u);
  for (const platform::testing::PdfWord& w : pdf_words(dir / "t.pdf"))
    if (w.page == 2 && w.text == "part33") {
      EXPECT_NEAR(w.y1, (1 - 0.93) * 841.68, 3.0);
    }
}

TEST(WritePdf, PlacedCountRedOnlyWhenShort) {
  common::TempDir dir;
  Result r = job(1);
  r.sheets[0].placed.push_back({0, 0.0, geo::box(200, 10, 300, 60)});
  r.sheets[0].placed.push_back({0, 0.0, geo::box(400, 10, 500, 60)});
  std::vector<Part> parts{{"short", geo::box(0, 0, 100, 50), 4},
                          {"none wanted", geo::box(0, 0, 100, 50), 0}};
  write_pdf(r, parts, dir / "c.pdf");
  platform::testing::PdfRaster page = platform::testing::pdf_raster(dir / "c.pdf", 1);
  auto reddest = [&](const platform::testing::PdfWord& w) {
    int best = 0;
    for (double x = w.x0; x < w.x1; x += 0.5)
      for (double y = w.y0; y < w.y1; y += 0.5) {
        auto rgb = page.at(x, 841.68 - y);
        best = std::max(best, rgb[0] - rgb[1]);
      }
    return best;
  };
  std::vector<int> redness;
  for (const platform::testing::PdfWord& w : pdf_words(dir / "c.pdf"))
    if (w.page == 1 && w.x0 > 0.84 * 595.44 && (w.text == "3" || w.text == "0"))
      redness.push_back(reddest(w));
  ASSERT_EQ(redness.size(), 2u);
  EXPECT_GT(redness[0], 100);  // 3 of 4 placed
  EXPECT_LT(redness[1], 20);   // 0 of 0 placed
}

TEST(WritePdf, LongNamesCutToCharactersNotBytes) {
  common::TempDir dir;
  std::string name;
  for (int k = 0; k < 60; ++k)
    name += k < 47 ? "í" : "ì";  // narrow, two bytes each: the 48th character "ì" is the last shown
  std::vector<Part> parts{{name, geo::box(0, 0, 10, 10), 1}};
  write_pdf(job(1), parts, dir / "n.pdf");
  std::string text = pdf_text(dir / "n.pdf", 1);
  std::string shown;
  for (int k = 0; k < 48; ++k)
    shown += k < 47 ? "í" : "ì";
  EXPECT_NE(text.find(shown + "\n"), std::string::npos) << text;
  EXPECT_EQ(text.find(shown + "ì"), std::string::npos);
}

// In the report's font 48 capitals are far wider than the name column: a name is cut where it
// would reach the next column, and a figure too wide for its column is written smaller.
TEST(WritePdf, NoCellOfTheTableReachesTheNextColumn) {
  common::TempDir dir;
  const std::vector<std::string> names{std::string(60, 'W'), "FLANGE PLATE " + std::string(40, 'M'),
                                       std::string(48, 'i'), "BRACKET"};
  std::vector<Part> parts;
  for (const std::string& name : names)
    parts.push_back({name, geo::box(0, 0, 100, 50), 1});
  parts.push_back({"huge", geo::box(0, 0, 1e12, 1e12), std::numeric_limits<int>::max()});
  write_pdf(job(1), parts, dir / "w.pdf");

  const double w = platform::A4_PORTRAIT.width;
  std::vector<platform::testing::PdfWord> words = pdf_words(dir / "w.pdf");
  EXPECT_THAT(platform::testing::words_over_columns(
                  words, 1, {0.08 * w, 0.13 * w, 0.55 * w, 0.75 * w, 0.85 * w, w},
                  platform::CELL_GAP),
              testing::IsEmpty());
  // The names are cut from their start, to the most that fits and never past 48 characters.
  std::vector<std::string> shown;
  for (const platform::testing::PdfWord& word : words)
    if (word.page == 1 && std::abs(word.x0 - 0.13 * w) < 1.0 && word.y0 > 230)  // below the info
      shown.push_back(word.text);
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(shown[0], "Part");
  EXPECT_GT(shown[1].size(), 20u);
  EXPECT_LT(shown[1].size(), 40u);
  EXPECT_EQ(shown[1], std::string(shown[1].size(), 'W'));
  EXPECT_EQ(shown[2], "FLANGE");
  EXPECT_EQ(shown[3], std::string(48, 'i'));
  EXPECT_EQ(shown[4], "BRACKET");
  std::string text = pdf_text(dir / "w.pdf", 1);
  EXPECT_NE(text.find("1000000000000 × 1000000000000"), std::string::npos) << text;
  EXPECT_NE(text.find("2147483647"), std::string::npos);
}

TEST(WritePdf, RollSheetIsItsUsedLength) {
  common::TempDir dir;
  Result r = one_sheet(0, 1000, geo::box(0, 0, 100, 100), 0, 400);
  r.sheets.push_back({{}, 0.0});  // a roll piece of no length: 0 % rather than a division by 0
  write_pdf(r, part_types(1), dir / "roll.pdf");
  EXPECT_EQ(pdf_text(dir / "roll.pdf", 2).rfind("Sheet 1 of 2 · 1 parts · 2.5 % used", 0), 0u);
  EXPECT_EQ(pdf_text(dir / "roll.pdf", 3).rfind("Sheet 2 of 2 · 0 parts · 0.0 % used", 0), 0u);
}

TEST(DrawSheet, HolesInSheetColourAndTheNumberOnMaterial) {
  common::TempDir dir;
  // One plate nearly as large as the sheet with two large holes; its number is part 3's.
  geo::Geometry plate = geo::polygon({{50, 50}, {950, 50}, {950, 450}, {50, 450}},
                                     {{{100, 100}, {450, 100}, {450, 400}, {100, 400}},
                                      {{550, 100}, {900, 100}, {900, 400}, {550, 400}}});
  Result r = one_sheet(1000, 500, plate, 2, 1000);
  write_pdf(r, part_types(3), dir / "d.pdf");
  platform::testing::PdfRaster page = platform::testing::pdf_raster(dir / "d.pdf", 2);

  // Map sheet mm to page points the way the area does, independently of DrawingArea.
  const double pw = 841.68, ph = 595.44;
  double aw = 0.92 * pw, ah = 0.84 * ph, dx = 1.04 * 1000, dy = 1.08 * 500;
  double k = std::min(aw / dx, ah / dy);
  auto at = [&](double x, double y) {
    return page.at(0.04 * pw + (aw - k * dx) / 2 + k * (x + 20),
                   0.06 * ph + (ah - k * dy) / 2 + k * (y + 20));
  };
  EXPECT_EQ(at(275, 250), (std::array<int, 3>{0xf4, 0xf6, 0xf8}));  // in a hole
  EXPECT_EQ(at(75, 250), (std::array<int, 3>{0xc7, 0xd3, 0xe3}));   // on the plate
  EXPECT_EQ(at(975, 475), (std::array<int, 3>{0xf4, 0xf6, 0xf8}));  // sheet beside the plate

  // The label "3" stands on material, not in either hole.
  bool found = false;
  for (const platform::testing::PdfWord& w : pdf_words(dir / "d.pdf")) {
    if (w.page != 2 || w.text != "3") continue;
    found = true;
    double cx = ((w.x0 + w.x1) / 2 - 0.04 * pw - (aw - k * dx) / 2) / k - 20;
    double cy = ((ph - (w.y0 + w.y1) / 2) - 0.06 * ph - (ah - k * dy) / 2) / k - 20;
    bool in_hole = cy > 100 && cy < 400 && ((cx > 100 && cx < 450) || (cx > 550 && cx < 900));
    EXPECT_FALSE(in_hole) << cx << ", " << cy;
  }
  EXPECT_TRUE(found);
}

TEST(WritePdf, FailureLeavesTheOldFile) {
  common::TempDir dir;
  common::atomic_write(dir / "old.pdf", "old");
  Result r = job(1);
  r.sheets[0].placed[0].geom = geo::Geometry{};  // a piece that cannot be drawn
  EXPECT_ANY_THROW(write_pdf(r, part_types(1), dir / "old.pdf"));
  EXPECT_EQ(common::read_file(dir / "old.pdf"), "old");
  EXPECT_ANY_THROW(write_pdf(job(1), part_types(1), dir / "missing" / "r.pdf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
}  // namespace twk_export
