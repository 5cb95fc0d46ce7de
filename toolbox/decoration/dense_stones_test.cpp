#include "toolbox/decoration/dense_stones.hpp"

#include <cmath>
#include <stdexcept>

#include "common/test_support.hpp"
#include "geometry/prepared.hpp"

namespace kd_tools {
namespace {

using geo::box;

TEST(DenseStones, SizesAreTheDistinctPositiveDiametersLargestFirst) {
  Geometry sq = box(0, 0, 12, 12);
  EXPECT_TRUE(_dense_stones(sq, {0.0, -1.0}).empty());
  std::vector<Disc> ref = _dense_stones(sq, {2.8, 2.0});
  ASSERT_FALSE(ref.empty());
  EXPECT_EQ(_dense_stones(sq, {2.8, 2.8, 2.0}), ref);
  EXPECT_EQ(_dense_stones(sq, {2.0, 2.8}), ref);
  EXPECT_EQ(_dense_stones(sq, {2.0, 0.0, 2.8, -3.0}), ref);
}

// The packing's promises, checked on the stones themselves: inside the polygon keeping the
// edge, lattice stones first and a pitch apart, every greedy stone clear of all others.
TEST(DenseStones, StonesStayInsideKeepTheEdgeAndDoNotOverlap) {
  const Geometry square = box(0, 0, 30, 30);
  // An L-shaped outline with a hole, so the greedy fill meets concave corners and a hole.
  const Geometry ell = geo::polygon({{0, 0}, {30, 0}, {30, 12}, {12, 12}, {12, 30}, {0, 30}},
                                    {{{4, 4}, {8, 4}, {8, 8}, {4, 8}}});
  const double gap = 0.5, edge = 0.5;
  for (const Geometry& poly : {square, ell}) {
    SCOPED_TRACE(geo::to_wkt(poly));
    std::vector<Disc> stones = _dense_stones(poly, {2.8, 2.0}, gap, edge);
    ASSERT_GT(stones.size(), 20u);
    const geo::PreparedGeometry inside(poly);
    const geo::PreparedGeometry outline(geo::boundary(poly));
    std::size_t lattice = 0;
    while (lattice < stones.size() && stones[lattice].r == 1.4)
      ++lattice;
    EXPECT_GT(lattice, 10u);
    bool greedy_small = false;
    for (std::size_t i = 0; i < stones.size(); ++i) {
      const Disc& s = stones[i];
      greedy_small |= s.r == 1.0;
      ASSERT_TRUE(inside.contains(Coord{s.x, s.y})) << i;
      EXPECT_GE(outline.distance(geo::point(s.x, s.y)), s.r + edge - 1e-6) << i;
      for (std::size_t j = 0; j < i; ++j) {
        const Disc& t = stones[j];
        double d = std::hypot(s.x - t.x, s.y - t.y);
        // Lattice neighbours keep the gap exactly; a greedy stone keeps it from everything.
        EXPECT_GE(d, s.r + t.r + gap - 1e-9) << i << " and " << j;
      }
    }
    EXPECT_TRUE(greedy_small);
  }
}

TEST(DenseStones, TheFullestLatticeThenTheTightestSpots) {
  // 2.8 mm stones at a pitch of 3.3: the lattice region is 9.57 wide and 1.5 high, room for one
  // row a third of a row step up. A row starting on the region's left edge holds two stones, one
  // starting a quarter, a half or three quarters of a pitch in holds three: of those the first,
  // a quarter in.
  const std::vector<Disc> row = _dense_stones(box(0, 0, 12.37, 4.3), {2.8});
  ASSERT_EQ(row.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(row[k].x, 1.4 + (0.25 + k) * 3.3, 1e-5) << k;
    EXPECT_NEAR(row[k].y, 1.4 + 3.3 * std::sqrt(3.0) / 6.0, 1e-5) << k;
  }
  // No lattice fits 10.3 x 3.3, so the greedy fill places the first stone where it has the
  // least room to spare: 0.025 mm below the top edge, not at the first candidate, (1.5, 1.5).
  const std::vector<Disc> greedy = _dense_stones(box(0, 0, 10.3, 3.3), {2.8, 1.0});
  ASSERT_FALSE(greedy.empty());
  EXPECT_NEAR(greedy[0].x, 1.4375, 1e-5);
  EXPECT_NEAR(greedy[0].y, 1.875, 1e-5);
}

TEST(DenseStones, FillGapNeverExceedsTheGapNorFallsBelowZero) {
  Geometry poly = geo::polygon({{0, 0}, {25, 0}, {25, 9}, {0, 17}});
  EXPECT_EQ(_dense_stones(poly, {2.8, 2.0}, 0.5, 0.0, 200000, 2.0),
            _dense_stones(poly, {2.8, 2.0}, 0.5, 0.0, 200000, 0.5));
  EXPECT_EQ(_dense_stones(poly, {2.8, 2.0}, 0.5, 0.0, 200000, -1.0),
            _dense_stones(poly, {2.8, 2.0}, 0.5, 0.0, 200000, 0.0));
  EXPECT_NE(_dense_stones(poly, {2.8, 2.0}, 0.5, 0.0, 200000, 0.0),
            _dense_stones(poly, {2.8, 2.0}, 0.5));
}

TEST(DenseStones, ThinPolygonsGiveSmallStonesOrNone) {
  // 2.5 wide: holds 2.0 stones, not 2.8 ones, so there is no lattice.
  std::vector<Disc> small = _dense_stones(box(0, 0, 40, 2.5), {2.8, 2.0}, 0.5);
  ASSERT_FALSE(small.empty());
  for (const Disc& s : small)
    EXPECT_EQ(s.r, 1.0);
  // 1.9 wide holds nothing, and an edge can take the last room away.
  EXPECT_TRUE(_dense_stones(box(0, 0, 40, 1.9), {2.8, 2.0}).empty());
  EXPECT_TRUE(_dense_stones(box(0, 0, 40, 2.5), {2.8, 2.0}, 0.5, 0.3).empty());
  EXPECT_TRUE(_dense_stones(geo::line_string({{0, 0}, {40, 0}}), {2.0}).empty());
}

TEST(DenseStones, ACandidateBudgetOfZeroOrLessIsRefused) {
  EXPECT_THROW(_dense_stones(box(0, 0, 10, 10), {2.0}, 0.5, 0.0, 0), std::domain_error);
  EXPECT_THROW(_dense_stones(box(0, 0, 10, 10), {2.0}, 0.5, 0.0, -5), std::domain_error);
  // A tiny stone on a large polygon would make a grid of billions of candidates.
  EXPECT_THROW(_dense_stones(box(0, 0, 10000, 10000), {1e-3}), std::invalid_argument);
}

TEST(DenseStones, AThinDiagonalStrokeIsPackedLikeALevelOne) {
  // 1500 × 3 mm: laid level it takes a few hundred stones; turned by 45° its bounding box
  // holds 18 million candidate points, but only those inside it count.
  const Geometry level = box(0, 0, 1500, 3);
  const Geometry diagonal = geo::rotate(level, 45, {0, 0});
  const std::size_t flat = _dense_stones(level, {2.8, 2.0}).size();
  const std::vector<Disc> turned = _dense_stones(diagonal, {2.8, 2.0});
  EXPECT_GT(turned.size(), flat * 8 / 10);
  EXPECT_LT(turned.size(), flat * 12 / 10);
  const geo::PreparedGeometry inside(diagonal);
  for (const Disc& d : turned)
    EXPECT_TRUE(inside.contains(geo::buffer(geo::point(d.x, d.y), d.r * 0.999)));
}

}  // namespace
}  // namespace kd_tools
