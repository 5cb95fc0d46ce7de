/*
 * Checks snake cutting from the smallest piece up: the shape tests and arcs first, then the row
 * builder for rectangles, then whole reports from snake_cut. Small helpers build outlines of known
 * size, and many cases stand in pairs just inside and just outside a limit, so a changed tolerance
 * or comparison turns one of the pair. Expected lengths and point counts are worked out from the
 * geometry by hand. The tests share only a constant empty blocker and the helpers, so they can run
 * in any order.
 */
#include "toolbox/cut/snake_cut.hpp"

#include <cmath>
#include <numbers>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A regular n-gon of circumradius r about (0, 0), its first vertex at `phase` degrees.
Geometry regular(int n, double r, double phase) {
  // The phase matters because the circle test measures the bounding box. A 12-gon of radius 10 has
  // area 300: with sides on the axes its box gives r = 9.66 and a disc of 293.1, within 3 %, but
  // with vertices on the axes r = 10 and the disc is 314.2, too far off.
  geo::Coords pts;
  for (int k = 0; k < n; ++k) {
    double a = (phase + 360.0 * k / n) * std::numbers::pi / 180.0;
    pts.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return geo::polygon(pts);
}

// 720 steps put a vertex on each end of both axes, so the bounding box is 2a by 2b without loss
// from the flattening.
Geometry ellipse(double a, double b) {
  geo::Coords pts;
  for (int k = 0; k < 720; ++k) {
    double t = 2 * std::numbers::pi * k / 720;
    pts.push_back({a * std::cos(t), b * std::sin(t)});
  }
  return geo::polygon(pts);
}

// A 20 x 10 rectangle with a w x h notch cut from its top right corner.
Geometry notched(double w, double h) {
  // The full box is 200, so the rectangle test needs an area of 199: a 1 x 0.8 notch leaves 199.2
  // and passes, 1 x 1.2 leaves 198.8 and fails.
  return geo::polygon({{0, 0}, {20, 0}, {20, 10 - h}, {20 - w, 10 - h}, {20 - w, 10}, {0, 10}});
}

Geometry disc(double cx, double cy, double r) {
  return geo::buffer(geo::point(cx, cy), r);  // a 64-gon
}

// ---- shape tests --------------------------------------------------------------------------------

TEST(SnakeShapes, CirclesAndRectanglesApart) {
  // Both shape tests run on each outline, independently of the order in which snake_cut tries
  // them. The two ellipses differ by 1.98 in width and height, but the allowance is 2 % of the
  // width: 2.0 for the first, 1.9604 for the second.
  struct Case {
    const char* name;
    Geometry g;
    bool circle;
    bool rect;
  } cases[] = {
      {"12-gon, sides on the axes", regular(12, 10, 15), true, false},
      {"12-gon, vertices on the axes", regular(12, 10, 0), false, false},
      {"octagon, sides on the axes", regular(8, 10, 22.5), false, false},
      {"16-gon", regular(16, 10, 0), true, false},
      {"16-gon turned", regular(16, 10, 11.25), true, false},
      {"ellipse 100 x 98.02", ellipse(50, 49.01), true, false},
      {"ellipse 98.02 x 100", ellipse(49.01, 50), false, false},
      {"square", geo::box(0, 0, 10, 10), false, true},
      {"notch 1 x 0.8", notched(1, 0.8), false, true},
      {"notch 1 x 1.2", notched(1, 1.2), false, false},
      {"rectangle at 45 degrees", geo::rotate(geo::box(0, 0, 20, 10), 45, {0, 0}), false, false},
      {"rectangle with a hole",
       geo::polygon({{0, 0}, {20, 0}, {20, 10}, {0, 10}}, {{{1, 1}, {2, 1}, {2, 2}, {1, 2}}}),
       false, false},
      {"multi-polygon of one rectangle", geo::multi_polygon({geo::box(0, 0, 20, 10)}), false,
       false},
      {"multi-polygon of one circle", geo::multi_polygon({disc(0, 0, 5)}), false, false},
      {"line", from_wkt("LINESTRING (0 0, 10 10)"), false, false},
      {"empty polygon", from_wkt("POLYGON EMPTY"), false, false},
      {"flat polygon", from_wkt("POLYGON ((0 0, 10 0, 5 0, 0 0))"), false, false},
  };
  // The flat polygon needs the check for positive height in _snake_rect: its area and its box are
  // both 0, so the fill test alone would accept it. The rectangle at 45 degrees has a square box
  // of 450 but an area of 200, too little for either shape.
  for (const Case& c : cases) {
    EXPECT_EQ(_snake_circle(c.g).has_value(), c.circle) << c.name;
    EXPECT_EQ(_snake_rect(c.g).has_value(), c.rect) << c.name;
  }
}

TEST(SnakeShapes, Measures) {
  std::optional<SnakeCircle> c = _snake_circle(geo::translate(ellipse(50, 49.01), 3, 4));
  ASSERT_TRUE(c);
  EXPECT_DOUBLE_EQ(c->cx, 3.0);
  EXPECT_DOUBLE_EQ(c->cy, 4.0);
  // (100 + 98.02) / 4, a mean of both half axes and not half the width.
  EXPECT_DOUBLE_EQ(c->r, 49.505);
  // The result is the whole bounding box, so the notch is gone from what the row and grid builders
  // see.
  EXPECT_EQ(_snake_rect(notched(1, 0.8)), (Bounds{0, 0, 20, 10}));
  // A default-constructed Geometry is null, unlike POLYGON EMPTY above, which simply gives no
  // shape.
  EXPECT_THROW(_snake_circle(Geometry()), std::invalid_argument);
  EXPECT_THROW(_snake_rect(Geometry()), std::invalid_argument);
}

TEST(HalfArc, RunsFromEndToEndOverTheChosenHalf) {
  // The angle falls from pi to 0 in 64 steps, so index 32 is the crown. The checks allow 1e-12
  // because sin(pi) in doubles is not quite 0.
  geo::Coords top = _half_arc(0, 0, 10, true, true);
  ASSERT_EQ(top.size(), 65u);
  EXPECT_NEAR(top.front().x, -10, 1e-12);
  EXPECT_NEAR(top.front().y, 0, 1e-12);
  EXPECT_NEAR(top[32].x, 0, 1e-12);
  EXPECT_NEAR(top[32].y, 10, 1e-12);
  EXPECT_NEAR(top.back().x, 10, 1e-12);
  // One step turns pi / 64, and a chord is 2r times the sine of half that angle.
  EXPECT_NEAR(_dist(top[0], top[1]), 2 * 10 * std::sin(std::numbers::pi / 128), 1e-12);

  geo::Coords bottom = _half_arc(0, 0, 10, false, true);
  EXPECT_NEAR(bottom.front().x, -10, 1e-12);
  EXPECT_NEAR(bottom[32].y, -10, 1e-12);

  // Exact equality holds because the reverse run computes the same points and then flips their
  // order.
  geo::Coords back = _half_arc(0, 0, 10, true, false);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), top.rbegin()));
}

