#include "toolbox/contours/centerline.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace kd_tools {
namespace {

using geo::from_wkt;

geo::Coords circle(double r, int n) {
  geo::Coords pts;
  for (int i = 0; i < n; ++i) {
    double t = 2 * std::numbers::pi * i / n;
    pts.push_back({r * std::cos(t), r * std::sin(t)});
  }
  return pts;
}

double total_length(const GeometryList& lines) {
  double sum = 0.0;
  for (const Geometry& line : lines)
    sum += line.length();
  return sum;
}

// ---- centerline ---------------------------------------------------------------------------------

TEST(Centerline, RectangleGivesOneLineAlongItsMiddle) {
  GeometryList out = centerline({geo::box(0, 0, 100, 10)});
  ASSERT_EQ(out.size(), 1u);
  for (const Coord& p : out[0].coords())
    EXPECT_NEAR(p.y, 5.0, 1e-9);
  geo::Bounds b = out[0].bounds();
  EXPECT_NEAR(b.x0, 5.0, 1.0);
  EXPECT_NEAR(b.x1, 95.0, 1.0);
}

TEST(Centerline, StripNarrowerThanTheMarginStillGetsItsMiddle) {
  // 0.6 x 2 on both sides eats the whole strip, so the edges are tested against the strip.
  GeometryList out = centerline({geo::box(0, 0, 100, 2)});
  ASSERT_EQ(out.size(), 1u);
  for (const Coord& p : out[0].coords())
    EXPECT_NEAR(p.y, 1.0, 1e-9);
  EXPECT_NEAR(out[0].bounds().x0, 1.0, 0.5);
  EXPECT_NEAR(out[0].bounds().x1, 99.0, 0.5);
}

TEST(Centerline, RingGivesOneClosedLoop) {
  Geometry ring = geo::polygon(circle(50, 256), {circle(30, 256)});
  GeometryList out = centerline({ring});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is_closed());
  for (const Coord& p : out[0].coords())
    EXPECT_NEAR(std::hypot(p.x, p.y), 40.0, 0.5);
}

TEST(Centerline, ShortPiecesGoBeforePruning) {
  // The middle chain is made of edges about 2 mm long; the corner pieces of edges of 2.8 mm.
  GeometryList out = centerline({geo::box(0, 0, 100, 10)}, {.keep_frac = 1.2});
  ASSERT_EQ(out.size(), 2u);
  for (const Geometry& v : out) {
    EXPECT_EQ(v.num_points(), 3u) << geo::to_wkt(v);
    EXPECT_NEAR(v.length(), 2 * 2 * std::sqrt(2.0), 0.2) << geo::to_wkt(v);
  }
  // keep_frac 0.5 drops nothing here: every piece is longer than 1 mm.
  EXPECT_EQ(centerline({geo::box(0, 0, 100, 10)}, {.keep_frac = 0.5}).size(), 1u);
}

TEST(Centerline, OneNetworkPerPolygon) {
  Geometry two = geo::multi_polygon({geo::box(0, 0, 100, 10), geo::box(0, 20, 100, 30)});
  GeometryList out = centerline({from_wkt("LINESTRING (0 0, 10 0)"), two, from_wkt("POLYGON EMPTY"),
                                 from_wkt("POLYGON ((0 0, 10 0, 20 0, 0 0))"), Geometry(),
                                 geo::box(0, 40, 100, 50)});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[0].coords().front().y, 5.0, 1e-9);
  EXPECT_NEAR(out[1].coords().front().y, 25.0, 1e-9);
  EXPECT_NEAR(out[2].coords().front().y, 45.0, 1e-9);
  EXPECT_TRUE(centerline({}).empty());

  // A small square: 16 samples although its boundary is shorter than 16 intervals, and every
  // branch of its X-shaped axis is a spur.
  EXPECT_TRUE(centerline({geo::box(0, 0, 4, 4)}).empty());
}

TEST(Centerline, EdgesWithinTheMarginOfTheBoundaryAreDropped) {
  // Two 20 mm squares joined by a neck of width h. With the default interval the margin is
  // 1.2 mm: the axis of a neck 2.2 wide lies within it and is dropped, that of a neck 2.6 wide
  // stays and joins the squares.
  auto dumbbell = [](double h) {
    double lo = 10 - h / 2, hi = 10 + h / 2;
    return geo::polygon({{0, 0}, {20, 0}, {20, lo}, {40, lo}, {40, 0}, {60, 0}, {60, 20},
                         {40, 20}, {40, hi}, {20, hi}, {20, 20}, {0, 20}});
  };
  auto spans_the_neck = [](const GeometryList& lines) {
    return std::any_of(lines.begin(), lines.end(), [](const Geometry& line) {
      return line.bounds().x0 < 20 && line.bounds().x1 > 40;
    });
  };
  EXPECT_FALSE(spans_the_neck(centerline({dumbbell(2.2)})));
  EXPECT_TRUE(spans_the_neck(centerline({dumbbell(2.6)})));
}

