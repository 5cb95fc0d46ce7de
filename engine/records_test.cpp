#include "engine/records.hpp"

#include <gtest/gtest.h>

namespace twk_core {
namespace {

geo::Geometry square_with_holes(double x, double y, double side, int holes) {
  std::vector<geo::Coords> rings;
  for (int h = 0; h < holes; ++h) {
    double hx = x + 10 + 30 * h;
    rings.push_back({{hx, y + 10}, {hx + 10, y + 10}, {hx + 10, y + 20}, {hx, y + 20}});
  }
  return geo::polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}, rings);
}

Sheet sheet_of(std::vector<geo::Geometry> geoms, double used) {
  Sheet s;
  for (auto& g : geoms)
    s.placed.push_back({0, 0.0, g});
  s.used_length = used;
  return s;
}

TEST(ResultMetrics, NoSheets) {
  Result r;
  EXPECT_EQ(r.part_area(), 0.0);
  EXPECT_EQ(r.sheet_area(), 0.0);
  EXPECT_EQ(r.usage(), 0.0);
  EXPECT_FALSE(r.offcut());
  EXPECT_EQ(r.cut_length(), 0.0);
  EXPECT_EQ(r.pierces(), 0);
}

TEST(ResultMetrics, HolesAddPiercesAndCutLengthButNoArea) {
  Result r;
  r.sheets.push_back(sheet_of({square_with_holes(10, 10, 100, 2)}, 115));
  r.sheets.push_back(sheet_of({square_with_holes(10, 10, 100, 0)}, 115));
  EXPECT_EQ(r.pierces(), 3 + 1);
  EXPECT_DOUBLE_EQ(r.cut_length(), 400 + 2 * 40 + 400);
  EXPECT_DOUBLE_EQ(r.part_area(), 10000 - 200 + 10000);
}

TEST(ResultMetrics, SheetsCountWholeAndFollowEdits) {
  Result r;
  r.sheets.push_back(sheet_of({geo::box(5, 5, 1505, 1005)}, 1505));
  r.sheets.push_back(sheet_of({geo::box(5, 5, 105, 105)}, 105));
  EXPECT_DOUBLE_EQ(r.sheet_area(), 9'000'000.0);
  EXPECT_DOUBLE_EQ(r.usage(), (1'500'000.0 + 10'000.0) / 9'000'000.0);
  EXPECT_EQ(r.offcut(), (Offcut{3000 - 105 - 5, 1500}));

  // A manual move that shortens the last sheet gives a longer offcut on the next call.
  r.sheets.back().used_length = 55;
  EXPECT_EQ(r.offcut(), (Offcut{3000 - 55 - 5, 1500}));
}

TEST(ResultMetrics, OffcutNeedsLengthLeft) {
  Result r;
  r.sheets.push_back(sheet_of({}, 3000 - 5 - 1));
  EXPECT_EQ(r.offcut(), (Offcut{1, 1500}));
  r.sheets.back().used_length = 2995;
  EXPECT_FALSE(r.offcut());
}

TEST(ResultMetrics, RollCountsUsedLengthOnly) {
  for (double length : {0.0, -5.0}) {
    Result r;
    r.settings.sheet_length = length;
    r.settings.sheet_width = 1000;
    r.sheets.push_back(sheet_of({geo::box(5, 5, 505, 505)}, 1010));
    EXPECT_DOUBLE_EQ(r.sheet_area(), 1'010'000.0);
    EXPECT_DOUBLE_EQ(r.usage(), 250'000.0 / 1'010'000.0);
    EXPECT_FALSE(r.offcut());
    r.sheets[0].used_length = 510;
    EXPECT_DOUBLE_EQ(r.sheet_area(), 510'000.0);
  }
}

}  // namespace
}  // namespace twk_core
