/*
 * Checks the exact wording, rounding and order of the figures on results built by hand, without
 * running a nester. The tests compare whole lines and rows, often by position, so a new figure in
 * the middle of the list would break them. Settings that a test leaves alone come from the
 * defaults of Result, and the expected numbers rely on those.
 */
#include "export/summary.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace twk_export {
namespace {

using twk_core::Part;
using twk_core::Result;
using twk_core::Sheet;

// `used` is stored as given and not worked out from the pieces, so a test can set the two
// independently.
Sheet sheet_of(const std::vector<std::pair<int, geo::Geometry>>& pieces, double used) {
  Sheet s;
  for (const auto& [part, g] : pieces)
    s.placed.push_back({part, 0.0, g});
  s.used_length = used;
  return s;
}

TEST(Summary, ResultWithoutSheets) {
  Result r;  // sheets of 3000 × 1500, gap 5, margin 5
  std::vector<Part> parts{{"a", geo::box(0, 0, 100, 50), 3}, {"b", geo::box(0, 0, 20, 10), 2}};
  Summary s = summary(r, parts);
  // The × is spelled as its two UTF-8 bytes, which pins the output whatever encoding the compiler
  // assumes for this source.
  EXPECT_EQ(s.info, (std::vector<InfoLine>{{"Sheet", "3000 \xc3\x97 1500 mm"},
                                           {"Sheets used", "0"},
                                           {"Material used", "0.0 %"},
                                           {"Gap / margin", "5.0 / 5.0 mm"},
                                           {"Parts placed", "0 of 5"},
                                           {"Cut length", "0.00 m"},
                                           {"Pierces", "0"}}));
  EXPECT_EQ(s.rows, (std::vector<PartRow>{{1, "a", "100 × 50", 3, 0}, {2, "b", "20 × 10", 2, 0}}));
}

TEST(Summary, RollShowsWidthAndLengthUsed) {
  Result r;
  r.settings.sheet_length = 0;
  r.settings.sheet_width = 1250;
  // The strip reaches 6005 but the used length says 1010, which shows that the roll figure follows
  // used_length.
  r.sheets.push_back(sheet_of({{0, geo::box(5, 5, 6005, 177.8)}}, 1010));
  Summary s = summary(r, {{"strip", geo::box(0, 0, 6000, 172.8)}});
  ASSERT_EQ(s.info.size(), 7u);
  EXPECT_EQ(s.info[0], (InfoLine{"Sheet", "roll 1250 mm wide"}));
  EXPECT_EQ(s.info[1], (InfoLine{"Sheets used", "1010 mm of roll"}));
  // Perimeter 12345.6 mm.
  EXPECT_EQ(s.info[5], (InfoLine{"Cut length", "12.35 m"}));
}

TEST(Summary, SheetsWithOffcutAndCounts) {
  Result r;
  std::vector<Part> parts{{"big", geo::box(0, 0, 1500, 1500), 2},
                          {"ring",
                           geo::polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}},
                                        {{{10, 10}, {30, 10}, {30, 30}, {10, 30}}}),
                           10},
                          {"spare", geo::box(0, 0, 5, 5), 0}};
  r.sheets.push_back(sheet_of({{0, geo::box(5, 5, 1505, 1505)}}, 1505));
  std::vector<std::pair<int, geo::Geometry>> last{{0, geo::box(5, 5, 1505, 1505)}};
  for (int k = 0; k < 8; ++k)
    last.push_back({1, geo::translate(parts[1].geom, 1510 + 50 * k, 5)});
  r.sheets.push_back(sheet_of(last, 1005));

  Summary s = summary(r, parts);
  ASSERT_EQ(s.info.size(), 8u);
  EXPECT_EQ(s.info[1], (InfoLine{"Sheets used", "2"}));
  // 2 × 2,250,000 + 8 × 1200 mm² of 9,000,000.
  EXPECT_EQ(s.info[2], (InfoLine{"Material used", "50.1 %"}));
  EXPECT_EQ(s.info[4], (InfoLine{"Parts placed", "10 of 12"}));
  // One pierce per contour: 2 squares with one each and 8 rings with two each, outline and hole,
  // make 18.
  EXPECT_EQ(s.info[6], (InfoLine{"Pierces", "18"}));
  // The last sheet is 3000 long with 1005 used and a gap of 5, which leaves 1990.
  EXPECT_EQ(s.info[7], (InfoLine{"Offcut (last sheet)", "1990 × 1500 mm"}));
  // A part with a wanted quantity of 0 still gets its row, so row numbers keep matching the parts
  // list.
  EXPECT_EQ(s.rows, (std::vector<PartRow>{{1, "big", "1500 × 1500", 2, 2},
                                          {2, "ring", "40 × 40", 10, 8},
                                          {3, "spare", "5 × 5", 0, 0}}));
}

TEST(Summary, UsageAsPercentWithOneDecimal) {
  Result r;
  r.sheets.push_back(sheet_of({{0, geo::box(5, 5, 1505, 1505)}}, 2995));
  Summary s = summary(r, {{"half", geo::box(0, 0, 1500, 1500)}});
  // 2,250,000 of the sheet's 4,500,000 mm² is a fraction of 0.5.
  EXPECT_EQ(s.info[2], (InfoLine{"Material used", "50.0 %"}));
  EXPECT_EQ(s.info.size(), 7u);  // nothing left beyond the used length and the gap
}

TEST(Summary, PiecesWantedAddUpBeyondAnInt) {
  const int most = std::numeric_limits<int>::max();
  std::vector<Part> parts{{"a", geo::box(0, 0, 10, 10), most}, {"b", geo::box(0, 0, 10, 10), most}};
  // Twice 2147483647 is 4294967294, which a sum held in an int could not represent.
  EXPECT_EQ(summary(Result{}, parts).info[4], (InfoLine{"Parts placed", "0 of 4294967294"}));
}

TEST(Summary, SizesRoundHalfToEven) {
  // 120.5 and 121.5 are exact in binary, so they are true ties and go to the even neighbours 120
  // and 122.
  std::vector<Part> parts{{"a", geo::box(0, 0, 120.4, 80.6)}, {"b", geo::box(0, 0, 120.5, 121.5)}};
  Summary s = summary(Result{}, parts);
  EXPECT_EQ(s.rows[0].size, "120 × 81");
  EXPECT_EQ(s.rows[1].size, "120 × 122");
}

}  // namespace
}  // namespace twk_export
