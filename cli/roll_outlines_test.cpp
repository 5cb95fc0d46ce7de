#include "cli/roll_outlines.hpp"

#include <string>

#include "cli/roll_nest.hpp"
#include "cli/test_helpers.hpp"
#include "common/test_support.hpp"
#include "geometry/crossings.hpp"
#include "geometry/geometry.hpp"

namespace tw_nest {
namespace {

using ::testing::ElementsAre;

// A square of side 100 whose last side ends 1e-6 mm past its first corner, crossing its first
// side there, as outlines exported with few decimals do.
Contour hairline_square() {
  return {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {1e-6, -1e-6}};
}

// Two triangles meeting at (0, 0): one of 10,000 mm² and one of a * a.
Contour figure_eight(double a) {
  return {{100, -100}, {100, 100}, {-a, -a}, {-a, a}};
}

TEST(CheckOutlines, RepairsAHairlineCrossingAndNestsTheRepairedOutline) {
  const Contour hole = {{40, 40}, {60, 40}, {60, 60}, {40, 60}};
  Parts parts = {{hairline_square(), hole}, {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}}};
  const Parts before = parts;
  OutlineCheck check = check_outlines(parts);
  EXPECT_EQ(check.repaired, 1u);
  EXPECT_TRUE(check.no_area.empty());
  const Contour& outline = parts[0][0];
  EXPECT_FALSE(geo::crosses_itself(outline));
  EXPECT_NE(outline.front(), outline.back());  // no closing point, as read outlines have none
  const geo::Geometry repaired = geo::polygon(outline);
  EXPECT_TRUE(repaired.is_valid());
  EXPECT_NEAR(repaired.area(), 10000, 1e-4);  // a sliver of 1e-6 by 100 mm at most
  EXPECT_EQ(parts[0][1], hole);
  EXPECT_EQ(parts[1], before[1]);
  // The optimizer gets the repaired outline.
  EXPECT_EQ(build_items(parts)[0].shape.size(), outline.size());
}

TEST(CheckOutlines, RefusesACrossingWhoseRepairWouldCutOffMoreThanAHair) {
  struct Case {
    std::string name;
    Contour outline;
  };
  // Each part lies second, so the message must name part 1.
  for (const Case& c : {
           Case{"crescents", {{0, 0}, {20, 0}, {20, 10}, {5, -5}, {0, 10}}},
           Case{"bow-tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
           // A figure eight of a triangle of 10,000 mm² and one of 10.89 mm² (0.109 %).
           Case{"small lobe", figure_eight(3.3)},
       }) {
    Parts parts = {{hairline_square()}, {c.outline}};
    EXPECT_THROW_MSG(check_outlines(parts), std::invalid_argument,
                     "part 1: its outline crosses itself")
        << c.name;
  }
  // A lobe of 9 mm² (0.09 %) is cut off.
  Parts parts = {{figure_eight(3)}};
  EXPECT_EQ(check_outlines(parts).repaired, 1u);
  EXPECT_NEAR(geo::polygon(parts[0][0]).area(), 10000, 1e-9);
}

TEST(CheckOutlines, LeavesTouchingOutlinesAloneAndFindsPartsWithoutArea) {
  Parts parts = {
      {{{0, 0}, {10, 0}, {10, 10}, {5, 0}, {0, 10}}},   // a vertex on a side: nested as it is
      {{{0, 0}, {10, 0}, {20, 0}}},                      // three points on a line
      {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}},
      {{{5, 5}, {5, 5}, {5, 5}}, {{5, 5}, {6, 6}, {7, 7}}},  // no contour with area
  };
  const Parts before = parts;
  OutlineCheck check = check_outlines(parts);
  EXPECT_EQ(check.repaired, 0u);
  EXPECT_THAT(check.no_area, ElementsAre(1u, 3u));
  EXPECT_EQ(parts, before);
  std::vector<optimizer::Item> items = build_items(parts, check.no_area);
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "0");
  EXPECT_EQ(items[1].id, "2");
}

}  // namespace
}  // namespace tw_nest
