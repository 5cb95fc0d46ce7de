#include "engine/part.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Part, SizeFollowsGeometryAndIgnoresHoles) {
  twk_core::Part p{"p", geo::polygon({{0, 0}, {100, 0}, {100, 40}, {0, 40}},
                                     {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}})};
  EXPECT_DOUBLE_EQ(p.size().width, 100.0);
  EXPECT_DOUBLE_EQ(p.size().height, 40.0);
  p.geom = geo::box(5, 5, 30, 15);
  EXPECT_DOUBLE_EQ(p.size().width, 25.0);
  EXPECT_DOUBLE_EQ(p.size().height, 10.0);
}

}  // namespace
