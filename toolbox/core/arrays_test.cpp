/*
 * Checks the array helpers on small literal inputs whose results can be worked out by hand, with
 * exact equality except where a hypotenuse may differ in its last bits. One result often feeds the
 * next check, as when the mask from where goes on to nonzero and compress. Refusals sit beside the
 * values they border on. Random draws are compared with other generators' draws and with the ends
 * of the range, not with recorded numbers.
 */
#include "toolbox/core/arrays.hpp"

#include <cmath>
#include <limits>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using ::testing::DoubleEq;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pointwise;

const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Arrays, ArangeCountsCeilOfTheSpanOverTheStep) {
  struct Case {
    double a, b, s;
    Array expected;
  } cases[] = {
      {0, 1, 0.25, {0, 0.25, 0.5, 0.75}},
      {0, 1, 0.4, {0, 0.4, 0.8}},  // ceil(2.5) values
      {-1, 1, 1, {-1, 0}},
      {1, 0, -0.5, {1, 0.5}},  // a falling range with a negative step
      {1, 1, 1, {}},
      {1, 0, 1, {}},
      {0, 1, -1, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(arange(c.a, c.b, c.s), c.expected) << c.a << " " << c.b << " " << c.s;
  // Each value is a + i·s, not a running sum.
  EXPECT_EQ(arange(0, 1, 0.1)[9], 9 * 0.1);

  // The cap is inclusive: exactly MAX_ITEMS values pass and one more is refused.
  EXPECT_EQ(arange(0, static_cast<double>(MAX_ITEMS), 1).size(),
            static_cast<std::size_t>(MAX_ITEMS));
  EXPECT_THROW(arange(0, static_cast<double>(MAX_ITEMS) + 1, 1), std::invalid_argument);
  // Both bounds are finite but their difference overflows to infinity, so it is the count check
  // that must refuse this.
  EXPECT_THROW(arange(-1e308, 1e308, 1), std::invalid_argument);
  // The quotient is finite yet beyond any integer type, so it has to be refused while still a
  // double.
  EXPECT_THROW(arange(0, 1, 1e-300), std::invalid_argument);
  EXPECT_THROW_MSG(arange(0, 1, 0), std::domain_error, "division by zero");
  EXPECT_THROW(arange(NaN, 1, 1), std::invalid_argument);
  EXPECT_THROW(arange(0, std::numeric_limits<double>::infinity(), 1), std::invalid_argument);
}

TEST(Arrays, MeshgridRunsXFastestAndIsCapped) {
  Grid g = meshgrid({1, 2, 3}, {10, 20});
  EXPECT_THAT(g.x, ElementsAre(1, 2, 3, 1, 2, 3));
  EXPECT_THAT(g.y, ElementsAre(10, 10, 10, 20, 20, 20));
  EXPECT_THAT(meshgrid({}, {1, 2}).x, IsEmpty());
  EXPECT_THAT(meshgrid({1, 2}, {}).y, IsEmpty());
  EXPECT_THROW(meshgrid(Array(1001), Array(1000)), std::invalid_argument);
}

TEST(Arrays, ElementwiseStepsKeepOrderAndRefuseUnequalLengths) {
  Array free{3, 1, 4, 1};
  minimum_in_place(free, {2, 2, 2, 2});
  EXPECT_THAT(free, ElementsAre(2, 1, 2, 1));
  EXPECT_THROW(minimum_in_place(free, {1, 2}), std::invalid_argument);

  // Squaring 3e200 would overflow to infinity, so the third point gives 5e200 only through
  // std::hypot.
  EXPECT_THAT(distances({3, 0, 3e200}, {4, 0, 4e200}, {0, 0}),
              Pointwise(DoubleEq(), Array{5, 0, 5e200}));
  EXPECT_THROW(distances({1}, {}, {0, 0}), std::invalid_argument);

  Array a{1, 5, 2, 8};
  EXPECT_THAT(elementwise(a, [](double v) { return v * 2; }), ElementsAre(2, 10, 4, 16));
  EXPECT_THAT(elementwise(a, Array{1, 1, 1, 1}, [](double u, double v) { return u - v; }),
              ElementsAre(0, 4, 1, 7));
  EXPECT_THROW(elementwise(a, Array{1}, [](double u, double v) { return u + v; }),
               std::invalid_argument);

  Mask big = where(a, [](double v) { return v > 1.5; });
  EXPECT_THAT(big, ElementsAre(false, true, true, true));
  EXPECT_THAT(nonzero(big), ElementsAre(1u, 2u, 3u));
  EXPECT_THAT(compress(a, big), ElementsAre(5, 2, 8));
  EXPECT_THROW(compress(a, Mask{true}), std::invalid_argument);
  EXPECT_THAT(concat(a, Array{0, 9}), ElementsAre(1, 5, 2, 8, 0, 9));
}

TEST(Arrays, ArgminKeepsTheFirstOfEqualsAndPassesOverNaN) {
  EXPECT_EQ(argmin({3, 1, 2, 1}), 1u);
  // A NaN at index 0 must not become the first best, because no later value compares less than
  // NaN.
  EXPECT_EQ(argmin({NaN, 2, NaN, 2, 7}), 1u);
  // The two zeros compare equal, so the strict < keeps index 0.
  EXPECT_EQ(argmin({-0.0, 0.0}), 0u);
  EXPECT_THROW(argmin({NaN, NaN}), std::invalid_argument);
  EXPECT_THROW(argmin({}), std::invalid_argument);
}

TEST(Arrays, UniformArraysDrawInOrderFromAnIndependentArrayGenerator) {
  common::Random rnd(7), same(7);
  Array xs = uniform_array(rnd, 10, 0, 5);  // upside down: values between the ends
  for (double x : xs) {
    EXPECT_EQ(x, same.uniform(10, 0));
    // The value is 10 - 10·u with u in [0, 1), which can reach 10 but not 0.
    EXPECT_GT(x, 0.0);
    EXPECT_LE(x, 10.0);
  }

  // Equal seeds give equal arrays; the array stream is not the tool's own stream.
  common::Random a1 = array_random(1), a2 = array_random(1), tool(1), other = array_random(2);
  Array from_a1 = uniform_array(a1, 0, 1, 8);
  EXPECT_EQ(from_a1, uniform_array(a2, 0, 1, 8));
  EXPECT_NE(from_a1, uniform_array(tool, 0, 1, 8));
  EXPECT_NE(from_a1, uniform_array(other, 0, 1, 8));
  // 1 << 33 splits into a low word of 0 and a high word of 2, seed 2 into 2 and 0, so the streams
  // differ only if both words reach the key in their own places.
  common::Random big = array_random(1LL << 33), small = array_random(2);
  EXPECT_NE(uniform_array(big, 0, 1, 4), uniform_array(small, 0, 1, 4));
}

}  // namespace
}  // namespace kd_tools
