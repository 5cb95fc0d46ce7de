/*
 * Checks the planners on small drawings whose answers can be worked out by hand: squares along a
 * row, points on an axis, rectangles of a chosen perimeter. Most cases build parts with the
 * helpers, call one planner and compare its strokes, order or report with literal numbers; two
 * draw random parts from a fixed seed and check properties instead. Several compare doubles with
 * exact equality, so the order in which a planner adds its terms is part of what they pin down.
 * The plot time cases lean on route for the expected polygon travel, so a change in routing moves
 * both sides of those comparisons together.
 */
#include "toolbox/cut/cut_planning.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "common/random.hpp"
#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;
using ::testing::ElementsAre;

// A counter-clockwise square ring starting at (0, 0).
Geometry square(double side) {
  // The corner list is left open, but the ring that results is closed: expected paths in the
  // bridge tests end at (0, 0) again. A side of 250 gives the 1000 mm ring used there.
  return geo::polygon({{0, 0}, {side, 0}, {side, side}, {0, side}});
}

// A rectangle 5 mm high whose perimeter is `perimeter`.
Geometry ring_of_length(double perimeter) {
  // Solves 2 * (w + 5) = perimeter for the width, so 50 gives w = 20. The perimeter has to exceed
  // 10, or the width is no longer positive.
  double w = perimeter / 2.0 - 5.0;
  return geo::polygon({{0, 0}, {w, 0}, {w, 5}, {0, 5}});
}

// ---- bridge -------------------------------------------------------------------------------------

TEST(Bridge, DefaultsPutThreeTabsOnAOneMetreRing) {
  // The default spacing of 300 mm gives 1000 / 300 = 3.33 sections, rounded to 3. The sections are
  // then stretched to fill the ring evenly, at 333.33 mm each instead of 300.
  GeometryList out = bridge({square(250)});
  ASSERT_EQ(out.size(), 1u);
  ASSERT_EQ(out[0].kind_name(), "MultiLineString");
  ASSERT_EQ(out[0].num_geometries(), 3u);
  const double third = 1000.0 / 3.0;
  // Tabs at 0, 333.33 and 666.67 along the ring, each 0.5 long; strokes in ring direction.
  expect_path(out[0].geometry_n(0), {{0.5, 0}, {250, 0}, {250, third - 250}});
  // The top edge covers ring positions 500 to 750 from right to left, so position p lies at x =
  // 750 - p. The third tab starts at 666.67, hence x = 83.33.
  expect_path(out[0].geometry_n(1), {{250, third + 0.5 - 250}, {250, 250}, {750 - 2 * third, 250}});
  expect_path(out[0].geometry_n(2), {{750 - 2 * third - 0.5, 250}, {0, 250}, {0, 0}});
}

TEST(Bridge, SectionCountRoundsHalvesToEven) {
  // The cut-file export's call: spacing s, rings shorter than s / 2 cut whole.
  const BridgeOptions export_call{.distance = 100.0, .min_path_len = 50.0};
  // At 50 mm the quotient is 50 / 100 = 0.5, which rounds to the even 0, yet one tab is expected:
  // the section count has a floor of 1.
  struct Case {
    double perimeter;
    std::size_t strokes;
    bool whole;
  } cases[] = {
      {49.99, 1, true},    // below min_path_len: the ring as one closed stroke
      {50.0, 1, false},    // at min_path_len: one tab
      {149.99, 1, false},  // 1.4999 sections
      {150.0, 2, false},   // 1.5 -> 2
      {250.0, 2, false},   // 2.5 -> 2
      {350.0, 4, false},   // 3.5 -> 4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.perimeter);
    Geometry ring = ring_of_length(c.perimeter);
    GeometryList out = bridge({ring}, export_call);
    ASSERT_FALSE(out[0].is_null());
    ASSERT_EQ(out[0].num_geometries(), c.strokes);
    // A ring cut whole and a ring with a single tab both give one stroke, so the count cannot tell
    // them apart. Only the closed stroke shows that no tab was left.
    EXPECT_EQ(out[0].geometry_n(0).is_closed(), c.whole);
    if (c.whole) expect_path(out[0].geometry_n(0), ring.exterior_ring().coords());
  }
}

TEST(Bridge, AnswersOneEntryPerGeometryNullWhereNothingIsCut) {
  // The 1000 mm square still gets 3 sections of 333.33 mm, and a 400 mm tab swallows each of them.
  // The last square measures 40 mm, below min_path_len, so the tab length plays no part in its
  // result.
  BridgeOptions long_tabs{.bridge_len = 400.0};  // longer than the 333 mm sections
  GeometryList out = bridge({square(250), from_wkt("LINESTRING (0 0, 500 0)"), geo::point(1, 1),
                             from_wkt("POLYGON EMPTY"), Geometry(), square(10)},
                            long_tabs);
  ASSERT_EQ(out.size(), 6u);
  // The null entries have to stay in place: a caller matches results to inputs by index, and
  // dropping them would shift the short ring from slot 5 to slot 0.
  for (std::size_t i = 0; i < 5; ++i)
    EXPECT_TRUE(out[i].is_null()) << i;
  ASSERT_FALSE(out[5].is_null());
  EXPECT_EQ(out[5].num_geometries(), 1u);  // the short ring, cut whole

  EXPECT_TRUE(bridge({}).empty());
}

