#include "toolbox/decoration/stone_spacing.hpp"

#include <stdexcept>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

StoneSpacing placed(std::initializer_list<Coord> centres) {
  StoneSpacing s;
  for (Coord c : centres)
    s.add(c);
  return s;
}

TEST(StoneSpacing, BlocksOnlyCentresCloserThanTheSpacingLessItsTolerance) {
  StoneSpacing empty;
  EXPECT_TRUE(empty.far_enough(0, 0, 3.3));

  StoneSpacing s = placed({{0, 0}});
  EXPECT_TRUE(s.far_enough(3.3, 0, 3.3));
  EXPECT_TRUE(s.far_enough(3.2999995, 0, 3.3));  // within the 1e-6 allowance
  EXPECT_FALSE(s.far_enough(3.2999, 0, 3.3));
  EXPECT_FALSE(_far_enough(s, 0, 3.2999, 3.3));

  // (-0.2, 0) lies in cell (-1, 0), next to the cell (0, 0) of the point asked about.
  s = placed({{-0.2, 0}});
  EXPECT_FALSE(s.far_enough(0.5, 0, 1.0));
  EXPECT_TRUE(s.far_enough(0.8, 0, 1.0));
}

TEST(StoneSpacing, IndexesCentresAddedSinceTheLastTestAndRegridsForAnotherSpacing) {
  StoneSpacing s;
  EXPECT_TRUE(s.far_enough(5.5, 5.5, 1.0));
  s.add({5, 5});
  EXPECT_EQ(s.indexed(), 0u);
  EXPECT_FALSE(s.far_enough(5.5, 5.5, 1.0));
  EXPECT_EQ(s.indexed(), 1u);
  s.add({-0.2, 0});
  EXPECT_FALSE(s.far_enough(0.5, 0, 1.0));
  EXPECT_EQ(s.indexed(), 2u);

  // With cells of 10 the centre (5, 5) is found from (9, 0); with cells of 1 it was not near.
  EXPECT_TRUE(s.far_enough(9, 0, 1.0));
  EXPECT_FALSE(s.far_enough(9, 0, 10.0));
  EXPECT_TRUE(s.far_enough(9, 0, 1.0));
}

// Two runs with the same spacing whose lists share their first and last centres: each index
// answers from its own centres, so the new stone at (9, 9) blocks and the old one at (1, 1)
// does not.
TEST(StoneSpacing, AnotherRunsCentresAreNeverReadThroughThisGrid) {
  StoneSpacing first = placed({{0, 0}, {1, 1}, {5, 5}});
  EXPECT_FALSE(first.far_enough(1.2, 1, 1.0));
  StoneSpacing second = placed({{0, 0}, {9, 9}, {5, 5}});
  EXPECT_FALSE(second.far_enough(9.2, 9, 1.0));
  EXPECT_TRUE(second.far_enough(1.2, 1, 1.0));
  EXPECT_TRUE(first.far_enough(9.2, 9, 1.0));
  EXPECT_FALSE(first.far_enough(1.2, 1, 1.0));
}

TEST(StoneSpacing, FailuresLeaveNothingHalfIndexed) {
  StoneSpacing s = placed({{0, 0}, {1, 1}});
  EXPECT_THROW_MSG(s.far_enough(0, 0, 0.0), std::domain_error, "division by zero");
  EXPECT_THROW(StoneSpacing().far_enough(0, 0, 0.0), std::domain_error);

  s.add({1e20, 0});  // its cell is beyond the integers
  EXPECT_THROW(s.far_enough(0, 0, 1.0), std::out_of_range);
  EXPECT_EQ(s.indexed(), 0u);
  EXPECT_THROW(s.far_enough(1e20, 0, 1.0), std::out_of_range);

  StoneSpacing t = placed({{0, 0}, {1, 1}});
  EXPECT_THROW(t.far_enough(1e20, 0, 1.0), std::out_of_range);
  EXPECT_FALSE(t.far_enough(1, 1.1, 1.0));  // the grid is still whole
}

}  // namespace
}  // namespace kd_tools
