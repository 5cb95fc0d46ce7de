#include "toolbox/core/report.hpp"

#include <cstddef>
#include <limits>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using ::testing::ElementsAre;

TEST(ToolReport, KeepsKeyOrderAndKindsApart) {
  ToolReport r{{"cut_length_mm", 12.5}, {"n_paths", 3}};
  r.set("order", ReportValue::list_of(Order{2, 0, 1}));
  r.set("start", Coord{0, 1});
  r.set("best", nullptr);
  r.set("n_paths", std::size_t{4});  // set again: value replaced, place kept

  EXPECT_THAT(r.keys(), ElementsAre("cut_length_mm", "n_paths", "order", "start", "best"));
  EXPECT_EQ(r.integer("n_paths"), 4);
  EXPECT_EQ(r.real("cut_length_mm"), 12.5);
  EXPECT_EQ(r.number("n_paths"), 4.0);
  EXPECT_EQ(r.number("cut_length_mm"), 12.5);
  EXPECT_THAT(r.integers("order"), ElementsAre(2, 0, 1));
  EXPECT_EQ(r.point("start"), (Coord{0, 1}));
  EXPECT_TRUE(r.is_none("best"));

  EXPECT_THROW_MSG(r.real("n_paths"), std::invalid_argument,
                   "report key 'n_paths': expected a real, found integer");
  EXPECT_THROW_MSG(r.integer("cut_length_mm"), std::invalid_argument,
                   "report key 'cut_length_mm': expected an integer, found real");
  EXPECT_THROW_MSG(r.at("travel_mm"), std::out_of_range, "report has no key 'travel_mm'");
  EXPECT_NE(ReportValue(1), ReportValue(1.0));
  EXPECT_THROW((void)ReportValue(std::numeric_limits<unsigned long long>::max()),
               std::out_of_range);
}

TEST(ToolReport, HoldsGeometriesRecordsAndTuples) {
  ToolReport counts{{"open", 1}, {"tiny", 0}};
  ToolReport r{{"counts", counts},
               {"lines", ReportValue::list_of(GeometryList{from_wkt("LINESTRING (0 0, 1 0)")})},
               {"gap_alt", ReportValue::List{2, 0.35}},
               {"fits", true},
               {"name", "SS6"}};
  EXPECT_EQ(r.record("counts").integer("open"), 1);
  EXPECT_EQ(geo::to_wkt(r.list("lines")[0].as_geometry()), "LINESTRING (0 0, 1 0)");
  EXPECT_EQ(r.list("gap_alt")[1].as_real(), 0.35);

  ToolReport same = r;
  EXPECT_EQ(r, same);
  same.set("lines", ReportValue::list_of(GeometryList{from_wkt("LINESTRING (0 0, 1 1e-9)")}));
  EXPECT_NE(r, same);
  same.set("lines", ReportValue::list_of(GeometryList{from_wkt("LINESTRING (0 0, 1 0)")}));
  EXPECT_EQ(r, same);

  EXPECT_EQ(to_json(r).dump(),
            "{\"counts\": {\"open\": 1, \"tiny\": 0}, \"lines\": [\"LINESTRING (0 0, 1 0)\"], "
            "\"gap_alt\": [2, 0.35], \"fits\": true, \"name\": \"SS6\"}");
  EXPECT_EQ(to_json(ToolReport{{"start", Coord{0, 1}}, {"best", nullptr}}).dump(),
            "{\"start\": [0.0, 1.0], \"best\": null}");
}

}  // namespace
}  // namespace kd_tools