// ---- rectangle rows -----------------------------------------------------------------------------

const Geometry NOTHING_BLOCKED = from_wkt("POLYGON EMPTY");

TEST(RectRows, NeighboursWithinTheGapShareOnePath) {
  RectRows r = _rect_rows({{7, {0, 0, 10, 5}}, {9, {12, 0, 22, 5}}}, 3, NOTHING_BLOCKED);
  ASSERT_EQ(r.n, 1);
  ASSERT_EQ(r.out.size(), 1u);
  expect_path(r.out[0],
              {{0, 0}, {0, 5}, {10, 5}, {10, 0}, {12, 0}, {12, 5}, {22, 5}, {22, 0}, {0, 0}});
  // Two hats of 5 + 10 + 5, the gap of 2 and the way back of 22.
  EXPECT_DOUBLE_EQ(r.out[0].length(), 64.0);
  EXPECT_THAT(r.lone, IsEmpty());

  r = _rect_rows({{7, {0, 0, 10, 5}}, {9, {14, 0, 24, 5}}}, 3, NOTHING_BLOCKED);
  EXPECT_EQ(r.n, 0);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.lone, ElementsAre(7, 9));
}

TEST(RectRows, TouchingAndOverlappingNeighbours) {
  // The first rectangle ends at (10, 0), where the second begins, so that point is kept once: 4 +
  // 3 + 1 closing point = 8. The shared side is run down and up again, which is why the length is
  // still 60.
  RectRows touching = _rect_rows({{0, {0, 0, 10, 5}}, {1, {10, 0, 20, 5}}}, 3, NOTHING_BLOCKED);
  ASSERT_EQ(touching.n, 1);
  EXPECT_EQ(touching.out[0].num_points(), 8u);
  EXPECT_DOUBLE_EQ(touching.out[0].length(), 60.0);

  // The overlaps are 0.04 and 0.06, either side of the default tol of 0.05.
  RectRows small = _rect_rows({{0, {0, 0, 10, 5}}, {1, {9.96, 0, 19.96, 5}}}, 3, NOTHING_BLOCKED);
  EXPECT_EQ(small.n, 1);
  RectRows large = _rect_rows({{0, {0, 0, 10, 5}}, {1, {9.94, 0, 19.94, 5}}}, 3, NOTHING_BLOCKED);
  EXPECT_EQ(large.n, 0);
  EXPECT_THAT(large.lone, ElementsAre(0, 1));
}

