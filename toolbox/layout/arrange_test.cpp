/*
 * Checks the four arranging tools on small shapes whose results can be worked out by hand. Most
 * tests run a table of options against fixed parts and compare bounds or coordinates, then turn to
 * the inputs that take an early return or throw: empty lists, flat sets, null and empty
 * geometries. Bounds are compared through expect_bounds, which allows for rounding, while
 * equals_exact with tolerance 0 is kept for results that must agree exactly.
 */
#include "toolbox/layout/arrange.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;

Geometry rect(double x0, double y0, double x1, double y1) {
  return geo::box(x0, y0, x1, y1);
}

// Each side may differ by 1e-9, since centres and factors are computed in floating point; a
// failure prints the geometry as WKT.
void expect_bounds(const Geometry& g, Bounds expected) {
  Bounds b = g.bounds();
  EXPECT_NEAR(b.x0, expected.x0, 1e-9) << geo::to_wkt(g);
  EXPECT_NEAR(b.y0, expected.y0, 1e-9) << geo::to_wkt(g);
  EXPECT_NEAR(b.x1, expected.x1, 1e-9) << geo::to_wkt(g);
  EXPECT_NEAR(b.y1, expected.y1, 1e-9) << geo::to_wkt(g);
}

// ---- align ------------------------------------------------------------------------------------

TEST(Align, MovesEveryPartAlongOneAxisAgainstTheCommonBox) {
  // Boxes x 0..10 and 20..60, y 0..10 and 5..25: common box 0..60 x 0..25.
  const GeometryList parts{rect(0, 0, 10, 10), rect(20, 5, 60, 25)};
  // The common centre is (30, 12.5). For "center-h" the part centres 5 and 40 shift by 25 and -10;
  // for "middle-v" the centres 5 and 15 shift by 7.5 and -2.5. The axis not named by the mode must
  // keep its values.
  struct Case {
    const char* mode;
    Bounds first;
    Bounds second;
  } cases[] = {
      {"left", {0, 0, 10, 10}, {0, 5, 40, 25}},
      {"right", {50, 0, 60, 10}, {20, 5, 60, 25}},
      {"center-h", {25, 0, 35, 10}, {10, 5, 50, 25}},
      {"bottom", {0, 0, 10, 10}, {20, 0, 60, 20}},
      {"top", {0, 15, 10, 25}, {20, 5, 60, 25}},
      {"middle-v", {0, 7.5, 10, 17.5}, {20, 2.5, 60, 22.5}},
      {"Left", {0, 0, 10, 10}, {20, 5, 60, 25}},  // no mode: nothing moves
      {"center", {0, 0, 10, 10}, {20, 5, 60, 25}},
      {"distribute-h", {0, 0, 10, 10}, {20, 5, 60, 25}},  // two parts stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    GeometryList out = align(parts, {.mode = c.mode});
    ASSERT_EQ(out.size(), 2u);
    expect_bounds(out[0], c.first);
    expect_bounds(out[1], c.second);
  }
  // An empty list has no common box, so align has to return before it asks for one; the distribute
  // modes leave by their own limit of two parts.
  EXPECT_TRUE(align({}, {.mode = "left"}).empty());
  EXPECT_TRUE(align({}, {.mode = "distribute-v"}).empty());
}

TEST(Align, DistributesCentresEvenlyAndKeepsTheInputOrder) {
  // Centres 100, 0 and 10 along x: the middle one (10) goes to 50, the others stay.
  const GeometryList parts{rect(95, 0, 105, 1), rect(-5, 3, 5, 4), rect(0, 7, 20, 9)};
  GeometryList out = align(parts, {.mode = "distribute-h"});
  // Results are checked at the input positions, although the order by centre is part 1, part 2,
  // part 0.
  expect_bounds(out[0], {95, 0, 105, 1});
  expect_bounds(out[1], {-5, 3, 5, 4});
  expect_bounds(out[2], {40, 7, 60, 9});
  // Along y only y moves: centres 0.5, 3.5, 8 -> 0.5, 4.25, 8.
  out = align(parts, {.mode = "distribute-v"});
  expect_bounds(out[1], {-5, 3.75, 5, 4.75});
  // Equal centres keep their input order: of the two at 0 the first stays the first.
  out = align({rect(-1, 0, 1, 1), rect(-2, 0, 2, 1), rect(9, 0, 11, 1), rect(29, 0, 31, 1)},
              {.mode = "distribute-h"});
  // Centres 0, 0, 10 and 30 have the targets 0, 10, 20 and 30. Were the tie broken the other way,
  // the wider box would stay at 0 and the first would move to 10.
  expect_bounds(out[0], {-1, 0, 1, 1});
  expect_bounds(out[1], {8, 0, 12, 1});
  expect_bounds(out[2], {19, 0, 21, 1});
}

