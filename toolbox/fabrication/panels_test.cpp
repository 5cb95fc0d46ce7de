/*
 * Checks slat_boxes and door_panel against coordinates worked out by hand. The slat tests run a
 * table of layouts through expect_boxes, then cover the refused arguments and the edge of the
 * double range. The door tests start from the default measures and vary one or two at a time,
 * comparing bounds, areas and lengths rather than vertices where corners are rounded.
 */
#include "toolbox/fabrication/panels.hpp"

#include <cmath>
#include <numbers>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

void expect_boxes(const std::vector<Bounds>& got, const std::vector<Bounds>& expected,
                  const char* what) {
  // The sizes must match before the loop, which indexes expected by positions in got; ASSERT
  // leaves this helper at once, while the EXPECTs below report every slat that is off.
  ASSERT_EQ(got.size(), expected.size()) << what;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x0, expected[i].x0, 1e-6) << what << " slat " << i;
    EXPECT_NEAR(got[i].y0, expected[i].y0, 1e-6) << what << " slat " << i;
    EXPECT_NEAR(got[i].x1, expected[i].x1, 1e-6) << what << " slat " << i;
    EXPECT_NEAR(got[i].y1, expected[i].y1, 1e-6) << what << " slat " << i;
  }
}

TEST(SlatBoxes, WidthsAndGapsGrowByTheirRatios) {
  const Bounds area{0, 0, 100, 50};
  // In the growing widths case the slats are 10, 15 and 22.5, together 47.5 of 50, so each of the
  // two gaps is 1.25 and the slats start at 0, 11.25 and 27.5. In the zero extent case the total
  // of 20 exceeds 0, the scale factor is 0 and both slats collapse onto y = 5.
  struct Case {
    const char* what;
    Bounds bounds;
    SlatBoxesOptions options;
    std::vector<Bounds> boxes;
  } cases[] = {
      {"defaults", area, {}, {{0, 0, 100, 10}, {0, 40, 100, 50}}},
      {"one slat is centred", area, {.count = 1}, {{0, 20, 100, 30}}},
      {"count 0 counts as one", area, {.count = 0}, {{0, 20, 100, 30}}},
      {"count -3 counts as one", area, {.count = -3}, {{0, 20, 100, 30}}},
      {"count 2.9 is two", area, {.count = 2.9}, {{0, 0, 100, 10}, {0, 40, 100, 50}}},
      {"growing widths",
       area,
       {.count = 3, .accel = 1.5},
       {{0, 0, 100, 10}, {0, 11.25, 100, 26.25}, {0, 27.5, 100, 50}}},
      {"widths scaled down to touch",
       area,
       {.count = 3, .accel = 2},
       {{0, 0, 100, 50.0 / 7}, {0, 50.0 / 7, 100, 150.0 / 7}, {0, 150.0 / 7, 100, 50}}},
      {"vertical slats with growing gaps",
       {0, 0, 200, 100},
       {.count = 4, .width = 5, .gap_accel = 2, .vertical = true},
       {{0, 0, 5, 100},
        {5 + 180.0 / 7, 0, 10 + 180.0 / 7, 100},
        {10 + 540.0 / 7, 0, 15 + 540.0 / 7, 100},
        {195, 0, 200, 100}}},
      {"gap_accel 0: the first gap takes all",
       area,
       {.count = 3, .gap_accel = 0},
       {{0, 0, 100, 10}, {0, 30, 100, 40}, {0, 40, 100, 50}}},
      {"zero extent", {0, 5, 100, 5}, {}, {{0, 5, 100, 5}, {0, 5, 100, 5}}},
  };
  for (const Case& c : cases)
    expect_boxes(slat_boxes(c.bounds, c.options), c.boxes, c.what);
}

TEST(SlatBoxes, RefusesDivisionsByZeroAndHugeCounts) {
  // Three slats have two gaps, weighing 1 and -1, which sum to 0.
  EXPECT_THROW(slat_boxes({0, 0, 100, 50}, {.count = 3, .gap_accel = -1}), std::invalid_argument);
  // Zero widths sum to 0, which still exceeds the extent of -10, so the scaling branch is entered
  // and would divide by 0.
  EXPECT_THROW(slat_boxes({0, 0, 100, -10}, {.width = 0}), std::invalid_argument);
  EXPECT_THROW(slat_boxes({0, 0, 100, 50}, {.count = 2e6}), std::invalid_argument);
  // A NaN count fails with a different exception type, raised while the count is truncated and
  // before the cap is checked.
  EXPECT_THROW(slat_boxes({0, 0, 100, 50}, {.count = NAN}), std::domain_error);
  // Three gaps with gap_accel -1 weigh 1 - 1 + 1: no division by zero.
  EXPECT_EQ(slat_boxes({0, 0, 100, 50}, {.count = 4, .gap_accel = -1}).size(), 4u);
}

