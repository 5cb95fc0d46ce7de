/*
 * Checks the artwork measures, the purchase of one material and the cutting factor against figures
 * worked out by hand. Purchases are compared as whole records, so quantity, unit, cost and the
 * exact note text are all pinned. The edge cases are empty input, areas at the letter limit,
 * rounding noise before whole sheets, and a missing material.
 */
#include "toolbox/estimate/sign_measures.hpp"

#include <cmath>

#include "common/test_support.hpp"

namespace kd_tools {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// MaterialPurchase and not in the unnamed one below.
void PrintTo(const MaterialPurchase& p, std::ostream* os) {
  *os << "(" << p.qty << ", '" << p.unit << "', " << p.cost << ", '" << p.note << "')";
}

namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SqGeometry, NothingGivesZeros) {
  SignMeasures m = sq_geometry({});
  EXPECT_THAT(m.letters, IsEmpty());
  EXPECT_EQ(m.n, 0);
  EXPECT_EQ(m.area_m2, 0.0);
  EXPECT_EQ(m.perim_m, 0.0);
  EXPECT_EQ(m.contours, 0);
  EXPECT_THAT(m.heights, IsEmpty());
  EXPECT_EQ(m.width, 0.0);
  EXPECT_EQ(m.height, 0.0);
}

TEST(SqGeometry, MeasuresLettersWithTheirHoles) {
  // An "O" of 100 x 200 with a 20 x 40 hole, and a bar beside it.
  Geometry o = geo::polygon({{0, 0}, {100, 0}, {100, 200}, {0, 200}},
                            {{{40, 80}, {60, 80}, {60, 120}, {40, 120}}});
  SignMeasures m = sq_geometry({o, geo::box(150, 50, 160, 100)});
  EXPECT_EQ(m.n, 2);
  // The hole is subtracted from the area: 19700 mm² in total. Its ring is added to the perimeter
  // below, 600 + 120 + 120 = 840 mm, and counts as the third contour.
  EXPECT_DOUBLE_EQ(m.area_m2, (20000.0 - 800.0 + 500.0) / 1e6);
  EXPECT_DOUBLE_EQ(m.perim_m, (600.0 + 120.0 + 120.0) / 1000.0);
  EXPECT_EQ(m.contours, 3);
  EXPECT_THAT(m.heights, ElementsAre(200.0, 50.0));
  // The box runs from x = 0 to the bar's right edge at 160; the bar ends at y = 100, so the "O"
  // alone sets the height.
  EXPECT_EQ(m.width, 160.0);
  EXPECT_EQ(m.height, 200.0);

  SignMeasures one = sq_geometry({geo::box(0, 0, 100, 200)});
  EXPECT_DOUBLE_EQ(one.area_m2, 0.02);
  EXPECT_DOUBLE_EQ(one.perim_m, 0.6);
  EXPECT_EQ(one.contours, 1);
}

TEST(SqGeometry, OnlyPolygonsWithAreaAreLetters) {
  Geometry a = geo::box(0, 0, 10, 10);
  Geometry b = geo::box(20, 0, 30, 10);
  Geometry c = geo::box(40, 0, 50, 20);
  // Sits at the limit itself, and a letter must be strictly larger.
  Geometry sliver = geo::box(0, 0, 1e-3, 1e-3);  // 1e-6 mm²
  // Only the multi-polygon yields letters, in member order. The 500 x 500 box would show in the
  // width if collections were opened.
  SignMeasures m = sq_geometry({
      geo::multi_polygon({a, b, c}),
      geo::collection({geo::box(0, 0, 500, 500)}),
      sliver,
      geo::line_string({{0, 0}, {900, 900}}),
      geo::point(-50, -50),
      geo::empty(geo::Kind::polygon),
      Geometry(),
  });
  EXPECT_EQ(m.n, 3);
  EXPECT_THAT(m.heights, ElementsAre(10.0, 10.0, 20.0));
  EXPECT_EQ(m.width, 50.0);  // what is no letter does not widen the box either
  EXPECT_EQ(m.height, 20.0);
}

// The sheet measures 2050 x 3050 mm, which is 6.2525 m².
PriceMaterial sheet_material(double waste) {
  return {"Acrylic", 120.0, "sheet", 2050.0, 3050.0, waste};
}