TEST(Bridge, ZeroTabsCoverTheRingAndSectionsMeet) {
  GeometryList out = bridge({square(250)}, {.bridge_len = 0.0});
  ASSERT_EQ(out[0].num_geometries(), 3u);
  double total = 0.0;
  for (std::size_t i = 0; i < 3; ++i) {
    Geometry stroke = out[0].geometry_n(i);
    total += stroke.length();
    // The modulo pairs the last stroke with the first, so the joint at the ring's own start point
    // is checked as well.
    geo::Coords next = out[0].geometry_n((i + 1) % 3).coords();
    EXPECT_NEAR(stroke.coords().back().x, next.front().x, 1e-9);
    EXPECT_NEAR(stroke.coords().back().y, next.front().y, 1e-9);
  }
  EXPECT_NEAR(total, 1000.0, 1e-9);
}

TEST(Bridge, ExteriorStrokesComeFirstThenEachHole) {
  // The outline gives 3 strokes (1000 / 300 rounds to 3), the 40 mm hole 1 as a whole ring, and
  // the 400 mm hole 1 with a tab (1.33 rounds to 1), which makes 5. Strokes 0 to 2 therefore
  // belong to the outline, 3 and 4 to the holes.
  Geometry part = geo::polygon({{0, 0}, {250, 0}, {250, 250}, {0, 250}},
                               {{{10, 10}, {10, 20}, {20, 20}, {20, 10}},            // 40 mm: whole
                                {{100, 100}, {100, 200}, {200, 200}, {200, 100}}});  // 400 mm
  GeometryList out = bridge({part});
  ASSERT_EQ(out[0].num_geometries(), 5u);
  EXPECT_EQ(out[0].geometry_n(0).coords().front(), (Coord{0.5, 0}));
  expect_path(out[0].geometry_n(3), {{10, 10}, {10, 20}, {20, 20}, {20, 10}, {10, 10}});
  // This hole's first edge runs upwards from (100, 100), so the 0.5 mm tab moves the start of the
  // stroke in y, not in x.
  EXPECT_EQ(out[0].geometry_n(4).coords().front(), (Coord{100, 100.5}));
  EXPECT_FALSE(out[0].geometry_n(4).is_closed());
}

TEST(Bridge, CountModeTakesAtLeastOneSection) {
  for (long long count : {0LL, -3LL, 1LL}) {
    GeometryList out = bridge({square(250)}, {.by_distance = false, .count = count});
    ASSERT_EQ(out[0].num_geometries(), 1u) << count;
    expect_path(out[0].geometry_n(0), {{0.5, 0}, {250, 0}, {250, 250}, {0, 250}, {0, 0}});
  }
  // Five sections of 200 mm are far longer than the 0.5 mm tab, so each of them yields a stroke.
  EXPECT_EQ(bridge({square(250)}, {.by_distance = false, .count = 5})[0].num_geometries(), 5u);
}

TEST(Bridge, NegativeTabIsClampedToTheRingStart) {
  // The strokes would start at -10, 323.33 and 656.67 along the ring. The first is clamped to 0;
  // the second begins 10 mm before the first one ends at 333.33, which is y = 73.33 on the right
  // edge.
  GeometryList out = bridge({square(250)}, {.bridge_len = -10.0});
  ASSERT_EQ(out[0].num_geometries(), 3u);
  EXPECT_EQ(out[0].geometry_n(0).coords().front(), (Coord{0, 0}));
  Coord second = out[0].geometry_n(1).coords().front();
  EXPECT_NEAR(second.y, 1000.0 / 3.0 - 10.0 - 250.0, 1e-9);  // overlaps the first section
}

TEST(Bridge, RefusesAbsurdSectionCounts) {
  // Spacing 0 counts as 1e-6: a billion sections on a one-metre ring.
  EXPECT_THROW(bridge({square(250)}, {.distance = 0.0}), std::invalid_argument);
  EXPECT_THROW(bridge({square(250)}, {.distance = -5.0}), std::invalid_argument);
  // One above BRIDGE_MAX_SECTIONS. The accepted call further down uses exactly the limit, so the
  // two together fix the bound as inclusive.
  EXPECT_THROW(bridge({square(250)}, {.by_distance = false, .count = 1'000'001}),
               std::invalid_argument);
  // A spacing that is not a number fails with another type. Neither std::domain_error nor
  // std::invalid_argument derives from the other, so a handler for one does not catch the other.
  EXPECT_THROW(bridge({square(250)}, {.distance = std::nan("")}), std::domain_error);
  // At the cap every section is shorter than its tab: nothing is cut, and quickly.
  GeometryList out = bridge({square(250)}, {.by_distance = false, .count = BRIDGE_MAX_SECTIONS});
  EXPECT_TRUE(out[0].is_null());
}