TEST(Align, LeavesEmptyAndNullPartsOutOfTheBoxAndUnmoved) {
  const Geometry empty = from_wkt("POLYGON EMPTY");
  // The default mode is "center-h". The two real boxes span x 0 to 60, so their centres 5 and 40
  // both go to 30.
  GeometryList out = align({rect(0, 0, 10, 10), empty, Geometry(), rect(20, 0, 60, 10)});
  expect_bounds(out[0], {25, 0, 35, 10});
  EXPECT_TRUE(out[1].is_empty());
  EXPECT_TRUE(out[2].is_null());
  expect_bounds(out[3], {10, 0, 50, 10});
  // Nor does it count among the parts spread.
  out = align({rect(0, 0, 2, 1), empty, rect(8, 0, 10, 1), rect(100, 0, 102, 1)},
              {.mode = "distribute-h"});
  // Three centres count, 1, 9 and 101, so the middle one goes to 51. A fourth place taken by the
  // empty polygon would change the step.
  expect_bounds(out[2], {50, 0, 52, 1});
  // With nothing but an empty geometry there is no box to align to, yet the part still comes back
  // in the list.
  EXPECT_EQ(align({empty}, {.mode = "right"}).size(), 1u);
}

// ---- set_size ---------------------------------------------------------------------------------

TEST(SetSize, ScalesTheSetAboutItsLowerLeftCorner) {
  // The boxes meet at x = 60, halfway across the set, so a scaling about each part's own corner
  // would show as a gap or an overlap.
  const GeometryList parts{rect(10, 20, 60, 70), rect(60, 20, 110, 45)};  // box 100 x 50
  struct Case {
    SetSizeOptions options;
    double w, h, sx, sy;
  } cases[] = {
      {{}, 100, 50, 1, 1},
      {{.target_w = 200}, 200, 100, 2, 2},
      {{.target_w = 200, .target_h = 60}, 120, 60, 1.2, 1.2},
      {{.target_w = 200, .target_h = 60, .keep_aspect = false}, 200, 60, 2, 1.2},
      {{.target_w = 200, .keep_aspect = false}, 200, 50, 2, 1},
      {{.target_w = -5, .target_h = 25}, 50, 25, 0.5, 0.5},
  };
  // With both targets and the aspect kept, min(200 / 100, 60 / 50) = 1.2 serves both axes. A
  // target of -5 counts as absent, so the height alone decides: 25 / 50 = 0.5.
  for (const Case& c : cases) {
    Resized r = set_size(parts, c.options);
    EXPECT_DOUBLE_EQ(r.width, c.w);
    EXPECT_DOUBLE_EQ(r.height, c.h);
    EXPECT_DOUBLE_EQ(r.sx, c.sx);
    EXPECT_DOUBLE_EQ(r.sy, c.sy);
    ASSERT_EQ(r.out.size(), 2u);
    // Offsets from the fixed corner (10, 20) are multiplied by the factors: the first part is 50 x
    // 50, the second runs from 50 to 100 across and is 25 high.
    expect_bounds(r.out[0], {10, 20, 10 + 50 * c.sx, 20 + 50 * c.sy});
    expect_bounds(r.out[1], {10 + 50 * c.sx, 20, 10 + 100 * c.sx, 20 + 25 * c.sy});
  }
}

TEST(SetSize, AFlatSetOrNoPartsScaleNothing) {
  // The height of 0 stops the scaling even though a width is asked for, and the measured 80 x 0 is
  // reported. The null part keeps its place in the list.
  const GeometryList line{from_wkt("LINESTRING (0 5, 80 5)"), Geometry()};
  Resized r = set_size(line, {.target_w = 200});
  EXPECT_EQ(r.out.size(), 2u);
  EXPECT_EQ(geo::to_wkt(r.out[0]), "LINESTRING (0 5, 80 5)");
  EXPECT_EQ(r.width, 80.0);
  EXPECT_EQ(r.height, 0.0);
  EXPECT_EQ(r.sx, 1.0);
  EXPECT_EQ(r.sy, 1.0);

  // No parts must return the defaults, not the exception that a list without bounds would
  // otherwise raise.
  r = set_size({});
  EXPECT_TRUE(r.out.empty());
  EXPECT_EQ(r.width, 0.0);
  EXPECT_EQ(r.sx, 1.0);
}

// ---- shadow_extrude ---------------------------------------------------------------------------

