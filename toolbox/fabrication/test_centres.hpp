#pragma once

// Centre checks of round marks (holes, slots, footprints) shared by the fabrication tests;
// include only from *_test.cpp files.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools::test {

// The centre of each mark's bounds, which is the centre of a disc or a slot.
inline std::vector<Coord> centres(const GeometryList& marks) {
  std::vector<Coord> out;
  for (const Geometry& mark : marks) {
    const Bounds b = mark.bounds();
    out.push_back({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
  }
  return out;
}

// Expects the marks' centres to be `expected`, each within tol mm.
inline void expect_centres(const GeometryList& marks, const std::vector<Coord>& expected,
                           double tol = 1e-6) {
  const std::vector<Coord> got = centres(marks);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, tol) << "mark " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, tol) << "mark " << i;
  }
}

}  // namespace kd_tools::test
