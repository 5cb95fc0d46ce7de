#include "toolbox/fabrication/polylines.hpp"

#include <cmath>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;

void expect_near(Coord got, Coord expected, const char* what) {
  EXPECT_NEAR(got.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(got.y, expected.y, 1e-9) << what;
}

// Every point of pts[from, to) lies at radius r from the centre.
void expect_arc(const geo::Coords& pts, std::size_t from, std::size_t to, Coord centre, double r) {
  for (std::size_t i = from; i < to; ++i)
    EXPECT_NEAR(_dist(pts[i], centre), r, 1e-9) << "point " << i;
}

TEST(FilletLine, RoundsACornerWithinItsLegs) {
  geo::Coords pts = _fillet_line(from_wkt("LINESTRING (0 100, 0 0, 100 0)"), 5).coords();
  ASSERT_EQ(pts.size(), 11u);
  expect_near(pts[0], {0, 100}, "start kept");
  expect_near(pts[1], {0, 5}, "arc starts 5 along the first leg");
  expect_near(pts[9], {5, 0}, "arc ends 5 along the second leg");
  expect_near(pts[10], {100, 0}, "end kept");
  expect_arc(pts, 1, 10, {5, 5}, 5);

  // A leg of 4 mm: only half of it is used, and the radius shrinks to 2.
  pts = _fillet_line(from_wkt("LINESTRING (0 4, 0 0, 100 0)"), 5).coords();
  ASSERT_EQ(pts.size(), 11u);
  expect_near(pts[1], {0, 2}, "half the short leg");
  expect_arc(pts, 1, 10, {2, 2}, 2);

  // Two bends on a 6 mm leg take 3 mm each.
  pts = _fillet_line(from_wkt("LINESTRING (0 100, 0 0, 6 0, 6 100)"), 5).coords();
  ASSERT_EQ(pts.size(), 20u);
  expect_near(pts[9], {3, 0}, "first arc ends mid-leg");
  expect_near(pts[10], {3, 0}, "second arc starts there");
}

TEST(FilletLine, OnlyTurnsFromTheThresholdOnAreRounded) {
  auto corner = [](double turn_deg) {
    const double a = turn_deg * std::numbers::pi / 180;
    return geo::line_string({{-100, 0}, {0, 0}, {100 * std::cos(a), 100 * std::sin(a)}});
  };
  struct Case {
    double turn, min_turn;
    std::size_t points;
  } cases[] = {
      {20, 30, 3}, {45, 30, 11}, {89, 90, 3}, {170, 30, 11}, {0, 0, 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_fillet_line(corner(c.turn), 5, c.min_turn).num_points(), c.points) << c.turn;
  // A turn equal to the threshold is rounded.
  EXPECT_EQ(_fillet_line(from_wkt("LINESTRING (0 100, 0 0, 100 0)"), 5, 90).num_points(), 11u);
  EXPECT_EQ(_fillet_line(corner(90), 5, 30, 3).num_points(), 2u + 4);
  EXPECT_THROW(_fillet_line(corner(90), 5, 30, 0), std::invalid_argument);
}

TEST(FilletLine, ClosedLinesWrapRound) {
  const Geometry triangle = from_wkt("LINESTRING (0 0, 100 0, 50 80, 0 0)");
  const geo::Coords pts = _fillet_line(triangle, 5).coords();
  ASSERT_EQ(pts.size(), 3u * 9 + 1);
  EXPECT_EQ(pts.front(), pts.back());
  EXPECT_GT(pts.front().x, 0.0);  // the first corner is rounded too
  // Three coordinates whose ends meet count as open: the ends stay.
  const geo::Coords open = _fillet_line(from_wkt("LINESTRING (0 0, 100 0, 0 0)"), 5).coords();
  EXPECT_EQ(open.front(), (Coord{0, 0}));
  EXPECT_EQ(open.back(), (Coord{0, 0}));
}

TEST(FilletLine, DegenerateLinesAndVertices) {
  const Geometry line = from_wkt("LINESTRING (0 100, 0 0, 100 0)");
  for (double radius : {0.0, -1.0})
    EXPECT_EQ(geo::to_wkt(_fillet_line(line, radius)), geo::to_wkt(line)) << radius;
  const Geometry two = from_wkt("LINESTRING (0 0, 10 10)");
  EXPECT_EQ(geo::to_wkt(_fillet_line(two, 5)), geo::to_wkt(two));

  // A repeated point: both copies go, the line runs straight past them.
  test::expect_path(_fillet_line(from_wkt("LINESTRING (0 0, 10 0, 10 0, 10 10)"), 5),
                    {{0, 0}, {10, 10}});
  // Straight on with no threshold: the bisector test keeps the vertex.
  test::expect_path(_fillet_line(from_wkt("LINESTRING (0 0, 5 0, 10 0)"), 5, 0),
                    {{0, 0}, {5, 0}, {10, 0}});
  // Doubling back exactly has no finite tangent: the vertex is kept as it is, no NaN.
  const geo::Coords back = _fillet_line(from_wkt("LINESTRING (0 0, 10 0, 0 0, 0 10)"), 2).coords();
  ASSERT_EQ(back.size(), 1u + 1 + 9 + 1);
  EXPECT_EQ(back[1], (Coord{10, 0}));
  for (const Coord& p : back)
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  // A closed line whose every vertex repeats its neighbour comes back as it is.
  const Geometry dot = from_wkt("LINESTRING (1 1, 1 1, 1 1, 1 1)");
  EXPECT_EQ(geo::to_wkt(_fillet_line(dot, 5)), geo::to_wkt(dot));
}

TEST(SplitEven, EqualPiecesNoLongerThanTheMaximum) {
  struct Case {
    double length, max_len;
    std::size_t pieces;
  } cases[] = {
      {3000.5, 1500, 3}, {3000, 1500, 2}, {1500, 1500, 1}, {3000.0000001, 1500, 2},
      {5000, 0, 1},      {5000, -1, 1},   {100, 1500, 1},
  };
  for (const Case& c : cases) {
    const Geometry line = geo::line_string({{0, 0}, {c.length, 0}});
    const GeometryList pieces = _split_even(line, c.max_len);
    ASSERT_EQ(pieces.size(), c.pieces) << c.length;
    for (const Geometry& piece : pieces)
      EXPECT_NEAR(piece.length(), c.length / c.pieces, 1e-6) << c.length;
  }
  EXPECT_NEAR(_split_even(geo::line_string({{0, 0}, {3000.5, 0}}), 1500)[0].length(), 1000.1667,
              1e-4);
  EXPECT_THROW(_split_even(geo::line_string({{0, 0}, {1e9, 0}}), 1), std::invalid_argument);
}

TEST(SplitEven, PiecesFollowTheLineAndKeepItsVertices) {
  const Geometry bent = from_wkt("LINESTRING (0 0, 1000 0, 1000 2000)");
  const GeometryList pieces = _split_even(bent, 1500);
  ASSERT_EQ(pieces.size(), 2u);
  test::expect_path(pieces[0], {{0, 0}, {1000, 0}, {1000, 500}});
  test::expect_path(pieces[1], {{1000, 500}, {1000, 2000}});
  // A closed square is cut from its first point.
  const GeometryList ring =
      _split_even(from_wkt("LINESTRING (0 0, 1000 0, 1000 1000, 0 1000, 0 0)"), 1500);
  ASSERT_EQ(ring.size(), 3u);
  EXPECT_EQ(ring[0].coords().front(), (Coord{0, 0}));
  EXPECT_EQ(ring[2].coords().back(), (Coord{0, 0}));
}

}  // namespace
}  // namespace kd_tools
