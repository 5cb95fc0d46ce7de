#include "app/view.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/text.hpp"

namespace twk_app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

TEST(FitSheet, FitsTheSheetWithTwentyPixelsToSpareAndInvertsItsMapping) {
  Transform xf = fit_sheet(3000, 1500, 1040, 540, 1.0, {0, 0});
  EXPECT_DOUBLE_EQ(xf.ox, 20);
  EXPECT_DOUBLE_EQ(xf.oy, 20);
  EXPECT_DOUBLE_EQ(xf.k, 1.0 / 3);
  EXPECT_DOUBLE_EQ(xf.W, 1500);
  struct Case {
    double x, y, sx, sy;
  };
  // The corner (0, 0) is drawn bottom left, (L, W) top right.
  for (const Case& c : {Case{3000, 1500, 1020, 20}, Case{0, 0, 20, 520}, Case{0, 1500, 20, 20},
                        Case{1500, 750, 520, 270}, Case{-30, 1530, 10, 10}}) {
    geo::Point p = xf.P(c.x, c.y);
    EXPECT_NEAR(p.x, c.sx, 1e-9) << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.sy, 1e-9) << c.x << "," << c.y;
    geo::Point back = xf.to_mm(p.x, p.y);
    EXPECT_NEAR(back.x, c.x, 1e-9);
    EXPECT_NEAR(back.y, c.y, 1e-9);
  }
}

TEST(FitSheet, TheTighterDirectionDecidesAndZoomAndPanApplyAfterCentring) {
  // A tall canvas: the length decides, the sheet is centred across.
  Transform tall = fit_sheet(1000, 500, 540, 1000, 1.0, {0, 0});
  EXPECT_DOUBLE_EQ(tall.k, 0.5);
  EXPECT_DOUBLE_EQ(tall.ox, 20);
  EXPECT_DOUBLE_EQ(tall.oy, (1000 - 250) / 2.0);
  Transform zoomed = fit_sheet(1000, 500, 540, 1000, 4.0, {7, -3});
  EXPECT_DOUBLE_EQ(zoomed.k, 2.0);
  EXPECT_DOUBLE_EQ(zoomed.ox, (540 - 2000) / 2.0 + 7);
  EXPECT_DOUBLE_EQ(zoomed.oy, (1000 - 1000) / 2.0 - 3);
  // A canvas not laid out yet (1 × 1) counts as 50 × 50.
  Transform tiny = fit_sheet(100, 100, 1, 1, 1.0, {0, 0});
  EXPECT_DOUBLE_EQ(tiny.k, 0.1);
  EXPECT_DOUBLE_EQ(tiny.ox, 20);
}

TEST(DrawnLength, IsTheSheetLengthOrTheUsedRollOfAtLeastOneMillimetre) {
  twk_core::Sheet sheet{.used_length = 812.5};
  EXPECT_EQ(drawn_length({.sheet_length = 3000}, sheet), 3000);
  EXPECT_EQ(drawn_length({.sheet_length = 0}, sheet), 812.5);
  EXPECT_EQ(drawn_length({.sheet_length = -1}, twk_core::Sheet{.used_length = 0.4}), 1.0);
  EXPECT_EQ(drawn_length({.sheet_length = 0}, twk_core::Sheet{.used_length = -20}), 1.0);
  EXPECT_TRUE(drawable(1.0, 1220));
  for (double w : {0.0, -5.0, std::nan("")})
    EXPECT_FALSE(drawable(3000, w)) << w;
}

// The sheet point under (x, y) before a wheel step, and where it is after it.
geo::Point under(double x, double y, double zoom, std::pair<double, double> pan) {
  return fit_sheet(3000, 1500, 1040, 540, zoom, pan).to_mm(x, y);
}

