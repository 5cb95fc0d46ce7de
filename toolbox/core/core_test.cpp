/*
 * Checks the core's collectors, measures, checked numbers, guard and join names on small inputs
 * whose answers can be worked out by hand. Collected geometries are turned back into WKT and
 * compared as text, so kind, order and coordinates are tested together. The number tests sit on
 * both sides of a limit, where a result gives way to an exception, and some compare the message as
 * well as the type. The tests share only constants, so they can run in any order.
 */
#include "toolbox/core/core.hpp"

#include <cmath>
#include <limits>
#include <numbers>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;

// Texts in place of geometries let two lists be compared with one ==, and a failed check prints
// shapes that can be read.
std::vector<std::string> wkts(const GeometryList& list) {
  std::vector<std::string> out;
  for (const Geometry& g : list)
    out.push_back(geo::to_wkt(g));
  return out;
}

// ---- Collectors -------------------------------------------------------------------------------

constexpr const char* POLY_2_HOLES =
    "POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), (1 1, 2 1, 2 2, 1 1), (5 5, 6 5, 6 6, 5 5))";

// One input with the expected answer of all three collectors. An empty list states that the
// collector must find nothing, so a ring wrongly taken as a line fails too.
struct CollectCase {
  const char* wkt;
  std::vector<std::string> rings, lines, polys;
};

// Every input goes through all three collectors. The second case holds the same polygon as the
// first beside a line, so its rings and polygons must come out unchanged while only the line list
// grows.
TEST(Collectors, WalkKindsAndMembersInStoredOrder) {
  const std::string ext = "LINEARRING (0 0, 10 0, 10 10, 0 10, 0 0)";
  const std::string h1 = "LINEARRING (1 1, 2 1, 2 2, 1 1)";
  const std::string h2 = "LINEARRING (5 5, 6 5, 6 6, 5 5)";
  const std::vector<CollectCase> cases = {
      {POLY_2_HOLES, {ext, h1, h2}, {}, {POLY_2_HOLES}},
      {"GEOMETRYCOLLECTION (LINESTRING (0 0, 1 1), POLYGON ((0 0, 10 0, 10 10, 0 10, 0 0), "
       "(1 1, 2 1, 2 2, 1 1), (5 5, 6 5, 6 6, 5 5)))",
       {ext, h1, h2},
       {"LINESTRING (0 0, 1 1)"},
       {POLY_2_HOLES}},
      {"MULTIPOLYGON (((0 0, 4 0, 4 4, 0 0), (1 0.5, 3 0.5, 3 2, 1 0.5)), "
       "((10 0, 11 0, 11 1, 10 0)))",
       {"LINEARRING (0 0, 4 0, 4 4, 0 0)", "LINEARRING (1 0.5, 3 0.5, 3 2, 1 0.5)",
        "LINEARRING (10 0, 11 0, 11 1, 10 0)"},
       {},
       {"POLYGON ((0 0, 4 0, 4 4, 0 0), (1 0.5, 3 0.5, 3 2, 1 0.5))",
        "POLYGON ((10 0, 11 0, 11 1, 10 0))"}},
      // Lines of a collection, its multi-lines opened, polygon rings not taken as lines.
      {"GEOMETRYCOLLECTION (LINESTRING (0 0, 1 0), MULTILINESTRING ((2 0, 3 0), (4 0, 5 0)), "
       "POLYGON ((0 0, 1 0, 1 1, 0 0)))",
       {"LINEARRING (0 0, 1 0, 1 1, 0 0)"},
       {"LINESTRING (0 0, 1 0)", "LINESTRING (2 0, 3 0)", "LINESTRING (4 0, 5 0)"},
       {"POLYGON ((0 0, 1 0, 1 1, 0 0))"}},
      // Nested collections flatten depth first; points and empty members add nothing.
      {"GEOMETRYCOLLECTION (POLYGON ((0 0, 1 0, 1 1, 0 0)), GEOMETRYCOLLECTION ("
       "MULTIPOLYGON (((2 0, 3 0, 3 1, 2 0)), ((4 0, 5 0, 5 1, 4 0))), POLYGON EMPTY, "
       "LINESTRING EMPTY), POINT (9 9))",
       {"LINEARRING (0 0, 1 0, 1 1, 0 0)", "LINEARRING (2 0, 3 0, 3 1, 2 0)",
        "LINEARRING (4 0, 5 0, 5 1, 4 0)"},
       {},
       {"POLYGON ((0 0, 1 0, 1 1, 0 0))", "POLYGON ((2 0, 3 0, 3 1, 2 0))",
        "POLYGON ((4 0, 5 0, 5 1, 4 0))"}},
      {"MULTILINESTRING ((0 0, 1 0), (1 1, 2 2))",
       {},
       {"LINESTRING (0 0, 1 0)", "LINESTRING (1 1, 2 2)"},
       {}},
      // A bare ring is neither a line nor a polygon's ring.
      {"LINEARRING (0 0, 1 0, 1 1, 0 0)", {}, {}, {}},
      {"MULTIPOINT ((0 0), (1 1))", {}, {}, {}},
      {"POLYGON EMPTY", {}, {}, {}},
      {"GEOMETRYCOLLECTION EMPTY", {}, {}, {}},
  };
  for (const CollectCase& c : cases) {
    // Names the input in any failure below, since the three checks look alike for every case.
    SCOPED_TRACE(c.wkt);
    Geometry g = from_wkt(c.wkt);
    EXPECT_EQ(wkts(_rings(g)), c.rings);
    EXPECT_EQ(wkts(_as_lines(g)), c.lines);
    EXPECT_EQ(wkts(_as_polys(g)), c.polys);
  }
}

