/*
 * Checks the registration bars, crop marks and number spots against coordinates worked out by
 * hand. The frame tests compare bars by index, so they depend on the order in which aas_marks
 * emits them: twelve fixed bars, then groups of four along x, then along y. The crop mark tests go
 * through each shape, including the one that hands over to aas_marks. The number spot tests
 * compare exact positions where geometry dictates them, only containment where a search picks the
 * point, and part indices where order matters.
 */
#include "toolbox/layout/marks.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {

// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the namespace of
// TextSpot, outside the unnamed one below. It reads value as long long, the type number_spots
// stores there.
void PrintTo(const TextSpot& s, std::ostream* os) {
  *os << "(" << std::get<long long>(s.value) << ", " << s.x << ", " << s.y << ", " << s.anchor
      << ")";
}

namespace {

using geo::from_wkt;
using test::expect_path;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// With the default length 25 and margin 0, the frame lines around this box lie at x -25 and 125
// and at y -25 and 75.
const GeometryList ART{geo::box(0, 0, 100, 50)};

// ---- aas_marks --------------------------------------------------------------------------------

TEST(AasMarks, TwelveFixedBarsAroundTheArtwork) {
  // Exact comparison works because every expected edge is a whole or half number, which a double
  // holds exactly. The two bars 24 long are the extra ones beside the lower right and above the
  // upper left corner.
  EXPECT_THAT(aas_marks(ART), ElementsAreArray(std::vector<Bounds>{{-25.5, -25, -24.5, 0},
                                                                   {124.5, -25, 125.5, 0},
                                                                   {100, -25, 101, -1},
                                                                   {-25.5, 50, -24.5, 75},
                                                                   {124.5, 50, 125.5, 75},
                                                                   {-25, -25.5, 0, -24.5},
                                                                   {-25, 50, -1, 51},
                                                                   {-25, 74.5, 0, 75.5},
                                                                   {100, -25.5, 125, -24.5},
                                                                   {100, 74.5, 125, 75.5},
                                                                   {-25.5, -28, -24.5, -25},
                                                                   {-28, -25.5, -25, -24.5}}));
  // The crop marks' call: length 10, margin 5; bar 3 is (105, -15, 106, -6).
  EXPECT_EQ(aas_marks(ART, {.length = 10, .margin = 5})[2], (Bounds{105, -15, 106, -6}));
}

TEST(AasMarks, ClampsItsSizes) {
  // Bar 0 alone shows all three clamps: it is centred on x = -(length + margin), is as wide as the
  // thickness and as tall as the length. A margin of -4 left unclamped would move its centre to
  // -21.
  struct Case {
    AasMarksOptions options;
    Bounds first;
  } cases[] = {
      {{.length = 2}, {-5.5, -5, -4.5, 0}},      // length 5
      {{.length = 40}, {-25.5, -25, -24.5, 0}},  // length 25
      {{.thick = 0.2}, {-25.5, -25, -24.5, 0}},  // 1 mm thick
      {{.thick = 3}, {-26, -25, -24, 0}},        // 2 mm thick
      {{.margin = -4}, {-25.5, -25, -24.5, 0}},  // margin 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(aas_marks(ART, c.options)[0], c.first);
}

TEST(AasMarks, BarGroupsAlongLongSides) {
  // Bounds (0, 0, 1000, 400): frame 1050 wide, groups at x 275, 575 and 875.
  std::vector<Bounds> bars = aas_marks({geo::box(0, 0, 1000, 400)}, {.seg_x = 300});
  // Three groups of four follow the twelve fixed bars. The count is (1051 + 300 - 150.5) / 300 - 1
  // = 3.0017, truncated to 3, so the last group at 875 stays 150 before the frame line at 1025.
  ASSERT_EQ(bars.size(), 24u);
  EXPECT_EQ(bars[12], (Bounds{274.5, -25, 275.5, 0}));
  EXPECT_EQ(bars[13], (Bounds{250, -25.5, 300, -24.5}));
  EXPECT_EQ(bars[14], (Bounds{274.5, 400, 275.5, 425}));
  EXPECT_EQ(bars[15], (Bounds{250, 424.5, 300, 425.5}));
  // Index 20 is 12 + 4 * 2, the first bar of the third group: 875 less half the thickness.
  EXPECT_EQ(bars[20].x0, 874.5);

  // Along y the spacing is at least 200: groups at 175, 375, 575 and 775, none at 975.
  bars = aas_marks({geo::box(0, 0, 100, 1000)}, {.seg_y = 100});
  // The requested 100 becomes 200, and (1051 + 200 - 100.5) / 200 - 1 = 4.75 truncates to four
  // groups. A fifth at 975 would be only 50 before the frame line, less than the 99.5 required.
  ASSERT_EQ(bars.size(), 28u);
  EXPECT_EQ(bars[12], (Bounds{-25, 174.5, 0, 175.5}));
  EXPECT_EQ(bars[13], (Bounds{-25.5, 150, -24.5, 200}));
  EXPECT_EQ(bars[14], (Bounds{100, 174.5, 125, 175.5}));
  EXPECT_EQ(bars[27], (Bounds{124.5, 750, 125.5, 800}));

  struct Case {
    AasMarksOptions options;
    std::size_t count;
  } cases[] = {
      {{.seg_x = 300}, 12},                  // the frame is 150 wide: no group
      {{.seg_x = 10}, 12 + 4 * 2},           // spacing 50
      {{.seg_x = 1000, .seg_y = 1000}, 12},  // spacing 600
      {{.seg_x = 0}, 12},
      {{.seg_x = -5}, 12},
  };
  for (const Case& c : cases)
    EXPECT_EQ(aas_marks(ART, c.options).size(), c.count);
  EXPECT_THROW(aas_marks({}), std::invalid_argument);
}

// ---- cropmarks --------------------------------------------------------------------------------

TEST(Cropmarks, ShapesAtTheFourCorners) {
  // Default size 10 and gap 5 put the first corner point at (-5, -5). It is the middle point of
  // the L, and both arms run away from the artwork.
  CropMarks m = cropmarks(ART);
  ASSERT_EQ(m.lines.size(), 4u);
  EXPECT_TRUE(m.marks.empty());
  expect_path(m.lines[0], {{-5, -15}, {-5, -5}, {-15, -5}});
  expect_path(m.lines[1], {{105, -15}, {105, -5}, {115, -5}});
  expect_path(m.lines[2], {{105, 65}, {105, 55}, {115, 55}});
  expect_path(m.lines[3], {{-5, 65}, {-5, 55}, {-15, 55}});

  m = cropmarks(ART, {.shape = "cross"});
  ASSERT_EQ(m.lines.size(), 8u);
  expect_path(m.lines[0], {{-10, -5}, {0, -5}});
  expect_path(m.lines[1], {{-5, -10}, {-5, 0}});

  m = cropmarks(ART, {.shape = "square"});
  ASSERT_EQ(m.marks.size(), 4u);
  EXPECT_TRUE(m.lines.empty());
  expect_path(m.marks[0].exterior_ring(), {{-5, -5}, {5, -5}, {5, 5}, {-5, 5}, {-5, -5}});
  // At the lower right corner the x direction is -1, so the ring runs clockwise, unlike the first
  // one. The expected path fixes that order too.
  expect_path(m.marks[1].exterior_ring(), {{105, -5}, {95, -5}, {95, 5}, {105, 5}, {105, -5}});

  m = cropmarks(ART, {.shape = "circle"});
  ASSERT_EQ(m.marks.size(), 4u);
  // 16 segments per quarter make 64 points, plus the repeated closing point. Mark 2 is centred on
  // the upper right corner point (105, 55) with radius 5.
  EXPECT_EQ(m.marks[2].num_points(), 65u);
  EXPECT_NEAR(m.marks[2].bounds().x0, 100, 1e-12);
  EXPECT_NEAR(m.marks[2].bounds().y1, 60, 1e-12);

  m = cropmarks(ART, {.shape = "aas"});
  EXPECT_TRUE(m.lines.empty());
  ASSERT_EQ(m.marks.size(), 12u);
  // Size 10 and gap 5 become length and margin, so the frame line is 15 outside the bounds and bar
  // 0 is centred on x -15.
  expect_path(m.marks[0].exterior_ring(),
              {{-14.5, -15}, {-14.5, -5}, {-15.5, -5}, {-15.5, -15}, {-14.5, -15}});

  // Shape names are matched exactly, including case; an unknown one gives an empty result instead
  // of throwing.
  for (const char* shape : {"l", "Square", "", "crop"}) {
    m = cropmarks(ART, {.shape = shape});
    EXPECT_TRUE(m.lines.empty() && m.marks.empty()) << shape;
  }
  // A single line is artwork too: its bounds have no height.
  m = cropmarks({from_wkt("LINESTRING (0 0, 10 0)")});
  expect_path(m.lines[2], {{15, 15}, {15, 5}, {25, 5}});
  EXPECT_THROW(cropmarks({}), std::invalid_argument);
}

// ---- number_spots -----------------------------------------------------------------------------

MATCHER_P4(SpotIs, i, x, y, anchor, "") {
  return std::get<long long>(arg.value) == i && std::abs(arg.x - x) < 1e-9 &&
         std::abs(arg.y - y) < 1e-9 && arg.anchor == anchor && !arg.angle;
}

const GeometryList ABC{geo::box(0, 0, 10, 10), geo::box(20, 30, 30, 40), geo::box(40, 0, 50, 10)};

TEST(NumberSpots, PlacesEachSpotBesideOrInsideItsPart) {
  EXPECT_THAT(number_spots(ABC, {.position = "left"}),
              ElementsAre(SpotIs(0, -3, 5, "r"), SpotIs(1, 17, 35, "r"), SpotIs(2, 37, 5, "r")));
  // Unknown positions, here "center" and "Inside", keep the initial spot at the centre of the
  // bounds. In a square the largest circle has the same centre, so "inside" gives equal numbers.
  struct Case {
    const char* position;
    double x, y;
    const char* anchor;
  } cases[] = {
      {"right", 13, 5, "l"}, {"top", 5, 13, "b"},   {"bottom", 5, -3, "t"},
      {"center", 5, 5, "c"}, {"Inside", 5, 5, "c"}, {"inside", 5, 5, "c"},
  };
  for (const Case& c : cases)
    EXPECT_THAT(number_spots(ABC, {.position = c.position})[0], SpotIs(0, c.x, c.y, c.anchor))
        << c.position;
  // A negative offset moves the spot into the part: top edge 40 - 1 = 39.
  EXPECT_THAT(number_spots(ABC, {.position = "top", .offset = -1})[1], SpotIs(1, 25, 39, "b"));
}

TEST(NumberSpots, InsideFindsTheLargestEmptyCircle) {
  // The larger member of a multi-polygon; the band of a ring, not its hole; a line's centre.
  const Geometry two = from_wkt(
      "MULTIPOLYGON (((0 0, 10 0, 10 10, 0 10, 0 0)), ((20 0, 120 0, 120 50, 20 50, 20 0)))");
  const Geometry ring = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                     {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}});
  const Geometry line = from_wkt("LINESTRING (0 0, 10 4)");
  std::vector<TextSpot> spots = number_spots({two, ring, line});
  ASSERT_EQ(spots.size(), 3u);
  // Containment is all that can be asked here: a 100 by 50 rectangle has many equally large
  // circles, and the search stops within a tolerance.
  EXPECT_TRUE(geo::contains(geo::box(20, 0, 120, 50), geo::point(spots[0].x, spots[0].y)));
  // The centre of the ring's bounds, (50, 50), lies in the hole, so falling back to it would fail
  // here.
  EXPECT_TRUE(geo::contains(ring, geo::point(spots[1].x, spots[1].y)));
  EXPECT_THAT(spots[2], SpotIs(2, 5, 2, "c"));
}

