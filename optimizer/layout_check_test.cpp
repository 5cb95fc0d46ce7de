/*
 * Runs check_layout on small hand-made layouts whose measures can be worked out by hand. One test
 * expects a feasible layout with exact figures; the other is a table in which each case must
 * produce a certain fault text.
 */
#include "optimizer/layout_check.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace optimizer::check {
namespace {

using ::testing::HasSubstr;

// Two 10 × 10 squares on a strip 20 high; "b" may only lie unturned.
StripPackingInstance two_squares() {
  const std::vector<Point> square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  return {.name = "two",
          .strip_height = 20,
          .items = {{.id = "a", .shape = square},
                    {.id = "b", .shape = square, .allowed_orientations = {{0.0}}}}};
}

TEST(LayoutCheck, AcceptsAFeasibleLayoutAndMeasuresIt) {
  // Turned by 90 about its corner, "a" spans x -10 to 0, and the move by 10 brings it to 0 to 10.
  // "b" starts at 13, which leaves exactly the separation of 3, and ends at the width of 23.
  const StripPackingSolution sol{{{"a", 90, {10, 0}}, {"b", 0, {13, 5}}}, 23, 0};
  const Report rep = check_layout(two_squares(), {.min_items_separation = 3}, sol);
  EXPECT_TRUE(rep.ok()) << rep.summary();
  EXPECT_DOUBLE_EQ(rep.min_distance, 3);
  EXPECT_DOUBLE_EQ(rep.max_x, 23);
  EXPECT_DOUBLE_EQ(rep.item_area, 200);
}

TEST(LayoutCheck, NamesEveryFaultOfALayout) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    StripPackingInstance instance;
    StripPackingConfig config;
    StripPackingSolution solution;
    const char* fault;
  };
  // Two points make no ring, so rebuilding the shape must end as a fault.
  StripPackingInstance sliver = two_squares();
  sliver.items[0].shape = {{0, 0}, {10, 0}};
  // The edges of this ring cross at (5, 5), so the pair touches but its overlap cannot be
  // computed.
  StripPackingInstance bow_ties = two_squares();
  for (Item& it : bow_ties.items)
    it.shape = {{0, 0}, {10, 10}, {10, 0}, {0, 10}};
  // In the overlap case the squares share x 5 to 10 and y 5 to 10, an area of 25. In the rotation
  // case the move by (10, 10) brings the turned square back to 0 to 10, so it stays inside the
  // strip.
  const Case cases[] = {
      {"overlap",
       two_squares(),
       {},
       {{{"a", 0, {0, 0}}, {"b", 0, {5, 5}}}, 15, 0},
       "overlap by 25"},
      {"too close",
       two_squares(),
       {.min_items_separation = 2},
       {{{"a", 0, {0, 0}}, {"b", 0, {11, 0}}}, 21, 0},
       "are 1 apart, less than 2"},
      {"above the strip", two_squares(), {}, {{{"a", 0, {0, 15}}}, 10, 0}, "outside the strip"},
      {"left of the strip", two_squares(), {}, {{{"a", 90, {5, 0}}}, 5, 0}, "outside the strip"},
      {"width too small", two_squares(), {}, {{{"a", 0, {0, 0}}}, 9, 0}, "width 9 is below"},
      {"unknown id", two_squares(), {}, {{{"c", 0, {0, 0}}}, 0, 0}, "unknown id"},
      {"demand",
       two_squares(),
       {},
       {{{"a", 0, {0, 0}}, {"a", 0, {0, 10}}}, 10, 0},
       "more than the demand"},
      {"rotation", two_squares(), {}, {{{"b", 180, {10, 10}}}, 10, 0}, "rotation not allowed"},
      {"too few points", sliver, {}, {{{"a", 0, {0, 0}}}, 10, 0}, "cannot be rebuilt"},
      {"not a number", two_squares(), {}, {{{"a", 0, {nan, 0}}}, 10, 0}, "cannot be rebuilt"},
      {"crossing shapes",
       bow_ties,
       {},
       {{{"a", 0, {0, 0}}, {"b", 0, {5, 0}}}, 15, 0},
       "cannot be measured"},
  };
  for (const Case& c : cases) {
    const Report rep = check_layout(c.instance, c.config, c.solution);
    EXPECT_FALSE(rep.ok()) << c.what;
    // Looks for the text anywhere in the summary, so a case may raise further faults.
    EXPECT_THAT(rep.summary(), HasSubstr(c.fault)) << c.what;
  }
}

}  // namespace
}  // namespace optimizer::check
