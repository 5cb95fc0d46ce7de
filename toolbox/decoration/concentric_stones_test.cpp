#include "toolbox/decoration/concentric_stones.hpp"

#include <cmath>
#include <stdexcept>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::box;

constexpr double SIZE = 2.8, R = 1.4, PITCH = 3.3;

TEST(ConcentricStones, LevelsFollowTheStrokeWidth) {
  struct Case {
    double w;
    std::vector<double> insets;
    double s_row;
  } cases[] = {
      {2.0, {1.4}, 3.3},
      {5.0, {2.444}, 3.3},
      {6.1, {1.4}, 3.3},
      {9.4, {1.4}, 6.6},
      {12.7, {1.4, 4.7}, 3.3},  // the span 9.899999999999999 counts as
                                // three pitches
      {16.0, {1.4, 5.8}, 4.4},
      {19.3, {1.4, 4.7, 8.0}, 3.3},
  };
  for (const auto& c : cases) {
    ConcentricLevels l = _concentric_levels(c.w, SIZE, 0.0, R, PITCH);
    ASSERT_EQ(l.insets.size(), c.insets.size()) << c.w;
    for (std::size_t i = 0; i < c.insets.size(); ++i)
      EXPECT_NEAR(l.insets[i], c.insets[i], 1e-12) << c.w << " level " << i;
    EXPECT_NEAR(l.s_row, c.s_row, 1e-12) << c.w;
  }
  EXPECT_THROW(_concentric_levels(10.0, SIZE, 0.0, R, 0.0), std::domain_error);
}

void expect_spaced(const std::vector<Coord>& c) {
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(std::hypot(c[i].x - c[j].x, c[i].y - c[j].y), PITCH - 1e-6) << i << ", " << j;
}

TEST(ConcentricStones, ANarrowStrokeGetsOneRowAlongItsMiddleOrNone) {
  // 5 wide: one level at 2.444 leaves a sliver along the middle; where its two long sides face
  // each other the spacing test lets one stone through, so one row runs along y = 2.5.
  StoneRows mid = _concentric_stones(box(0, 0, 50, 5), SIZE, 0.0, R, PITCH, 0, true, 5.0);
  ASSERT_GE(mid.centers.size(), 12u);
  for (Coord c : mid.centers)
    EXPECT_NEAR(c.y, 2.5, 0.06);
  expect_spaced(mid.centers);
  EXPECT_EQ(mid.n_out, static_cast<long long>(mid.centers.size()));
  EXPECT_EQ(mid.n_fill, 0);

  // 2 wide, narrower than the stone: the band at 1.4 is empty.
  StoneRows none = _concentric_stones(box(0, 0, 50, 2), SIZE, 0.0, R, PITCH, 0, true, 2.0);
  EXPECT_TRUE(none.centers.empty());
}

TEST(ConcentricStones, TheFirstLevelsCountAsOutline) {
  // Two levels across a 12.7 stroke: with rows 0 (mode "fill") the first level is outline and
  // the second fill; with 5 outline rows both are outline.
  const Geometry bar = box(0, 0, 80, 12.7);
  StoneRows fill = _concentric_stones(bar, SIZE, 0.0, R, PITCH, 0, true, 12.7);
  StoneRows outline = _concentric_stones(bar, SIZE, 0.0, R, PITCH, 5, true, 12.7);
  EXPECT_GT(fill.n_out, 40);
  EXPECT_GT(fill.n_fill, 20);
  EXPECT_EQ(fill.n_out + fill.n_fill, static_cast<long long>(fill.centers.size()));
  EXPECT_EQ(outline.centers, fill.centers);
  EXPECT_EQ(outline.n_out, fill.n_out + fill.n_fill);
  EXPECT_EQ(outline.n_fill, 0);
  expect_spaced(fill.centers);
}

TEST(ConcentricStones, DeeperRowsSitInTheGapsOfTheRowBefore) {
  // Along the long sides the second row's stones lie midway between two first-row stones, so
  // each sits about hypot(3.3, 1.65) = 3.69 from its nearest first-row stone, not 3.3 straight
  // across.
  const Geometry bar = box(0, 0, 99, 12.7);
  StoneRows s = _concentric_stones(bar, SIZE, 0.0, R, PITCH, 0, true, 12.7);
  std::vector<Coord> first(s.centers.begin(), s.centers.begin() + s.n_out);
  int checked = 0;
  for (std::size_t i = static_cast<std::size_t>(s.n_out); i < s.centers.size(); ++i) {
    Coord c = s.centers[i];
    if (c.x < 15 || c.x > 84) continue;  // away from the ends, where the rows turn
    double nearest = 1e9;
    for (Coord f : first)
      nearest = std::min(nearest, std::hypot(c.x - f.x, c.y - f.y));
    EXPECT_NEAR(nearest, std::hypot(3.3, 1.65), 0.1) << c.x << " " << c.y;
    ++checked;
  }
  EXPECT_GT(checked, 20);
}

TEST(ConcentricStones, EachPolygonStartsAgainButTheSpacingSpansThemAll) {
  // Two bars 0.4 apart as one multi-polygon: each gets its own level, and the stones of the
  // second that would face those of the first 3.2 away are dropped.
  Geometry two = geo::multi_polygon({box(0, 0, 40, 6.1), box(0, 6.5, 40, 12.6)});
  StoneRows s = _concentric_stones(two, SIZE, 0.0, R, PITCH, 0, true, 6.1);
  StoneRows alone = _concentric_stones(box(0, 0, 40, 6.1), SIZE, 0.0, R, PITCH, 0, true, 6.1);
  EXPECT_GT(s.centers.size(), alone.centers.size());
  EXPECT_LT(s.centers.size(), 2 * alone.centers.size());
  expect_spaced(s.centers);
}

TEST(ConcentricStones, AShortFirstRingGetsOneStoneAtItsCentroid) {
  // A 4 x 4 square shrunk by 1.4 leaves a ring 4.8 long, under two pitches.
  StoneRows s = _concentric_stones(box(10, 20, 14, 24), SIZE, 0.0, R, PITCH, 0, true, 4.0);
  ASSERT_EQ(s.centers.size(), 1u);
  EXPECT_NEAR(s.centers[0].x, 12.0, 1e-9);
  EXPECT_NEAR(s.centers[0].y, 22.0, 1e-9);
}

}  // namespace
}  // namespace kd_tools
