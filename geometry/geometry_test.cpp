#include "geometry/geometry.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

namespace geo {
namespace {

const Coords SQUARE{{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(kind, names_follow_geos) {
  struct Case {
    const char* wkt;
    Kind kind;
    const char* name;
  };
  const Case cases[] = {
      {"POINT (1 2)", Kind::point, "Point"},
      {"MULTIPOINT ((1 2), (3 4))", Kind::multi_point, "MultiPoint"},
      {"LINESTRING (0 0, 1 1)", Kind::line_string, "LineString"},
      {"LINEARRING (0 0, 1 0, 1 1, 0 0)", Kind::linear_ring, "LinearRing"},
      {"MULTILINESTRING ((0 0, 1 1), (2 2, 3 3))", Kind::multi_line_string, "MultiLineString"},
      {"POLYGON ((0 0, 1 0, 1 1, 0 0))", Kind::polygon, "Polygon"},
      {"MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)))", Kind::multi_polygon, "MultiPolygon"},
      {"GEOMETRYCOLLECTION (POINT (1 2))", Kind::geometry_collection, "GeometryCollection"},
  };
  for (const Case& c : cases) {
    Geometry g = from_wkt(c.wkt);
    EXPECT_EQ(g.kind(), c.kind) << c.wkt;
    EXPECT_EQ(g.kind_name(), c.name) << c.wkt;
    EXPECT_EQ(kind_name(c.kind), c.name);
    Geometry e = empty(c.kind);
    EXPECT_TRUE(e.is_empty()) << c.name;
    EXPECT_EQ(e.kind(), c.kind) << c.name;
  }
}

TEST(construct, rings_are_closed_once) {
  Coords open = SQUARE;
  Coords closed = SQUARE;
  closed.push_back(SQUARE.front());
  EXPECT_EQ(linear_ring(open).coords(), closed);
  EXPECT_EQ(linear_ring(closed).coords(), closed);
  EXPECT_EQ(polygon(open).exterior_ring().coords(), closed);
  EXPECT_EQ(polygon(closed).exterior_ring().coords(), closed);
  EXPECT_EQ(polygon(open).exterior_ring().kind(), Kind::linear_ring);
}

TEST(construct, box_runs_counter_clockwise_from_lower_right) {
  Geometry b = box(1, 2, 4, 6);
  EXPECT_EQ(to_wkt(b), "POLYGON ((4 2, 4 6, 1 6, 1 2, 4 2))");
  EXPECT_EQ(b.area(), 12.0);
  EXPECT_EQ(b.bounds(), (Bounds{1, 2, 4, 6}));
}

TEST(construct, polygon_keeps_holes_in_order) {
  Coords hole1{{1, 1}, {2, 1}, {2, 2}, {1, 2}};
  Coords hole2{{5, 5}, {6, 5}, {6, 6}, {5, 6}};
  Geometry p = polygon(SQUARE, {hole1, hole2});
  EXPECT_EQ(p.area(), 98.0);
  ASSERT_EQ(p.num_interior_rings(), 2u);
  GeometryList holes = p.interior_rings();
  EXPECT_EQ(holes[0].coords().front(), (Point{1, 1}));
  EXPECT_EQ(holes[1].coords().front(), (Point{5, 5}));
  EXPECT_EQ(holes[1].kind(), Kind::linear_ring);

  // The same polygon from ring geometries.
  Geometry q = polygon(p.exterior_ring(), holes);
  EXPECT_EQ(to_wkt(q), to_wkt(p));
}

TEST(construct, collections_keep_member_order) {
  Geometry a = box(0, 0, 1, 1);
  Geometry b = box(5, 5, 7, 7);
  Geometry mp = multi_polygon({a, b});
  ASSERT_EQ(mp.num_geometries(), 2u);
  EXPECT_EQ(mp.geometry_n(0).area(), 1.0);
  EXPECT_EQ(mp.geometry_n(1).area(), 4.0);

  Geometry gc = collection({point(1, 1), line_string({{0, 0}, {3, 4}}), mp});
  GeometryList members = gc.members();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].kind_name(), "Point");
  EXPECT_EQ(members[1].length(), 5.0);
  EXPECT_EQ(members[2].kind_name(), "MultiPolygon");

  Geometry ml = multi_line_string({line_string({{0, 0}, {1, 0}}), linear_ring(SQUARE)});
  EXPECT_EQ(ml.kind(), Kind::multi_line_string);
  EXPECT_EQ(ml.length(), 41.0);
  EXPECT_EQ(to_wkt(multi_point({{1, 2}, {3, 4}})), "MULTIPOINT (1 2, 3 4)");
}

TEST(construct, single_geometry_is_its_own_member) {
  Geometry p = box(0, 0, 1, 1);
  EXPECT_EQ(p.num_geometries(), 1u);
  EXPECT_EQ(to_wkt(p.members().at(0)), to_wkt(p));
}

TEST(construct, refuses_bad_input) {
  double nan = std::numeric_limits<double>::quiet_NaN();
  double inf = std::numeric_limits<double>::infinity();
  EXPECT_THROW(point(nan, 0), std::invalid_argument);
  EXPECT_THROW(line_string({{0, 0}, {inf, 1}}), std::invalid_argument);
  // Two distinct points close to a ring of three coordinates: no area, refused.
  EXPECT_THROW(linear_ring({{0, 0}, {1, 0}}), std::invalid_argument);
  EXPECT_THROW(polygon(SQUARE, {{{1, 1}, {2, 1}, {1, 1}}}), std::invalid_argument);
  EXPECT_THROW(multi_polygon({line_string({{0, 0}, {1, 1}})}), std::invalid_argument);
  EXPECT_THROW(multi_line_string({box(0, 0, 1, 1)}), std::invalid_argument);
  EXPECT_THROW(polygon(box(0, 0, 1, 1)), std::invalid_argument);
}

TEST(construct, geos_refusal_carries_geos_text) {
  try {
    line_string({{0, 0}});
    FAIL() << "a one-point line was accepted";
  } catch (const GeosError& e) {
    EXPECT_EQ(std::string(e.what()),
              "IllegalArgumentException: point array must contain 0 or >1 elements");
  }
}

TEST(accessors, coordinates_and_measures) {
  Geometry line = line_string({{0, 0}, {3, 4}, {3, 10}});
  EXPECT_EQ(line.coords(), (Coords{{0, 0}, {3, 4}, {3, 10}}));
  EXPECT_EQ(line.num_points(), 3u);
  EXPECT_EQ(line.length(), 11.0);
  EXPECT_EQ(line.area(), 0.0);
  EXPECT_FALSE(line.is_closed());
  EXPECT_TRUE(linear_ring(SQUARE).is_closed());
  EXPECT_EQ(point(2, 3).xy(), (Point{2, 3}));
  EXPECT_EQ(point(2, 3).coords(), (Coords{{2, 3}}));
  EXPECT_EQ(polygon(SQUARE, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}).length(), 44.0);
  EXPECT_EQ(from_wkt("POINT Z (1 2 3)").coords(), (Coords{{1, 2}}));
  EXPECT_TRUE(empty(Kind::line_string).coords().empty());
}

TEST(accessors, kinds_that_do_not_apply_are_refused) {
  EXPECT_THROW(box(0, 0, 1, 1).coords(), std::invalid_argument);
  EXPECT_THROW(line_string({{0, 0}, {1, 1}}).exterior_ring(), std::invalid_argument);
  EXPECT_THROW(box(0, 0, 1, 1).is_closed(), std::invalid_argument);
  EXPECT_THROW(box(0, 0, 1, 1).geometry_n(1), std::out_of_range);
  EXPECT_THROW(box(0, 0, 1, 1).interior_ring(0), std::out_of_range);
  EXPECT_THROW(empty(Kind::point).xy(), std::invalid_argument);
}

TEST(accessors, empty_geometry_has_no_bounds) {
  EXPECT_THROW(empty(Kind::polygon).bounds(), std::invalid_argument);
  EXPECT_THROW(empty(Kind::geometry_collection).bounds(), std::invalid_argument);
  EXPECT_EQ(from_wkt("GEOMETRYCOLLECTION (POINT (-1 5), LINESTRING (2 0, 3 1))").bounds(),
            (Bounds{-1, 0, 3, 5}));
}

TEST(accessors, bounds_of_points_and_rings) {
  EXPECT_FALSE(geo::bounds_of(geo::Coords{}));
  EXPECT_FALSE(geo::bounds_of(std::vector<geo::Coords>{{}, {}}));
  EXPECT_EQ(geo::bounds_of(geo::Coords{{3, -1}}), (geo::Bounds{3, -1, 3, -1}));
  // The least x and the least y come from different points, and empty rings add nothing.
  const std::vector<geo::Coords> rings = {{{5, 2}, {7, -4}}, {}, {{-3, 9}, {1, 1}}};
  EXPECT_EQ(geo::bounds_of(rings), (geo::Bounds{-3, -4, 7, 9}));
}

TEST(accessors, null_geometry) {
  Geometry g;
  EXPECT_TRUE(g.is_null());
  EXPECT_FALSE(box(0, 0, 1, 1).is_null());
  EXPECT_THROW(g.kind(), std::invalid_argument);
  EXPECT_THROW(g.is_empty(), std::invalid_argument);
  EXPECT_THROW(g.area(), std::invalid_argument);
  EXPECT_THROW(to_wkt(g), std::invalid_argument);
  EXPECT_THROW(collection({g}), std::invalid_argument);
}

TEST(accessors, validity_and_reason) {
  Geometry bow_tie = polygon({{0, 0}, {10, 10}, {10, 0}, {0, 10}});
  EXPECT_FALSE(bow_tie.is_valid());
  EXPECT_EQ(bow_tie.validity_reason(), "Self-intersection[5 5]");
  EXPECT_TRUE(box(0, 0, 1, 1).is_valid());
  EXPECT_EQ(box(0, 0, 1, 1).validity_reason(), "Valid Geometry");
  EXPECT_TRUE(line_string({{0, 0}, {1, 1}}).is_simple());
  EXPECT_FALSE(line_string({{0, 0}, {2, 2}, {2, 0}, {0, 2}}).is_simple());
}

TEST(accessors, parts_outlive_their_parent) {
  Geometry hole;
  Geometry member;
  {
    Geometry p = polygon(SQUARE, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}});
    hole = p.interior_ring(0);
    member = multi_polygon({p, box(20, 20, 21, 21)}).geometry_n(1);
  }
  EXPECT_EQ(hole.length(), 4.0);
  EXPECT_EQ(member.area(), 1.0);
}