TEST(RectRows, RowsAreJudgedAgainstTheirFirstRectangle) {
  RectRows r =
      _rect_rows({{0, {0, 0, 10, 5}}, {1, {12, 0.04, 22, 5.04}}, {2, {24, 0.08, 34, 5.08}}}, 3,
                 NOTHING_BLOCKED);
  // The third rectangle is 0.04 above the second but 0.08 above the first, beyond tol, so it opens
  // its own row. The path of the other two runs on their mean heights.
  ASSERT_EQ(r.n, 1);
  EXPECT_THAT(r.lone, ElementsAre(2));
  Bounds b = r.out[0].bounds();
  EXPECT_DOUBLE_EQ(b.y0, 0.02);
  EXPECT_DOUBLE_EQ(b.y1, 5.02);
}

TEST(RectRows, ChainsRowsAndLoneRectanglesInProcessingOrder) {
  // Given out of order: the fifth stands 20 mm higher, the fourth 6 mm right of the third.
  RectRows r = _rect_rows({{5, {0, 20, 10, 25}},
                           {3, {24, 0, 34, 5}},
                           {1, {0, 0, 10, 5}},
                           {4, {40, 0, 50, 5}},
                           {2, {12, 0, 22, 5}}},
                          3, NOTHING_BLOCKED);
  // Sorted by bottom, then left, the order is 1, 2, 3, 4, 5. The gap of 6 cuts off 4, and the path
  // has 3 x 4 points plus the closing one, with length 3 x 20 + 2 + 2 + 34 = 98.
  ASSERT_EQ(r.n, 1);
  EXPECT_EQ(r.out[0].num_points(), 13u);
  EXPECT_DOUBLE_EQ(r.out[0].length(), 98.0);
  EXPECT_THAT(r.lone, ElementsAre(4, 5));
}