TEST(NumberSpots, InsideSpotsOfThinPartsCostTheirSizeNotTheirAspect) {
  // Long and thin both ways, one with a bulge the spot may go to, and a zigzag stroke whose
  // bounds' centre lies outside it: each spot lies inside its part.
  const Geometry zigzag =
      geo::buffer(geo::line_string({{0, 0}, {2500, 1}, {5000, 0}, {7500, 1}, {10000, 0}}), 0.01);
  // Each part's bounds exceed the aspect limit of 1000, so all go to pole_by_cells. Half their
  // narrow side is also below the tolerance (for the bulged part 5 against 20000 / 200 = 100), so
  // the search ends at its first square. The zigzag then keeps the starting point on its surface,
  // because the centre of its bounds, about (5000, 0.5), is outside the stroke.
  const GeometryList parts{
      geo::box(0, 0, 10000, 0.001),
      geo::box(0, 0, 1e12, 1e-3),
      geo::box(0, 0, 0.001, 10000),
      geo::unary_union(GeometryList{geo::box(0, 0, 20000, 0.5), geo::box(15000, 0, 15010, 10)}),
      zigzag,
  };
  const std::vector<TextSpot> spots = number_spots(parts);
  ASSERT_EQ(spots.size(), parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i)
    EXPECT_TRUE(geo::contains(parts[i], geo::point(spots[i].x, spots[i].y))) << i;
}