// A default-constructed geometry is null, which is a different state from the POLYGON EMPTY and
// empty collection in the table above.
TEST(Collectors, AbsentGeometryGivesNothing) {
  EXPECT_TRUE(_rings(Geometry()).empty());
  EXPECT_TRUE(_as_lines(Geometry()).empty());
  EXPECT_TRUE(_as_polys(Geometry()).empty());
}

// ---- Measures -----------------------------------------------------------------------------------

TEST(OverallBounds, SpansAllGeometriesAndSkipsThoseWithoutBounds) {
  // Neither box has the answer alone: x0 = 0 and y1 = 1 come from the first, y0 = -2 and x1 = 6
  // from the second.
  EXPECT_EQ(_overall_bounds({geo::box(0, 0, 1, 1), geo::box(5, -2, 6, 0)}), (Bounds{0, -2, 6, 1}));
  // The line runs from right to left and downwards, so its first point is not its lower left
  // corner.
  Geometry line = from_wkt("LINESTRING (3 7, -4 2)");
  EXPECT_EQ(_overall_bounds({line}), line.bounds());
  // The null and the empty polygon are skipped, but a point counts although its extent is zero: it
  // sets y0 = 3 and x1 = 2, and the box sets x0 = 0 and y1 = 6.
  EXPECT_EQ(_overall_bounds(
                {Geometry(), from_wkt("POLYGON EMPTY"), geo::point(2, 3), geo::box(0, 5, 1, 6)}),
            (Bounds{0, 3, 2, 6}));
}

TEST(OverallBounds, NothingWithBoundsIsAnError) {
  EXPECT_THROW(_overall_bounds({}), std::invalid_argument);
  // A list whose entries all drop out must end like the empty list, not with bounds left at some
  // starting value.
  EXPECT_THROW(_overall_bounds({from_wkt("LINESTRING EMPTY"), Geometry()}), std::invalid_argument);
}

TEST(Dist, IsEuclideanWithoutOverflow) {
  EXPECT_EQ(_dist({0, 0}, {3, 4}), 5.0);
  // Squaring 3e200 would give 9e400, beyond the largest double of about 1.8e308, so a plain root
  // of squares would return infinity here.
  EXPECT_DOUBLE_EQ(_dist({0, 0}, {3e200, 4e200}), 5e200);
}

