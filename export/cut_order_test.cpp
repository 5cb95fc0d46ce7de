#include "export/cut_order.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace twk_export {
namespace {

// Small squares around the given points, which are their inner points; their bounds put the
// start point a hair below and left of the lowest centre.
geo::GeometryList squares(const geo::Coords& centres) {
  geo::GeometryList g;
  for (const geo::Point& c : centres)
    g.push_back(geo::box(c.x - 1e-3, c.y - 1e-3, c.x + 1e-3, c.y + 1e-3));
  return g;
}

TEST(CutOrder, FewPartsNeedNoGeometry) {
  EXPECT_EQ(cut_order({}), std::vector<int>{});
  EXPECT_EQ(cut_order({geo::Geometry{}}), std::vector<int>{0});  // not even looked at
}

TEST(CutOrder, NearestNeighbourThenTwoOpt) {
  // From about (0, 0) nearest neighbour visits 3, 2, 1, 0 (about 12.06 mm); 2-opt turns it into
  // 0, 1, 3, 2 (about 10.84 mm). Without time only the nearest-neighbour order is left.
  geo::GeometryList g = squares({{4, 0}, {4, 1}, {0, 5}, {1, 3}});
  EXPECT_EQ(cut_order(g), (std::vector<int>{0, 1, 3, 2}));
  EXPECT_EQ(cut_order(g, 0.0), (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(cut_order(g, -1.0), (std::vector<int>{3, 2, 1, 0}));
  // Along a line the nearest-neighbour order is already the shortest.
  EXPECT_EQ(cut_order(squares({{1, 0}, {3, 0}, {2, 0}})), (std::vector<int>{0, 2, 1}));
}

TEST(CutOrder, StartsAtLowerLeftOfAllBoundsAndTiesGoToTheLowerIndex) {
  // The start is the lower-left corner of all bounds, (5, 0) here, not the sheet origin: from
  // (0, 0) the part at (30, 45) would be nearer than the one at (56, 3).
  geo::GeometryList g{geo::box(55, 0, 57, 6), geo::box(5, 44, 55, 46)};
  EXPECT_EQ(cut_order(g, 0.0), (std::vector<int>{0, 1}));
  // Both inner points lie sqrt(10) mm from the start (0, 0): the lower index goes first.
  geo::GeometryList tie{geo::box(2, 0, 4, 2), geo::box(0, 2, 2, 4)};
  EXPECT_EQ(cut_order(tie), (std::vector<int>{0, 1}));
  EXPECT_EQ(cut_order({tie[1], tie[0]}), (std::vector<int>{0, 1}));
}

TEST(CutOrder, RingShapedPartCountsByAPointInItsMaterial) {
  // A frame whose left band is widest: its inner point lies in that band, about 51 mm from the
  // start (-50, -50), nearer than the small part (53 mm); its centroid, in the hole, is 66 mm off.
  geo::Geometry frame = geo::polygon({{-50, -50}, {50, -50}, {50, 50}, {-50, 50}},
                                     {{{-30, -40}, {40, -40}, {40, 40}, {-30, 40}}});
  geo::Geometry small = geo::box(2, -50, 4, -48);
  EXPECT_EQ(cut_order({frame, small}), (std::vector<int>{0, 1}));
}

TEST(CutOrder, PartsWithoutAUsablePointStillGetAPlace) {
  // A degenerate part far out: its inner point lies at infinity or is not a number, so no
  // distance to it compares; it is cut when the lowest free index comes up.
  geo::Geometry far = geo::box(1.2e308, 0, 1.7e308, 10);
  geo::Point p = geo::point_on_surface(far).xy();
  ASSERT_FALSE(std::isfinite(p.x)) << p.x;
  EXPECT_EQ(cut_order({far, geo::box(0, 0, 10, 10), geo::box(20, 0, 30, 10)}),
            (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(cut_order({geo::box(0, 0, 10, 10), far, far}), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(cut_order({far, far}, 0.0), (std::vector<int>{0, 1}));
}

}  // namespace
}  // namespace twk_export