TEST(SlatBoxes, RefusesWidthsAndGapsBeyondTheFloatRange) {
  const Bounds area{0, 0, 100, 50};
  // 1.5^1999 and 1e300 · 1e5² are beyond the largest double; the boxes would be NaN.
  EXPECT_THROW(slat_boxes(area, {.count = 2000, .accel = 1.5}), std::overflow_error);
  // Here the widths stay finite, 20000 scaled down to 50, and it is the gap weights that overflow.
  EXPECT_THROW(slat_boxes(area, {.count = 2000, .gap_accel = 1.5}), std::overflow_error);
  // The third width is infinite, so the scale factor becomes 50 / infinity = 0, and infinity times
  // 0 is NaN.
  EXPECT_THROW(slat_boxes(area, {.count = 3, .width = 1e300, .accel = 1e5}), std::overflow_error);
  // Large but finite: every box is a number, the last one ends at the high edge.
  const std::vector<Bounds> boxes = slat_boxes(area, {.count = 1000, .accel = 1.5});
  // Stops the test if the list is short, since back() below needs at least one box.
  ASSERT_EQ(boxes.size(), 1000u);
  for (const Bounds& b : boxes)
    ASSERT_TRUE(std::isfinite(b.y0) && std::isfinite(b.y1));
  EXPECT_NEAR(boxes.back().y1, 50.0, 1e-9);
}

TEST(DoorPanel, PanelWithRoundedCornersAndAProfileInside) {
  const DoorPanel door = door_panel();
  ASSERT_EQ(door.cut.size(), 2u);
  test::expect_path(door.cut[0].exterior_ring(),
                    {{400, 0}, {400, 700}, {0, 700}, {0, 0}, {400, 0}});
  const Geometry& panel = door.cut[1];
  const Bounds pb = panel.bounds();
  // Frame 80 plus panel gap 4 puts the left side at 84; the top is 700 - 84 = 616.
  EXPECT_NEAR(pb.x0, 84, 1e-9);
  EXPECT_NEAR(pb.y1, 616, 1e-9);
  // 232 x 532 less what rounding four corners to radius 12 takes away (64-gon arcs).
  const double corner_loss = 144 * (4 - 64 * std::sin(std::numbers::pi / 32) / 2);
  // The four corner squares of side 12 cover 4 * 144, and the arcs together keep a 64-gon of
  // radius 12, whose area is 144 * 64 * sin(pi / 32) / 2; the difference is the loss.
  EXPECT_NEAR(panel.area(), 232 * 532 - corner_loss, 1e-6);
  ASSERT_EQ(door.profile.size(), 1u);
  EXPECT_EQ(door.profile[0].kind(), geo::Kind::line_string);
  EXPECT_TRUE(door.profile[0].is_closed());
  const Bounds qb = door.profile[0].bounds();
  // The profile lies 6 inside the panel: 84 + 6 = 90 at the low sides, 400 - 90 = 310 and 700 - 90
  // = 610 at the high ones.
  EXPECT_NEAR(qb.x0, 90, 1e-9);
  EXPECT_NEAR(qb.y0, 90, 1e-9);
  EXPECT_NEAR(qb.x1, 310, 1e-9);
  EXPECT_NEAR(qb.y1, 610, 1e-9);
}

TEST(DoorPanel, SquareCornersNoOpeningAndNoProfile) {
  // A frame of 200 on a width of 400 makes both inner edges meet at x = 200, and an opening of
  // zero width counts as none.
  EXPECT_EQ(door_panel({.frame = 200}).cut.size(), 1u);
  EXPECT_TRUE(door_panel({.frame = 200}).profile.empty());
  EXPECT_EQ(door_panel({.height = 160}).cut.size(), 1u);
  // Square corners: without a radius, and when the radius empties the inward buffer
  // (200 is held at 119.9, more than half the 232 mm panel).
  for (double radius : {0.0, -3.0, 200.0}) {
    const DoorPanel door = door_panel({.radius = radius});
    EXPECT_NEAR(door.cut[1].area(), 232 * 532, 1e-6) << radius;
    ASSERT_EQ(door.profile.size(), 1u);
    // The 232 x 532 panel loses 6 on every side, leaving a 220 x 520 rectangle whose perimeter is
    // measured.
    EXPECT_NEAR(door.profile[0].length(), 2 * (220 + 520), 1e-6) << radius;
  }
  EXPECT_TRUE(door_panel({.profile_offset = 0}).profile.empty());
  // 116 is half the panel's width of 232, so the inward buffer leaves nothing and there is no ring
  // to draw.
  EXPECT_TRUE(door_panel({.profile_offset = 116}).profile.empty());
  const DoorPanel flush = door_panel({.panel_gap = 0, .radius = 0});
  // With radius 0 the panel is the plain box, never buffered, so its bounds can be compared
  // exactly.
  EXPECT_EQ(flush.cut[1].bounds(), (Bounds{80, 80, 320, 620}));
}

}  // namespace
}  // namespace kd_tools
