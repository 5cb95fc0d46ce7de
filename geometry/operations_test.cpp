#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "geometry/geometry.hpp"

namespace geo {
namespace {

// 100 x 60 plate with a 20 x 20 hole.
Geometry plate() {
  return polygon({{0, 0}, {100, 0}, {100, 60}, {0, 60}},
                 {{{40, 20}, {60, 20}, {60, 40}, {40, 40}}});
}

Geometry bow_tie() {
  return polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
}

TEST(buffer, plate_areas_by_join) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* name;
    double distance;
    Join join;
    double area;
    double tolerance;
  };
  const double mitre_area = 104.0 * 64.0 - 16.0 * 16.0;
  const Case cases[] = {
      {"mitre", 2, Join::mitre, mitre_area, 1e-9},
      // Each of the four outer corners loses a right triangle with legs 2.
      {"bevel", 2, Join::bevel, mitre_area - 8.0, 1e-9},
      // Quarter circles of radius 2 in place of the outer mitre squares; 16 segments per quarter
      // circle keep the polygon within 0.05 of the circle.
      {"round", 2, Join::round, mitre_area - 4.0 * (4.0 - pi), 0.05},
      {"mitre inset", -2, Join::mitre, 96.0 * 56.0 - 24.0 * 24.0, 1e-9},
  };
  for (const Case& c : cases) {
    Geometry grown = buffer(plate(), c.distance, {.join = c.join});
    EXPECT_NEAR(grown.area(), c.area, c.tolerance) << c.name;
    EXPECT_EQ(grown.kind(), Kind::polygon) << c.name;
    EXPECT_EQ(grown.num_interior_rings(), 1u) << c.name;
  }
}

TEST(buffer, segments_per_quarter_circle_default_to_sixteen) {
  // A buffered point is a polygon of 4 x quad_segs edges plus the closing coordinate.
  EXPECT_EQ(buffer(point(0, 0), 1).num_points(), 65u);
  EXPECT_EQ(buffer(point(0, 0), 1, {.quad_segs = 8}).num_points(), 33u);
}

TEST(buffer, end_caps_and_single_side) {
  Geometry line = line_string({{0, 0}, {10, 0}});
  EXPECT_NEAR(buffer(line, 1, {.cap = Cap::flat}).area(), 20.0, 1e-12);
  EXPECT_NEAR(buffer(line, 1, {.cap = Cap::square}).area(), 24.0, 1e-12);
  EXPECT_NEAR(buffer(line, 1).area(), 20.0 + std::numbers::pi, 0.01);
  Geometry left = buffer(line, 1, {.single_sided = true});
  EXPECT_NEAR(left.area(), 10.0, 1e-12);
  EXPECT_EQ(left.bounds(), (Bounds{0, 0, 10, 1}));
}

TEST(buffer, zero_distance_repairs_and_bad_options_are_refused) {
  Geometry bow_repaired = buffer(bow_tie(), 0);
  EXPECT_TRUE(bow_repaired.is_valid());
  EXPECT_THROW(buffer(plate(), 1, {.quad_segs = 0}), std::invalid_argument);
  EXPECT_THROW(buffer(plate(), 1, {.join = Join{4}}), std::invalid_argument);
  EXPECT_THROW(buffer(plate(), std::nan("")), std::invalid_argument);
}

TEST(offset_curve, open_line_keeps_direction_and_join) {
  Geometry corner = line_string({{0, 0}, {10, 0}, {10, 10}});
  EXPECT_EQ(to_wkt(offset_curve(corner, 1, {.join = Join::mitre})), "LINESTRING (0 1, 9 1, 9 10)");
  EXPECT_EQ(to_wkt(offset_curve(corner, -1, {.join = Join::mitre})),
            "LINESTRING (0 -1, 11 -1, 11 10)");
  Geometry rounded = offset_curve(corner, -1);
  EXPECT_GT(rounded.num_points(), 10u);
  EXPECT_EQ(rounded.coords().front(), (Point{0, -1}));
}

