/*
 * Checks the line clean-up on small shapes whose results can be worked out by hand. Cases run from
 * flattening mixed input, through joining ends by tolerance, to dissolving doubled edges. GEOS may
 * reorder or turn merged lines, so several checks accept either direction or compare total lengths
 * instead of positions in the list.
 */
#include "toolbox/contours/linework.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;

// The line's coordinates, or their reverse when it starts at the far end: the merge may turn a
// line round.
void expect_path_either_way(const Geometry& line, geo::Coords expected) {
  // The exact comparison suits expected lines that start at an unmoved end, since a group of one
  // end keeps its coordinates. A closed line starts and ends at the same point, so turning it
  // would not show here.
  if (!line.coords().empty() && line.coords().front() != expected.front())
    std::reverse(expected.begin(), expected.end());
  expect_path(line, expected);
}

// ---- _all_lines ---------------------------------------------------------------------------------

TEST(AllLines, LinesAsTheyAreAndPolygonsByTheirRings) {
  GeometryList lines = _all_lines({
      from_wkt("MULTILINESTRING ((0 0, 1 0), EMPTY, (2 0, 3 0))"),
      from_wkt("POLYGON ((0 0, 4 0, 4 4, 0 4, 0 0), (1 1, 1 2, 2 2, 1 1))"),
      // A collection gives only the rings of its polygons.
      from_wkt("GEOMETRYCOLLECTION (LINESTRING (9 9, 8 8), POLYGON ((5 0, 6 0, 6 1, 5 0)))"),
      from_wkt("LINEARRING (0 0, 1 0, 1 1, 0 0)"),
      from_wkt("LINESTRING EMPTY"),
      geo::point(0, 0),
      Geometry(),
  });
  // Two lines come from the multi line string, two rings from the holed polygon and one ring from
  // the collection; the other four entries add nothing.
  ASSERT_EQ(lines.size(), 5u);
  expect_path(lines[0], {{0, 0}, {1, 0}});
  expect_path(lines[1], {{2, 0}, {3, 0}});
  expect_path(lines[2], {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}});
  expect_path(lines[3], {{1, 1}, {1, 2}, {2, 2}, {1, 1}});
  expect_path(lines[4], {{5, 0}, {6, 0}, {6, 1}, {5, 0}});
  for (const Geometry& line : lines)
    EXPECT_EQ(line.kind(), geo::Kind::line_string);
}

// ---- connect_paths ------------------------------------------------------------------------------

TEST(ConnectPaths, JoinsEndsWithinTheToleranceAtTheirMean) {
  // The middle case needs a gap that is exact in binary: 10.5 - 10 is precisely 0.5, so it really
  // tests that the limit is inclusive.
  struct Case {
    const char* what;
    double second_start;
    double tol;
    std::size_t lines;
  } cases[] = {
      {"gap 0.3", 10.3, 0.5, 1},
      {"gap exactly tol", 10.5, 0.5, 1},
      {"gap 0.6", 10.6, 0.5, 2},
  };
  for (const Case& c : cases) {
    GeometryList parts{geo::line_string({{0, 0}, {10, 0}}),
                       geo::line_string({{c.second_start, 0}, {20, 0}})};
    GeometryList out = connect_paths(parts, {.tol = c.tol});
    ASSERT_EQ(out.size(), c.lines) << c.what;
    if (c.lines == 1) {
      expect_path_either_way(out[0], {{0, 0}, {(10 + c.second_start) / 2, 0}, {20, 0}});
    } else {
      // With the gap left open no ends coincide, so the lines are expected back in input order
      // with their own coordinates.
      expect_path(out[0], parts[0].coords());
      expect_path(out[1], parts[1].coords());
    }
  }
}

TEST(ConnectPaths, GroupsChainsButMergesOnlyPairs) {
  // The ends at 0 and 0.8 are too far apart, but both reach the one at 0.4.
  GeometryList out =
      connect_paths({geo::line_string({{0, 0}, {0, -50}}), geo::line_string({{0.4, 0}, {50, 50}}),
                     geo::line_string({{0.8, 0}, {100, -50}})});
  // The group's mean is (0 + 0.4 + 0.8) / 3 = 0.4. Three ends meet there, which the merge does not
  // join through, so three lines remain.
  ASSERT_EQ(out.size(), 3u);
  for (const Geometry& line : out) {
    geo::Coords pts = line.coords();
    ASSERT_EQ(pts.size(), 2u);
    // Either end may be the shared one, as the direction is not fixed, and the mean carries
    // rounding.
    bool at_group = std::abs(pts.front().x - 0.4) < 1e-12 || std::abs(pts.back().x - 0.4) < 1e-12;
    EXPECT_TRUE(at_group) << geo::to_wkt(line);
  }
}

