/*
 * Pins the exact coordinates and the output order of the dimension lines and part frames on small
 * boxes whose results can be worked out by hand. Lines and texts are addressed by index, so these
 * tests also fix the order in which marks are pushed. Later cases cover side names, grouping,
 * degenerate sizes and empty input.
 */
#include "toolbox/fabrication/annotations.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using test::expect_path;

// Value and angle must match exactly, as the measured size is passed on unrounded; the position
// may differ by a few units in the last place.
void expect_text(const TextSpot& got, double value, double x, double y, const char* anchor,
                 double angle) {
  EXPECT_EQ(std::get<double>(got.value), value);
  EXPECT_DOUBLE_EQ(got.x, x);
  EXPECT_DOUBLE_EQ(got.y, y);
  EXPECT_EQ(got.anchor, anchor);
  EXPECT_EQ(got.angle, angle);
}

// The sides differ in length, so a swap of width and height would show.
const GeometryList BOX{geo::box(0, 0, 100, 50)};

TEST(DimensionLines, BottomAndLeftByDefault) {
  const DimensionLines dims = dimension_lines(BOX);
  ASSERT_EQ(dims.lines.size(), 10u);
  expect_path(dims.lines[0], {{0, -1}, {0, -13}});
  expect_path(dims.lines[1], {{100, -1}, {100, -13}});
  expect_path(dims.lines[2], {{0, -10}, {100, -10}});
  expect_path(dims.lines[3], {{3, -9}, {0, -10}, {3, -11}});
  expect_path(dims.lines[4], {{97, -9}, {100, -10}, {97, -11}});
  // Each side adds five lines, so the left side starts at index 5.
  expect_path(dims.lines[5], {{-1, 0}, {-13, 0}});
  expect_path(dims.lines[7], {{-10, 0}, {-10, 50}});
  expect_path(dims.lines[8], {{-9, 3}, {-10, 0}, {-11, 3}});
  expect_path(dims.lines[9], {{-9, 47}, {-10, 50}, {-11, 47}});
  ASSERT_EQ(dims.texts.size(), 2u);
  expect_text(dims.texts[0], 100.0, 50.0, -11.5, "t", 0);
  expect_text(dims.texts[1], 50.0, -11.5, 25.0, "r", 90);
}

TEST(DimensionLines, SidesGroupsAndOddValues) {
  DimensionLines dims = dimension_lines(BOX, {.sides = {"top", "right"}});
  // The top line lies at 50 + 10 = 60 and its text 1.5 further out; on the right that is 100 + 10
  // + 1.5 = 111.5.
  expect_text(dims.texts[0], 100.0, 50.0, 61.5, "b", 0);
  expect_text(dims.texts[1], 50.0, 111.5, 25.0, "l", 90);
  expect_path(dims.lines[0], {{0, 51}, {0, 63}});
  // Names other than the four exact ones draw on the right.
  dims = dimension_lines(BOX, {.sides = {"Left"}});
  expect_text(dims.texts[0], 50.0, 111.5, 25.0, "l", 90);

  EXPECT_TRUE(dimension_lines(BOX, {.sides = {}}).lines.empty());
  const GeometryList three{geo::box(0, 0, 10, 10), geo::box(20, 0, 50, 5),
                           geo::from_wkt("LINESTRING (60 0, 60 40)")};
  dims = dimension_lines(three, {.per_object = true});
  // Three boxes with two sides of five lines each. The texts alternate bottom and left, so the
  // even indices hold the widths.
  ASSERT_EQ(dims.lines.size(), 30u);
  ASSERT_EQ(dims.texts.size(), 6u);
  expect_text(dims.texts[0], 10.0, 5.0, -11.5, "t", 0);
  expect_text(dims.texts[2], 30.0, 35.0, -11.5, "t", 0);
  expect_text(dims.texts[4], 0.0, 60.0, -11.5, "t", 0);  // a line has no width
  dims = dimension_lines(three);
  // Taken together the parts span x from 0 to 60, the gaps between them included.
  expect_text(dims.texts[0], 60.0, 30.0, -11.5, "t", 0);

  // A small offset starts the extension lines beyond the dimension line, still 1 off the box.
  dims = dimension_lines(BOX, {.sides = {"bottom"}, .offset = 0.5, .arrow = 0});
  // The dimension line is at y = -0.5; the start is -0.5 + (0.5 - 1) = -1 and the end -0.5 - 3 =
  // -3.5.
  expect_path(dims.lines[0], {{0, -1}, {0, -3.5}});
  // An arrow of length 0 still yields its line, with all three points on the tip, so the index
  // scheme holds.
  expect_path(dims.lines[3], {{0, -0.5}, {0, -0.5}, {0, -0.5}});

  // With per_object an empty list has no box to measure and passes, while the overall box and an
  // empty part both need bounds that do not exist.
  EXPECT_TRUE(dimension_lines({}, {.per_object = true}).texts.empty());
  EXPECT_THROW(dimension_lines({}), std::invalid_argument);
  EXPECT_THROW(dimension_lines({geo::empty(geo::Kind::polygon)}, {.per_object = true}),
               std::invalid_argument);
}

TEST(PartFrames, RectanglesCornerMarksAndBands) {
  const GeometryList two{geo::box(0, 0, 10, 10), geo::box(30, 0, 40, 20)};
  GeometryList frames = part_frames(two);
  ASSERT_EQ(frames.size(), 2u);
  // The expected path fixes the ring's start at the lower right corner and its counter-clockwise
  // run as well as the margin of 5.
  expect_path(frames[0].exterior_ring(), {{15, -5}, {15, 15}, {-5, 15}, {-5, -5}, {15, -5}});
  EXPECT_EQ(frames[1].bounds(), (Bounds{25, -5, 45, 25}));
  frames = part_frames(two, {.overall = true});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].bounds(), (Bounds{-5, -5, 45, 25}));

  // The legs never pass half the frame: on a 20 x 20 frame they meet mid-side.
  frames = part_frames({two[0]}, {.style = "corners"});
  ASSERT_EQ(frames.size(), 4u);
  expect_path(frames[0], {{-5, 5}, {-5, -5}, {5, -5}});
  expect_path(frames[1], {{5, -5}, {15, -5}, {15, 5}});
  expect_path(frames[2], {{15, 5}, {15, 15}, {5, 15}});
  expect_path(frames[3], {{5, 15}, {-5, 15}, {-5, 5}});
  frames = part_frames({two[0]}, {.style = "corners", .corner = -2});
  // The corner of -2 is the smallest of the three candidates, so the leg ends land at -5 - 2 = -7,
  // outside the frame.
  expect_path(frames[0], {{-5, -7}, {-5, -5}, {-7, -5}});

  frames = part_frames({two[0]}, {.style = "frame"});
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].num_interior_rings(), 1u);
  // The margin makes the hole 20 x 20 and the band adds 1 on every side, giving 484 - 400 = 84.
  EXPECT_NEAR(frames[0].area(), 22 * 22 - 20 * 20, 1e-9);
  EXPECT_TRUE(part_frames({two[0]}, {.style = "frame", .width = 0})[0].is_empty());
  // A point with no margin: a rectangle of no area.
  EXPECT_EQ(part_frames({geo::point(3, 4)}, {.dx = 0, .dy = 0})[0].area(), 0.0);

  EXPECT_TRUE(part_frames({}).empty());
  EXPECT_THROW(part_frames({}, {.overall = true}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