TEST(NumberSpots, RowsOrderQuantisesTheTopEdge) {
  auto order = [](const std::vector<TextSpot>& spots) {
    std::vector<long long> idx;
    for (const TextSpot& s : spots)
      idx.push_back(std::get<long long>(s.value));
    return idx;
  };
  // All heights are 10, so the tolerance is 5 and the tops 10, 40 and 10 fall in rows 2, 8 and 2.
  // Inverting reverses this finished order, left to right included.
  EXPECT_THAT(order(number_spots(ABC, {.order = "rows"})), ElementsAre(1, 0, 2));
  EXPECT_THAT(order(number_spots(ABC, {.order = "rows", .invert = true})), ElementsAre(2, 0, 1));
  EXPECT_THAT(order(number_spots(ABC, {.invert = true})), ElementsAre(2, 1, 0));
  // Tolerance 5: top edges 12.5 and 7.5 both round to row 2 (halves to even), so by left edge.
  EXPECT_THAT(order(number_spots({geo::box(50, 2.5, 60, 12.5), geo::box(0, -2.5, 10, 7.5)},
                                 {.order = "rows"})),
              ElementsAre(1, 0));
  // Heights 2, 4, 6 and 100: the upper middle height 6 gives tolerance 3, and tops 7 and 5
  // share row 2, so the order is by left edge (the lower middle, 4, would put 7 in row 4).
  const GeometryList mixed{geo::box(30, 5, 31, 7), geo::box(0, 1, 1, 5), geo::box(10, -1, 11, 5),
                           geo::box(20, -95, 21, 5)};
  EXPECT_THAT(order(number_spots(mixed, {.order = "rows"})), ElementsAre(1, 2, 3, 0));
  // Heights of 1 would give a tolerance of 0.5, but it is at least 1: tops 1.3 and 0.8 share
  // row 1 and go by left edge.
  EXPECT_THAT(order(number_spots({geo::box(10, 0.3, 11, 1.3), geo::box(0, -0.2, 1, 0.8)},
                                 {.order = "rows"})),
              ElementsAre(1, 0));
  // Empty parts get no spot; the others keep their indices.
  std::vector<TextSpot> spots = number_spots(
      {from_wkt("POLYGON EMPTY"), Geometry(), geo::box(0, 0, 2, 2)}, {.order = "rows"});
  // The value is the index in the input, 2, not the position among the spots returned.
  EXPECT_THAT(spots, ElementsAre(SpotIs(2, 1, 1, "c")));
  // Without any bounds there is no median height to read, so the row sort must be skipped.
  EXPECT_TRUE(number_spots({}, {.order = "rows"}).empty());
}

}  // namespace
}  // namespace kd_tools