// ---- route --------------------------------------------------------------------------------------

std::vector<std::string> wkts(const GeometryList& list) {
  // Compares rings as text, which makes both the ring order and each ring's start point and
  // direction count.
  std::vector<std::string> out;
  for (const Geometry& g : list)
    out.push_back(geo::to_wkt(g));
  return out;
}

TEST(Route, CutsHolesBeforeTheOutline) {
  const char* two_holes =
      "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (5 5, 6 5, 6 6, 5 5))";
  const std::string ext = "LINESTRING (0 0, 10 0, 10 10, 0 10, 0 0)";
  const std::string h1 = "LINESTRING (1 1, 2 1, 2 2, 1 1)";
  const std::string h2 = "LINESTRING (5 5, 6 5, 6 6, 5 5)";
  EXPECT_THAT(wkts(route({from_wkt(two_holes)}).boundaries), ElementsAre(h1, h2, ext));
  EXPECT_THAT(wkts(route({from_wkt(two_holes)}, {.holes_first = false}).boundaries),
              ElementsAre(ext, h1, h2));
  // Only the first ring of a multi-polygon moves to the end.
  EXPECT_THAT(
      wkts(route({from_wkt("MULTIPOLYGON (((0 0, 1 0, 1 1, 0 0)), ((3 0, 4 0, 4 1, 3 0)))")})
               .boundaries),
      ElementsAre("LINESTRING (3 0, 4 0, 4 1, 3 0)", "LINESTRING (0 0, 1 0, 1 1, 0 0)"));
}

TEST(Route, EqualDistancesGoToTheLowerIndex) {
  // Both points lie 10 mm from the corner (0, 0). Swapping them shows that the index decides the
  // tie and not the position.
  for (bool swapped : {false, true}) {
    GeometryList parts{geo::point(0, 10), geo::point(10, 0)};
    if (swapped) std::swap(parts[0], parts[1]);
    EXPECT_THAT(route(parts).order, ElementsAre(0, 1)) << swapped;
  }
}

TEST(Route, FollowsARowAwayFromTheStart) {
  // The bounds put the start at (1, 1), on part 1 itself; from there the order follows the rising
  // coordinates. The tour already runs straight along the diagonal, so 2-opt finds nothing to
  // shorten and must leave it alone.
  GeometryList parts{geo::point(4, 4), geo::point(1, 1), geo::point(5, 5), geo::point(2, 2),
                     geo::point(3, 3)};
  EXPECT_THAT(route(parts, {.two_opt = false}).order, ElementsAre(1, 3, 4, 0, 2));
  EXPECT_THAT(route(parts).order, ElementsAre(1, 3, 4, 0, 2));
}

TEST(Route, TwoOptRunsFromFourParts) {
  // Nearest neighbour goes A, B, C; B, A, C is shorter.
  GeometryList parts{geo::point(1, 0), geo::point(0, 1.2), geo::point(3, 0)};
  EXPECT_THAT(route(parts).order, ElementsAre(0, 1, 2));

  // The fourth point adds the same 3 mm leg at the end of both tours and leaves the greedy choice
  // as it was. The saving is still 1.03 mm, which is why a margin of 1.0 can be asked for below.
  parts.push_back(geo::point(6, 0));
  std::vector<Coord> cents;
  for (const Geometry& p : parts)
    cents.push_back(p.xy());
  Order greedy = route(parts, {.two_opt = false}).order;
  Order improved = route(parts).order;
  EXPECT_THAT(greedy, ElementsAre(0, 1, 2, 3));
  EXPECT_LT(_tour_len(improved, cents, {0, 0}), _tour_len(greedy, cents, {0, 0}) - 1.0);
}

TEST(Route, StepWithoutCandidateTakesLowestFreeIndex) {
  // Neighbours 2 * 10^9 mm apart lie beyond the nearest-neighbour search.
  GeometryList parts{geo::point(8e9, 0), geo::point(6e9, 0), geo::point(4e9, 0), geo::point(2e9, 0),
                     geo::point(0, 0)};
  // Part 4 sits on the start corner and is found normally. Every later neighbour is at least 2 *
  // 10^9 mm away, so the remaining indices follow in rising order, a tour of 14 * 10^9 mm.
  EXPECT_THAT(route(parts, {.two_opt = false}).order, ElementsAre(4, 0, 1, 2, 3));
  // The distance limit applies to the greedy search only: 2-opt still measures these legs and
  // reverses everything after the first visit, which brings the tour down to 8 * 10^9 mm.
  EXPECT_THAT(route(parts).order, ElementsAre(4, 3, 2, 1, 0));
}