TEST(wkt, round_trip_trims_zeros) {
  struct Case {
    const char* in;
    int decimals;
    const char* out;
  };
  const Case cases[] = {
      {"POLYGON((0 0,1 0,1 1,0 0))", -1, "POLYGON ((0 0, 1 0, 1 1, 0 0))"},
      {"POINT (0.1 2.50)", -1, "POINT (0.1 2.5)"},
      {"POINT (1.23456 2)", 2, "POINT (1.23 2)"},
      {"POINT (0.3333333333333333 -7)", -1, "POINT (0.3333333333333333 -7)"},
      {"LINESTRING EMPTY", -1, "LINESTRING EMPTY"},
      {"POINT Z (1 2 3)", -1, "POINT (1 2)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(to_wkt(from_wkt(c.in), c.decimals), c.out) << c.in;
}

TEST(wkt, syntax_error_carries_geos_text) {
  try {
    from_wkt("POLYGON ((0 0, 1");
    FAIL() << "bad WKT was accepted";
  } catch (const GeosError& e) {
    EXPECT_EQ(std::string(e.what()),
              "ParseException: Expected number but encountered end of stream");
  }
  // The message is consumed: the next failure reports its own text, not a stale one.
  try {
    from_wkt("CIRCLE (1 2)");
    FAIL() << "bad WKT was accepted";
  } catch (const GeosError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("ParseException: Unknown type", 0), 0u) << e.what();
  }
}

// A geometry may die on another thread than the one that made it, also after that thread's
// GEOS context has ended (thread-local objects made before the context die after it).
TEST(threads, geometries_outlive_the_thread_and_context_that_made_them) {
  Geometry made_there;
  std::thread maker([&] {
    thread_local Geometry kept_to_thread_exit;
    kept_to_thread_exit = box(0, 0, 1, 1);
    made_there = box(0, 0, 2, 2);
  });
  maker.join();
  EXPECT_EQ(made_there.area(), 4.0);

  Geometry made_here = box(0, 0, 3, 3);
  std::thread taker([g = std::move(made_here)]() mutable { g = Geometry(); });
  taker.join();
}

}  // namespace
}  // namespace geo