TEST(TurnDeg, IsTheUnsignedChangeOfDirection) {
  struct Case {
    Coord a, b, c;
    double deg;
  } cases[] = {
      {{0, 0}, {1, 0}, {2, 0}, 0.0},   {{0, 0}, {1, 0}, {1, 1}, 90.0},
      {{0, 0}, {1, 0}, {1, -1}, 90.0}, {{0, 0}, {1, 0}, {0, 0}, 180.0},
      {{0, 0}, {0, 0}, {0, 1}, 90.0},  // a zero leg points along +x
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(_turn_deg(c.a, c.b, c.c), c.deg);

  // Heading 179 degrees, then -179 degrees: a turn of 2 across the +-180 seam, not 358.
  const double rad = std::numbers::pi / 180.0;
  Coord b{std::cos(179 * rad), std::sin(179 * rad)};
  // Each leg is one unit long and carries one of the two headings. The check below needs a
  // tolerance because the sines and cosines are rounded.
  Coord c{b.x + std::cos(-179 * rad), b.y + std::sin(-179 * rad)};
  EXPECT_NEAR(_turn_deg({0, 0}, b, c), 2.0, 1e-9);
}

TEST(CornerPoint, NamesMatchExactlyElseLeftBottom) {
  // Four different numbers, so a swapped side or axis cannot give the right corner by chance.
  Bounds b{1, 2, 3, 4};
  EXPECT_EQ(corner_point(b, "left-bottom"), (Coord{1, 2}));
  EXPECT_EQ(corner_point(b, "left-top"), (Coord{1, 4}));
  EXPECT_EQ(corner_point(b, "right-top"), (Coord{3, 4}));
  EXPECT_EQ(corner_point(b, "right-bottom"), (Coord{3, 2}));
  // Wrong case, swapped words, an empty text and a space for the hyphen each fall back to (x0,
  // y0).
  for (const char* other : {"Right-Top", "top-right", "", "right top"})
    EXPECT_EQ(corner_point(b, other), (Coord{1, 2})) << other;
}

// ---- Checked numbers --------------------------------------------------------------------------

TEST(CheckedNumbers, ConvertWithTheirRoundingOrThrow) {
  // 0.5 and 2.5 must go down to the even neighbour while 1.5 goes up; rounding halves away from
  // zero would give 1 and 3 instead.
  EXPECT_EQ(round_int(0.5), 0);
  EXPECT_EQ(round_int(1.5), 2);
  EXPECT_EQ(round_int(2.5), 2);
  EXPECT_EQ(round_int(-3.5), -4);
  EXPECT_EQ(trunc_int(-2.7), -2);
  EXPECT_EQ(trunc_int(2.7), 2);
  EXPECT_EQ(floor_int(-0.5), -1);
  // This is -2^63, the smallest long long and exact as a double, so the lower limit itself must
  // still convert.
  EXPECT_EQ(floor_int(-9223372036854775808.0), std::numeric_limits<long long>::min());

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (auto convert : {round_int, trunc_int, floor_int}) {
    EXPECT_THROW(convert(nan), std::domain_error);
    EXPECT_THROW(convert(-inf), std::domain_error);
    // This is 2^63, one above the largest long long. That largest value itself rounds to this same
    // double, so a range test written as x > max would let it through.
    EXPECT_THROW(convert(9223372036854775808.0), std::out_of_range);
    EXPECT_THROW(convert(-1e19), std::out_of_range);
  }
  EXPECT_EQ(checked_div(1.0, 4.0), 0.25);
  EXPECT_THROW_MSG(checked_div(1.0, 0.0), std::domain_error, "division by zero");
  // Negative zero compares equal to zero, so it has to be refused like the positive one.
  EXPECT_THROW(checked_div(1.0, -0.0), std::domain_error);
}

TEST(CheckedNumbers, CountsRoundUpPastTheLastBitsOfADivision) {
  // The 1e-9 is taken off before rounding up: 3.0 + 1e-10 becomes about 2.9999999991 and gives 3,
  // while 3.01 becomes 3.009999999 and gives 4. A negative value moves toward zero, so -0.5 gives
  // 0.
  struct Case {
    double x;
    long long count;
  } cases[] = {
      {3.0, 3},  {3.0 + 1e-10, 3}, {3.01, 4}, {0.3 / 0.1, 3},  // 0.3 / 0.1 is 3.0000000000000004
      {-0.5, 0}, {-1.0, -1},       {0.0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ceil_count(c.x), c.count) << c.x;
  EXPECT_THROW(ceil_count(std::nan("")), std::domain_error);
  EXPECT_THROW(ceil_count(1e19), std::out_of_range);

  // The cap itself is allowed; an exception from this bare call would fail the test.
  check_items(MAX_ITEMS, "holes");
  EXPECT_THROW_MSG(check_items(MAX_ITEMS + 1, "holes"), std::invalid_argument,
                   "holes: 1000001 entries is more than 1000000");
  // 2^53 + 1 is the first whole number a double cannot hold. The message must show it ending in
  // 993, so the count may not pass through a double, which would make it 992.
  EXPECT_THROW_MSG(check_items(9007199254740993, "holes"), std::invalid_argument,
                   "holes: 9007199254740993 entries is more than 1000000");
}

TEST(CheckedNumbers, RealCountsAreCappedToo) {
  check_count(static_cast<double>(MAX_ITEMS), "holes");
  EXPECT_THROW_MSG(check_count(1e6 + 1, "holes"), std::invalid_argument,
                   "holes: 1000001 entries is more than 1000000");
  // The fraction has to survive in the message, while the whole real above is written without a
  // decimal point.
  EXPECT_THROW_MSG(check_count(2.5e6 + 0.5, "rows"), std::invalid_argument,
                   "rows: 2500000.5 entries is more than 1000000");
  EXPECT_THROW_MSG(check_count(1e30, "cells"), std::invalid_argument,
                   "cells: 1e+30 entries is more than 1000000");
  // Every ordering comparison with NaN is false, so a check that only asks whether n is above the
  // cap would accept it.
  EXPECT_THROW(check_count(std::nan(""), "holes"), std::invalid_argument);
  EXPECT_THROW(check_count(HUGE_VAL, "holes"), std::invalid_argument);
  // Another cap and another noun.
  check_count(1e7, "grid", 1e7, "candidate points");
  EXPECT_THROW_MSG(check_count(1e7 + 1, "grid", 1e7, "candidate points"), std::invalid_argument,
                   "grid: 10000001 candidate points is more than 10000000");
}

TEST(OptionalArguments, ListsCountAsGivenOnlyWhenNotEmpty) {
  EXPECT_FALSE(given(std::optional<std::vector<double>>()));
  EXPECT_FALSE(given(std::optional<std::vector<double>>(std::vector<double>{})));
  // One item is enough, even when its value is 0.0: what counts is the length of the list, not
  // what it holds.
  EXPECT_TRUE(given(std::optional<std::vector<double>>(std::vector<double>{0.0})));
  EXPECT_FALSE(given(std::optional<std::string>("")));
  EXPECT_FALSE(given(std::optional<Bounds>()));
  // Bounds with no extent still count as passed, since presence alone decides for a type without
  // empty().
  EXPECT_TRUE(given(std::optional<Bounds>(Bounds{0, 0, 0, 0})));
}

TEST(Guard, CatchesOnlyTheGeometryLayersRefusals) {
  const Geometry square = geo::box(0, 0, 2, 2);
  EXPECT_EQ(detail::unless_geometry_fails([&] { return square.area(); }), 4.0);
  EXPECT_EQ(detail::unless_geometry_fails(
                [&] { return geo::buffer(square, std::numeric_limits<double>::quiet_NaN()); }),
            std::nullopt);
  // The lambda only throws, so its return type must be written out; it would otherwise be void,
  // which std::optional cannot hold.
  EXPECT_EQ(
      detail::unless_geometry_fails([]() -> int { throw geo::GeosError("TopologyException"); }),
      std::nullopt);
  // Our own errors and everything else are not the geometry layer's to swallow.
  EXPECT_THROW(detail::unless_geometry_fails([] { return checked_div(1.0, 0.0); }),
               std::domain_error);
  // std::out_of_range and std::domain_error share the base std::logic_error with
  // std::invalid_argument, so a guard widened to that base would swallow both.
  EXPECT_THROW(detail::unless_geometry_fails([] { return round_int(1e300); }), std::out_of_range);
  EXPECT_THROW(detail::unless_geometry_fails([]() -> int { throw std::runtime_error("other"); }),
               std::runtime_error);
}

// ---- Join names ---------------------------------------------------------------------------------

TEST(JoinStyle, NamesAreExactWithTheCallersFallback) {
  // Each fallback differs from the join that is asked for, so a lookup that finds nothing cannot
  // pass as a match.
  EXPECT_EQ(join_style("round", geo::Join::mitre), geo::Join::round);
  EXPECT_EQ(join_style("mitre", geo::Join::round), geo::Join::mitre);
  EXPECT_EQ(join_style("bevel", geo::Join::round), geo::Join::bevel);
  // Each unknown name is tried with two fallbacks, so a fixed default inside join_style would fail
  // one of them.
  for (const char* other : {"ROUND", "Mitre", "miter", ""}) {
    EXPECT_EQ(join_style(other, geo::Join::round), geo::Join::round) << other;
    EXPECT_EQ(join_style(other, geo::Join::mitre), geo::Join::mitre) << other;
  }
}

}  // namespace
}  // namespace kd_tools