TEST(Route, OrderIsAPermutationAndTravelFollowsIt) {
  // The fixed seed repeats the same drawing on every run, so a failure can be reproduced.
  common::Random rnd(7);
  GeometryList parts;
  std::size_t polygons = 0;
  for (int i = 0; i < 40; ++i) {
    double x = rnd.uniform(0, 1000), y = rnd.uniform(0, 500);
    if (i % 3 == 0) {
      parts.push_back(geo::box(x, y, x + 20, y + 10));
      ++polygons;
    } else if (i % 3 == 1) {
      parts.push_back(geo::point(x, y));
    } else {
      parts.push_back(geo::line_string({{x, y}, {x + 30, y}}));  // visited, no contour
    }
  }
  Route r = route(parts, {.start_corner = "right-top"});
  Order sorted = r.order;
  // Sorting a copy and comparing it with 0 to 39 catches skipped and repeated parts at once,
  // without fixing the order itself.
  std::sort(sorted.begin(), sorted.end());
  Order all(parts.size());
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(sorted, all);
  EXPECT_EQ(r.boundaries.size(), polygons);

  Bounds b = _overall_bounds(parts);
  // The right-top corner is the upper end of the bounds on both axes. Travel must then hold one
  // point per part, those without a contour included, so it has 41 points here while boundaries
  // has only 14 rings.
  geo::Coords expected{{b.x1, b.y1}};
  for (std::size_t i : r.order)
    expected.push_back(geo::point_on_surface(parts[i]).xy());
  EXPECT_EQ(r.travel.coords(), expected);
}

TEST(Route, UnknownCornerNamesStartLeftBottom) {
  // From left-top, (0, 10), part 2 is 1 mm away and the other two 10 mm. From left-bottom part 0
  // lies on the corner, so the first visit reveals which corner was used.
  GeometryList parts{geo::point(0, 0), geo::point(10, 10), geo::point(0, 9)};
  EXPECT_EQ(route(parts, {.start_corner = "left-top"}).order.front(), 2u);
  // Corner names are matched exactly: other capitals, swapped words and an empty name fall back to
  // left-bottom without an error.
  for (const char* name : {"Left-Top", "top-left", ""}) {
    Route r = route(parts, {.start_corner = name});
    EXPECT_EQ(r.order.front(), 0u) << name;
    EXPECT_EQ(r.travel.coords().front(), (Coord{0, 0})) << name;
  }
}

TEST(Route, OnePartMakesATwoPointTravel) {
  Route r = route({geo::box(2, 3, 4, 5)});
  EXPECT_THAT(r.order, ElementsAre(0));
  EXPECT_EQ(r.travel.coords().size(), 2u);
  EXPECT_EQ(r.travel.coords().front(), (Coord{2, 3}));
}

TEST(Route, NeedsPartsWithCoordinates) {
  EXPECT_THROW(route({}), std::invalid_argument);
  // The message carries the index of the offending part, so the user can find it in a long list.
  // The good part in front makes that index 1 and not 0.
  EXPECT_THROW_MSG(route({geo::box(0, 0, 1, 1), from_wkt("POLYGON EMPTY")}), std::invalid_argument,
                   "route: part 1 has no coordinates");
  EXPECT_THROW(route({geo::box(0, 0, 1, 1), Geometry()}), std::invalid_argument);
}

TEST(TourLen, SumsTheOpenTour) {
  // The 3-4-5 triangle keeps the legs exact in doubles: 5 + 4 = 9 in one order and 3 + 4 = 7 in
  // the other. A return leg would show up in both sums.
  std::vector<Coord> cents{{3, 4}, {3, 0}};
  EXPECT_EQ(_tour_len({0, 1}, cents, {0, 0}), 9.0);
  EXPECT_EQ(_tour_len({1, 0}, cents, {0, 0}), 7.0);
  EXPECT_THROW(_tour_len({}, cents, {0, 0}), std::out_of_range);
  EXPECT_THROW(_tour_len({0, 2}, cents, {0, 0}), std::out_of_range);
}

TEST(TwoOpt, ReversesStretchesIncludingTheFirstVisit) {
  // The start is fixed and the tour open: reversing from position 0 changes the first visit.
  EXPECT_THAT(_two_opt({0, 1}, {{2, 0}, {1, 0}}, {0, 0}), ElementsAre(1, 0));
  // On this row the best tour is 4 mm. The order 0, 2, 1, 3 takes 1 + 2 + 1 + 2 = 6 mm and needs
  // an inner stretch reversed; 3, 2, 1, 0 takes 7 mm and needs a reversal that includes the first
  // visit.
  std::vector<Coord> row{{1, 0}, {2, 0}, {3, 0}, {4, 0}};
  EXPECT_THAT(_two_opt({0, 2, 1, 3}, row, {0, 0}), ElementsAre(0, 1, 2, 3));
  EXPECT_THAT(_two_opt({3, 2, 1, 0}, row, {0, 0}), ElementsAre(0, 1, 2, 3));
  EXPECT_THROW(_two_opt({0, 4}, row, {0, 0}), std::out_of_range);
}

