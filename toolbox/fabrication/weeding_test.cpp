#include "toolbox/fabrication/weeding.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using test::expect_path;

const GeometryList PART{geo::box(0, 0, 100, 50)};

GeometryList lines_of(const GeometryList& result) {
  if (result.empty()) return {};
  EXPECT_EQ(result.size(), 1u);
  EXPECT_EQ(result[0].kind(), geo::Kind::multi_line_string);
  return result[0].members();
}

TEST(Weeding, BoxAndLinesClearOfTheParts) {
  GeometryList lines = lines_of(weeding(PART));
  ASSERT_EQ(lines.size(), 1u);
  expect_path(lines[0], {{-10, -10}, {110, -10}, {110, 60}, {-10, 60}, {-10, -10}});

  lines = lines_of(weeding(PART, {.spacing = 50}));
  ASSERT_EQ(lines.size(), 7u);
  expect_path(lines[1], {{40, -10}, {40, 0}});
  expect_path(lines[2], {{40, 50}, {40, 60}});
  expect_path(lines[3], {{90, -10}, {90, 0}});
  expect_path(lines[4], {{90, 50}, {90, 60}});
  expect_path(lines[5], {{-10, 40}, {0, 40}});
  expect_path(lines[6], {{100, 40}, {110, 40}});

  lines = lines_of(weeding(PART, {.spacing = 50, .part_gap = 5}));
  ASSERT_EQ(lines.size(), 7u);
  expect_path(lines[0], {{-10, -10}, {110, -10}, {110, 60}, {-10, 60}, {-10, -10}});
  expect_path(lines[1], {{40, -10}, {40, -5}});
  expect_path(lines[6], {{105, 40}, {110, 40}});
  // A gap wider than the margin swallows every line but never cuts the box.
  lines = lines_of(weeding(PART, {.spacing = 50, .part_gap = 20}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].num_points(), 5u);
}

TEST(Weeding, WhatIsAskedForAndWhatIsRefused) {
  EXPECT_TRUE(weeding(PART, {.spacing = 0, .add_box = false}).empty());
  EXPECT_TRUE(weeding(PART, {.spacing = 50, .part_gap = 20, .add_box = false}).empty());
  EXPECT_EQ(lines_of(weeding(PART, {.spacing = 50, .h_lines = false, .v_lines = false})).size(),
            1u);
  EXPECT_EQ(lines_of(weeding(PART, {.spacing = 50, .h_lines = false})).size(), 5u);
  // Pieces of 1e-6 or less are dropped: a point just below the part reaches the frame down
  // to it, and the line at x = 50 keeps only what lies below the part.
  for (double below : {5e-7, 2e-6}) {
    const GeometryList parts{PART[0], geo::point(10, -below)};
    const GeometryList cut =
        lines_of(weeding(parts, {.margin = 0, .spacing = 50, .add_box = false, .h_lines = false}));
    EXPECT_EQ(cut.size(), below > 1e-6 ? 1u : 0u) << below;
  }
  EXPECT_THROW(weeding({}), std::invalid_argument);
  EXPECT_THROW(weeding(PART, {.spacing = 1e-5}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
