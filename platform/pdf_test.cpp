#include "platform/pdf.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "common/files.hpp"
#include "common/test_support.hpp"
#include "common/text.hpp"
#include "platform/pdf_testing.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using common::TempDir;
using testing::pdf_pages;
using testing::pdf_raster;
using testing::pdf_text;
using testing::pdf_words;
using testing::run_program;

std::size_t files_in(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(PdfColour, HexForms) {
  EXPECT_EQ(hex_colour("#555"), (Colour{85 / 255.0, 85 / 255.0, 85 / 255.0}));
  EXPECT_EQ(hex_colour("#c00"), (Colour{204 / 255.0, 0, 0}));
  EXPECT_EQ(hex_colour("#2F5f9a"), (Colour{47 / 255.0, 95 / 255.0, 154 / 255.0}));
  for (const char* bad : {"555", "#55", "#5555", "#ggg", "", "#12345g"})
    EXPECT_THROW(hex_colour(bad), std::invalid_argument) << bad;
}

TEST(PdfDocument, PagesOfTheirOwnSizes) {
  TempDir dir;
  PdfDocument doc(dir / "pages.pdf");
  doc.begin_page(A4_PORTRAIT);
  doc.text({72, 72}, "first", {});
  doc.begin_page(A4_LANDSCAPE);  // finishes the first page
  EXPECT_EQ(doc.page_size().width, A4_LANDSCAPE.width);
  doc.text({72, 72}, "second", {});
  doc.end_page();
  doc.begin_page({200, 100});
  doc.close();

  EXPECT_EQ(pdf_pages(dir / "pages.pdf"), 3);
  std::string info = run_program({"pdfinfo", "-f", "1", "-l", "3", (dir / "pages.pdf").string()});
  EXPECT_NE(info.find("Page    1 size:  595.44 x 841.68 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  841.68 x 595.44 pts"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    3 size:  200 x 100 pts"), std::string::npos) << info;
  EXPECT_EQ(common::strip(pdf_text(dir / "pages.pdf", 2)), "second");
}

TEST(PdfDocument, TextKeepsItsSignsAndStandsWhereAsked) {
  TempDir dir;
  PdfDocument doc(dir / "text.pdf");
  doc.begin_page(A4_PORTRAIT);
  const std::string signs = "Größe 3 × 2 · 5 — 7 cm³ 12.50 €";
  doc.text({100, 700}, signs, {.size = 12});
  doc.text({300, 400}, "Centred", {.size = 20, .bold = true}, Anchor::centre);
  doc.text({50, 100},
           "bad\xff"
           "byte",
           {});  // must not spoil the document
  doc.close();

  std::string text = pdf_text(dir / "text.pdf");
  EXPECT_NE(text.find(signs), std::string::npos) << text;
  EXPECT_NE(text.find("bad\xEF\xBF\xBD"
                      "byte"),
            std::string::npos)
      << text;

  const double top = A4_PORTRAIT.height;
  bool seen_first = false, seen_centred = false;
  for (const auto& w : pdf_words(dir / "text.pdf")) {
    if (w.text == "Größe") {
      seen_first = true;
      EXPECT_NEAR(w.x0, 100, 0.5);
      EXPECT_GT(top - 700, w.y0);  // the baseline lies within the word's box
      EXPECT_LT(top - 700, w.y1);
    }
    if (w.text == "Centred") {
      seen_centred = true;
      EXPECT_NEAR((w.x0 + w.x1) / 2, 300, 0.5);
      EXPECT_NEAR((w.y0 + w.y1) / 2, top - 400, 3.0);
    }
  }
  EXPECT_TRUE(seen_first);
  EXPECT_TRUE(seen_centred);
}

TEST(PdfDocument, MeasuresText) {
  TempDir dir;
  PdfDocument doc(dir / "m.pdf");
  TextExtent w = doc.measure("W", {.size = 10});
  EXPECT_GT(w.width, 5);
  EXPECT_NEAR(doc.measure("WW", {.size = 10}).width, 2 * w.width, 1e-9);
  EXPECT_NEAR(doc.measure("W", {.size = 20}).width, 2 * w.width, 1e-6);
  EXPECT_GT(doc.measure("Wide", {.size = 10, .bold = true}).width,
            doc.measure("Wide", {.size = 10}).width);
  EXPECT_GT(w.ascent, 6);
  EXPECT_NEAR(w.descent, 0, 1e-9);
  EXPECT_GT(doc.measure("g", {.size = 10}).descent, 1);
  EXPECT_GT(doc.measure("€", {.size = 10}).width, 0);
}

// The fill colours, the even-odd rule and y counted upwards, seen in a rendering.
TEST(PdfDocument, ShapesAndColours) {
  TempDir dir;
  PdfDocument doc(dir / "shapes.pdf");
  doc.begin_page({200, 200});
  doc.rectangle({10, 10}, 80, 40, hex_colour("#c00"), std::nullopt);
  doc.polygon({{{100, 100}, {190, 100}, {190, 190}, {100, 190}},
               {{120, 120}, {170, 120}, {170, 170}, {120, 170}}},
              hex_colour("#2f5f9a"), Stroke{hex_colour("#000"), 2.0});
  doc.line({10, 150}, {90, 150}, {hex_colour("#0c0"), 4.0});
  doc.rectangle({10, 180}, 20, 10, std::nullopt, Stroke{{0, 0, 1}, 2.0});
  doc.close();

  auto near = [](std::array<int, 3> got, std::array<int, 3> want) {
    for (int k = 0; k < 3; ++k)
      if (std::abs(got[static_cast<std::size_t>(k)] - want[static_cast<std::size_t>(k)]) > 8)
        return false;
    return true;
  };
  auto r = pdf_raster(dir / "shapes.pdf", 1);
  ASSERT_EQ(r.width, 200);
  EXPECT_TRUE(near(r.at(50, 30), {204, 0, 0}));  // near the bottom: y runs upwards
  EXPECT_TRUE(near(r.at(50, 170), {255, 255, 255}));
  EXPECT_TRUE(near(r.at(110, 110), {47, 95, 154}));    // the ring
  EXPECT_TRUE(near(r.at(145, 145), {255, 255, 255}));  // the hole
  EXPECT_TRUE(near(r.at(100.5, 150), {0, 0, 0}));      // its edge
  EXPECT_TRUE(near(r.at(50, 150), {0, 204, 0}));
  EXPECT_TRUE(near(r.at(20, 185), {255, 255, 255}));  // an outline only
  EXPECT_TRUE(near(r.at(10.5, 185), {0, 0, 255}));
}

TEST(PdfDocument, ReplacesTheFileOnlyWhenComplete) {
  TempDir dir;
  fs::path path = dir / "report.pdf";
  std::ofstream(path) << "old";
  {
    PdfDocument doc(path);
    doc.begin_page(A4_PORTRAIT);
    doc.text({10, 10}, "never finished", {});
    EXPECT_EQ(common::read_file(path), "old");
  }  // dropped without close
  EXPECT_EQ(common::read_file(path), "old");
  EXPECT_EQ(files_in(dir.path()), 1u);

  PdfDocument doc(path);
  doc.begin_page(A4_PORTRAIT);
  doc.close();
  EXPECT_EQ(pdf_pages(path), 1);
  EXPECT_EQ(files_in(dir.path()), 1u);
  EXPECT_THROW(doc.close(), std::logic_error);
}

TEST(PdfDocument, Failures) {
  TempDir dir;
  EXPECT_THROW_MSG(
      PdfDocument(dir / "missing" / "x.pdf"), std::system_error,
      "cannot write " + (dir / "missing" / "x.pdf").string() + ": No such file or directory");

  // The target is a folder: the document cannot take its place.
  fs::create_directories(dir / "taken.pdf" / "inside");
  EXPECT_THROW_MSG(PdfDocument(dir / "taken.pdf"), std::system_error,
                   "cannot write " + (dir / "taken.pdf").string() + ": Is a directory");
  EXPECT_EQ(files_in(dir.path()), 1u);  // no temporary file left behind

  // A link to the report stays a link; the document lands where it points.
  fs::create_directory(dir / "shared");
  fs::create_symlink("shared/report.pdf", dir / "report.pdf");
  PdfDocument linked(dir / "report.pdf");
  linked.begin_page(A4_PORTRAIT);
  linked.text({10, 10}, "through the link", {});
  linked.close();
  EXPECT_TRUE(fs::is_symlink(dir / "report.pdf"));
  EXPECT_NE(pdf_text(dir / "shared" / "report.pdf").find("through the link"), std::string::npos);

  PdfDocument later(dir / "later.pdf");
  EXPECT_THROW(later.text({0, 0}, "no page yet", {}), std::logic_error);
  later.begin_page(A4_PORTRAIT);
  EXPECT_THROW(later.line({0, NAN}, {1, 1}, {}), std::invalid_argument);
  EXPECT_THROW(later.polygon({{{0, 0}, {1, INFINITY}, {1, 1}}}, Colour{}, std::nullopt),
               std::invalid_argument);
  EXPECT_THROW(later.begin_page({0, 100}), std::invalid_argument);
  later.text({10, 10}, "still fine", {});
  later.close();
  EXPECT_NE(pdf_text(dir / "later.pdf").find("still fine"), std::string::npos);
}

}  // namespace
}  // namespace platform