TEST(ShadowExtrude, JoinsEveryRingCoordinateToItsMovedTwin) {
  const Geometry square = geo::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  const Geometry holed =
      geo::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{{2, 2}, {5, 2}, {2, 5}}});
  const Geometry line = from_wkt("LINESTRING (0 0, 5 5)");

  ShadowExtrusion s = shadow_extrude({square});
  // Four corners are stored as five coordinates once the ring is closed, hence five connectors.
  ASSERT_EQ(s.connectors.size(), 5u);
  expect_path(s.connectors[0], {{0, 0}, {15, -15}});
  expect_path(s.connectors[4], {{0, 0}, {15, -15}});  // the closing coordinate again
  expect_bounds(s.copy[0], {15, -15, 25, -5});
  EXPECT_TRUE(geo::equals_exact(s.base[0], square, 0.0));

  s = shadow_extrude({holed, line}, {.dx = 1, .dy = 2});
  // The square ring gives 5 and the triangle 4, so index 5 is the hole's first corner. The line
  // adds none but is still copied.
  ASSERT_EQ(s.connectors.size(), 9u);  // exterior first, then the triangle
  expect_path(s.connectors[5], {{2, 2}, {3, 4}});
  expect_path(s.copy[1], {{1, 2}, {6, 7}});

  // The mode is matched exactly, capitals included, and it governs the connectors alone.
  for (const char* mode : {"", "Extrude", "shadow"}) {
    s = shadow_extrude({holed}, {.mode = mode});
    EXPECT_TRUE(s.connectors.empty()) << mode;
    EXPECT_EQ(s.copy.size(), 1u);
  }
  // A zero displacement is not a special case: the connectors are still made, each with both ends
  // on the same point.
  s = shadow_extrude({square}, {.dx = 0, .dy = 0});
  EXPECT_TRUE(geo::equals_exact(s.copy[0], square, 0.0));
  EXPECT_EQ(s.connectors[1].length(), 0.0);
}

// ---- isometric --------------------------------------------------------------------------------

TEST(Isometric, MapsTheSquareOntoEachFace) {
  const Geometry square = geo::polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
  // This is the x reached by the side of 10. On "right", for example, (10, 10) goes to (c, 4.1 +
  // 8.2) = (c, 12.3).
  const double c = 7.101408311032397;  // 0.82 cos 30°
  struct Case {
    const char* face;
    geo::Coords ring;
  } cases[] = {
      {"top", {{0, 0}, {c, 4.1}, {0, 8.2}, {-c, 4.1}, {0, 0}}},
      {"left", {{0, 0}, {c, -4.1}, {c, 4.1}, {0, 8.2}, {0, 0}}},
      {"right", {{0, 0}, {c, 4.1}, {c, 12.3}, {0, 8.2}, {0, 0}}},
      {"Top", {{0, 0}, {c, 4.1}, {0, 8.2}, {-c, 4.1}, {0, 0}}},
      {"", {{0, 0}, {c, 4.1}, {0, 8.2}, {-c, 4.1}, {0, 0}}},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.face);
    GeometryList out = isometric({square}, {.face = cs.face});
    ASSERT_EQ(out.size(), 1u);
    expect_path(out[0].exterior_ring(), cs.ring);
    // All three maps scale area by the same 0.5823155, as 2 c s equals 0.82 c when s is 0.41. That
    // factor is positive, so the ring also keeps its counter-clockwise direction.
    EXPECT_NEAR(out[0].area(), 58.23155, 1e-5);
    EXPECT_TRUE(geo::is_ccw(out[0].exterior_ring()));
  }
}

TEST(Isometric, KeepsTheOriginFixedForEveryPart) {
  // Default origin: the lower-left corner of all parts, (100, 50) here, for both parts.
  const GeometryList parts{geo::box(100, 60, 110, 70), geo::point(100, 50), Geometry()};
  for (const char* face : {"top", "left", "right"}) {
    GeometryList out = isometric(parts, {.face = face});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[1].xy().x, 100, 1e-12) << face;
    EXPECT_NEAR(out[1].xy().y, 50, 1e-12) << face;
    EXPECT_TRUE(out[2].is_null());
    // Mapping the box by itself about the same origin must give identical coordinates, which shows
    // that one map serves the whole set.
    GeometryList alone = isometric({parts[0]}, {.face = face, .origin = Coord{100, 50}});
    EXPECT_TRUE(geo::equals_exact(out[0], alone[0], 0.0)) << face;
  }
  // A given origin is used as it is; with it an empty list is fine.
  GeometryList out = isometric({geo::point(10, 0)}, {.face = "right", .origin = Coord{0, 0}});
  EXPECT_NEAR(out[0].xy().x, 7.101408311032397, 1e-12);
  EXPECT_NEAR(out[0].xy().y, 4.1, 1e-12);
  EXPECT_TRUE(isometric({}, {.origin = Coord{1, 2}}).empty());
  // Without an origin the corner has to come from bounds, and an empty list has none.
  EXPECT_THROW(isometric({}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