TEST(ZoomAbout, KeepsThePointUnderThePointerAndStaysWithinItsLimits) {
  struct Case {
    double zoom;
    std::pair<double, double> pan;
    int delta;
    double x, y;
    double expected;
  };
  for (const Case& c : {Case{1.0, {0, 0}, 120, 300, 200, 1.25},
                        Case{1.25, {40, -10}, 120, 1000, 530, 1.5625},
                        Case{3.0, {-500, 90}, -120, 77, 401, 2.4},
                        Case{4.0, {0, 0}, 0, 520, 270, 3.2},  // no delta zooms out
                        Case{180.0, {0, 0}, 120, 600, 300, 200.0},  // the rest up to the limit
                        Case{1.1, {25, 25}, -120, 10, 10, 1.0}}) {
    Transform xf = fit_sheet(3000, 1500, 1040, 540, c.zoom, c.pan);
    std::optional<ZoomStep> step = zoom_about(xf, c.zoom, c.delta, c.x, c.y, 3000, 1040, 540);
    ASSERT_TRUE(step) << c.zoom;
    EXPECT_DOUBLE_EQ(step->zoom, c.expected);
    if (step->zoom == 1.0) {
      EXPECT_EQ(step->pan, (std::pair<double, double>{0.0, 0.0}));
      continue;
    }
    // The next drawing puts the same sheet point under the pointer, within half a pixel.
    geo::Point before = under(c.x, c.y, c.zoom, c.pan);
    Transform after = fit_sheet(3000, 1500, 1040, 540, step->zoom, step->pan);
    geo::Point at = after.P(before.x, before.y);
    EXPECT_NEAR(at.x, c.x, 0.5) << c.zoom;
    EXPECT_NEAR(at.y, c.y, 0.5) << c.zoom;
  }
}

TEST(ZoomAbout, DoesNothingAtTheLimitAndComesBackToExactlyOne) {
  Transform at_max = fit_sheet(3000, 1500, 1040, 540, 200.0, {3, 4});
  EXPECT_FALSE(zoom_about(at_max, 200.0, 120, 500, 300, 3000, 1040, 540));
  Transform at_min = fit_sheet(3000, 1500, 1040, 540, 1.0, {0, 0});
  EXPECT_FALSE(zoom_about(at_min, 1.0, -120, 500, 300, 3000, 1040, 540));
  std::optional<ZoomStep> in = zoom_about(at_min, 1.0, 120, 900, 100, 3000, 1040, 540);
  ASSERT_TRUE(in);
  Transform zoomed = fit_sheet(3000, 1500, 1040, 540, in->zoom, in->pan);
  std::optional<ZoomStep> out = zoom_about(zoomed, in->zoom, -120, 10, 500, 3000, 1040, 540);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->zoom, 1.0);
  EXPECT_EQ(out->pan, (std::pair<double, double>{0.0, 0.0}));
}

TEST(ReduceDegrees, KeepsEveryRotationWithinZeroTo360) {
  struct Case {
    double in, out;
  };
  for (const Case& c : {Case{270 + 90, 0}, Case{0 - 90, 270}, Case{90, 90}, Case{-450, 270},
                        Case{720, 0}, Case{-1e-20, 0}, Case{359.5, 359.5}, Case{-360, 0}}) {
    double r = reduce_degrees(c.in);
    EXPECT_EQ(r, c.out) << c.in;
    EXPECT_GE(r, 0.0);
    EXPECT_LT(r, 360.0);
  }
}

TEST(OverviewGrid, FollowsTheCanvasShapeRoundingHalvesToEvenWithReadableCells) {
  struct Case {
    std::size_t n;
    double cw, ch;
    int cols, rows;
    double cell_w, cell_h;
  };
  for (const Case& c : {Case{5, 1000, 500, 3, 2, 980.0 / 3, 240},
                        Case{5, 625, 500, 2, 3, 302.5, 160},  // sqrt(6.25) = 2.5 goes to 2
                        Case{1, 50, 1000, 1, 1, 30, 980},     // the root rounds to 0
                        Case{1, 1, 1, 1, 1, 30, 100},  // not laid out: 50 × 50, cells still readable
                        Case{12, 1040, 540, 5, 3, 204, 520.0 / 3},
                        Case{3, 2000, 100, 3, 1, 1980.0 / 3, 100},  // never more columns than parts
                        // Cells keep their least size: 11 columns would fit the shape, 5 the width.
                        Case{80, 700, 450, 5, 16, 136, 100},
                        Case{400, 1000, 500, 8, 50, 122.5, 100}}) {
    Grid g = overview_grid(c.n, c.cw, c.ch);
    EXPECT_EQ(g.cols, c.cols) << c.n << " in " << c.cw << "x" << c.ch;
    EXPECT_EQ(g.rows, c.rows) << c.n << " in " << c.cw << "x" << c.ch;
    EXPECT_DOUBLE_EQ(g.cell_w, c.cell_w);
    EXPECT_DOUBLE_EQ(g.cell_h, c.cell_h);
  }
}