TEST(offset_curve, closed_rings_are_offset_whole) {
  const Coords ccw{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Coords cw{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  struct Case {
    const char* name;
    Coords ring;
    double distance;
    double enclosed;  // area inside the result
    bool ccw;
  };
  // Left of a counter-clockwise ring is inside, left of a clockwise ring outside.
  const Case cases[] = {
      {"ccw left", ccw, 1, 64, true},
      {"ccw right", ccw, -1, 144, true},
      {"cw left", cw, 1, 144, false},
      {"cw right", cw, -1, 64, false},
  };
  for (const Case& c : cases) {
    for (const Geometry& ring : {linear_ring(c.ring), line_string(linear_ring(c.ring).coords())}) {
      Geometry off = offset_curve(ring, c.distance, {.join = Join::mitre});
      ASSERT_EQ(off.kind(), Kind::line_string) << c.name;
      EXPECT_TRUE(off.is_closed()) << c.name;
      EXPECT_EQ(is_ccw(off), c.ccw) << c.name;
      EXPECT_NEAR(polygon(off.coords()).area(), c.enclosed, 1e-9) << c.name;
    }
  }
  // Shrinking past the middle leaves nothing.
  EXPECT_TRUE(offset_curve(linear_ring(ccw), 6).is_empty());
}

TEST(offset_curve, multi_lines_member_by_member_and_other_kinds_refused) {
  Geometry two =
      multi_line_string({line_string({{0, 0}, {10, 0}}), line_string({{0, 5}, {10, 5}})});
  Geometry off = offset_curve(two, 1);
  ASSERT_EQ(off.num_geometries(), 2u);
  EXPECT_EQ(to_wkt(off), "MULTILINESTRING ((0 1, 10 1), (0 6, 10 6))");
  EXPECT_THROW(offset_curve(plate(), 1), std::invalid_argument);
  EXPECT_THROW(offset_curve(point(0, 0), 1), std::invalid_argument);
}

TEST(overlay, areas_of_two_overlapping_squares) {
  Geometry a = box(0, 0, 2, 2);
  Geometry b = box(1, 1, 3, 3);
  EXPECT_DOUBLE_EQ(union_(a, b).area(), 7.0);
  EXPECT_DOUBLE_EQ(intersection(a, b).area(), 1.0);
  EXPECT_DOUBLE_EQ(difference(a, b).area(), 3.0);
  EXPECT_DOUBLE_EQ(sym_difference(a, b).area(), 6.0);
  EXPECT_DOUBLE_EQ(unary_union(GeometryList{a, b, box(10, 10, 11, 11)}).area(), 8.0);
  EXPECT_DOUBLE_EQ(unary_union(multi_polygon({a, b})).area(), 7.0);
  EXPECT_DOUBLE_EQ(clip_by_rect(plate(), {30, 10, 70, 50}).area(), 40.0 * 40.0 - 400.0);

  Geometry none = unary_union(GeometryList{});
  EXPECT_TRUE(none.is_empty());
  EXPECT_EQ(none.kind(), Kind::geometry_collection);
}

TEST(overlay, invalid_input_raises_geos_text) {
  const Geometry square = box(0, 0, 5, 5);
  for (auto op : {intersection, union_, difference, sym_difference}) {
    try {
      op(bow_tie(), square);
      FAIL() << "overlay of a bow-tie succeeded";
    } catch (const GeosError& e) {
      EXPECT_EQ(std::string(e.what()),
                "TopologyException: Input geom 0 is invalid: Self-intersection at 5 5");
    }
  }
}

TEST(make_valid, bow_tie_becomes_two_triangles) {
  for (MakeValidMethod method : {MakeValidMethod::linework, MakeValidMethod::structure}) {
    Geometry fixed = make_valid(bow_tie(), method);
    EXPECT_TRUE(fixed.is_valid());
    EXPECT_EQ(fixed.kind(), Kind::multi_polygon);
    EXPECT_DOUBLE_EQ(fixed.area(), 50.0);
  }
  // Valid input passes unchanged.
  EXPECT_TRUE(equals(make_valid(plate()), plate()));
}

TEST(largest_polygon, takes_the_first_of_the_largest_pieces_and_none_without_area) {
  EXPECT_FALSE(largest_polygon(empty(Kind::geometry_collection)));
  EXPECT_FALSE(largest_polygon(from_wkt("GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1))")));
  EXPECT_FALSE(largest_polygon(empty(Kind::polygon)));
  std::optional<Geometry> best = largest_polygon(
      from_wkt("GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 0)), LINESTRING (0 0, 5 5), "
               "MULTIPOLYGON (((5 5, 9 5, 9 9, 5 5)), ((0 5, 2 5, 2 7, 0 5))), "
               "POLYGON ((20 0, 24 0, 24 4, 20 0)))"));
  ASSERT_TRUE(best);
  EXPECT_EQ(best->bounds(), (Bounds{20, 0, 24, 4}));  // first of the two largest
  best = largest_polygon(make_valid(bow_tie()));
  ASSERT_TRUE(best);
  EXPECT_DOUBLE_EQ(best->area(), 25.0);
}

TEST(simplify, plain_may_collapse_topology_preserving_does_not) {
  Geometry wavy = line_string({{0, 0}, {5, 0.1}, {10, 0}});
  EXPECT_EQ(simplify(wavy, 0.5).num_points(), 2u);
  EXPECT_EQ(simplify_preserve_topology(wavy, 0.5).num_points(), 2u);

  Geometry small = polygon({{0, 0}, {1, 0}, {0, 1}});
  EXPECT_TRUE(simplify(small, 10).is_empty());
  EXPECT_DOUBLE_EQ(simplify_preserve_topology(small, 10).area(), 0.5);

  // A hole near the edge stays inside its shell.
  Geometry holed = polygon({{0, 0}, {10, 0}, {10, 1}, {5, 1.4}, {0, 1}},
                           {{{4, 0.2}, {6, 0.2}, {6, 1.1}, {4, 1.1}}});
  Geometry kept = simplify_preserve_topology(holed, 1.0);
  EXPECT_TRUE(kept.is_valid());
  EXPECT_EQ(kept.num_interior_rings(), 1u);
}

TEST(set_precision, snaps_and_collapses) {
  EXPECT_EQ(to_wkt(set_precision(point(1.234, 5.678), 0.01)), "POINT (1.23 5.68)");
  Geometry tiny = line_string({{0, 0}, {0.00001, 0.00002}});
  EXPECT_TRUE(set_precision(tiny, 0.0001).is_empty());
  EXPECT_EQ(to_wkt(set_precision(tiny, 0.0001, {.keep_collapsed = true})), "LINESTRING (0 0, 0 0)");
  // Without topology the bow-tie is only rounded; with it, GEOS refuses the invalid input.
  EXPECT_FALSE(set_precision(bow_tie(), 1, {.no_topology = true}).is_valid());
  EXPECT_THROW(set_precision(bow_tie(), 1), GeosError);
}

TEST(predicates, square_against_neighbours) {
  const Geometry a = box(0, 0, 10, 10);
  struct Case {
    const char* name;
    Geometry other;
    bool covers, contains, covered_by, within, intersects, touches, disjoint;
  };
  const Case cases[] = {
      {"inside", box(2, 2, 4, 4), true, true, false, false, true, false, false},
      {"beside", box(10, 0, 12, 10), false, false, false, false, true, true, false},
      {"on edge", point(10, 5), true, false, false, false, true, true, false},
      {"apart", box(20, 20, 21, 21), false, false, false, false, false, false, true},
      {"same", box(0, 0, 10, 10), true, true, true, true, true, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(covers(a, c.other), c.covers) << c.name;
    EXPECT_EQ(contains(a, c.other), c.contains) << c.name;
    EXPECT_EQ(covered_by(a, c.other), c.covered_by) << c.name;
    EXPECT_EQ(within(a, c.other), c.within) << c.name;
    EXPECT_EQ(intersects(a, c.other), c.intersects) << c.name;
    EXPECT_EQ(touches(a, c.other), c.touches) << c.name;
    EXPECT_EQ(disjoint(a, c.other), c.disjoint) << c.name;
  }
  EXPECT_TRUE(relate_pattern(box(2, 2, 4, 4), a, "T*F**F***"));
  EXPECT_EQ(relate(box(0, 0, 2, 2), box(1, 1, 3, 3)), "212101212");
  EXPECT_TRUE(overlaps(box(0, 0, 2, 2), box(1, 1, 3, 3)));
  EXPECT_TRUE(crosses(line_string({{-1, 5}, {11, 5}}), a));
  EXPECT_TRUE(equals(a, polygon({{0, 10}, {0, 0}, {10, 0}, {10, 10}})));
  EXPECT_FALSE(equals_exact(a, polygon({{0, 10}, {0, 0}, {10, 0}, {10, 10}}), 1e-9));
}

TEST(measures, distances_and_points) {
  EXPECT_DOUBLE_EQ(distance(box(0, 0, 1, 1), point(4, 5)), 5.0);
  EXPECT_DOUBLE_EQ(
      hausdorff_distance(line_string({{0, 0}, {10, 0}}), line_string({{0, 1}, {10, 3}})), 3.0);
  auto [on_a, on_b] = nearest_points(box(0, 0, 1, 1), point(3, 0.5));
  EXPECT_EQ(on_a, (Point{1, 0.5}));
  EXPECT_EQ(on_b, (Point{3, 0.5}));

  // The centroid of a U falls in its opening; the point on surface does not.
  Geometry u = polygon({{0, 0}, {10, 0}, {10, 10}, {8, 10}, {8, 2}, {2, 2}, {2, 10}, {0, 10}});
  EXPECT_FALSE(covers(u, centroid(u)));
  EXPECT_TRUE(covers(u, point_on_surface(u)));
}

TEST(derived, hull_envelope_boundary_normalize_reverse) {
  Geometry pts = from_wkt("MULTIPOINT (0 0, 10 0, 10 10, 0 10, 5 5)");
  EXPECT_DOUBLE_EQ(convex_hull(pts).area(), 100.0);
  EXPECT_EQ(envelope(line_string({{1, 2}, {4, 0}})).bounds(), (Bounds{1, 0, 4, 2}));
  EXPECT_EQ(boundary(box(0, 0, 1, 1)).kind(), Kind::line_string);

  // The same square from two start points differs as text until normalized.
  Geometry s1 = box(0, 0, 1, 1);
  Geometry s2 = polygon({{0, 1}, {0, 0}, {1, 0}, {1, 1}});
  EXPECT_NE(to_wkt(s1), to_wkt(s2));
  EXPECT_EQ(to_wkt(normalize(s1)), to_wkt(normalize(s2)));
  EXPECT_EQ(to_wkt(s1), "POLYGON ((1 0, 1 1, 0 1, 0 0, 1 0))");  // the input is untouched

  EXPECT_EQ(reverse(line_string({{0, 0}, {1, 2}})).coords(), (Coords{{1, 2}, {0, 0}}));
}

TEST(line_merge, joins_chains_end_to_end) {
  Geometry parts = from_wkt("MULTILINESTRING ((0 0, 1 0), (2 0, 1 0), (2 0, 2 1), (5 5, 6 6))");
  Geometry merged = line_merge(parts);
  ASSERT_EQ(merged.num_geometries(), 2u);
  EXPECT_DOUBLE_EQ(merged.length(), parts.length());
}

TEST(voronoi, cells_and_edges) {
  Geometry sites = multi_point({{0, 0}, {10, 0}, {0, 10}});
  Geometry cells = voronoi_diagram(sites);
  EXPECT_EQ(cells.kind(), Kind::geometry_collection);
  EXPECT_EQ(cells.num_geometries(), 3u);
  Geometry edges = voronoi_diagram(multi_point({{0, 0}, {10, 0}}), {}, 0.0, true);
  EXPECT_EQ(edges.bounds().x0, 5.0);
  EXPECT_EQ(edges.bounds().x1, 5.0);
  // A larger envelope stretches the diagram.
  Geometry wide = voronoi_diagram(sites, box(-100, -100, 100, 100));
  EXPECT_LE(wide.bounds().x0, -100.0);
}

TEST(maximum_inscribed_circle, centre_and_radius) {
  Circle c = maximum_inscribed_circle(box(0, 0, 40, 10), 0.001);
  EXPECT_NEAR(c.radius, 5.0, 0.001);
  EXPECT_NEAR(c.centre.y, 5.0, 0.001);
  // A hole in the middle pushes the circle into a corner of the frame, where it touches both
  // outer sides and the hole's corner: radius r with r = sqrt(2) (10 - r).
  Geometry frame =
      polygon({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, {{{10, 10}, {30, 10}, {30, 30}, {10, 30}}});
  Circle r = maximum_inscribed_circle(frame, 0.001);
  EXPECT_NEAR(r.radius, 20.0 - 10.0 * std::numbers::sqrt2, 0.001);
  EXPECT_THROW(maximum_inscribed_circle(box(0, 0, 1, 1), 0.0), std::invalid_argument);
  EXPECT_THROW(maximum_inscribed_circle(line_string({{0, 0}, {1, 1}}), 0.1), std::invalid_argument);
}

}  // namespace
}  // namespace geo