TEST(RectRows, ABlockedChainStaysWhole) {
  // The block touches only the gap between the second and third rectangles.
  Geometry blocked = geo::box(22.5, -1, 23.5, 0);
  // Mere contact along y = 0 counts as an intersection. The first two rectangles would make a free
  // path by themselves, but a blocked chain is not split and tried again.
  RectRows r =
      _rect_rows({{0, {0, 0, 10, 5}}, {1, {12, 0, 22, 5}}, {2, {24, 0, 34, 5}}}, 3, blocked);
  EXPECT_EQ(r.n, 0);
  EXPECT_THAT(r.lone, ElementsAre(0, 1, 2));

  RectRows single = _rect_rows({{4, {0, 0, 10, 5}}}, 3, NOTHING_BLOCKED);
  EXPECT_EQ(single.n, 0);
  EXPECT_THAT(single.lone, ElementsAre(4));
  // Empty input forms no rows, so the code that reads a row's first rectangle is not reached.
  RectRows none = _rect_rows({}, 3, NOTHING_BLOCKED);
  EXPECT_EQ(none.n, 0);
  EXPECT_THAT(none.out, IsEmpty());
  EXPECT_THAT(none.lone, IsEmpty());
}

// ---- snake_cut ----------------------------------------------------------------------------------

std::vector<std::string> wkts(const ToolReport& r) {
  // Comparing text fixes the direction of each line as well as its place in the list.
  std::vector<std::string> out;
  for (const ReportValue& line : r.list("lines"))
    out.push_back(geo::to_wkt(line.as_geometry()));
  return out;
}

TEST(SnakeCut, NothingToJoin) {
  ToolReport r = snake_cut({});
  EXPECT_THAT(r.keys(), ElementsAre("lines", "used", "left", "circles", "rects", "runs",
                                    "pen_before", "pen_after", "len_before", "len_after"));
  EXPECT_THAT(r.list("lines"), IsEmpty());
  EXPECT_THAT(r.list("used"), IsEmpty());
  EXPECT_THAT(r.list("left"), IsEmpty());
  for (const char* key : {"circles", "rects", "runs", "pen_before", "pen_after"})
    EXPECT_EQ(r.integer(key), 0) << key;
  EXPECT_EQ(r.real("len_before"), 0.0);
  EXPECT_EQ(r.real("len_after"), 0.0);

  // One circle, one rectangle, a holed polygon, a multi-polygon and a line: none has a partner.
  r = snake_cut(
      {disc(0, 0, 5), geo::box(20, 0, 30, 10),
       geo::polygon({{40, 0}, {50, 0}, {50, 10}, {40, 10}}, {{{41, 1}, {42, 1}, {42, 2}}}),
       geo::multi_polygon({geo::box(60, 0, 70, 10)}), from_wkt("LINESTRING (0 20, 9 20)")});
  // Parts of neither shape are put aside first, then the lone circle, then the lone rectangle, so
  // the ascending order here depends on the final sort.
  EXPECT_THAT(r.integers("left"), ElementsAre(0, 1, 2, 3, 4));
  EXPECT_THAT(r.list("lines"), IsEmpty());
  EXPECT_EQ(r.integer("runs"), 0);

  EXPECT_THROW(snake_cut({disc(0, 0, 5), Geometry()}), std::invalid_argument);
}

TEST(SnakeCut, TwoCirclesAtTheLargestGap) {
  // The gap is (13 - 5) - (0 + 5) = 3, equal to the default max_gap, which is inclusive.
  ToolReport r = snake_cut({disc(0, 0, 5), disc(13, 0, 5)});
  EXPECT_THAT(r.integers("used"), ElementsAre(0, 1));
  EXPECT_THAT(r.list("left"), IsEmpty());
  EXPECT_EQ(r.integer("circles"), 2);
  EXPECT_EQ(r.integer("rects"), 0);
  EXPECT_EQ(r.integer("runs"), 1);
  EXPECT_EQ(r.integer("pen_before"), 2);
  EXPECT_EQ(r.integer("pen_after"), 1);
  EXPECT_NEAR(r.real("len_before"), disc(0, 0, 5).length() * 2, 1e-9);
  // Each rim is 128 chords, and the gap of 3 is crossed once on the way out and once on the way
  // back.
  double two_rims = 2 * 128 * 2 * 5 * std::sin(std::numbers::pi / 128);
  EXPECT_NEAR(r.real("len_after"), two_rims + 2 * 3.0, 1e-9);
  EXPECT_NEAR(r.real("len_after"), 68.8255, 1e-4);

  // Four arcs of 65 points and the closing point make 261; one repeat is dropped at the far right
  // turn and one at the close, leaving 259.
  geo::Coords path = r.list("lines")[0].as_geometry().coords();
  EXPECT_NEAR(path.front().x, -5, 1e-9);
  EXPECT_EQ(path.front(), path.back());
  // Upper halves out, the gap, lower halves back, the gap again; every shared point once.
  EXPECT_EQ(path.size(), 4u * 64 + 2 + 1);

  r = snake_cut({disc(0, 0, 5), disc(13.001, 0, 5)});
  EXPECT_THAT(r.integers("left"), ElementsAre(0, 1));
  EXPECT_THAT(r.list("lines"), IsEmpty());
}

