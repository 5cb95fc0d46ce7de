#include "toolbox/fabrication/holes.hpp"

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

std::vector<Coord> centres(const GeometryList& holes) {
  std::vector<Coord> out;
  for (const Geometry& hole : holes) {
    const Bounds b = hole.bounds();
    out.push_back({(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2});
  }
  return out;
}

void expect_centres(const GeometryList& holes, const std::vector<Coord>& expected) {
  const std::vector<Coord> got = centres(holes);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 0.005) << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 0.005) << i;
  }
}

TEST(MountHoles, CornersThenEdgesCounterClockwise) {
  const GeometryList panel{geo::box(0, 0, 1000, 500)};
  expect_centres(mount_holes(panel), {{15, 15}, {985, 15}, {985, 485}, {15, 485}});
  const GeometryList holes = mount_holes(panel, {.edge_holes = true});
  expect_centres(holes, {{15, 15},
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
                         {15, 171.67}});
  EXPECT_NEAR(holes[0].bounds().x1 - holes[0].bounds().x0, 6, 1e-9);
  EXPECT_EQ(holes[0].exterior_ring().num_points(), 65u);

  // A 400 mm side at spacing 200 gets two holes, not one in the middle.
  expect_centres(mount_holes({geo::box(0, 0, 430, 30)}, {.edge_holes = true}), {{15, 15},
                                                                                {415, 15},
                                                                                {415, 15},
                                                                                {15, 15},
                                                                                {148.33, 15},
                                                                                {281.67, 15},
                                                                                {281.67, 15},
                                                                                {148.33, 15}});
  // Exact floor division: 1.0 by 0.1 is 9.
  EXPECT_EQ(
      mount_holes({geo::box(0, 0, 1, 1)},
                  {.diameter = 0.01, .corner_offset = 0, .edge_holes = true, .edge_spacing = 0.1})
          .size(),
      4u + 4 * 9);
  EXPECT_EQ(mount_holes(panel, {.edge_holes = true, .edge_spacing = 0}).size(), 4u);
  EXPECT_THROW(mount_holes(panel, {.edge_holes = true, .edge_spacing = 1e-4}),
               std::invalid_argument);
}

TEST(MountHoles, BoxesAndDegenerateSizes) {
  const GeometryList parts{geo::box(0, 0, 100, 100), geo::box(200, 0, 300, 100),
                           geo::empty(geo::Kind::polygon)};
  EXPECT_EQ(mount_holes(parts).size(), 4u);
  expect_centres(mount_holes(parts), {{15, 15}, {285, 15}, {285, 85}, {15, 85}});
  EXPECT_EQ(mount_holes(parts, {.per_shape = true}).size(), 8u);
  EXPECT_TRUE(mount_holes({}).empty());
  EXPECT_TRUE(mount_holes({}, {.per_shape = true}).empty());
  // Too small for the inset, and exactly twice it: coincident pairs.
  EXPECT_TRUE(mount_holes({geo::box(0, 0, 29.9, 100)}).empty());
  expect_centres(mount_holes({geo::box(0, 0, 30, 100)}, {.edge_holes = true}),
                 {{15, 15}, {15, 15}, {15, 85}, {15, 85}});
  // Outside the box with a negative inset; empty discs for a zero diameter.
  expect_centres(mount_holes({geo::box(0, 0, 10, 10)}, {.corner_offset = -5}),
                 {{-5, -5}, {15, -5}, {15, 15}, {-5, 15}});
  const GeometryList dots = mount_holes(parts, {.diameter = 0});
  ASSERT_EQ(dots.size(), 4u);
  EXPECT_TRUE(dots[0].is_empty());
}

}  // namespace
}  // namespace kd_tools