TEST(TwoOpt, StopsWhenTheKeepGoingTestSaysSo) {
  // This tour needs a second sweep to settle.
  std::vector<Coord> pts{{1, 3}, {9, 4}, {4, 1}, {1, 7}, {7, 1}};
  // Visiting in index order takes about 32.3 mm. The first sweep brings that to 21.3 and the
  // second to 20.5; a third finds nothing more.
  const Order identity{0, 1, 2, 3, 4};
  struct Case {
    int sweeps;
    Order expected;
  };
  for (const Case& c : {Case{0, identity}, Case{1, {3, 0, 2, 4, 1}}, Case{2, {0, 3, 2, 4, 1}},
                        Case{1000, {0, 3, 2, 4, 1}}}) {
    // Starts below every valid sweep number, so a run that did not ask at all would fail the check
    // that follows, even for a limit of 0.
    int asked_last = -1;
    auto keep_going = [&](int sweep) {
      asked_last = sweep;
      // A limit of n lets sweeps 0 to n - 1 run and is refused when sweep n is announced. For 0
      // that happens before the first move, so the order comes back unchanged.
      return sweep < c.sweeps;
    };
    EXPECT_EQ(_two_opt(identity, pts, {0, 0}, keep_going), c.expected) << c.sweeps;
    // A settled tour ends after the sweep that found nothing, without asking further.
    EXPECT_EQ(asked_last, std::min(c.sweeps, 2)) << c.sweeps;
  }
  EXPECT_EQ(_two_opt(identity, pts, {0, 0}), (Order{0, 3, 2, 4, 1}));
}

// ---- plot_time ----------------------------------------------------------------------------------

TEST(PlotTime, TwoParallelLines) {
  ToolReport r =
      plot_time({from_wkt("LINESTRING (0 0, 100 0)"), from_wkt("LINESTRING (100 10, 0 10)")});
  EXPECT_THAT(r.keys(), ElementsAre("cut_length_mm", "n_paths", "cut_time_s", "travel_mm",
                                    "travel_time_s", "pen_time_s", "total_s"));
  EXPECT_EQ(r.real("cut_length_mm"), 200.0);
  EXPECT_EQ(r.integer("n_paths"), 2);
  EXPECT_EQ(r.real("cut_time_s"), 2.0);
  // The first line starts on the corner and costs no travel. It ends at (100, 0), and the second
  // line's first point (100, 10) is its near end, which leaves a single 10 mm leg.
  EXPECT_EQ(r.real("travel_mm"), 10.0);
  EXPECT_EQ(r.real("travel_time_s"), 10.0 / 300.0);
  // Two paths, each with one lowering and one lifting of 0.1 s. Counting the pair as one move
  // would give 0.2.
  EXPECT_EQ(r.real("pen_time_s"), 0.4);
  EXPECT_EQ(r.real("total_s"), 2.0 + 10.0 / 300.0 + 0.4);
}

TEST(PlotTime, NothingToCutGivesZeros) {
  // The second list is not empty but has nothing that counts as a path: a point, a line of zero
  // length, a bare linear ring, an empty polygon and a null entry. None of them may add pen moves
  // or stop the estimate.
  const GeometryList cases[] = {
      {},
      {geo::point(5, 5), from_wkt("LINESTRING (3 3, 3 3)"),
       from_wkt("LINEARRING (0 0, 1 0, 1 1, 0 0)"), from_wkt("POLYGON EMPTY"), Geometry()},
  };
  for (const GeometryList& parts : cases) {
    ToolReport r = plot_time(parts);
    EXPECT_EQ(r.integer("n_paths"), 0);
    for (const char* key :
         {"cut_length_mm", "cut_time_s", "travel_mm", "travel_time_s", "pen_time_s", "total_s"})
      EXPECT_EQ(r.real(key), 0.0) << key;
  }
}

TEST(PlotTime, PolygonsTravelAlongTheirRoute) {
  Geometry holed = from_wkt(
      "POLYGON ((0 0, 50 0, 50 50, 0 50, 0 0), (10 10, 20 10, 20 20, 10 10), "
      "(30 30, 40 30, 40 40, 30 30))");
  // A line inside a polygonal member is not cut.
  Geometry mixed =
      geo::collection({geo::box(100, 100, 110, 120), from_wkt("LINESTRING (0 0, 500 0)")});
  GeometryList parts{holed, mixed};
  ToolReport r = plot_time(parts, {.start_corner = "right-top"});
  EXPECT_EQ(r.integer("n_paths"), 4);
  // The box in the collection adds 2 * (10 + 20) = 60 mm. Its 500 mm companion line would stand
  // out both here and in the path count of 3 + 1 rings.
  EXPECT_NEAR(r.real("cut_length_mm"), holed.length() + 60.0, 1e-9);
  EXPECT_EQ(r.real("travel_mm"), route(parts, {.start_corner = "right-top"}).travel.length());
}

TEST(PlotTime, LinesWalkFromTheCornerOfAllParts) {
  // The polygon route starts at its own corner (100, 100); the lines' walk at (0, 0): a closed
  // line entered and left at its first point (0), then the open line entered at its nearer
  // last point (15) and left at its first, then the last line from its first point (1).
  Geometry square = geo::box(100, 100, 110, 110);
  GeometryList parts{square, from_wkt("LINESTRING (0 0, 10 0, 10 10, 0 10, 0 0)"),
                     from_wkt("LINESTRING (50 0, 15 0)"), from_wkt("LINESTRING (51 0, 60 0)")};
  ToolReport r = plot_time(parts, {.two_opt = false});
  EXPECT_EQ(r.integer("n_paths"), 4);
  // The walk adds 0 + 15 + 1 = 16 mm onto the polygon travel. The route here keeps its default
  // 2-opt, which makes no difference because a single part is below the minimum of four.
  EXPECT_EQ(r.real("travel_mm"), route({square}).travel.length() + 16.0);
}

