#pragma once

// Path checks shared by the toolbox tests; include only from *_test.cpp files.

#include <gtest/gtest.h>

#include <cstddef>

#include "geometry/geometry.hpp"

namespace kd_tools::test {

// Expects the line's coordinates to be `expected`, each within 1e-9 mm.
inline void expect_path(const geo::Geometry& line, const geo::Coords& expected) {
  geo::Coords got = line.coords();
  ASSERT_EQ(got.size(), expected.size()) << geo::to_wkt(line);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << "point " << i << " of " << geo::to_wkt(line);
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << "point " << i << " of " << geo::to_wkt(line);
  }
}

}  // namespace kd_tools::test