TEST(Centerline, ShortBoundariesGetSixteenSamples) {
  // The strip is narrower than the margin at every interval below, so only the samples set the
  // answer: its 22 mm of boundary get 16 samples at 2 mm (11 intervals) and at 22 / 16.5,
  // 17 at 22 / 17.5.
  Geometry strip = geo::box(0, 0, 10, 1);
  auto axis = [&](double interval) {
    GeometryList out = centerline({strip}, {.interval = interval});
    return out.size() == 1 ? geo::to_wkt(out[0]) : std::string("no single line");
  };
  EXPECT_EQ(axis(2.0), axis(22 / 16.5));
  EXPECT_NE(axis(2.0), axis(22 / 17.5));
}

TEST(Centerline, RefusesIntervalsThatAskForTooManySamples) {
  Geometry rect = geo::box(0, 0, 100, 10);
  const double inf = std::numeric_limits<double>::infinity();
  for (double interval : {0.0, -2.0, std::nan(""), inf}) {
    EXPECT_THROW(centerline({rect}, {.interval = interval}), std::invalid_argument) << interval;
  }
  // 220 mm of boundary at 0.0002 mm is 1.1 million samples.
  EXPECT_THROW(centerline({rect}, {.interval = 0.0002}), std::invalid_argument);
  // Lists without polygons are checked too: the interval is wrong whatever comes.
  EXPECT_THROW(centerline({}, {.interval = 0.0}), std::invalid_argument);
}

// ---- _prune_spurs -------------------------------------------------------------------------------

TEST(PruneSpurs, DropsShortDanglingBranchesOnly) {
  struct Case {
    const char* what;
    const char* wkt;
    std::size_t lines;
    double length;
  } cases[] = {
      {"three short spurs at one point", "MULTILINESTRING ((0 0, 3 0), (0 0, 0 3), (0 0, -3 -3))",
       0, 0},
      {"a spur off a long line", "MULTILINESTRING ((0 0, 100 0), (50 0, 50 5))", 1, 100},
      {"a branch exactly maxlen long stays", "MULTILINESTRING ((0 0, 100 0), (50 0, 50 10))", 3,
       110},
      {"an isolated short piece stays", "MULTILINESTRING ((0 0, 1 0))", 1, 1},
      {"a branch of a branch goes in the second pass",
       "MULTILINESTRING ((0 0, 100 0), (50 0, 50 6), (50 6, 47 9), (50 6, 53 9))", 1, 100},
      {"a short loop stays, its spur goes",
       "MULTILINESTRING ((0 0, 2 0, 2 2, 0 2, 0 0), (2 2, 4 4))", 1, 8},
      {"ends within 0.0001 mm are one node", "MULTILINESTRING ((0 0, 100 0), (50.00004 0, 50 5))",
       1, 100},
  };
  for (const Case& c : cases) {
    GeometryList out = _prune_spurs(from_wkt(c.wkt).members(), 10.0);
    EXPECT_EQ(out.size(), c.lines) << c.what;
    EXPECT_NEAR(total_length(out), c.length, 1e-3) << c.what;
  }
}

TEST(PruneSpurs, StopsAfterEightPasses) {
  // A binary tree of eight levels on a stem from the middle of a long line: each pass drops
  // one level, so the eighth leaves the stem, which a ninth would drop.
  const double step = 10.0;
  GeometryList lines{from_wkt("LINESTRING (-5000 0, 5000 0)")};
  std::vector<Coord> nodes{{0, step}};
  lines.push_back(geo::line_string({{0, 0}, nodes[0]}));
  double spread = 128;
  for (int level = 0; level < 8; ++level, spread /= 2) {
    std::vector<Coord> children;
    for (const Coord& p : nodes) {
      for (double side : {-1.0, 1.0}) {
        children.push_back({p.x + side * spread, p.y + step});
        lines.push_back(geo::line_string({p, children.back()}));
      }
    }
    nodes = std::move(children);
  }
  GeometryList out = _prune_spurs(lines, 1000.0);
  EXPECT_EQ(out.size(), 3u);
  EXPECT_NEAR(total_length(out), 10000 + step, 1e-6);
}

TEST(MergeLines, JoinsWhereTwoEndsMeet) {
  GeometryList out = _merge_lines(from_wkt("MULTILINESTRING ((0 0, 1 0), (1 0, 2 0), (2 0, 2 1),"
                                           " (2 0, 3 0))")
                                      .members());
  EXPECT_EQ(out.size(), 3u);
  EXPECT_NEAR(total_length(out), 4, 1e-12);
  EXPECT_TRUE(_merge_lines({}).empty());
}

}  // namespace
}  // namespace kd_tools
