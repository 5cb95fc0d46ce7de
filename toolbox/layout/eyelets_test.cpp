/*
 * Checks eyelet positions, hem lines and marks against coordinates worked out by hand. Most cases
 * start from one 1000 x 600 banner or a square of side 100, so that each expected number follows
 * from a short division. Positions are compared in order as well as in value, which fixes the
 * sequence callers receive.
 */
#include "toolbox/layout/eyelets.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;

// Compares in order, within 1e-9. The size assertion leaves this helper before the loop could
// index past the shorter list; the calling test still goes on.
void expect_points(const std::vector<Coord>& got, const std::vector<Coord>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-9) << "point " << i;
  }
}

const GeometryList BANNER{geo::box(0, 0, 1000, 600)};

TEST(EyeletPoints, PlacesPositionsAlongTheEdgesOfTheEyeletRectangle) {
  // The inset rectangle is 960 x 560. A step of 300 gives floor(3.2) + 1 = 4 positions across, 320
  // apart, and floor(1.87) + 1 = 2 up the sides, which are just the corners.
  EyeletPoints e = eyelet_points(BANNER);
  expect_points(
      e.pts,
      {{20, 20}, {20, 580}, {340, 20}, {340, 580}, {660, 20}, {660, 580}, {980, 20}, {980, 580}});
  EXPECT_TRUE(e.lines.empty());

  // Outside, the rectangle is 1040 x 640: still 4 across, now 1040 / 3 apart, but 3 up each side,
  // which adds the pair at mid-height, y = 300.
  const double third = 1040.0 / 3;
  e = eyelet_points(BANNER, {.direction = "outside"});
  expect_points(e.pts, {{-20, -20},
                        {-20, 620},
                        {-20 + third, -20},
                        {-20 + third, 620},
                        {-20 + 2 * third, -20},
                        {-20 + 2 * third, 620},
                        {1020, -20},
                        {1020, 620},
                        {-20, 300},
                        {1020, 300}});

  // The fixed counts 4 and 3 give 2 · 4 positions in the rows plus one inner position on each
  // side, 10 in all.
  e = eyelet_points(BANNER, {.auto_ = false});
  ASSERT_EQ(e.pts.size(), 10u);
  expect_points({e.pts[8], e.pts[9]}, {{20, 300}, {980, 300}});

  // corners_only wins over both the spacing steps and the fixed count of 9.
  e = eyelet_points(BANNER, {.count_h = 9, .auto_ = true, .corners_only = true});
  expect_points(e.pts, {{20, 20}, {20, 580}, {980, 20}, {980, 580}});

  // Inside by more than half the width: the rectangle turns over, two positions per row.
  e = eyelet_points({geo::box(0, 0, 100, 100)}, {.edge_offset = 60});
  // The frame runs from 60 to 40 on both axes, a length of -20, and its corners stay unswapped, so
  // the points start at the upper right.
  expect_points(e.pts, {{60, 60}, {60, 40}, {40, 60}, {40, 40}});
}

TEST(EyeletPoints, CountsFromTheStepOrTheFixedNumber) {
  // 899.9999999 / 300 falls short of 3 by less than the 1e-9 tolerance and still counts 3 steps,
  // so 4 positions; 899.999 / 300 falls short by about 3e-6 and gives 3.
  struct Case {
    double length;
    EyeletPointsOptions options;
    std::size_t per_edge;
  } cases[] = {
      {900, {}, 4},
      {899.9999999, {}, 4},  // the tolerance counts a whole step
      {899.999, {}, 3},
      {200, {}, 2},  // shorter than one step: the corners
      {900, {.max_dist_h = 0, .count_h = 3.9}, 3},
      {900, {.max_dist_h = -1, .count_h = 1}, 2},
      {900, {.count_h = 7, .auto_ = false}, 7},
  };
  for (const Case& c : cases) {
    // With no offset the row length is exactly c.length, and two positions per side add nothing
    // beyond the corners, so the total is twice the count per row.
    EyeletPointsOptions options = c.options;
    options.edge_offset = 0;
    options.max_dist_v = 0;
    options.count_v = 2;
    EXPECT_EQ(eyelet_points({geo::box(0, 0, c.length, 10)}, options).pts.size(), 2 * c.per_edge)
        << c.length;
  }
  // 960 / 0.001 asks for about 960,000 positions on each horizontal edge, which is over the cap.
  EXPECT_THROW(eyelet_points(BANNER, {.max_dist_h = 1e-3}), std::invalid_argument);
  EXPECT_THROW(eyelet_points({}), std::invalid_argument);
}

