#include "stock/quote.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "common/numbers.hpp"

namespace twk_stock {
namespace {

using twk_core::Part;
using twk_core::Result;

// Outline area 20,000 mm², cut length 1,000 mm, no hole: a 450 × 50 bar with a 100 × 25 corner
// taken off.
geo::Geometry piece_a(double x) {
  return geo::polygon({{x, 0}, {x + 450, 0}, {x + 450, 25}, {x + 350, 25}, {x + 350, 50}, {x, 50}});
}

// Outline area 40,000 mm², cut length 2,000 mm with one hole of 140 × 10.
geo::Geometry piece_b(double x) {
  return geo::polygon({{x, 100}, {x + 800, 100}, {x + 800, 150}, {x, 150}},
                      {{{x + 10, 110}, {x + 150, 110}, {x + 150, 120}, {x + 10, 120}}});
}

// Two sheets of 3000 × 1500, the last used up to 1000: 30 pieces of A and 10 of B, B placed
// first so that the rows must be put in part order.
Result worked_example() {
  Result r;
  r.sheets.resize(2);
  for (int k = 0; k < 10; ++k)
    r.sheets[0].placed.push_back({1, 0.0, piece_b(k * 10.0)});
  for (int k = 0; k < 30; ++k)
    r.sheets[k % 2].placed.push_back({0, 0.0, piece_a(k * 10.0)});
  r.sheets[0].used_length = 2990;
  r.sheets[1].used_length = 1000;
  return r;
}

const std::vector<Part> PARTS{{"A", piece_a(0), 40}, {"B", piece_b(0), 10}, {"C", piece_a(0), 5}};

TEST(Quote, WorkedExample) {
  Result r = worked_example();
  ASSERT_NEAR(r.cut_length(), 50000.0, 1e-9);
  ASSERT_EQ(r.pierces(), 50);
  Quote q = quote(r, PARTS, 7.85, 1.2, 2.0, Rates{});
  EXPECT_NEAR(q.material_kg, 94.2, 1e-9);
  EXPECT_NEAR(q.material_cost, 129.996, 1e-9);
  EXPECT_NEAR(q.cut_minutes, 17.5, 1e-9);
  EXPECT_NEAR(q.cut_cost, 21.0, 1e-9);
  EXPECT_EQ(q.setup, 10.0);
  EXPECT_NEAR(q.total, 160.996, 1e-9);

  ASSERT_EQ(q.rows.size(), 2u);  // C has no placed piece
  const QuoteRow want[] = {{1, "A", 30, 3.26992, 98.0976}, {2, "B", 10, 6.28984, 62.8984}};
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(q.rows[i].number, want[i].number);
    EXPECT_EQ(q.rows[i].name, want[i].name);
    EXPECT_EQ(q.rows[i].pieces, want[i].pieces);
    EXPECT_NEAR(q.rows[i].unit_price, want[i].unit_price, 1e-9);
    EXPECT_NEAR(q.rows[i].total, want[i].total, 1e-9);
  }
  EXPECT_EQ(q.lines,
            (std::vector<std::string>{
                "Material: 94.20 kg (used material up to a straight cut after the last part, 2 mm, "
                "7.85 g/cm³) × 1.20 €/kg + 15 % = 130.00 €",
                "Cutting: 50.00 m at 3000 mm/min + 50 pierces × 1 s = 17.5 min × 60.00 €/h + 20 % "
                "= 21.00 €",
                "Setup: 10.00 €"}));
}

TEST(Quote, MaterialCharge) {
  struct Case {
    const char* charge;
    double length;  // of the sheets, 0 for a roll
    int sheets;
    double area;  // mm² charged
    const char* how;
  };
  const char* used = "used material up to a straight cut after the last part";
  const Case cases[] = {
      {"sheets", 3000, 2, 9e6, "2 whole sheet(s)"},
      {"used", 3000, 2, 6e6, used},
      {"per piece", 3000, 2, 6e6, used},  // unknown charges price what is used
      {"used", 3000, 1, 1.5e6, used},
      {"sheets", 0, 2, 1.5e6, used},  // a roll: only the used length of the last piece
      {"sheets", -1, 2, 1.5e6, used},
  };
  for (const Case& c : cases) {
    Result r = worked_example();
    r.settings.sheet_length = c.length;
    r.sheets.resize(static_cast<std::size_t>(c.sheets));
    r.sheets.back().used_length = 1000;
    Rates rates;
    rates.charge = c.charge;
    Quote q = quote(r, PARTS, 7.85, 1.2, 2.0, rates);
    EXPECT_NEAR(q.material_kg, c.area * 2.0 * 7.85 / 1e6, 1e-9) << c.charge << " " << c.length;
    EXPECT_NE(q.lines[0].find(std::string("(") + c.how + ", "), std::string::npos) << q.lines[0];
  }
}

TEST(Quote, RowsAddUpToTheTotal) {
  Result r = worked_example();
  // A piece with a large hole pays for its whole outline and cuts its hole.
  r.sheets[1].placed.push_back({2, 0.0,
                                geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                             {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}})});
  Rates rates;
  rates.currency = "CHF";
  Quote q = quote(r, PARTS, 2.7, 5.0, 1.5, rates);
  ASSERT_EQ(q.rows.size(), 3u);
  double sum = 0;
  for (const QuoteRow& row : q.rows) {
    sum += row.total;
    EXPECT_NEAR(row.unit_price * static_cast<double>(row.pieces), row.total, 1e-9);
  }
  EXPECT_NEAR(sum, q.total, 1e-9);
  // Material shared by outline area (10,000 of 1,010,000 mm²), setup by piece (1 of 41), cutting
  // by the piece's own minutes (720 mm at 3000 mm/min and two pierces of 1 s).
  double cut_minutes = 720.0 / 3000 + 2.0 / 60;
  EXPECT_NEAR(q.cut_minutes, 17.5 + cut_minutes, 1e-9);
  EXPECT_NEAR(
      q.rows[2].total,
      q.material_cost * 10000 / 1010000 + q.cut_cost * cut_minutes / q.cut_minutes + q.setup / 41,
      1e-9);
  EXPECT_EQ(q.lines[2], "Setup: 10.00 CHF");
}

TEST(Quote, NothingPlaced) {
  Result r;
  r.sheets.resize(1);
  r.sheets[0].used_length = 0;
  r.unplaced[0] = 4;
  Quote q = quote(r, PARTS, 7.85, 1.2, 2.0, Rates{});
  EXPECT_TRUE(q.rows.empty());
  EXPECT_EQ(q.cut_minutes, 0.0);
  EXPECT_EQ(q.cut_cost, 0.0);
  EXPECT_EQ(q.total, q.material_cost + q.setup);
}

TEST(Quote, SlowestSpeedInsteadOfDivisionByZero) {
  for (double speed : {0.0, -5.0, 1e-12}) {
    Rates rates;
    rates.speed = speed;
    Quote q = quote(worked_example(), PARTS, 7.85, 1.2, 2.0, rates);
    EXPECT_NEAR(q.cut_minutes, 50000 / 1e-9 + 50.0 / 60, 1e3);
    EXPECT_TRUE(std::isfinite(q.total));
    EXPECT_NE(q.lines[1].find(common::strprintf(" at %g mm/min ", speed)), std::string::npos);
  }
}

TEST(Quote, RefusesAResultWithoutSheets) {
  EXPECT_THROW(quote(Result{}, PARTS, 7.85, 1.2, 2.0, Rates{}), std::invalid_argument);
}

}  // namespace
}  // namespace twk_stock