TEST(PlotTime, WalkLegsAddOntoThePolygonTravelOneByOne) {
  // The point only puts the corner of all parts at (0, 0). The walk's legs are 0.4 and 0.7
  // (as the doubles give them); added one by one onto the polygons' travel, the total differs
  // in its last bit from adding their sum.
  Geometry square = geo::box(100, 100, 101, 101);
  Coord first{0.4, 0}, first_end{0.4, 5}, second{0.4, 5.7};
  GeometryList parts{geo::point(0, 0), square, geo::line_string({first, first_end}),
                     geo::line_string({second, {0.4, 20}})};
  // The polygon starts from its own corner (100, 100), so this term does not depend on the point
  // or the lines in the list.
  double polygons = route({square}).travel.length();
  double leg1 = _dist({0, 0}, first);
  double leg2 = _dist(first_end, second);
  // Guards the test itself: were both ways of adding to give the same double, the exact comparison
  // below would pass whatever order plot_time used.
  ASSERT_NE((polygons + leg1) + leg2, polygons + (leg1 + leg2));  // the fixture shows the order
  EXPECT_EQ(plot_time(parts).real("travel_mm"), (polygons + leg1) + leg2);
}

TEST(PlotTime, ZeroSpeedsAndPenTimeCountNoTime) {
  ToolReport r = plot_time({geo::box(0, 0, 10, 10), from_wkt("LINESTRING (20 0, 30 0)")},
                           {.cut_speed = 0.0, .travel_speed = -1.0, .pen_s = 0.0});
  EXPECT_EQ(r.integer("n_paths"), 2);
  // 40 mm of outline and 10 mm of line. Lengths and travel are still reported when the speeds are
  // unusable; only the times derived from them drop to zero.
  EXPECT_EQ(r.real("cut_length_mm"), 50.0);
  EXPECT_GT(r.real("travel_mm"), 0.0);
  for (const char* key : {"cut_time_s", "travel_time_s", "pen_time_s", "total_s"})
    EXPECT_EQ(r.real(key), 0.0) << key;
}

TEST(PlotTime, AnyFailureOfTheRouteIsAbsorbed) {
  using detail::zero_on_failure;
  EXPECT_EQ(zero_on_failure([] { return 7.5; }), 7.5);
  EXPECT_EQ(zero_on_failure([] { return route({from_wkt("POLYGON EMPTY")}).travel.length(); }),
            0.0);
  // Not only the geometry's own errors: a route cut short by anything counts no travel.
  auto fails_with = [&](auto error) {
    return zero_on_failure([error]() -> double { throw error; });
  };
  EXPECT_EQ(fails_with(geo::GeosError("TopologyException")), 0.0);
  EXPECT_EQ(fails_with(std::out_of_range("index")), 0.0);
  EXPECT_EQ(fails_with(std::domain_error("division by zero")), 0.0);
  EXPECT_EQ(fails_with(std::logic_error("bug")), 0.0);
  // std::bad_alloc derives from neither std::logic_error nor std::runtime_error, so catching just
  // those two families would let it through.
  EXPECT_EQ(fails_with(std::bad_alloc()), 0.0);
}

// ---- cut_order ----------------------------------------------------------------------------------

// A side x side square whose ring starts at (x, y) and runs counter-clockwise.
Geometry square_at(double x, double y, double side = 10.0) {
  return geo::polygon({{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}});
}

TEST(CutOrder, NearestGroupFirst) {
  GeometryList parts{square_at(0, 0), square_at(200, 0), square_at(50, 0)};
  ToolReport r = cut_order(parts, {{0}, {1}, {2}});
  EXPECT_THAT(r.keys(), ElementsAre("order", "travel_before", "travel_after", "path_before",
                                    "path_after", "start", "starts"));
  EXPECT_THAT(r.integers("order"), ElementsAre(0, 2, 1));
  // Document order travels 0 + 200 + 150 = 350 mm and the plan 0 + 50 + 150 = 200. Both paths
  // begin with (0, 0) twice because the first entry is the start and the second is part 0's first
  // point.
  EXPECT_EQ(r.real("travel_before"), 350.0);
  EXPECT_EQ(r.real("travel_after"), 200.0);
  EXPECT_THAT(r.points("path_before"),
              ElementsAre(Coord{0, 0}, Coord{0, 0}, Coord{200, 0}, Coord{50, 0}));
  EXPECT_THAT(r.points("path_after"),
              ElementsAre(Coord{0, 0}, Coord{0, 0}, Coord{50, 0}, Coord{200, 0}));
  EXPECT_EQ(r.point("start"), (Coord{0, 0}));
  EXPECT_TRUE(r.list("starts").empty());
}

