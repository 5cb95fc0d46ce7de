/*
 * Checks the three estimate reports against small shapes whose areas and lengths can be worked out
 * by hand. A plain rectangle and a square with a hole are mixed with overlapping squares, lines,
 * bare rings, points, null and empty entries to pin what each report counts. The order of the
 * report keys is checked as well as the values.
 */
#include "toolbox/estimate/estimates.hpp"

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using ::testing::ElementsAre;

// Unpacks a report list into plain doubles, so that bounds can be matched with ElementsAre.
std::vector<double> reals(const ReportValue& list) {
  std::vector<double> out;
  for (const ReportValue& v : list.as_list())
    out.push_back(v.as_real());
  return out;
}

// 5000 mm² with an outline of 300 mm, the figures behind the expected weights and prices below.
Geometry rect() {
  return geo::box(0, 0, 100, 50);
}
// A 20 x 20 square with a 10 x 10 hole: 300 mm², rings of 80 and 40 mm.
Geometry frame() {
  return geo::polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, {{{5, 5}, {15, 5}, {15, 15}, {5, 15}}});
}

TEST(MaterialWeight, WeighsTheUnionOfPartsWithArea) {
  ToolReport r = material_weight({rect()});
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"area_mm2", "volume_cm3", "mass_g"}));
  EXPECT_EQ(r.real("area_mm2"), 5000.0);
  EXPECT_EQ(r.real("volume_cm3"), 15.0);
  // Compared exactly, not within a tolerance: 15.0 · 1.19 lands just below 17.85 in binary, so a
  // rounded result would fail.
  EXPECT_EQ(r.real("mass_g"), 17.849999999999998);

  // Overlaps count once; lines, bare rings, points and null entries weigh nothing.
  ToolReport mixed = material_weight(
      {geo::box(0, 0, 10, 10), geo::box(5, 0, 15, 10), geo::line_string({{0, 0}, {500, 500}}),
       geo::linear_ring({{0, 0}, {90, 0}, {90, 90}}), geo::point(1, 1), Geometry()},
      {.thickness = 2.0, .density = 7.85});
  // The squares together span x 0 to 15 at a height of 10, and 150 mm² · 2 mm / 1000 gives the 0.3
  // cm³.
  EXPECT_DOUBLE_EQ(mixed.real("area_mm2"), 150.0);
  EXPECT_DOUBLE_EQ(mixed.real("volume_cm3"), 0.3);
  EXPECT_DOUBLE_EQ(mixed.real("mass_g"), 0.3 * 7.85);

  EXPECT_EQ(material_weight({rect()}, {.thickness = 0.0}),
            (ToolReport{{"area_mm2", 5000.0}, {"volume_cm3", 0.0}, {"mass_g", 0.0}}));
  EXPECT_EQ(material_weight({}),
            (ToolReport{{"area_mm2", 0.0}, {"volume_cm3", 0.0}, {"mass_g", 0.0}}));
}

TEST(Measure, MeasuresEveryEntryAndTheirBox) {
  Geometry line = geo::line_string({{-10, 100}, {0, 120}});
  ToolReport r = measure({geo::box(0, 0, 10, 10), geo::box(5, 5, 15, 15), frame(), line});
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"count", "total_area_mm2", "total_perimeter_mm",
                                                "bbox_w", "bbox_h", "per"}));
  EXPECT_EQ(r.integer("count"), 4);
  EXPECT_DOUBLE_EQ(r.real("total_area_mm2"), 100 + 100 + 300);  // overlaps count twice
  // Each square has 40 mm of outline, the frame 80 outside plus 40 around its hole; the line adds
  // nothing.
  EXPECT_DOUBLE_EQ(r.real("total_perimeter_mm"), 40 + 40 + 120);
  // x runs from the line's -10 to the frame's 20, y from 0 to the line's 120.
  EXPECT_EQ(r.real("bbox_w"), 30.0);  // the line widens the box
  EXPECT_EQ(r.real("bbox_h"), 120.0);

  const ReportValue::List& per = r.list("per");
  // Ends the test if records are missing, since per[2] and per[3] below would read past the end.
  ASSERT_EQ(per.size(), 4u);
  const ToolReport& holed = per[2].as_record();
  EXPECT_EQ(holed.keys(), (std::vector<std::string>{"i", "area_mm2", "perimeter_mm", "bounds"}));
  EXPECT_EQ(holed.integer("i"), 2);
  EXPECT_EQ(holed.real("area_mm2"), 300.0);
  EXPECT_EQ(holed.real("perimeter_mm"), 120.0);
  EXPECT_THAT(reals(holed.at("bounds")), ElementsAre(0, 0, 20, 20));
  const ToolReport& l = per[3].as_record();
  EXPECT_EQ(l.real("area_mm2"), 0.0);
  EXPECT_EQ(l.real("perimeter_mm"), 0.0);
  EXPECT_THAT(reals(l.at("bounds")), ElementsAre(-10, 100, 0, 120));
}

