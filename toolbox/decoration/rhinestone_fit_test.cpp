/*
 * Checks the fit report and the filler choice against numbers that can be worked out by hand for
 * plain rectangles. The tests share no state: they build a shape, call the function and read the
 * result by key or as a whole. A strip 10 wide reads 9.74 rather than 10 because its short ends
 * shrink with the inset too, so the expected values follow the formula and not the drawn width.
 */
#include "toolbox/decoration/rhinestone_fit.hpp"

#include <stdexcept>
#include <string>
#include <vector>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::box;

std::vector<std::string> keys(const ToolReport& r) {
  return r.keys();
}

TEST(RhinestoneFit, MeasuresTheStrokeAndTheRowsThatFitAcrossIt) {
  ToolReport wide = rhinestone_fit(box(0, 0, 200, 12.3), 2.8, {.gap = 0.5});
  EXPECT_EQ(keys(wide), (std::vector<std::string>{"stroke", "rows", "slack", "best", "gap_alt"}));
  // A quarter of the area is left where (200 - 2t)(12.3 - 2t) = 615, so t is near 4.54, and 4.54 /
  // 0.375 is about 12.1.
  EXPECT_EQ(wide.real("stroke"), 12.1);
  EXPECT_EQ(wide.integer("rows"), 3);
  // Three stones and two gaps take 3·2.8 + 2·0.5 = 9.4 of the 12.1.
  EXPECT_EQ(wide.real("slack"), 2.7);
  const auto& best = wide.list("best");
  ASSERT_EQ(best.size(), 4u);
  EXPECT_EQ(best[0].as_text(), "SS6");
  EXPECT_EQ(best[1].as_real(), 2.0);
  EXPECT_EQ(best[2].as_integer(), 5);
  EXPECT_NEAR(best[3].as_real(), 0.101, 5e-4);  // slack unrounded
  // Four stones take 11.2; the 0.9 left, shared by three gaps, is 0.3 each.
  EXPECT_EQ(wide.at("gap_alt"), ReportValue(ReportValue::List{4, 0.3}));

  // SS10 gives 3 rows as well but loses on slack per diameter (0.120 against 0.119).
  ToolReport narrow = rhinestone_fit(box(0, 0, 100, 10), 2.8);
  EXPECT_EQ(narrow.real("stroke"), 9.74);
  EXPECT_EQ(narrow.integer("rows"), 3);
  EXPECT_EQ(narrow.real("slack"), 0.34);
  EXPECT_EQ(narrow.list("best")[0].as_text(), "SS6");
  EXPECT_EQ(narrow.list("best")[2].as_integer(), 4);
  EXPECT_NEAR(narrow.list("best")[3].as_real(), 0.237, 5e-4);
  // Four stones need 11.2 even without gaps, more than the stroke of 9.74.
  EXPECT_TRUE(narrow.is_none("gap_alt"));
}

TEST(RhinestoneFit, StrokeIsTheAreaWeightedMeanOfTheMembers) {
  Geometry thin = box(0, 0, 200, 10);
  Geometry thick = box(0, 50, 100, 70);
  double w_thin = rhinestone_fit(thin, 2.8).real("stroke");
  double w_thick = rhinestone_fit(thick, 2.8).real("stroke");
  // Equal areas (2000 each), so the mean lies midway; a line in the collection adds nothing.
  Geometry both = geo::collection({thin, geo::line_string({{0, 0}, {500, 0}}), thick});
  // Both sides carry values rounded to 2 decimals, each up to 0.005 off, hence the tolerance of
  // 0.011.
  EXPECT_NEAR(rhinestone_fit(both, 2.8).real("stroke"), (w_thin + w_thick) / 2.0, 0.011);
}

TEST(RhinestoneFit, ShapesWithoutAreaGiveTheShortReport) {
  const ToolReport expected{{"stroke", 0.0}, {"rows", 0}, {"slack", 0.0}, {"best", nullptr}};
  for (const Geometry& g : {geo::line_string({{0, 0}, {10, 0}}), geo::point(1, 1),
                            geo::empty(geo::Kind::polygon), Geometry()})
    EXPECT_EQ(rhinestone_fit(g, 2.8), expected) << (g.is_null() ? "null" : geo::to_wkt(g));
}

// Edges wider than the stroke leave no row: 0 rows and the (negative) width left, never a
// negative row count.
TEST(RhinestoneFit, EdgesWiderThanTheStrokeGiveNoRow) {
  ToolReport r = rhinestone_fit(box(0, 0, 100, 10), 2.8, {.edge = 6.0});
  // (-2.26 + 0.5) / 3.3 floors to -1, which is held at 0.
  EXPECT_EQ(r.integer("rows"), 0);
  EXPECT_EQ(r.real("slack"), -2.26);  // 9.74 - 12
  EXPECT_TRUE(r.is_none("best"));
  EXPECT_TRUE(r.is_none("gap_alt"));
}

TEST(RhinestoneFit, ZeroPitchAndZeroTableDiameterAreDivisionErrors) {
  Geometry g = box(0, 0, 100, 10);
  EXPECT_THROW(rhinestone_fit(g, -0.5, {.gap = 0.5}), std::domain_error);
  EXPECT_THROW(rhinestone_fit(g, 2.8, {.sizes = {{"zero", 0.0}}}), std::domain_error);
  // A negative table diameter gives no row and is passed over.
  EXPECT_TRUE(rhinestone_fit(g, 2.8, {.sizes = {{"neg", -1.0}}}).is_none("best"));
}

TEST(RhinestoneFillers, PicksSizesNearSevenAndFiveTenthsOfTheStone) {
  // For 2.8 the targets are 1.96 and 1.4: 2.0 is taken first, 2.4 is the nearest one left, and
  // sorting gives {2.4, 2.0}.
  struct Case {
    double size, n;
    std::vector<double> expected;
  } cases[] = {
      {2.8, 1, {2.0}}, {2.8, 2, {2.4, 2.0}}, {6.4, 2, {4.7, 3.0}}, {2.4, 2, {2.0}},
      {2.0, 2, {}},    {2.8, 0, {}},         {2.8, 1.9, {2.0}},    {6.4, 5, {4.7, 3.0}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rhinestone_fillers(c.size, {.n = c.n}), c.expected) << c.size << " n " << c.n;
}

}  // namespace
}  // namespace kd_tools