TEST(CutOrder, GroupsAreLeftWhereTheirLastRingStarts) {
  // Group [0, 2] ends at (100, 0); the plan then goes back for part 1 and travels 199 against
  // the document order's 100, so the document order is cut.
  GeometryList parts{square_at(0, 0, 1), square_at(1, 0, 1), square_at(100, 0, 1)};
  ToolReport r = cut_order(parts, {{0, 2}, {1}}, {.holes_first = false});
  EXPECT_THAT(r.integers("order"), ElementsAre(0, 1, 2));
  EXPECT_EQ(r.real("travel_after"), 100.0);
  EXPECT_EQ(r.points("path_after"), r.points("path_before"));

  // A plan as long as the document order is kept; equally near groups go in listed order.
  parts = {square_at(0, 10, 1), square_at(10, 0, 1)};
  r = cut_order(parts, {{1}, {0}});
  EXPECT_THAT(r.integers("order"), ElementsAre(1, 0));
  EXPECT_EQ(r.real("travel_after"), r.real("travel_before"));
}

TEST(CutOrder, UnlistedPartsAndPartsWithoutRings) {
  GeometryList parts{square_at(0, 0), from_wkt("LINESTRING (20 0, 30 0)"), square_at(40, 0),
                     square_at(60, 0)};
  // Part 3 is in no group, the group of part 1 has no rings.
  ToolReport r = cut_order(parts, {{2}, {1}, {0}});
  EXPECT_THAT(r.integers("order"), ElementsAre(0, 2));
  EXPECT_EQ(r.real("travel_after"), 40.0);

  r = cut_order(parts, {});
  EXPECT_TRUE(r.list("order").empty());
  EXPECT_EQ(r.real("travel_after"), 0.0);
  EXPECT_THAT(r.points("path_after"), ElementsAre(Coord{0, 0}));
}

TEST(CutOrder, SmallerPartsOfAGroupFirst) {
  Geometry frame = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                {{{60, 60}, {80, 60}, {80, 80}, {60, 80}}});
  Geometry inner = square_at(20, 20);
  GeometryList parts{frame, inner};
  // The setting sorts whole parts and not the rings within one: the small square comes first, but
  // the frame's outline at (0, 0) still precedes its hole at (60, 60). Both sequences travel about
  // 141.4 mm, so the planned one is not turned down as longer.
  EXPECT_THAT(cut_order(parts, {{0, 1}}).points("path_after"),
              ElementsAre(Coord{0, 0}, Coord{20, 20}, Coord{0, 0}, Coord{60, 60}));
  EXPECT_THAT(cut_order(parts, {{0, 1}}, {.holes_first = false}).points("path_after"),
              ElementsAre(Coord{0, 0}, Coord{0, 0}, Coord{60, 60}, Coord{20, 20}));
}

TEST(CutOrder, TwoOptFromFourGroups) {
  // Nearest first goes (1, 0), (0, 1.2), (3, 0); starting with (0, 1.2) is shorter.
  GeometryList parts{square_at(1, 0, 0.1), square_at(0, 1.2, 0.1), square_at(3, 0, 0.1)};
  // The rings start at the same three points as in the route test, so the greedy and improved
  // lengths of 5.79 and 4.76 mm apply here too, and three groups stay unimproved.
  Clusters groups{{0}, {1}, {2}};
  EXPECT_THAT(cut_order(parts, groups).integers("order"), ElementsAre(0, 1, 2));

  parts.push_back(square_at(6, 0, 0.1));
  groups.push_back({3});
  EXPECT_THAT(cut_order(parts, groups, {.two_opt = false}).integers("order"),
              ElementsAre(0, 1, 2, 3));
  ToolReport r = cut_order(parts, groups);
  EXPECT_THAT(r.integers("order"), ElementsAre(1, 0, 2, 3));
  // The legs run (0, 0), (0, 1.2), (1, 0), (3, 0), (6, 0), about 7.76 mm against 8.79 for the
  // greedy order.
  EXPECT_NEAR(r.real("travel_after"), 1.2 + std::hypot(1.0, 1.2) + 2.0 + 3.0, 1e-12);
}

TEST(CutOrder, TwoOptNeverLengthensTheRingTravel) {
  // The 2-opt moves see entry points only; groups whose exit lies elsewhere can make a move
  // that looks shorter and is not, and such a plan must be refused.
  common::Random rnd(3);
  for (int trial = 0; trial < 40; ++trial) {
    GeometryList parts;
    Clusters groups;
    for (int g = 0; g < 6; ++g) {
      groups.emplace_back();
      for (int m = 0; m < 2; ++m) {
        // The index is taken before the square is appended, so it is the one that square is about
        // to get. The groups are thus {0, 1}, {2, 3} and so on up to {10, 11}.
        groups.back().push_back(static_cast<long long>(parts.size()));
        parts.push_back(square_at(rnd.uniform(0, 100), rnd.uniform(0, 100), 1));
      }
    }
    // With holes_first off in both runs the squares keep their listed order inside a group, so the
    // two plans can differ only through the 2-opt moves.
    CutOrderOptions no_moves{.holes_first = false, .two_opt = false};
    double greedy = cut_order(parts, groups, no_moves).real("travel_after");
    double planned = cut_order(parts, groups, {.holes_first = false}).real("travel_after");
    EXPECT_LE(planned, greedy) << trial;
  }
}