TEST(EyeletPoints, BandLinesLieAroundTheBounds) {
  EyeletPoints e = eyelet_points(BANNER, {.band = true, .double_band = true});
  ASSERT_EQ(e.lines.size(), 2u);
  EXPECT_EQ(e.lines[0].kind_name(), "LineString");
  expect_path(e.lines[0], {{900, 100}, {900, 500}, {100, 500}, {100, 100}, {900, 100}});
  expect_path(e.lines[1], {{800, 200}, {800, 400}, {200, 400}, {200, 200}, {800, 200}});
  // The band stays 100 outside the bounds although the eyelets lie only 5 outside: the two
  // distances are independent.
  e = eyelet_points(BANNER, {.edge_offset = 5, .direction = "outside", .band = true});
  ASSERT_EQ(e.lines.size(), 1u);
  expect_path(e.lines[0], {{1100, -100}, {1100, 700}, {-100, 700}, {-100, -100}, {1100, -100}});
  EXPECT_TRUE(eyelet_points(BANNER, {.double_band = true}).lines.empty());
}

TEST(PointsAlong, SpacesPositionsEvenlyAlongEveryRing) {
  const Geometry square = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  expect_points(points_along({square}, 100), {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  // 400 / 99.99999999 is a hair above 4; the tolerance in the rounding keeps it from becoming 5.
  EXPECT_EQ(points_along({square}, 99.99999999).size(), 4u);
  // Five positions 80 apart: the third, at 160 along the outline, is 60 up the right side.
  expect_points(points_along({square}, 99), {{0, 0}, {80, 0}, {100, 60}, {60, 100}, {0, 80}});
  expect_points(points_along({square}, 500), {{0, 0}});
  expect_points(points_along({square}, 0), {{0, 0}});

  // Exterior first, then the hole; lines and points give nothing.
  const Geometry holed = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                      {{{40, 40}, {40, 60}, {60, 60}, {60, 40}}});
  // The hole's outline is 80 long, less than the distance, so it gives its first point alone.
  std::vector<Coord> pts =
      points_along({holed, from_wkt("LINESTRING (0 0, 500 0)"), geo::point(1, 1)}, 100);
  expect_points(pts, {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {40, 40}});
  EXPECT_TRUE(points_along({}, 10).empty());
  EXPECT_THROW(points_along({square}, 1e-4), std::invalid_argument);
}

TEST(EyeletMarks, DrawsTheMarkKindAtEveryPosition) {
  EyeletMarks m = eyelet_marks({{0, 0}}, "Grommet + cross", 12, 4, 20);
  ASSERT_EQ(m.polys.size(), 1u);
  EXPECT_EQ(m.polys[0].num_points(), 65u);  // 64 segments, closed
  EXPECT_EQ(m.polys[0].bounds(), (Bounds{-6, -6, 6, 6}));
  ASSERT_EQ(m.lines.size(), 2u);
  expect_path(m.lines[0], {{-10, 0}, {10, 0}});
  expect_path(m.lines[1], {{0, -10}, {0, 10}});

  m = eyelet_marks({{5, 5}, {20, 5}}, "Rectangle", 10, 4, 20);
  ASSERT_EQ(m.polys.size(), 2u);
  expect_path(m.polys[0].exterior_ring(), {{10, 3}, {10, 7}, {0, 7}, {0, 3}, {10, 3}});
  EXPECT_TRUE(m.lines.empty());

  m = eyelet_marks({{5, 5}}, "Cross", 10, 4, 6);
  EXPECT_TRUE(m.polys.empty());
  EXPECT_EQ(m.lines.size(), 2u);
  // A different case, missing spaces or an empty kind draws nothing and raises no error.
  for (const char* kind : {"grommet + cross", "Grommet+cross", ""}) {
    m = eyelet_marks({{5, 5}}, kind, 10, 4, 6);
    EXPECT_TRUE(m.polys.empty() && m.lines.empty()) << kind;
  }
}

}  // namespace
}  // namespace kd_tools
