#include "toolbox/layout/clusters.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;
using ::testing::ElementsAre;

// ---- nest_outline -----------------------------------------------------------------------------

TEST(NestOutline, APolygonLosesItsHoles) {
  const Geometry frame = geo::polygon({{0, 0}, {40, 0}, {40, 30}, {0, 30}},
                                      {{{10, 10}, {20, 10}, {20, 20}, {10, 20}}});
  Geometry out = nest_outline(frame, {.simplify = 0});
  EXPECT_EQ(out.kind_name(), "Polygon");
  EXPECT_EQ(out.num_interior_rings(), 0u);
  expect_path(out.exterior_ring(), frame.exterior_ring().coords());
  EXPECT_EQ(nest_outline(frame).num_interior_rings(), 0u);
}

TEST(NestOutline, ClosesPiecesIntoOneOutlineBridgingTheGaps) {
  // Two 50 mm squares 1.5 mm apart: the closing by 1 mm already joins them.
  const Geometry pair = from_wkt(
      "MULTIPOLYGON (((0 0, 50 0, 50 50, 0 50, 0 0)), ((51.5 0, 101.5 0, 101.5 50, "
      "51.5 50, 51.5 0)))");
  const Geometry shrunk = geo::buffer(pair, -0.01);
  for (double simplify : {0.0, 0.2}) {
    SCOPED_TRACE(simplify);
    Geometry out = nest_outline(pair, {.simplify = simplify});
    EXPECT_EQ(out.kind_name(), "Polygon");
    EXPECT_EQ(out.num_interior_rings(), 0u);
    EXPECT_TRUE(geo::covers(out, shrunk));
    EXPECT_TRUE(geo::covers(out, geo::box(50, 0.5, 51.5, 49.5)));  // the gap is filled
  }
  // The closing rounds the corners by no more than the chords of its arcs.
  EXPECT_NEAR(nest_outline(pair, {.simplify = 0}).area(), 101.5 * 50, 1.0);
  // A single member takes the closing too: its 1 mm slot is filled, which the polygon keeps.
  const char* slotted = "((0 0, 20 0, 20 20, 10.5 20, 10.5 5, 9.5 5, 9.5 20, 0 20, 0 0))";
  EXPECT_NEAR(
      nest_outline(from_wkt(std::string("MULTIPOLYGON (") + slotted + ")"), {.simplify = 0}).area(),
      400, 0.2);
  EXPECT_DOUBLE_EQ(
      nest_outline(from_wkt(std::string("POLYGON ") + slotted), {.simplify = 0}).area(), 385);
}

TEST(NestOutline, FarPiecesAndLinesFallBackToTheConvexHull) {
  const Geometry far = from_wkt(
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((200 0, 210 0, 210 10, 200 10, "
      "200 0)))");
  EXPECT_DOUBLE_EQ(nest_outline(far, {.simplify = 0}).area(), 2100);
  EXPECT_NEAR(nest_outline(far).area(), 2100, 1e-9);  // the simplified hull still covers it

  const Geometry line = from_wkt("LINESTRING (0 0, 10 0)");
  EXPECT_EQ(nest_outline(line, {.simplify = 0}).kind_name(), "LineString");
  Geometry grown = nest_outline(line);  // a line covers nothing: grown by the tolerance
  EXPECT_EQ(grown.kind_name(), "Polygon");
  EXPECT_TRUE(geo::covers(grown, line));

  EXPECT_THROW(nest_outline(from_wkt("POLYGON EMPTY")), std::invalid_argument);
  EXPECT_THROW(nest_outline(Geometry()), std::invalid_argument);
}

TEST(NestOutline, ASimplifiedOutlineThatCutsIntoThePartIsGrownWithMitres) {
  // A bump of 0.1 mm outward is simplified away: the rest no longer covers the part.
  Geometry out = nest_outline(geo::polygon({{0, 0}, {50, 0}, {50, 10}, {25, 10.1}, {0, 10}}));
  Bounds b = out.bounds();
  EXPECT_NEAR(b.x0, -0.2, 1e-9);
  EXPECT_NEAR(b.y1, 10.2, 1e-9);
  EXPECT_NEAR(out.area(), 50.4 * 10.4, 1e-6);  // square corners
  // A dent of 0.1 mm inward is simplified away and the rest covers the part: kept as it is.
  out = nest_outline(geo::polygon({{0, 0}, {50, 0}, {50, 10}, {25, 9.9}, {0, 10}}));
  EXPECT_EQ(out.num_points(), 5u);
  EXPECT_DOUBLE_EQ(out.area(), 500);
}

// ---- cluster_parts ----------------------------------------------------------------------------

Geometry square(double x0, double y0, double side) {
  return geo::box(x0, y0, x0 + side, y0 + side);
}

TEST(ClusterParts, GroupsAPartWithTheRingItLiesIn) {
  const Geometry ring = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                     {{{20, 20}, {80, 20}, {80, 80}, {20, 80}}});
  const Geometry disc = geo::buffer(geo::point(50, 50), 10);
  for (bool disc_first : {false, true}) {
    GeometryList parts = disc_first ? GeometryList{disc, ring} : GeometryList{ring, disc};
    PartClusters c = cluster_parts(parts);
    const long long r = disc_first ? 1 : 0;
    EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(r, 1 - r)));
    ASSERT_EQ(c.foots.size(), 1u);
    // The union of the parts themselves keeps the gap between ring and disc.
    EXPECT_NEAR(c.foots[0].area(), ring.area() + disc.area(), 1e-6);
  }
}