TEST(CutOrder, NearestStartPointsWhenTheySaveTravel) {
  // Rings starting at their far corners; nearest entries are (0, 0) and then (20, 0).
  GeometryList parts{geo::polygon({{10, 10}, {0, 10}, {0, 0}, {10, 0}}),
                     geo::polygon({{30, 10}, {20, 10}, {20, 0}, {30, 0}})};
  // Entered at their own first points the rings cost 14.1 + 20 = 34.1 mm. Moved to (0, 0) and (20,
  // 0) they cost 0 + 20, so the new starts are reported.
  ToolReport r = cut_order(parts, {{0}, {1}}, {.start_mode = "nearest"});
  EXPECT_THAT(r.integers("order"), ElementsAre(0, 1));
  EXPECT_EQ(r.real("travel_after"), 20.0);
  EXPECT_THAT(r.points("path_after"), ElementsAre(Coord{0, 0}, Coord{0, 0}, Coord{20, 0}));
  const ReportValue::List& starts = r.list("starts");
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[1].as_list()[0].as_integer(), 1);
  EXPECT_EQ(starts[1].as_list()[1].as_point(), (Coord{20, 0}));

  // The mode is matched exactly, so a capital letter leaves the start points where they are and
  // the list empty.
  EXPECT_TRUE(cut_order(parts, {{0}, {1}}, {.start_mode = "Nearest"}).list("starts").empty());
  // Rings already starting at their nearest points gain nothing.
  r = cut_order({square_at(0, 0), square_at(20, 0)}, {{0}, {1}}, {.start_mode = "nearest"});
  EXPECT_TRUE(r.list("starts").empty());
  EXPECT_THAT(r.points("path_after"), ElementsAre(Coord{0, 0}, Coord{0, 0}, Coord{20, 0}));
}

TEST(CutOrder, RefusesMissingPartsAndIndicesOutsideTheParts) {
  GeometryList parts{square_at(0, 0), square_at(20, 0), square_at(40, 0)};
  EXPECT_THROW_MSG(cut_order(parts, {{0}, {1, 3}}), std::out_of_range,
                   "cut_order: group 1 lists part 3, but the parts are numbered 0 to 2");
  // A negative index is refused like one beyond the end, and also when the parts of a group are
  // not sorted by area.
  EXPECT_THROW_MSG(cut_order(parts, {{-1}}, {.holes_first = false}), std::out_of_range,
                   "cut_order: group 0 lists part -1, but the parts are numbered 0 to 2");
  EXPECT_THROW(cut_order({}, {}), std::invalid_argument);
  // The missing part is reported although no group lists it: the whole list is checked, not just
  // the parts to be cut.
  EXPECT_THROW_MSG(cut_order({square_at(0, 0), Geometry()}, {{0}}), std::invalid_argument,
                   "cut_order: part 1 is absent");
}

TEST(SeqTravel, SumsLegsBetweenFirstPoints) {
  // Even with no rings the path holds the start, so a path has one point more than there are
  // rings.
  SeqTravel empty = _seq_travel({}, {1, 2});
  EXPECT_EQ(empty.travel, 0.0);
  EXPECT_THAT(empty.path, ElementsAre(Coord{1, 2}));
  SeqTravel s = _seq_travel(_rings(square_at(3, 4)), {0, 0});
  EXPECT_EQ(s.travel, 5.0);
  EXPECT_THAT(s.path, ElementsAre(Coord{0, 0}, Coord{3, 4}));
}

// ---- cut_time -----------------------------------------------------------------------------------

TEST(CutTime, CutsTravelAndPenMoves) {
  Geometry rect = geo::box(0, 0, 100, 50);
  Geometry line = from_wkt("LINESTRING (0 0, 1000 0)");
  // Travel is 120 mm and a pen move 0.5 s throughout, so the rectangle's 300 mm give 30 + 3 + 1 =
  // 34 s. The empty list still counts the 3 s of travel, since that length is handed in and not
  // measured. A speed of 0 or less removes its own term only; the pen time of 1 s stays.
  struct Case {
    GeometryList parts;
    double cut_speed, travel_speed, expected;
  } cases[] = {
      {{rect}, 10, 40, 300.0 / 10 + 120.0 / 40 + 1 * 0.5 * 2},
      {{rect, line, Geometry()}, 10, 40, 34.0},  // lines and absent entries add nothing
      {{}, 10, 40, 3.0},
      {{rect}, 0, 40, 3.0 + 1.0},
      {{rect}, 10, -1, 30.0 + 1.0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(cut_time(c.parts, 120, c.cut_speed, c.travel_speed, 0.5), c.expected);
  EXPECT_EQ(cut_time({rect}, 120, 10, 40, 0.5), 34.0);
}

}  // namespace
}  // namespace kd_tools