TEST(SnakeCut, CircleRowsAndChains) {
  // The limits follow from a first circle of radius 5: overlap up to 0.1, radius difference up to
  // 0.1, height difference up to 1.25. In the last case sorting puts the circles at 0, 12 and 26,
  // so input indices 1 and 2 join and index 0 stays alone.
  struct Case {
    const char* name;
    GeometryList parts;
    std::vector<long long> used;
  } cases[] = {
      {"overlap of 2 % of the radius", {disc(0, 0, 5), disc(9.9, 0, 5)}, {0, 1}},
      {"larger overlap", {disc(0, 0, 5), disc(9.8, 0, 5)}, {}},
      {"radius 4 % larger", {disc(0, 0, 5), disc(12, 0, 5.2)}, {}},
      {"a quarter radius higher", {disc(0, 0, 5), disc(12, 1.25, 5)}, {0, 1}},
      {"higher still", {disc(0, 0, 5), disc(12, 1.3, 5)}, {}},
      {"gaps 2 and 4", {disc(26, 0, 5), disc(0, 0, 5), disc(12, 0, 5)}, {1, 2}},
  };
  for (const Case& c : cases) {
    ToolReport r = snake_cut(c.parts);
    EXPECT_EQ(r.integers("used"), c.used) << c.name;
    // Each circle must end up either used or left, never lost or counted twice.
    EXPECT_EQ(static_cast<std::size_t>(r.integer("circles") + r.list("left").size()),
              c.parts.size())
        << c.name;
    EXPECT_EQ(r.integer("runs"), c.used.empty() ? 0 : 1) << c.name;
  }
  // row_tol is a share of the first circle's radius.
  EXPECT_THAT(snake_cut({disc(0, 0, 5), disc(12, 1.3, 5)}, {.row_tol = 0.3}).integers("used"),
              ElementsAre(0, 1));
}

TEST(SnakeCut, ChainRunsOnItsCommonCentreLine) {
  // Given right to left on purpose: sorting makes the lower circle the row's reference and the
  // path's start. Both centres move to the mean height 0.5, so the path spans -4.5 to 5.5.
  ToolReport r = snake_cut({disc(12, 1, 5), disc(0, 0, 5)});
  ASSERT_EQ(r.list("lines").size(), 1u);
  const Geometry& path = r.list("lines")[0].as_geometry();
  Bounds b = path.bounds();
  EXPECT_NEAR(b.y1, 5.5, 1e-9);
  EXPECT_NEAR(b.y0, -4.5, 1e-9);
  EXPECT_NEAR(path.coords().front().x, -5, 1e-9);
  EXPECT_NEAR(path.coords().front().y, 0.5, 1e-9);
}

