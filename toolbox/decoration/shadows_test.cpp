#include "toolbox/decoration/shadows.hpp"

#include <cmath>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::box;

TEST(CastShadow, WallShadowExtrudesTheLettersClearOfThem) {
  const Geometry letter = box(0, 0, 20, 30);
  CastShadow s = cast_shadow({letter});
  ASSERT_EQ(s.shadow.size(), 1u);
  EXPECT_TRUE(s.outline.empty());
  // The extrusion of a 20 x 30 box by (10, 10), less the box grown by 1 mm: 28 copies 10/28
  // apart, whose union leaves a notch of step² / 2 between neighbours along each of the two
  // slanted sides of the sweep. Of each side's 28 notches the first two lie within the 1 mm
  // relief and the third reaches out of it by 3·step - 1.
  const Geometry swept = geo::convex_hull(geo::union_(letter, geo::translate(letter, 10, 10)));
  const Geometry expected = geo::difference(swept, geo::buffer(letter, 1.0));
  const double step = 10.0 / 28;
  EXPECT_NEAR(geo::difference(expected, s.shadow[0]).area(),
              2 * (25 * step * step / 2 + (3 * step - 1) * (3 * step - 1) / 2), 0.01);
  EXPECT_NEAR(geo::difference(s.shadow[0], expected).area(), 0.0, 0.1);
  EXPECT_NEAR(geo::distance(s.shadow[0], letter), 1.0, 2e-3);  // less the round corners' facets

  // No extrusion: the shadow is the letters themselves, all taken out by the relief.
  EXPECT_TRUE(cast_shadow({letter}, {.dx = 0, .dy = 0}).shadow.empty());
  // Without relief the shadow touches the letters.
  EXPECT_NEAR(geo::distance(cast_shadow({letter}, {.relief = 0}).shadow[0], letter), 0.0, 1e-9);
  // A short extrusion still uses two copies.
  EXPECT_EQ(cast_shadow({letter}, {.dx = 0.3, .dy = 0, .relief = 0}).shadow.size(), 1u);
}

TEST(CastShadow, FloorShadowLaysTheLettersBackFromTheirBaseLine) {
  // A thin upright bar 100 high on the base line y = 50: its top lands 70.71 to the right and
  // 70.71 above the base line.
  const Geometry bar = box(0, 50, 1, 150);
  CastShadow s = cast_shadow({bar}, {.mode = "floor", .relief = 0});
  ASSERT_EQ(s.shadow.size(), 1u);
  Bounds b = s.shadow[0].bounds();
  EXPECT_NEAR(b.x1, 1 + 100 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(b.y1, 50 + 100 * std::sqrt(0.5), 1e-9);
  EXPECT_NEAR(b.y0, 50, 1e-9);
  // Moving the letters moves the shadow with them.
  CastShadow moved = cast_shadow({geo::translate(bar, 30, -20)}, {.mode = "floor", .relief = 0});
  EXPECT_NEAR(geo::sym_difference(geo::translate(s.shadow[0], 30, -20), moved.shadow[0]).area(), 0,
              1e-6);
  // Flat at 0 degrees, the letters themselves at 90 degrees: nothing is left.
  EXPECT_TRUE(cast_shadow({bar}, {.mode = "floor", .angle = 0}).shadow.empty());
  EXPECT_TRUE(cast_shadow({bar}, {.mode = "floor", .angle = 90}).shadow.empty());
  // A negative depth lays it down below the base line.
  EXPECT_NEAR(cast_shadow({bar}, {.mode = "floor", .depth = -50}).shadow[0].bounds().y0,
              50 - 50 * std::sqrt(0.5), 1e-9);
}

TEST(CastShadow, OutlineSurroundsLettersAndShadowWithoutHoles) {
  // An "O": its counter is a hole in the union, but not in the outline.
  const Geometry o = geo::polygon({{0, 0}, {30, 0}, {30, 40}, {0, 40}},
                                  {{{10, 10}, {20, 10}, {20, 30}, {10, 30}}});
  CastShadow s = cast_shadow({o}, {.outline = 2.0});
  ASSERT_EQ(s.outline.size(), 1u);
  EXPECT_EQ(s.outline[0].num_interior_rings(), 0u);
  EXPECT_TRUE(geo::covers(s.outline[0], o));
  EXPECT_TRUE(geo::covers(s.outline[0], s.shadow[0]));
  // A shadow that vanishes still gets its outline.
  CastShadow flat = cast_shadow({o}, {.dx = 0, .dy = 0, .outline = 1.0});
  EXPECT_TRUE(flat.shadow.empty());
  EXPECT_EQ(flat.outline.size(), 1u);
}

TEST(CastShadow, NoLettersGiveNothing) {
  for (const GeometryList& parts :
       {GeometryList{}, GeometryList{geo::line_string({{0, 0}, {5, 5}}), geo::point(1, 1)}}) {
    CastShadow s = cast_shadow(parts, {.outline = 3});
    EXPECT_TRUE(s.shadow.empty());
    EXPECT_TRUE(s.outline.empty());
  }
}

}  // namespace
}  // namespace kd_tools