TEST(ShortNames, DropWhatAllNamesShareUpToASeparator) {
  struct Case {
    std::vector<std::string> in;
    std::vector<std::string> out;
  };
  const std::vector<Case> cases{
      {{"bracket-1", "bracket-2", "bracket-3"}, {"1", "2", "3"}},
      {{"plate_A-1", "plate_B-1"}, {"A", "B"}},
      // Identical names are only stripped of separators at their ends.
      {{"_gear_", "_gear_"}, {"gear", "gear"}},
      // The shared front holds no separator, so nothing is dropped.
      {{"abc1", "abc2"}, {"abc1", "abc2"}},
      // A middle of separators only falls back to the whole name.
      {{"a_-_b", "a_._b"}, {"a_-_b", "a_._b"}},
      {{"solo_name_"}, {"solo_name_"}},
      {{}, {}},
      // Names in other scripts and with accents: characters are cut whole.
      {{"Größe 1.dxf", "Größe 22.dxf"}, {"1", "22"}},
      {{"Bl\u00f6ck-1", "Bl\u00fcck-1"}, {"Bl\u00f6ck", "Bl\u00fcck"}},
      {{"Ключ_малый", "Ключ_большой"}, {"малый", "большой"}},
      // A name shorter than the shared front and back together stays whole.
      {{"x-y", "x-y-x-y"}, {"x-y", "y-x"}},
  };
  for (const Case& c : cases)
    EXPECT_THAT(short_names(c.in), ElementsAreArray(c.out)) << ::testing::PrintToString(c.in);
  std::vector<std::string> input{"bracket-1", "bracket-2"};
  short_names(input);
  EXPECT_THAT(input, ElementsAre("bracket-1", "bracket-2"));
}

// Every character is 10 pixels wide, whatever its bytes.
double fixed_width(std::string_view text) {
  return 10.0 * static_cast<double>(common::utf8_length(text));
}

TEST(Elide, KeepsWhatFitsAndCutsTheMiddleOtherwise) {
  struct Case {
    std::string text;
    double width;
    std::string out;
  };
  const std::vector<Case> cases{
      {"bracket", 70, "bracket"},
      {"bracket", 69, "bra\u2026et"},  // an odd count gives the head the extra one
      {"bracket", 60, "bra\u2026et"},
      {"bracket", 59, "br\u2026et"},
      {"bracket", 40, "br\u2026t"},
      {"bracket", 20, "b\u2026"},
      {"bracket", 10, "\u2026"},
      {"bracket", 9, "\u2026"},
      {"bracket", -40, "\u2026"},
      {"", 0, ""},
      {"", 5, ""},
      // Multi-byte characters are kept whole and count once.
      {"Größenträger", 80, "Größ\u2026ger"},
      {"Ключ-большой", 60, "Клю\u2026ой"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(elide(c.text, fixed_width, c.width), c.out) << c.text << " in " << c.width;
}

TEST(Elide, WhatItReturnsFitsUnlessItIsTheEllipsisAlone) {
  // A proportional font: wide capitals, narrow rest.
  auto measure = [](std::string_view t) {
    double w = 0;
    for (char ch : t)
      w += ch >= 'A' && ch <= 'Z' ? 12 : (static_cast<unsigned char>(ch) >= 0x80 ? 3 : 6);
    return w;
  };
  const std::string text = "MOUNTING_PLATE_with_slots_Mk2";
  for (double width = -5; width < 200; width += 1.5) {
    std::string out = elide(text, measure, width);
    if (out != "\u2026") {
      EXPECT_LE(measure(out), width) << width;
    }
  }
}

}  // namespace
}  // namespace twk_app