TEST(ClusterParts, NestsEachPartInTheSmallestLargerContainer) {
  // C inside B inside A, given as C, A, B, and a part beside them.
  const GeometryList parts{square(40, 40, 10), square(0, 0, 100), square(20, 20, 50),
                           square(200, 0, 10)};
  PartClusters c = cluster_parts(parts);
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(1, 0, 2), ElementsAre(3)));

  // Poking out by less than the tolerance still counts as inside; by more it does not.
  c = cluster_parts({square(0, 0, 100), square(90.3, 10, 10)});
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(0, 1)));
  c = cluster_parts({square(0, 0, 100), square(91, 10, 10)});
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(0), ElementsAre(1)));
  c = cluster_parts({square(0, 0, 100), square(91, 10, 10)}, {.tol = 1.5});
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(0, 1)));

  // Of two containers of equal area the lower index is the parent.
  c = cluster_parts({square(0, 0, 100), square(10, 0, 100), square(40, 40, 10)});
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(0, 2), ElementsAre(1)));

  // Equal footprints are never parent and child.
  c = cluster_parts({square(0, 0, 10), square(0, 0, 10)});
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(0), ElementsAre(1)));
}

TEST(ClusterParts, PartsWithoutPolygonsStandAlone) {
  const GeometryList parts{from_wkt("LINESTRING (10 10, 20 20)"), square(0, 0, 100), Geometry(),
                           square(5, 5, 10)};
  PartClusters c = cluster_parts(parts);
  EXPECT_THAT(c.clusters, ElementsAre(ElementsAre(0), ElementsAre(1, 3), ElementsAre(2)));
  ASSERT_EQ(c.foots.size(), 3u);
  EXPECT_EQ(c.foots[0].kind_name(), "LineString");
  EXPECT_TRUE(c.foots[2].is_empty());
  EXPECT_DOUBLE_EQ(c.foots[1].area(), 10000);

  c = cluster_parts({});
  EXPECT_TRUE(c.clusters.empty());
  EXPECT_TRUE(c.foots.empty());
}

TEST(ClusterParts, TheFootprintIsTheLargestPolygonFilled) {
  Geometry foot = detail::outer(
      from_wkt("GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 0)), LINESTRING (0 0, 9 9), "
               "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 8 2, 8 8, 2 8, 2 2))), "
               "POLYGON ((20 0, 27 0, 27 7, 20 7, 20 0)))"));
  // The frame (64 mm² without its hole) beats the 49 mm² square, and comes back filled.
  EXPECT_EQ(foot.num_interior_rings(), 0u);
  EXPECT_EQ(foot.bounds(), (Bounds{0, 0, 10, 10}));
  EXPECT_TRUE(detail::outer(from_wkt("LINESTRING (0 0, 1 1)")).is_null());
  // A cycle in the parent list ends the walk instead of looping.
  EXPECT_EQ(detail::root({1, 0}, 0), 0u);
  EXPECT_EQ(detail::root({-1, 0, 1}, 2), 0u);
}

}  // namespace
}  // namespace kd_tools