TEST(Measure, EntriesWithoutBounds) {
  ToolReport none = measure({});
  EXPECT_EQ(none, (ToolReport{{"count", 0},
                              {"total_area_mm2", 0.0},
                              {"total_perimeter_mm", 0.0},
                              {"bbox_w", 0.0},
                              {"bbox_h", 0.0},
                              {"per", ReportValue::List{}}}));

  // Null and empty entries are counted, measure nothing and have no bounds of their own.
  ToolReport r = measure({Geometry(), geo::box(10, 10, 12, 13), geo::empty(geo::Kind::polygon)});
  EXPECT_EQ(r.integer("count"), 3);
  // Only the middle box sets the extent, 12 - 10 by 13 - 10; if a null or empty entry counted as a
  // point at the origin, it would be 12 by 13.
  EXPECT_EQ(r.real("bbox_w"), 2.0);
  EXPECT_EQ(r.real("bbox_h"), 3.0);
  const ReportValue::List& per = r.list("per");
  EXPECT_TRUE(per[0].as_record().is_none("bounds"));
  EXPECT_EQ(per[0].as_record().real("area_mm2"), 0.0);
  EXPECT_TRUE(per[2].as_record().is_none("bounds"));

  ToolReport empties = measure({Geometry(), geo::empty(geo::Kind::line_string)});
  EXPECT_EQ(empties.real("bbox_w"), 0.0);
  EXPECT_EQ(empties.real("bbox_h"), 0.0);
}

TEST(Cost, PricesMaterialAndCutting) {
  ToolReport r = cost(
      {rect()},
      {.material_price = 20.0, .service_price = 2.0, .time_cost = 36.0, .each_path_cost = 0.5});
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"area_m2", "length_m", "cut_time_s", "n_paths",
                                                "material_cost", "service_cost", "total"}));
  EXPECT_DOUBLE_EQ(r.real("area_m2"), 0.005);
  EXPECT_DOUBLE_EQ(r.real("length_m"), 0.3);
  EXPECT_DOUBLE_EQ(r.real("cut_time_s"), 3.0);
  EXPECT_EQ(r.integer("n_paths"), 1);
  EXPECT_DOUBLE_EQ(r.real("material_cost"), 0.1);
  // 0.3 m at 2.0, 3 s of an hour priced at 36.0, and one path at 0.5.
  EXPECT_DOUBLE_EQ(r.real("service_cost"), 1.13);  // 0.6 + 0.03 + 0.5
  EXPECT_DOUBLE_EQ(r.real("total"), 1.23);
}

TEST(Cost, CutsPolygonRingsOnly) {
  ToolReport r = cost(
      {frame(), geo::line_string({{0, 0}, {100, 0}}), geo::linear_ring({{0, 0}, {90, 0}, {90, 90}}),
       Geometry(), geo::box(0, 0, 10, 10), geo::box(5, 0, 15, 10)},
      {.each_path_cost = 1.0, .speed = 0.0});
  // The frame's 300 mm² plus 100 for each square: overlap is priced twice here, unlike in
  // material_weight.
  EXPECT_DOUBLE_EQ(r.real("area_m2"), (300.0 + 200.0) / 1e6);
  EXPECT_DOUBLE_EQ(r.real("length_m"), (120.0 + 80.0) / 1000.0);
  EXPECT_EQ(r.integer("n_paths"), 4);  // the frame's two rings and the two squares
  EXPECT_EQ(r.real("cut_time_s"), 0.0);
  EXPECT_EQ(r.real("total"), 4.0);

  // At 3600 per hour a second costs 1.0, so dividing 300 mm by -5 would give a total of -60
  // without the guard on speed.
  EXPECT_EQ(cost({rect()}, {.time_cost = 3600.0, .speed = -5.0}).real("total"), 0.0);

  ToolReport none = cost({});
  EXPECT_EQ(none.real("area_m2"), 0.0);
  EXPECT_EQ(none.integer("n_paths"), 0);
  EXPECT_EQ(none.real("total"), 0.0);
}

}  // namespace
}  // namespace kd_tools
