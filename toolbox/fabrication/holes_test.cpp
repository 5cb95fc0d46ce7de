/*
 * Checks hole layouts mainly by comparing disc centres in order, so a change in the order of the
 * walk fails as surely as a wrong position. The mounting hole tests cover corner and edge
 * placement, then boxes that are empty, too small or collapsed. The eyelet tests share one banner
 * and go from counts per edge to the band and crosshairs, which shift or accompany the same
 * centres. Where only the count matters, the expected number is written as the sum or product that
 * produces it.
 */
#include "toolbox/fabrication/holes.hpp"

#include <cmath>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"
#include "toolbox/fabrication/test_centres.hpp"

namespace kd_tools {
namespace {

using test::expect_centres;

// Hole places are given to two decimals.
constexpr double CM = 0.005;

TEST(MountHoles, CornersThenEdgesCounterClockwise) {
  const GeometryList panel{geo::box(0, 0, 1000, 500)};
  expect_centres(mount_holes(panel), {{15, 15}, {985, 15}, {985, 485}, {15, 485}});
  // The centre rectangle is 970 by 470. At spacing 200 its long sides get 4 holes with gaps of
  // 194, and its short sides get 2 with gaps of 156.67.
  const GeometryList holes = mount_holes(panel, {.edge_holes = true});
  // The right side's holes lie at 171.67 and 328.33; the left side's from the top down.
  expect_centres(holes,
                 {{15, 15},
                  {985, 15},
                  {985, 485},
                  {15, 485},
                  {209, 15},
                  {403, 15},
                  {597, 15},
                  {791, 15},
                  {985, 171.67},
                  {985, 328.33},
                  {791, 485},
                  {597, 485},
                  {403, 485},
                  {209, 485},
                  {15, 328.33},
                  {15, 171.67}},
                 CM);
  EXPECT_NEAR(holes[0].bounds().x1 - holes[0].bounds().x0, 6, 1e-9);
  // A disc of 64 sides has 65 ring points because the first is repeated to close it.
  EXPECT_EQ(holes[0].exterior_ring().num_points(), 65u);

  // A 400 mm side at spacing 200 gets two holes, not one in the middle.
  expect_centres(mount_holes({geo::box(0, 0, 430, 30)}, {.edge_holes = true}),
                 {{15, 15},
                  {415, 15},
                  {415, 15},
                  {15, 15},
                  {148.33, 15},
                  {281.67, 15},
                  {281.67, 15},
                  {148.33, 15}},
                 CM);
  // Exact floor division: 1.0 by 0.1 is 9.
  EXPECT_EQ(
      mount_holes({geo::box(0, 0, 1, 1)},
                  {.diameter = 0.01, .corner_offset = 0, .edge_holes = true, .edge_spacing = 0.1})
          .size(),
      4u + 4 * 9);
  EXPECT_EQ(mount_holes(panel, {.edge_holes = true, .edge_spacing = 0}).size(), 4u);
  // 970 / 1e-4 asks for about 9.7 million holes on the first side alone, which is over the item
  // limit.
  EXPECT_THROW(mount_holes(panel, {.edge_holes = true, .edge_spacing = 1e-4}),
               std::invalid_argument);
}

TEST(MountHoles, BoxesAndDegenerateSizes) {
  const GeometryList parts{geo::box(0, 0, 100, 100), geo::box(200, 0, 300, 100),
                           geo::empty(geo::Kind::polygon)};
  // The empty polygon adds nothing to the overall box, which spans 0 to 300 across both squares.
  EXPECT_EQ(mount_holes(parts).size(), 4u);
  expect_centres(mount_holes(parts), {{15, 15}, {285, 15}, {285, 85}, {15, 85}});
  // Two boxes with four corners each; the empty part is skipped.
  EXPECT_EQ(mount_holes(parts, {.per_shape = true}).size(), 8u);
  EXPECT_TRUE(mount_holes({}).empty());
  EXPECT_TRUE(mount_holes({}, {.per_shape = true}).empty());
  // Too small for the inset, and exactly twice it: coincident pairs.
  EXPECT_TRUE(mount_holes({geo::box(0, 0, 29.9, 100)}).empty());
  // The two horizontal sides have length 0 and are passed over, and the 70 long vertical ones are
  // shorter than the spacing, so edge_holes adds nothing.
  expect_centres(mount_holes({geo::box(0, 0, 30, 100)}, {.edge_holes = true}),
                 {{15, 15}, {15, 15}, {15, 85}, {15, 85}});
  // Outside the box with a negative inset; empty discs for a zero diameter.
  expect_centres(mount_holes({geo::box(0, 0, 10, 10)}, {.corner_offset = -5}),
                 {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}});
  // A zero diameter still yields one entry per centre, so the result's size and order do not
  // depend on the diameter.
  const GeometryList dots = mount_holes(parts, {.diameter = 0});
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_TRUE(dots[0].is_empty());
}

// The default edge_offset of 20 leaves a frame of 1000 by 600, the lengths behind the counts
// below.
const GeometryList BANNER{geo::box(0, 0, 1040, 640)};

TEST(Eyelets, CentresAroundTheArtwork) {
  // 1000 / 300 gives 3 + 1 = 4 centres per horizontal edge and 600 / 300 gives 2 + 1 = 3 per
  // vertical one. Corners are shared, so the total is 2 · 4 + 2 · 1 = 10.
  Eyelets e = eyelets(BANNER);
  const double third = 1000.0 / 3;
  expect_centres(e.circles, {{20, 20},
                             {20, 620},
                             {20 + third, 20},
                             {20 + third, 620},
                             {20 + 2 * third, 20},
                             {20 + 2 * third, 620},
                             {1020, 20},
                             {1020, 620},
                             {20, 320},
                             {1020, 320}});
  EXPECT_NEAR(e.circles[0].bounds().x1 - e.circles[0].bounds().x0, 12, 1e-9);
  EXPECT_TRUE(e.crosses.empty());
  EXPECT_TRUE(e.band_lines.empty());

  const std::vector<Coord> corners{{20, 20}, {20, 620}, {1020, 20}, {1020, 620}};
  expect_centres(eyelets(BANNER, {.corners_only = true}).circles, corners);
  // Fixed counts of 1 and 0 are raised to 2, which leaves just the corners.
  expect_centres(eyelets(BANNER, {.count_h = 1, .count_v = 0, .auto_ = false}).circles, corners);
  expect_centres(eyelets(BANNER, {.max_dist_h = 0, .max_dist_v = -1}).circles, corners);

  // The expected totals follow 2 · nh + 2 · (nv - 2), since the vertical edges add only what lies
  // between the corners. A count_h of 5.9 truncates to 5, and a max_dist_v of 601 exceeds the 600
  // edge, so its count of 1 is raised to 2.
  struct Case {
    EyeletsOptions options;
    std::size_t count;
  } cases[] = {
      {{.count_h = 5.9, .auto_ = false}, 2 * 5 + 2},
      {{.count_h = 2, .count_v = 7, .auto_ = false}, 2 * 2 + 2 * 5},
      {{.max_dist_h = 500, .max_dist_v = 600}, 2 * 3 + 2 * 0},
      {{.max_dist_h = 1000, .max_dist_v = 601}, 2 * 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(eyelets(BANNER, c.options).circles.size(), c.count);
  // 0.6 / 0.2 falls short of 3 only by rounding, and counts as 3.
  EXPECT_EQ(
      eyelets({geo::box(0, 0, 0.6, 10)}, {.edge_offset = 0, .max_dist_h = 0.2}).circles.size(),
      2u * 4);
  EXPECT_THROW(eyelets(BANNER, {.max_dist_h = 1e-4}), std::invalid_argument);
  EXPECT_THROW(eyelets(BANNER, {.count_h = NAN, .auto_ = false}), std::domain_error);
  // An empty list is an error here, while mount_holes returns no holes for it.
  EXPECT_THROW(eyelets({}), std::invalid_argument);
}

TEST(Eyelets, HemBandAndCrosshairs) {
  Eyelets e = eyelets(BANNER, {.band = true});
  // A radius of 6 around -5 reaches from -11 to 1.
  EXPECT_EQ(e.circles[0].bounds(), (Bounds{-11, -11, 1, 1}));  // the frame starts at -5
  ASSERT_EQ(e.band_lines.size(), 2u);
  test::expect_path(e.band_lines[0],
                    {{-25, -25}, {1065, -25}, {1065, 665}, {-25, 665}, {-25, -25}});
  test::expect_path(e.band_lines[1], {{0, 0}, {1040, 0}, {1040, 640}, {0, 640}, {0, 0}});

  e = eyelets(BANNER, {.band = true, .band_pos = "inside"});
  // The inside frame is only 550 high, so its vertical edges have no centres between the corners
  // and the last circle is the top right one.
  expect_centres({e.circles[0], e.circles.back()}, {{45, 45}, {995, 595}});
  test::expect_path(e.band_lines[0], {{25, 25}, {1015, 25}, {1015, 615}, {25, 615}, {25, 25}});
  // The match is case-sensitive: "Inside" falls back to the outside position.
  e = eyelets(BANNER, {.band = true, .band_pos = "Inside"});
  expect_centres({e.circles[0]}, {{-5, -5}});
  // Without a band its position and width change nothing.
  expect_centres({eyelets(BANNER, {.band_width = 99, .band_pos = "inside"}).circles[0]},
                 {{20, 20}});

  e = eyelets(BANNER, {.add_crosshair = true});
  // Ten centres with two lines each.
  ASSERT_EQ(e.crosses.size(), 20u);
  // With cross_size left at 0 the diameter of 12 is the line length, so each arm reaches 6 from
  // the centre at 20.
  test::expect_path(e.crosses[0], {{14, 20}, {26, 20}});
  test::expect_path(e.crosses[1], {{20, 14}, {20, 26}});
  e = eyelets(BANNER, {.add_crosshair = true, .cross_size = 30});
  EXPECT_NEAR(e.crosses[0].length(), 30, 1e-9);
}

}  // namespace
}  // namespace kd_tools
