/*
 * Checks the bend allowance against worked values, then the strips and flanges built from it. The
 * unfold tests use rectangles, where the flat length is the perimeter plus one allowance for every
 * corner but the seam, and vary the ring's start, direction, threshold and vertices. The edge roll
 * tests cover how sides are chosen, the fixed output order and the depth of the flanges.
 */
#include "toolbox/fabrication/bending.hpp"

#include <cmath>
#include <numbers>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using test::expect_path;

TEST(BendAllowance, NeutralArcOverTheBendAngle) {
  // The first row is (2 + 0.2) · π / 2 = 3.455752, and with outer the radius is 1.8, giving
  // 2.827433. In the fourth row half the thickness times 0.5 is 0.5, so the result is 1.5 · π =
  // 4.712389. A negative angle gives the same length as a positive one.
  struct Case {
    double thickness, radius, kfactor, angle;
    bool outer;
    double ba;
  } cases[] = {
      {1.0, 2.0, 0.4, 90, false, 3.455752},
      {1.0, 2.0, 0.4, -90, false, 3.455752},
      {1.0, 2.0, 0.4, 90, true, 2.827433},
      {2.0, 1.0, 0.5, 180, false, 4.712389},
      {1.0, 2.0, 0.4, 0, false, 0.0},
      {1.0, 0.1, 0.4, 90, true, 0.1 * std::numbers::pi / 2},  // |0.1 - 0.2|
  };
  for (const Case& c : cases)
    EXPECT_NEAR(bend_allowance(c.thickness, c.radius, c.kfactor, c.angle, c.outer), c.ba, 1e-6)
        << c.angle << " " << c.outer;
}

// Starts at the lower left corner and runs counter-clockwise, so its three bends all count as
// left.
const Geometry CCW = geo::polygon({{0, 0}, {100, 0}, {100, 50}, {0, 50}});

TEST(Unfold, WalksTheWholeOutlineBackToTheSeam) {
  const Unfolded u = unfold({CCW});
  const double ba = bend_allowance(1, 2, 0.4, 90);
  ASSERT_EQ(u.flats.size(), 1u);
  // Edges of 100, 50, 100 and 50 alternate with bend zones; the strip ends with an edge because
  // the seam is no bend.
  expect_path(u.flats[0], {{0, 0},
                           {100, 0},
                           {100 + ba, 0},
                           {150 + ba, 0},
                           {150 + 2 * ba, 0},
                           {250 + 2 * ba, 0},
                           {250 + 3 * ba, 0},
                           {300 + 3 * ba, 0}});
  ASSERT_EQ(u.bends.size(), 3u);
  // Marks stand where an edge ends, before the allowance, and reach one thickness to either side
  // of the axis.
  expect_path(u.bends[0], {{100, -1}, {100, 1}});
  expect_path(u.bends[1], {{150 + ba, -1}, {150 + ba, 1}});
  expect_path(u.bends[2], {{250 + 2 * ba, -1}, {250 + 2 * ba, 1}});
  ASSERT_EQ(u.info.size(), 1u);
  EXPECT_EQ(u.info[0].bends, 3);
  // This is 300 + 3 · 3.455752.
  EXPECT_NEAR(u.info[0].flat_length, 310.367256, 1e-6);
  EXPECT_EQ(u.info[0].left, 3);
  EXPECT_EQ(u.info[0].right, 0);
}

TEST(Unfold, LengthDoesNotDependOnWhereTheRingStartsOrHowItRuns) {
  const Geometry rings[] = {
      geo::polygon({{0, 0}, {0, 50}, {100, 50}, {100, 0}}),
      geo::polygon({{100, 50}, {0, 50}, {0, 0}, {100, 0}}),
      geo::polygon({{0, 50}, {100, 50}, {100, 0}, {0, 0}}),
  };
  // Found by following the first edges: up then right is clockwise, left then down is
  // counter-clockwise, right then down is clockwise again.
  const bool clockwise[] = {true, false, true};
  for (std::size_t i = 0; i < 3; ++i) {
    const StripInfo info = unfold({rings[i]}).info.at(0);
    EXPECT_NEAR(info.flat_length, 310.367256, 1e-6) << i;
    EXPECT_EQ(info.bends, 3) << i;
    EXPECT_EQ(info.left, clockwise[i] ? 0 : 3) << i;
    EXPECT_EQ(info.right, clockwise[i] ? 3 : 0) << i;
  }
}

