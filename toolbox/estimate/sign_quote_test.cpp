/*
 * Prices whole signs and compares lines and totals with figures worked out by hand. One worked
 * example follows a sign through materials, lighting, cutting, labour and totals; the later tests
 * each isolate one rule, often with empty artwork or an empty price list so that the other parts
 * contribute nothing. Two small builders supply the rectangular letters and the price list.
 * Options are set by designated initialisers, so what a test leaves out keeps its default and
 * enters the expected figures.
 */
#include "toolbox/estimate/sign_quote.hpp"

#include <cmath>

#include "common/test_support.hpp"

namespace kd_tools {

// These printers stand outside the unnamed namespace so that GoogleTest finds them by
// argument-dependent lookup, and a failed comparison shows the fields.
void PrintTo(const QuoteRow& r, std::ostream* os) {
  *os << "('" << r.label << "', '" << r.item << "', " << r.qty << ", '" << r.unit << "', " << r.cost
      << ", '" << r.note << "')";
}

void PrintTo(const CutRow& r, std::ostream* os) {
  *os << "('" << r.label << "', '" << r.item << "', " << r.len_m << ", " << r.coef << ", " << r.cost
      << ")";
}

void PrintTo(const WorkRow& r, std::ostream* os) {
  *os << "('" << r.label << "', " << r.qty << ", " << r.rate << ", " << r.cost << ", '" << r.unit
      << "')";
}

namespace {

using ::testing::DoubleNear;
using ::testing::ElementsAre;
using ::testing::FieldsAre;
using ::testing::IsEmpty;

// Letters side by side, each `w` wide and of the given height.
GeometryList letters(std::initializer_list<double> heights, double w = 200.0) {
  GeometryList out;
  double x = 0.0;
  for (double h : heights) {
    out.push_back(geo::box(x, 0, x + w, h));
    // The gap affects only the overall width, which no price depends on.
    x += w + 50.0;
  }
  return out;
}

PriceMaterials price_list() {
  PriceMaterials m;
  m["Acrylic opal"] = {"Acrylic opal", 100.0, "sheet", 3050, 2050, 10};
  m["PVC"] = {"PVC", 50.0, "sheet", 2000, 1000, 0};
  m["Return strip"] = {"Return strip", 2.0, "m", 0, 0, 5};
  m["Aluminium sheet"] = {"Aluminium sheet", 40.0, "sheet", 1000, 1000, 0};
  m["Return band"] = {"Return band", 30.0, "m2", 0, 0, 0};
  m["Vinyl"] = {"Vinyl", 9.0, "m2", 0, 0, 20};
  return m;
}

TEST(SignQuote, PricesTheWorkedExample) {
  // Four letters of 300 x 200 mm: 0.24 m², 4 m of contour.
  std::vector<PriceWork> works{{"Letter assembly", 10.0, "letter", 1.0}};
  SignQuote q = sign_quote(letters({300, 300, 300, 300}), price_list(), works,
                           {.face = "Acrylic opal", .ret = "Return strip"});

  EXPECT_EQ(q.geo.n, 4);
  ASSERT_EQ(q.materials.size(), 8u);
  // 10% waste on 0.24 m², divided by a sheet of 3.05 x 2.05 m.
  const double face_sheets = 0.24 * 1.1 / 6.2525;
  EXPECT_THAT(q.materials[0], FieldsAre("Face", "Acrylic opal", DoubleNear(face_sheets, 1e-12),
                                        "sheet", DoubleNear(face_sheets * 100.0, 1e-10),
                                        "0.24 m² + 10% waste = 0.04 sheet"));
  // Back, face vinyl and return vinyl were not chosen, yet their lines stay, so the positions in
  // the list are fixed.
  for (std::size_t k : {1u, 3u, 4u}) {
    EXPECT_EQ(q.materials[k].item, "—");
    EXPECT_EQ(q.materials[k].note, "not used");
  }
  // Sold by the metre, so the contour itself is bought: 4 m with 5% waste is 4.2 m, at 2.0 per
  // metre 8.4.
  EXPECT_THAT(q.materials[2], FieldsAre("Returns", "Return strip", DoubleNear(4.2, 1e-12), "m",
                                        DoubleNear(8.4, 1e-12), "4.00 m + 5% waste"));
  // Each letter is 3 dm high, which makes 7.5 modules and rounds half to even to 8; four letters
  // need 32.
  EXPECT_EQ(q.materials[5], (QuoteRow{"LED modules", "0.5 W", 32, "pcs", 32 * 0.35,
                                      "by the height of each letter"}));
  // 32 modules of 0.5 W are 16 W, with the 30% reserve 20.8 W, well within one 60 W supply.
  EXPECT_EQ(q.materials[6],
            (QuoteRow{"Power supplies", "60 W", 1, "pcs", 15.0, "20.8 W load incl. 30% reserve"}));
  EXPECT_THAT(q.materials[7], FieldsAre("Glue, wire, fixings", "", DoubleNear(0.24, 1e-15), "m²",
                                        DoubleNear(0.96, 1e-12), "per m² of face"));
  // 4 m in one pass at 1.9 per metre, times 1.35 for acrylic, is 10.26. The returns are sold by
  // length and bring no cutting line.
  EXPECT_THAT(q.cutting, ElementsAre(FieldsAre("Cut face", "Acrylic opal", 4.0, 1.35,
                                               DoubleNear(10.26, 1e-12))));
  EXPECT_THAT(q.works, ElementsAre(WorkRow{"Letter assembly", 4, 10.0, 40.0, "pcs"}));
  EXPECT_EQ(q.leds, 32);
  EXPECT_EQ(q.psus, 1);
  EXPECT_NEAR(q.load_w, 20.8, 1e-12);
  EXPECT_EQ(q.cut_setup, 12.0);

  // 4.2223 for the face, 8.4 returns, 11.2 LEDs, 15 power supply and 0.96 sundries.
  EXPECT_NEAR(q.mat_total, 39.7823, 1e-4);
  EXPECT_NEAR(q.cut_total, 22.26, 1e-12);
  EXPECT_EQ(q.work_total, 40.0);
  EXPECT_NEAR(q.direct, 102.0423, 1e-4);
  // The default 8% of the direct cost; the default markup of 60% then takes 110.2057 to 176.3291.
  EXPECT_NEAR(q.overhead, 8.1634, 1e-4);
  EXPECT_NEAR(q.cost, 110.2057, 1e-4);
  EXPECT_NEAR(q.price, 176.3291, 1e-4);
  // Exact equality holds because a discount of 0 multiplies by exactly 1.0, and a tax of 0 adds
  // exactly 0.0.
  EXPECT_EQ(q.price_net, q.price);
  EXPECT_EQ(q.discount, 0.0);
  EXPECT_EQ(q.tax, 0.0);
  EXPECT_EQ(q.price_gross, q.price);
  EXPECT_EQ(q.sets, 1);
  EXPECT_EQ(q.total, q.price);
  EXPECT_NEAR(q.profit, 66.1234, 1e-4);
  // The net price of 176.3291 shared by four letters.
  EXPECT_NEAR(q.per_letter, 44.0823, 1e-4);
}

TEST(SignQuote, UnknownOrEmptyMaterialsAreNotUsedAndNotCut) {
  // Three ways to have no material: an empty name, a name that differs from the list only in case,
  // and one that is not listed.
  SignQuote q = sign_quote(letters({100}), price_list(), {},
                           {.face = "", .back = "acrylic opal", .ret = "Nothing"});
  // The first five lines are the ones bought from the price list; lighting and sundries follow
  // them.
  for (std::size_t k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(q.materials[k].item, "—");
    EXPECT_EQ(q.materials[k].qty, 0.0);
    EXPECT_EQ(q.materials[k].unit, "");
    EXPECT_EQ(q.materials[k].cost, 0.0);
    EXPECT_EQ(q.materials[k].note, "not used");
  }
  EXPECT_THAT(q.cutting, IsEmpty());
  EXPECT_EQ(q.cut_setup, 0.0);
  EXPECT_EQ(q.cut_total, 0.0);
}

TEST(SignQuote, SheetMaterialsAreCutEvenWithoutArtwork) {
  SignQuote q =
      sign_quote({}, price_list(), {{"Letters", 9.0, "letter", 1.0}}, {.face = "Acrylic opal"});
  // A cutting line depends on how the face is sold, not on its length, so a line of 0 m still
  // brings the set-up charge of 12.
  EXPECT_THAT(q.cutting, ElementsAre(CutRow{"Cut face", "Acrylic opal", 0.0, 1.35, 0.0}));
  EXPECT_EQ(q.cut_setup, 12.0);
  EXPECT_EQ(q.cut_total, 12.0);
  EXPECT_EQ(q.leds, 0);
  EXPECT_EQ(q.psus, 0);
  EXPECT_EQ(q.materials[6].note, "0.0 W load incl. 30% reserve");
  EXPECT_EQ(q.per_letter, 0.0);
  EXPECT_EQ(q.works[0].qty, 0.0);
}

TEST(SignQuote, ReturnsFollowTheirMaterial) {
  // One letter of 200 x 300: P = 1 m; with a hole it has two contours.
  Geometry o = geo::polygon({{0, 0}, {200, 0}, {200, 300}, {0, 300}},
                            {{{50, 50}, {150, 50}, {150, 250}, {50, 250}}});
  // The outer ring is 1000 mm and the ring of the 100 x 200 hole 600 mm.
  const double P = 1.6;

  SignQuote by_area = sign_quote({o}, price_list(), {}, {.ret = "Return band", .depth = 50.0});
  EXPECT_EQ(by_area.materials[2].unit, "m²");
  // A strip of 1.6 m by 50 mm is 0.08 m². Material sold by area is not cut, hence no cutting line.
  EXPECT_NEAR(by_area.materials[2].qty, P * 50.0 / 1000.0, 1e-12);
  EXPECT_THAT(by_area.cutting, IsEmpty());

  SignQuote by_sheet = sign_quote({o}, price_list(), {},
                                  {.ret = "Aluminium sheet", .depth = 50.0, .whole_sheets = true});
  EXPECT_EQ(by_sheet.materials[2].unit, "sheet");
  // The same 0.08 m² on a sheet of 1 m², rounded up to a whole one.
  EXPECT_EQ(by_sheet.materials[2].qty, 1.0);
  // Both long edges of the strips and both ends of one strip per contour.
  const double strip = 2 * (P + 0.05 * 2);
  EXPECT_THAT(by_sheet.cutting, ElementsAre(FieldsAre("Cut return strips", "Aluminium sheet",
                                                      DoubleNear(strip, 1e-12), 2.2,
                                                      DoubleNear(strip * 1.9 * 2.2, 1e-12))));

  // The return vinyl is 20 mm wider than the return.
  SignQuote vinyl = sign_quote({o}, price_list(), {}, {.return_film = "Vinyl", .depth = 50.0});
  // 1.6 m by 70 mm is 0.112 m², with 20% waste 0.1344 m². The note shows the need before waste,
  // hence 0.11.
  EXPECT_NEAR(vinyl.materials[4].qty, P * 70.0 / 1000.0 * 1.2, 1e-12);
  EXPECT_EQ(vinyl.materials[4].note, "0.11 m² + 20% waste");
}

TEST(SignQuote, SheetCountsAndOverrides) {
  // Half a PVC sheet of face and of back, two cuts at the PVC factor.
  GeometryList half = {geo::box(0, 0, 1000, 1000)};
  // 1 m² on a sheet of 2 m² is half a sheet: the face is rounded up to 1, while the back takes its
  // override of 3.
  SignQuote q = sign_quote(
      half, price_list(), {},
      {.face = "PVC", .back = "PVC", .whole_sheets = true, .back_sheets = 3, .cut_passes = 2});
  EXPECT_EQ(q.materials[0].qty, 1.0);
  EXPECT_EQ(q.materials[1].qty, 3.0);
  EXPECT_EQ(q.materials[1].cost, 150.0);
  ASSERT_EQ(q.cutting.size(), 2u);
  EXPECT_EQ(q.cutting[1].label, "Cut back");
  // Cutting follows the contour and the passes, not the sheets bought: 4 m * 2 * 1.9 = 15.2, with
  // the factor 1.0.
  EXPECT_NEAR(q.cutting[1].cost, 4.0 * 2 * 1.9, 1e-12);
}

TEST(SignQuote, CountsLedModulesByMode) {
  // Modes are matched by exact case, so "Height" is handled like "other": counted by height, but
  // with an empty note.
  struct Case {
    const char* mode;
    GeometryList parts;
    double led_count;
    long long leds;
    const char* note;
  } cases[] = {
      // 2.5 rounds to 2 and 3.5 to 4; 0.5 rounds to 0 and is raised to 1.
      {"height", letters({100, 140, 20}), 0, 2 + 4 + 1, "by the height of each letter"},
      {"other", letters({100, 140, 20}), 0, 7, ""},
      {"Height", letters({300}), 0, 8, ""},
      {"area", letters({300}, 1000), 0, 8, "per m² of face"},  // 0.3 m² at 26 per m² is 7.8
      {"area", {}, 0, 0, "per m² of face"},
      {"count", letters({300}), 12.7, 12, "from the module layout"},
      {"count", letters({300}), -3, 0, "from the module layout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.leds));
    // The price list stays empty because only the LED line is looked at, and that line is present
    // without materials.
    SignQuote q = sign_quote(c.parts, {}, {}, {.led_mode = c.mode, .led_count = c.led_count});
    EXPECT_EQ(q.leds, c.leds);
    EXPECT_EQ(q.materials[5].qty, static_cast<double>(c.leds));
    EXPECT_EQ(q.materials[5].note, c.note);
  }
}

TEST(SignQuote, AreaCountForgivesRoundingNoise) {
  // 0.3 m² at a density one ulp above 10 is 3 and a hair: three modules, not four.
  const double per_m2 = std::nextafter(10.0, 11.0);
  GeometryList parts = letters({300}, 1000);
  // Makes sure the product really lies above 3. Otherwise a plain ceiling would give 3 as well,
  // and the test would prove nothing.
  ASSERT_GT(sq_geometry(parts).area_m2 * per_m2, 3.0);
  EXPECT_EQ(sign_quote(parts, {}, {}, {.led_mode = "area", .led_per_m2 = per_m2}).leds, 3);
}

// The "count" mode sets the number of modules without artwork, and a reserve of 0 keeps the loads
// plain: 240 modules of 0.5 W are 120 W, while one more makes 120.5 W and needs a third supply.
TEST(SignQuote, PowerSupplies) {
  struct Case {
    double leds;
    double psu_watt;
    long long psus;
  } cases[] = {
      {240, 60.0, 2},                              // 120 W is exactly two supplies
      {241, 60.0, 3}, {0, 60.0, 0}, {10, 0.0, 0},  // no rating, no supplies
      {10, -5.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leds);
    SignQuote q = sign_quote(
        {}, {}, {},
        {.led_mode = "count", .led_count = c.leds, .psu_watt = c.psu_watt, .psu_reserve = 0.0});
    EXPECT_EQ(q.psus, c.psus);
    EXPECT_EQ(q.materials[6].cost, static_cast<double>(c.psus) * 15.0);
  }
  // 48 modules of 0.2 W with a 25 % reserve are 12.000000000000002 W: one 12 W supply.
  EXPECT_EQ(sign_quote({}, {}, {},
                       {.led_mode = "count", .led_count = 48, .led_watt = 0.2, .psu_watt = 12.0,
                        .psu_reserve = 25.0})
                .psus,
            1);
}

TEST(SignQuote, WorksByBase) {
  // The 5.0 given for the first three works must be ignored in favour of the measures; only "job"
  // and "hour" use their own quantity.
  std::vector<PriceWork> works{
      {"Assembly", 9.0, "letter", 5.0}, {"Wiring", 28.0, "m2", 5.0},  {"Bending", 1.2, "m", 5.0},
      {"Packing", 18.0, "job", 2.0},    {"Setup", 30.0, "hour", 1.5},
  };
  SignQuote q = sign_quote(letters({300, 300}), {}, works);  // 0.12 m², 2 m
  // Two letters of 300 x 200 mm: 2 pieces, 0.12 m² of face and 2 m of contour.
  EXPECT_THAT(q.works, ElementsAre(FieldsAre("Assembly", 2.0, 9.0, 18.0, "pcs"),
                                   FieldsAre("Wiring", 0.12, 28.0, DoubleNear(3.36, 1e-12), "m²"),
                                   FieldsAre("Bending", 2.0, 1.2, 2.4, "m"),
                                   FieldsAre("Packing", 2.0, 18.0, 36.0, "job"),
                                   FieldsAre("Setup", 1.5, 30.0, 45.0, "h")));
  EXPECT_NEAR(q.work_total, 18.0 + 3.36 + 2.4 + 36.0 + 45.0, 1e-12);

  // An unknown base stops the whole quote instead of dropping or guessing the line.
  EXPECT_THROW_MSG(sign_quote({}, {}, {{"Crating", 5.0, "crate", 1.0}}), std::invalid_argument,
                   "sign_quote: work 'Crating' is charged by an unknown base 'crate'");
}

TEST(SignQuote, TotalsAndSets) {
  const std::vector<PriceWork> works{{"Job", 100.0, "job", 1.0}};
  struct Case {
    double sets;
    long long used;
  } cases[] = {{1, 1}, {0, 1}, {-4, 1}, {2.9, 2}, {10, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sets);
    // Without artwork and materials the one job of 100 is the entire direct cost. It then goes to
    // 110 with overhead, 165 with markup, 132 after the discount and 165 again with tax.
    SignQuote q = sign_quote(
        {}, {}, works,
        {.sets = c.sets, .overhead = 10.0, .markup = 50.0, .discount = 20.0, .tax = 25.0});
    EXPECT_EQ(q.direct, 100.0);
    EXPECT_NEAR(q.overhead, 10.0, 1e-12);
    EXPECT_NEAR(q.cost, 110.0, 1e-12);
    EXPECT_NEAR(q.price, 165.0, 1e-12);
    EXPECT_NEAR(q.price_net, 132.0, 1e-12);
    EXPECT_NEAR(q.discount, 33.0, 1e-12);
    EXPECT_NEAR(q.tax, 33.0, 1e-12);
    EXPECT_NEAR(q.price_gross, 165.0, 1e-12);
    EXPECT_EQ(q.sets, c.used);
    // Only the total depends on the number of sets; the other amounts stay those of one sign.
    EXPECT_EQ(q.total, q.price_gross * static_cast<double>(c.used));
    // 132 - 110: the tax is no part of the profit.
    EXPECT_NEAR(q.profit, 22.0, 1e-12);
  }

  // A full discount leaves a net price of exactly 0, so the loss equals the cost.
  SignQuote free = sign_quote({}, {}, works, {.discount = 100.0});
  EXPECT_EQ(free.price_net, 0.0);
  EXPECT_EQ(free.profit, -free.cost);

  // NaN cannot be truncated to a number of signs, so it ends in an exception and not in the
  // minimum of 1.
  EXPECT_THROW(sign_quote({}, {}, works, {.sets = NAN}), std::domain_error);
}

}  // namespace
}  // namespace kd_tools