TEST(SnakeCut, TouchingSquaresAreCutAlongSharedEdges) {
  // Merging gives 5 segments, fewer than the 8 sides, and 70 mm, under 90 % of the 80 mm
  // perimeter, so the grid counts as clean. The alternation of direction starts afresh with the
  // vertical lines.
  ToolReport r = snake_cut({geo::box(0, 0, 10, 10), geo::box(10, 0, 20, 10)});
  EXPECT_THAT(wkts(r), ElementsAre("LINESTRING (0 0, 20 0)", "LINESTRING (20 10, 0 10)",
                                   "LINESTRING (0 0, 0 10)", "LINESTRING (10 10, 10 0)",
                                   "LINESTRING (20 0, 20 10)"));
  EXPECT_EQ(r.integer("rects"), 2);
  EXPECT_EQ(r.integer("runs"), 1);
  EXPECT_EQ(r.integer("pen_before"), 2);
  // Shared edges save length, not strokes: the pen goes down more often than before.
  EXPECT_EQ(r.integer("pen_after"), 5);
  EXPECT_EQ(r.real("len_before"), 80.0);
  EXPECT_EQ(r.real("len_after"), 70.0);
}

TEST(SnakeCut, RectangleGridsAndRows) {
  // The grid must stay under 0.9 of the perimeter, 72 for two squares of 10. Set 2 apart, the
  // merged edges come to 2 x 22 + 4 x 10 = 84 and fail. Overlapping by 5 they come to 70 and pass,
  // but the edge inside a square rules them out, and the gap of -5 then breaks the row.
  struct Case {
    const char* name;
    GeometryList parts;
    long long pen_after;
    double len_after;
    std::vector<long long> left;
  } cases[] = {
      {"2 x 2 grid",
       {geo::box(0, 0, 10, 10), geo::box(10, 0, 20, 10), geo::box(0, 10, 10, 20),
        geo::box(10, 10, 20, 20)},
       6,
       120.0,
       {}},
      // Bridging the gap shares too little: a row path instead.
      {"2 apart", {geo::box(0, 0, 10, 10), geo::box(12, 0, 22, 10)}, 1, 84.0, {}},
      // The edge at x = 5 runs inside the first: the row builder splits them.
      {"overlapping", {geo::box(0, 0, 10, 10), geo::box(5, 0, 15, 10)}, 0, 0.0, {0, 1}},
      // Too thin for an inset: nothing blocks their shared edges.
      {"thin", {geo::box(0, 0, 0.015, 10), geo::box(0.015, 0, 0.03, 10)}, 5, 30.06, {}},
  };
  for (const Case& c : cases) {
    ToolReport r = snake_cut(c.parts);
    EXPECT_EQ(r.integer("pen_after"), c.pen_after) << c.name;
    EXPECT_NEAR(r.real("len_after"), c.len_after, 1e-9) << c.name;
    EXPECT_EQ(r.integers("left"), c.left) << c.name;
    EXPECT_EQ(r.integer("rects") + static_cast<long long>(c.left.size()),
              static_cast<long long>(c.parts.size()))
        << c.name;
  }
}

TEST(SnakeCut, CirclePathsComeBeforeRectangleLines) {
  // Circles are handled before rectangles whatever the input order, so both circle rows lead the
  // list.
  ToolReport r = snake_cut({geo::box(100, 0, 110, 10), disc(0, 20, 5), geo::box(110, 0, 120, 10),
                            disc(0, 0, 5), disc(11, 0, 5), disc(11, 20, 5), disc(50, 50, 5)});
  const ReportValue::List& lines = r.list("lines");
  ASSERT_EQ(lines.size(), 2u + 5u);
  EXPECT_NEAR(lines[0].as_geometry().bounds().y0, -5, 1e-9);  // the lower row first
  EXPECT_NEAR(lines[1].as_geometry().bounds().y0, 15, 1e-9);
  EXPECT_EQ(geo::to_wkt(lines[2].as_geometry()), "LINESTRING (100 0, 120 0)");
  EXPECT_THAT(r.integers("used"), ElementsAre(0, 1, 2, 3, 4, 5));
  EXPECT_THAT(r.integers("left"), ElementsAre(6));
  EXPECT_EQ(r.integer("circles"), 4);
  EXPECT_EQ(r.integer("rects"), 2);
  // Two circle rows and one grid; the grid's five lines count as a single run.
  EXPECT_EQ(r.integer("runs"), 3);
}

}  // namespace
}  // namespace kd_tools