TEST(Unfold, BendThresholdAndWhatIsSkipped) {
  // A square with a midpoint on one side: the straight vertex is never a bend, and a turn
  // equal to min_angle is not one either.
  const Geometry dotted = geo::polygon({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {0, 100}});
  // With a threshold of 0 the midpoint still fails, since its turn of 0 is not greater; the three
  // square corners after the seam pass.
  EXPECT_EQ(unfold({dotted}, {.min_angle = 0}).info.at(0).bends, 3);
  EXPECT_EQ(unfold({dotted}, {.min_angle = 90}).info.at(0).bends, 0);
  // Without bends nothing is added, so the strip is exactly the perimeter.
  EXPECT_NEAR(unfold({dotted}, {.min_angle = 90}).info.at(0).flat_length, 400, 1e-9);

  // Two members, two strips; holes, lines and points add nothing; marks start at each strip's
  // own x = 0.
  const Geometry holed =
      geo::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{4, 4}, {4, 6}, {6, 6}, {6, 4}}});
  const Unfolded u =
      unfold({geo::multi_polygon({CCW, holed}), geo::from_wkt("LINESTRING (0 0, 9 9)"),
              geo::point(1, 1), geo::empty(geo::Kind::polygon)},
             {.thickness = 2, .radius = 0, .kfactor = 0});
  ASSERT_EQ(u.flats.size(), 2u);
  ASSERT_EQ(u.info.size(), 2u);
  // Radius 0 and kfactor 0 make every allowance 0, leaving the perimeter of the outer square; the
  // hole does not add to it.
  EXPECT_NEAR(u.info[1].flat_length, 40, 1e-9);
  ASSERT_EQ(u.bends.size(), 6u);
  // The first strip owns marks 0 to 2, so index 3 is the first corner of the second polygon, at x
  // = 10 and not behind the first strip.
  expect_path(u.bends[3], {{10, -2}, {10, 2}});
  EXPECT_TRUE(unfold({}).flats.empty());
}

TEST(Unfold, RepeatedVertexCountsAsHeadingAlongX) {
  // The zero-length edge has direction 0: the corner before it turns right back to +x, and
  // the one after it turns from +x to -x, a reversal that counts as left.
  const Geometry ring = geo::polygon({{0, 0}, {100, 0}, {100, 50}, {100, 50}, {0, 50}});
  const Unfolded u = unfold({ring});
  // One starting point, one for the end of each of the five edges, and one for the end of each
  // bend zone.
  EXPECT_EQ(u.flats[0].num_points(), 1 + 5 + u.info[0].bends);
  EXPECT_EQ(u.info[0].bends, 4);
  // Left are the first corner, the reversal and the last corner; the turn from +y back to +x is
  // the single right one.
  EXPECT_EQ(u.info[0].left, 3);
  EXPECT_EQ(u.info[0].right, 1);
}

const GeometryList PANEL{geo::box(0, 0, 100, 50)};

TEST(Edgeroll, FlangesOnTheSidesAskedFor) {
  const double ba = bend_allowance(1, 2, 0.4, 90);
  EdgeRoll roll = edgeroll(PANEL);
  EXPECT_NEAR(roll.BA, ba, 1e-12);
  ASSERT_EQ(roll.flanges.size(), 4u);
  const Bounds bottom = roll.flanges[0].bounds();
  EXPECT_NEAR(bottom.y0, -30 - ba, 1e-12);
  EXPECT_EQ(roll.flanges[3].bounds().x0, 100);
  expect_path(roll.bends[2], {{0, 0}, {0, 50}});

  // A repeated name gives one flange, a name in the wrong case or an empty list gives none, and a
  // single text is searched for each side name, so "bottom-left" and "topright" give two.
  struct Case {
    SideNames sides;
    std::vector<double> fold_y0;  // y0 of each fold, to tell the sides apart
    std::vector<double> fold_x1;
  } cases[] = {
      {{"right", "bottom"}, {0, 0}, {100, 100}},
      {{"top", "top"}, {50}, {100}},
      {{"Top", "sides"}, {}, {}},
      {std::vector<std::string>{}, {}, {}},
      {"bottom-left", {0, 0}, {100, 0}},
      {std::string("topright"), {50, 0}, {100, 100}},
  };
  for (const Case& c : cases) {
    roll = edgeroll(PANEL, {.sides = c.sides});
    ASSERT_EQ(roll.bends.size(), c.fold_y0.size());
    ASSERT_EQ(roll.flanges.size(), c.fold_y0.size());
    for (std::size_t i = 0; i < roll.bends.size(); ++i) {
      // Bottom and right folds share y0 = 0 and x1 = 100, so these values cannot show the order of
      // that pair; the full paths after the loop do.
      EXPECT_EQ(roll.bends[i].bounds().y0, c.fold_y0[i]);
      EXPECT_EQ(roll.bends[i].bounds().x1, c.fold_x1[i]);
    }
  }
  // Bottom then right, whatever order they were asked in.
  roll = edgeroll(PANEL, {.sides = {"right", "bottom"}});
  expect_path(roll.bends[0], {{0, 0}, {100, 0}});
  expect_path(roll.bends[1], {{100, 0}, {100, 50}});

  roll = edgeroll(PANEL, {.angle = 0});
  EXPECT_EQ(roll.BA, 0.0);
  // With an angle of 0 the depth is the flange of 30 alone: 50 + 30 = 80 at the top.
  EXPECT_EQ(roll.flanges[1].bounds(), (Bounds{0, 50, 100, 80}));
  EXPECT_EQ(roll.flanges[2].bounds(), (Bounds{-30, 0, 0, 50}));
  EXPECT_EQ(roll.flanges[3].bounds(), (Bounds{100, 0, 130, 50}));
  EXPECT_THROW(edgeroll({}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