TEST(SqBuy, BuysSheetsFractionallyWholeOrOverridden) {
  const std::string note = "1.00 m² + 18% waste = 0.19 sheet";
  // Same order of operations as in _sq_buy, because the records are compared with exact equality:
  // 1.18 / 6.2525 is about 0.1887 sheet.
  const double raw = 1.0 * (1.0 + 18 / 100.0) / 6.2525;
  EXPECT_NEAR(raw, 0.18872, 1e-5);
  EXPECT_EQ(_sq_buy(sheet_material(18), 1.0), (MaterialPurchase{raw, "sheet", raw * 120.0, note}));
  // Rounding up to one sheet changes quantity and cost, while the note keeps the 0.19 actually
  // needed.
  EXPECT_EQ(_sq_buy(sheet_material(18), 1.0, 0.0, true),
            (MaterialPurchase{1.0, "sheet", 120.0, note}));
  EXPECT_EQ(_sq_buy(sheet_material(18), 1.0, 0.0, true, 3),
            (MaterialPurchase{3.0, "sheet", 360.0, note}));
  // The override holds without whole_sheets too.
  EXPECT_EQ(_sq_buy(sheet_material(18), 1.0, 0.0, false, 3).qty, 3.0);
}

TEST(SqBuy, WholeSheetsForgiveRoundingNoiseOnly) {
  const double sheet_m2 = 6.2525;
  struct Case {
    double need_m2;
    double sheets;
  } cases[] = {
      {2 * sheet_m2, 2.0},
      {2 * sheet_m2 * (1 + 1e-15), 2.0},  // noise of the division
      {2.000001 * sheet_m2, 3.0},
      {0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.need_m2);
    MaterialPurchase p = _sq_buy(sheet_material(0), c.need_m2, 0.0, true);
    EXPECT_EQ(p.qty, c.sheets);
    // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check.
    EXPECT_FALSE(std::signbit(p.qty)) << "a zero need must not buy -0.0 sheets";
    EXPECT_FALSE(std::signbit(p.cost));
  }
}

TEST(SqBuy, AreaLengthAndMissingMaterials) {
  PriceMaterial vinyl{"Vinyl", 9.0, "m2", 0, 0, 20};
  // 0.5 m² with 20% waste is 0.6 m².
  EXPECT_EQ(_sq_buy(vinyl, 0.5), (MaterialPurchase{0.6, "m²", 0.6 * 9.0, "0.50 m² + 20% waste"}));

  PriceMaterial strip{"Strip", 1.6, "m", 0, 0, 12};
  // Sold by length, so the 5 m² passed here count for nothing.
  EXPECT_EQ(_sq_buy(strip, 5.0), (MaterialPurchase{0.0, "m", 0.0, "0.00 m + 12% waste"}));
  MaterialPurchase run = _sq_buy(strip, 0.0, 10.0);
  EXPECT_THAT(run.qty, DoubleEq(11.2));
  EXPECT_EQ(run.note, "10.00 m + 12% waste");

  PriceMaterial odd{"Odd", 2.0, "kg", 0, 0, 0.5};  // made by hand: bought by length
  // 2 m with 0.5% waste is 2.01 m, at 2.0 each 4.02; %g keeps the fraction of the percentage in
  // the note.
  MaterialPurchase by_length = _sq_buy(odd, 0.0, 2.0);
  EXPECT_THAT(by_length.qty, DoubleEq(2.01));
  EXPECT_THAT(by_length.cost, DoubleEq(4.02));
  EXPECT_EQ(by_length.unit, "m");
  EXPECT_EQ(by_length.note, "2.00 m + 0.5% waste");

  PriceMaterial no_size{"No size", 50.0, "sheet", 0, 100, 10};
  EXPECT_EQ(_sq_buy(no_size, 3.0, 0.0, true).qty, 0.0);  // no division by a zero sheet area

  // The missing material is decided first, so neither the needs nor the override of 2 sheets
  // matter.
  MaterialPurchase none = _sq_buy(std::nullopt, 1.0, 1.0, true, 2);
  EXPECT_EQ(none, (MaterialPurchase{0.0, "", 0.0, "not used"}));
}

TEST(SqCoef, FirstFragmentOfTheTableWins) {
  struct Case {
    const char* name;
    double coef;
  } cases[] = {
      {"Aluminium composite 3 mm", 1.6},  // "composite" comes before "alumin"
      {"Aluminium return", 2.2},
      {"Acrylic opal 3 mm", 1.35},
      {"PLEXIGLAS", 1.35},
      {"Dibond white", 1.6},
      {"PETG", 1.15},
      {"Carpet", 1.15},  // a fragment matches inside any word
      {"PVC 5 mm", 1.0},
      {"", 1.0},
  };
  // The trace names the material, as the loop would otherwise not tell which row failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(_sq_coef(c.name), c.coef);
  }
}

}  // namespace
}  // namespace kd_tools
