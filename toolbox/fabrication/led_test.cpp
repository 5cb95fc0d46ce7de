#include "toolbox/fabrication/led.hpp"

#include <cmath>

#include "common/test_support.hpp"
#include "toolbox/fabrication/test_centres.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::centres;

// The distances between consecutive footprints, the last back to the first when `closed`.
std::vector<double> gaps(const GeometryList& discs, bool closed) {
  const std::vector<Coord> c = centres(discs);
  std::vector<double> out;
  for (std::size_t i = 0; i + 1 < c.size(); ++i)
    out.push_back(_dist(c[i], c[i + 1]));
  if (closed && !c.empty()) out.push_back(_dist(c.back(), c.front()));
  return out;
}

void expect_all_near(const std::vector<double>& values, double expected) {
  for (std::size_t i = 0; i < values.size(); ++i)
    EXPECT_NEAR(values[i], expected, 1e-6) << i;
}

const Geometry SQUARE = from_wkt("LINESTRING (0 0, 100 0, 100 100, 0 100, 0 0)");

TEST(PlaceBySides, AModuleOnEveryCornerAndEvenSides) {
  GeometryList d = _place_by_sides(SQUARE, 30, 5);
  ASSERT_EQ(d.size(), 16u);
  expect_all_near(gaps(d, true), 25);
  EXPECT_NEAR(d[0].bounds().x1, 5, 1e-9);
  // Starts at the first corner in coordinate order, also when the ring starts mid-side.
  d = _place_by_sides(from_wkt("LINESTRING (50 0, 100 0, 100 100, 0 100, 0 0, 50 0)"), 30, 5);
  ASSERT_EQ(d.size(), 16u);
  EXPECT_NEAR(centres(d)[0].x, 100, 1e-9);

  struct Case {
    const char* wkt;
    double pitch;
    std::size_t count;
  } cases[] = {
      {"LINESTRING (0 0, 100 0)", 30, 5},                       // 4 on the side + the end
      {"LINESTRING (0 0, 90 0)", 30, 4},                        // 90 / 30 is 3 exactly
      {"LINESTRING (0 0, 170 0, 170 70, 0 70, 0 0)", 40, 14},   // 5 + 2 + 5 + 2
      {"LINESTRING (0 0, 100 0, 100 100, 0 100, 0 0)", -1, 4},  // one per corner
      {"LINESTRING (0 0, 50 0, 100 0)", -1, 2},                 // the two ends
      {"LINESTRING EMPTY", 30, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(_place_by_sides(from_wkt(c.wkt), c.pitch, 5).size(), c.count) << c.wkt;
  EXPECT_TRUE(_place_by_sides(SQUARE, 30, 0)[0].is_empty());
  // A turn of exactly the threshold is no corner: at 90 degrees the square has none and its
  // 400 mm are spaced as a ring, 13 modules.
  EXPECT_EQ(_place_by_sides(SQUARE, 30, 5, 90.0).size(), 13u);
}

TEST(PlaceBySides, LinesWithoutCornersAndAPitchOfZero) {
  // A circle has no corner: its modules are spaced over the whole ring from its first point.
  const Geometry circle =
      geo::line_string(geo::buffer(geo::point(0, 0), 100).exterior_ring().coords());
  const GeometryList d = _place_by_sides(circle, 30, 5);
  EXPECT_EQ(d.size(), static_cast<std::size_t>(std::lround(circle.length() / 30)));
  EXPECT_NEAR(centres(d)[0].x, circle.coords()[0].x, 1e-9);
  EXPECT_TRUE(_place_by_sides(circle, 0, 5).empty());

  EXPECT_THROW(_place_by_sides(from_wkt("LINESTRING (0 0, 100 0)"), 0, 5), std::domain_error);
  EXPECT_THROW(_place_by_sides(SQUARE, 0, 5), std::domain_error);
  EXPECT_THROW(_place_by_sides(from_wkt("LINESTRING (0 0, 1e7 0)"), 1, 5), std::invalid_argument);

  // L / spacing = 2.5 rounds to 2: two modules on a closed line, three on an open one.
  const Geometry line = from_wkt("LINESTRING (0 0, 75 0)");
  EXPECT_EQ(_place_along(line, 30, 5, true).size(), 2u);
  EXPECT_EQ(_place_along(line, 30, 5, false).size(), 3u);
  EXPECT_TRUE(_place_along(line, 0, 5, false).empty());
  EXPECT_TRUE(_place_along(from_wkt("LINESTRING (1 1, 1 1)"), 30, 5, false).empty());
}

TEST(Led, ContourGuidesInsideAndOutside) {
  const GeometryList sign{geo::box(0, 0, 200, 100)};
  LedLayout layout = led(sign);
  ASSERT_EQ(layout.guides.size(), 1u);
  EXPECT_EQ(layout.guides[0].bounds(), (Bounds{15, 15, 185, 85}));
  EXPECT_EQ(layout.guides[0].num_points(), 5u);
  ASSERT_EQ(layout.diodes.size(), 14u);
  std::vector<double> g = gaps(layout.diodes, true);
  for (double gap : g)
    EXPECT_TRUE(std::abs(gap - 34) < 1e-6 || std::abs(gap - 35) < 1e-6) << gap;

  layout = led({geo::box(0, 0, 300, 200)}, {.rows = 2});
  ASSERT_EQ(layout.guides.size(), 2u);
  EXPECT_EQ(layout.guides[1].bounds(), (Bounds{55, 55, 245, 145}));

  layout = led(sign, {.first_margin = 0, .direction = "both"});
  ASSERT_EQ(layout.guides.size(), 2u);
  EXPECT_TRUE(geo::equals(layout.guides[0], layout.guides[1]));

  layout = led(sign, {.direction = "outside"});
  EXPECT_EQ(layout.guides[0].bounds(), (Bounds{-15, -15, 215, 115}));
  EXPECT_EQ(layout.guides[0].num_points(), 5u);
  // Round joins leave no corner: the modules are spread evenly over the whole ring from its
  // first point.
  for (const char* corner : {"round", "Mitre"}) {
    layout = led(sign, {.direction = "outside", .corner = corner});
    const Geometry& guide = layout.guides.at(0);
    EXPECT_GT(guide.num_points(), 5u) << corner;
    EXPECT_EQ(layout.diodes.size(), static_cast<std::size_t>(std::lround(guide.length() / 40)));
    EXPECT_NEAR(centres(layout.diodes)[0].x, guide.coords()[0].x, 1e-9);
  }

  // A hole gives a guide around it too; a shape narrower than two margins gives none.
  const Geometry holed = geo::polygon({{0, 0}, {200, 0}, {200, 200}, {0, 200}},
                                      {{{80, 80}, {80, 120}, {120, 120}, {120, 80}}});
  layout = led({holed});
  ASSERT_EQ(layout.guides.size(), 2u);
  EXPECT_EQ(layout.guides[1].bounds(), (Bounds{65, 65, 135, 135}));
  EXPECT_TRUE(led({geo::box(0, 0, 25, 100)}).guides.empty());
  // Lines give an outward band only; an offset that cannot be made is passed over.
  layout = led({from_wkt("LINESTRING (0 0, 100 0)")}, {.direction = "both"});
  ASSERT_EQ(layout.guides.size(), 1u);
  EXPECT_TRUE(led(sign, {.first_margin = INFINITY}).guides.empty());
  EXPECT_TRUE(led({}).guides.empty());
}

TEST(Led, OutlinesCopiesAndSpacing) {
  const GeometryList sign{geo::box(0, 0, 200, 100)};
  LedLayout layout = led(sign, {.method = "outline"});
  ASSERT_EQ(layout.guides.size(), 1u);
  EXPECT_EQ(layout.guides[0].bounds(), (Bounds{0, 0, 200, 100}));
  EXPECT_TRUE(led({from_wkt("LINESTRING (0 0, 100 0)")}, {.method = "outline"}).guides.empty());

  layout = led(sign, {.method = "parallel"});
  ASSERT_EQ(layout.guides.size(), 2u);
  EXPECT_EQ(layout.guides[1].bounds(), (Bounds{0, 40, 200, 140}));
  EXPECT_EQ(led(sign, {.method = "parallel", .copies = 0}).guides.size(), 1u);
  EXPECT_EQ(led(sign, {.method = "parallel", .copies = 3.9}).guides.size(), 3u);
  EXPECT_THROW(led(sign, {.method = "parallel", .copies = 2e6}), std::invalid_argument);

  // Without the module added the pitch is the spacing itself: 6 + 3 per side pair.
  layout = led(sign, {.add_module_to_spacing = false});
  EXPECT_EQ(layout.diodes.size(), 2u * (6 + 3));
  layout = led(sign, {.rows = 2, .add_module_to_spacing = false});
  EXPECT_EQ(layout.guides[1].bounds(), (Bounds{45, 45, 155, 55}));
  // A pitch of 0 fails on the first guide with a corner.
  EXPECT_THROW(led(sign, {.spacing = -10}), std::domain_error);
  EXPECT_THROW(led({geo::box(0, 0, 1e7, 100)}, {.spacing = 1}), std::invalid_argument);
}

TEST(Led, CountsGuidesAndFootprintsBeforeMakingThem) {
  const Geometry sign = geo::box(0, 0, 200, 100);
  // A million copies of one ring are a million guides, within the cap, but 16 million
  // footprints: refused before the first copy is made.
  EXPECT_THROW_MSG(led({sign}, {.method = "parallel", .copies = 1e6}), std::invalid_argument,
                   "led footprints: 16000000 entries is more than 1000000");
  // Twelve rings of 100,000 copies are 1.2 million guides.
  EXPECT_THROW_MSG(led(GeometryList(12, sign), {.method = "parallel", .copies = 1e5}),
                   std::invalid_argument, "led guides: 1200000 entries is more than 1000000");
  // Rows that grow a part give a guide each: 2 × 600,000 of them.
  EXPECT_THROW_MSG(led({sign, sign}, {.rows = 6e5, .direction = "outside"}),
                   std::invalid_argument, "led guides: 1200000 entries is more than 1000000");
  // Rows inside stop at the first that leaves nothing of the part: only the first of a
  // million fits (the second would be 55 mm in).
  const LedLayout deep = led({sign}, {.rows = 1e6});
  EXPECT_EQ(deep.guides.size(), 1u);
  EXPECT_EQ(deep.diodes.size(), 14u);
}

}  // namespace
}  // namespace kd_tools