TEST(ConnectPaths, ShortSegmentsCollapseAndAreDropped) {
  // The two ends are exactly the default tolerance apart, so both move to x = 0.25 and the line
  // has no length left.
  EXPECT_TRUE(connect_paths({geo::line_string({{0, 0}, {0.5, 0}})}).empty());
  // Both ends of the short piece join the long line's end: it goes, the long line stays.
  GeometryList out = connect_paths(
      {geo::line_string({{0, 0}, {10, 0}}), geo::line_string({{10.1, 0}, {10.2, 0.1}})});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].coords().front(), (Coord{0, 0}));
  // The far end of the short piece is about 0.22 from x = 10, so all three ends form one group and
  // its mean is x = 10.1.
  EXPECT_NEAR(out[0].coords().back().x, (10 + 10.1 + 10.2) / 3, 1e-12);
  EXPECT_TRUE(connect_paths({}).empty());
  // Points yield no lines, so this takes the same early return as the empty list.
  EXPECT_TRUE(connect_paths({geo::point(0, 0), geo::point(0.1, 0)}).empty());
}

TEST(ConnectPaths, RingEndsCountTwice) {
  Geometry square = from_wkt("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0))");
  GeometryList out = connect_paths({square});
  ASSERT_EQ(out.size(), 1u);
  // Alone, the ring's first and last vertex average to themselves and the outline is unchanged.
  expect_path(out[0], square.exterior_ring().coords());

  // A line end Q near the ring's first vertex P: P counts twice, so both move to (2P + Q) / 3.
  out = connect_paths({square, geo::line_string({{0.3, -0.3}, {0, -20}})});
  // Q = (0.3, -0.3) lies about 0.42 from P = (0, 0), inside the default 0.5, and a third of Q is
  // (0.1, -0.1).
  const Coord moved{0.1, -0.1};
  ASSERT_EQ(out.size(), 2u);
  // GEOS decides the order of the merged lines.
  const Geometry& ring = out[0].is_closed() ? out[0] : out[1];
  EXPECT_TRUE(ring.is_closed());
  // Four corners plus the repeated closing point.
  EXPECT_EQ(ring.num_points(), 5u);
  for (const Geometry& line : out) {
    EXPECT_NEAR(line.coords().front().x, moved.x, 1e-12);
    EXPECT_NEAR(line.coords().front().y, moved.y, 1e-12);
  }
}

TEST(ConnectPaths, NegativeToleranceMovesNothingButStillMergesMeetingEnds) {
  // No distance is at or below -1, so even the coinciding ends at (10, 0) stay in separate groups
  // and each keeps its place. The merge joins them anyway because their coordinates are equal,
  // while the 0.1 gap before x = 20.1 stays open.
  GeometryList out =
      connect_paths({geo::line_string({{0, 0}, {10, 0}}), geo::line_string({{10, 0}, {20, 5}}),
                     geo::line_string({{20.1, 5}, {30, 5}})},
                    {.tol = -1.0});
  ASSERT_EQ(out.size(), 2u);
  EXPECT_NEAR(out[0].length() + out[1].length(), 10 + std::hypot(10, 5) + 9.9, 1e-9);
  // Tells the two results apart without relying on order: the merged line has three points, the
  // untouched one starts at (20.1, 5).
  for (const Geometry& line : out)
    EXPECT_TRUE(line.num_points() == 3 || line.coords().front() == (Coord{20.1, 5}));
}

// ---- remove_double_edges ------------------------------------------------------------------------

TEST(RemoveDoubleEdges, SharedEdgesBecomeOne) {
  // The squares' outlines total 8, and dissolving the shared side once leaves 7. Three edges meet
  // at each end of that side, so the network breaks there into 3 lines. The plate's rings touch
  // nowhere and both survive, with the triangular hole adding sides 2, 2 and the square root of 8.
  struct Case {
    const char* what;
    GeometryList parts;
    std::size_t before, after;
    double length;
  } cases[] = {
      {"two squares with a common edge", {geo::box(0, 0, 1, 1), geo::box(1, 0, 2, 1)}, 2, 3, 7},
      {"a line drawn twice",
       {from_wkt("LINESTRING (0 0, 5 0)"), from_wkt("LINESTRING (0 0, 5 0)")},
       2,
       1,
       5},
      {"a plate with a hole",
       {from_wkt("POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (2 2, 2 4, 4 4, 2 2))")},
       2,
       2,
       40 + 4 + std::sqrt(8.0)},
      {"only points and lines inside a collection",
       {geo::point(0, 0), from_wkt("GEOMETRYCOLLECTION (LINESTRING (0 0, 1 0))")},
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    // A tolerance of 100 exceeds every shape here, so any influence of it on the result would
    // show.
    for (double tol : {0.5, 0.0, 100.0}) {
      SingleEdges r = remove_double_edges(c.parts, {.tol = tol});
      EXPECT_EQ(r.before, c.before) << c.what;
      EXPECT_EQ(r.after, c.after) << c.what;
      // Stops the case when the reported count and the list disagree, before lengths are summed.
      ASSERT_EQ(r.lines.size(), r.after) << c.what;
      double length = 0.0;
      for (const Geometry& line : r.lines)
        length += line.length();
      EXPECT_NEAR(length, c.length, 1e-9) << c.what;
    }
  }
}

}  // namespace
}  // namespace kd_tools
