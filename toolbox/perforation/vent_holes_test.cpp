#include "toolbox/perforation/vent_holes.hpp"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <thread>
#include <vector>

#include "common/test_support.hpp"
#include "toolbox/perforation/vent_pattern.hpp"

namespace kd_tools {
namespace {

constexpr double PI = std::numbers::pi;

TEST(VentHole, EachShapeMeasuresItsSizeAsNamed) {
  const double w = 6.0;
  const double s3 = std::sqrt(3.0);
  struct Case {
    const char* shape;
    double ang;
    double width, height;  // of the bounds
    std::size_t coords;    // of the exterior ring, closing point included
  } cases[] = {
      {"Circle", 0, w, w, 129},         // diameter, 32 segments per quarter
      {"Slot", 0, 2.5 * w, w, 67},      // width w, length 2.5·w, 16 per quarter on each cap
      {"Slot", 90, w, 2.5 * w, 67},     // turned about its centre
      {"Rounded square", 0, w, w, 37},  // side, corners of 8 segments
      {"Square", 0, w, w, 5},           // side, edges along the axes
      {"Diamond", 0, w * std::sqrt(2.0), w * std::sqrt(2.0), 5},  // corners on the axes
      {"Hexagon", 0, 2 * w / s3, w, 7},   // across the flats, flats top and bottom
      {"Triangle", 0, w, w * s3 / 2, 4},  // side, a corner up
      {"Star", 0, w * std::cos(PI / 10), w / 2 * (1 + std::cos(PI / 5)), 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.shape) + " at " + std::to_string(c.ang));
    const Geometry hole = _vent_hole(c.shape, 10, 20, w, c.ang);
    const Bounds b = hole.bounds();
    EXPECT_NEAR(b.x1 - b.x0, c.width, 1e-9);
    EXPECT_NEAR(b.y1 - b.y0, c.height, 1e-9);
    EXPECT_EQ(hole.exterior_ring().num_points(), c.coords);
    EXPECT_TRUE(hole.is_valid());
    if (std::string_view(c.shape) != "Triangle" && std::string_view(c.shape) != "Star") {
      EXPECT_NEAR((b.x0 + b.x1) / 2, 10.0, 1e-9);
      EXPECT_NEAR((b.y0 + b.y1) / 2, 20.0, 1e-9);
    }
  }
  // The star's top tip and the triangle's top corner point straight up from the centre.
  EXPECT_NEAR(_vent_hole("Star", 10, 20, w, 0).bounds().y1, 20 + w / 2, 1e-9);
  EXPECT_NEAR(_vent_hole("Triangle", 10, 20, w, 0).bounds().y1, 20 + w / s3, 1e-9);
}

TEST(VentHole, NamesAndAnglesThatGiveTheSameHole) {
  const Geometry star = _vent_hole("Star", 1, 2, 5, 17);
  for (const char* name : {"", "star", "Octagon", "circle"})
    EXPECT_TRUE(geo::equals_exact(_vent_hole(name, 1, 2, 5, 17), star, 0.0)) << '"' << name << '"';

  EXPECT_TRUE(
      geo::equals_exact(_vent_hole("Square", 1, 2, 5, 45), _vent_hole("Diamond", 1, 2, 5, 0), 0.0));
  EXPECT_TRUE(
      geo::equals_exact(_vent_hole("Circle", 1, 2, 5, 33), _vent_hole("Circle", 1, 2, 5, 0), 0.0));

  // A slot no longer than wide is a disc of diameter w (the caps' segment count).
  for (double slot : {1.0, 0.5, -3.0}) {
    const Geometry disc = _vent_hole("Slot", 0, 0, 4, 30, slot);
    for (Coord v : disc.exterior_ring().coords())
      EXPECT_NEAR(std::hypot(v.x, v.y), 2.0, 1e-9);
    EXPECT_EQ(disc.exterior_ring().num_points(), 65u);
  }
}

TEST(VentProfile, RadiiOfTheUnitHoleAlongEvenRays) {
  const auto square = _vent_profile("Square");
  ASSERT_EQ(square->size(), 120u);
  EXPECT_NEAR((*square)[0], 0.5, 1e-12);
  EXPECT_NEAR((*square)[15], std::sqrt(0.5), 1e-9);  // the 45° ray meets the corner
  EXPECT_NEAR((*square)[30], 0.5, 1e-12);

  for (double r : *_vent_profile("Circle"))
    EXPECT_NEAR(r, 0.5, 1e-3);

  // Rays are 5 long: a slot 12 times its width is cut off along its axis.
  const auto long_slot = _vent_profile("Slot", 12.0, 8);
  ASSERT_EQ(long_slot->size(), 8u);
  EXPECT_NEAR((*long_slot)[0], 5.0, 1e-12);
  EXPECT_NEAR((*long_slot)[2], 0.5, 1e-12);
  EXPECT_NEAR((*long_slot)[4], 5.0, 1e-12);

  // The star's tip points up (ray 30 of 120), an inner corner lies on ray 42 (126°).
  const auto star = _vent_profile("Star");
  EXPECT_NEAR((*star)[30], 0.5, 1e-12);
  EXPECT_NEAR((*star)[42], 0.5 * 0.45, 1e-9);
}

TEST(VentProfile, KeysRoundTheSlotAndRefuseNaN) {
  const std::size_t before = detail::VENT_PROFILES.size();
  const auto first = _vent_profile("Slot", 3.25);
  EXPECT_EQ(_vent_profile("Slot", 3.2504), first);  // the very same stored list
  EXPECT_NE(_vent_profile("Slot", 3.2506), first);
  EXPECT_EQ(detail::VENT_PROFILES.size(), before + 2);
  EXPECT_EQ(_vent_profile("Slot", 2.5004), _vent_profile("Slot", 2.5));
  const std::size_t after = detail::VENT_PROFILES.size();
  EXPECT_THROW(_vent_profile("Slot", std::nan("")), std::invalid_argument);
  EXPECT_THROW(_vent_profile("Slot", 2.5, MAX_ITEMS + 1), std::invalid_argument);
  EXPECT_EQ(detail::VENT_PROFILES.size(), after);
}

TEST(VentProfile, ThreadsMakingNewProfilesAndMorphingAgree) {
  // Every thread asks for the same new keys in its own order and morphs with them.
  std::vector<std::vector<VentProfileCache::Profile>> seen(8);
  std::vector<std::vector<Geometry>> morphs(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < VENT_SHAPES.size(); ++i) {
        const std::string_view shape = VENT_SHAPES[(i + t) % VENT_SHAPES.size()];
        seen[t].push_back(_vent_profile(shape, 4.75));
        morphs[t].push_back(_vent_morph(shape, "Triangle", 0.4, 1, 1, 3, 10, 4.75));
      }
    });
  }
  for (auto& th : threads)
    th.join();
  for (std::size_t t = 1; t < seen.size(); ++t) {
    for (std::size_t i = 0; i < VENT_SHAPES.size(); ++i) {
      const std::size_t j = (i + t) % VENT_SHAPES.size();  // same shape in thread 0's order
      EXPECT_EQ(seen[t][i], seen[0][j]);
      EXPECT_TRUE(geo::equals_exact(morphs[t][i], morphs[0][j], 0.0));
    }
  }
}

TEST(VentMorph, PlainHolesNearTheEndsAndRayBlendsBetween) {
  EXPECT_TRUE(geo::equals_exact(_vent_morph("Circle", "Square", 0.01, 3, 4, 5, 20),
                                _vent_hole("Circle", 3, 4, 5, 20), 0.0));
  EXPECT_TRUE(geo::equals_exact(_vent_morph("Circle", "Square", 0.99, 3, 4, 5, 20),
                                _vent_hole("Square", 3, 4, 5, 20), 0.0));

  // A shape blended with itself is the polygon through its 120 ray points.
  const Geometry same = _vent_morph("Square", "Square", 0.5, 3, 4, 10, 0);
  EXPECT_EQ(same.exterior_ring().num_points(), 121u);
  EXPECT_NEAR(same.area(), 100.0, 1e-9);  // the corners lie on rays 15, 45, 75 and 105

  // Half way between a circle and a square, turned by 30°: along the hole's own 45° the radius
  // is the mean of 0.5 and √0.5, times w.
  const Geometry half = _vent_morph("Circle", "Square", 0.5, 0, 0, 10, 30);
  const double a = (30 + 45) * PI / 180;
  const double r = 10 * (0.5 * 0.5 * std::cos(PI / 128) + 0.5 * std::sqrt(0.5));
  const Geometry ray = geo::line_string({{0, 0}, {20 * std::cos(a), 20 * std::sin(a)}});
  EXPECT_NEAR(geo::intersection(ray, half).length(), r, 0.01);
  EXPECT_TRUE(half.is_valid());
}

}  // namespace
}  // namespace kd_tools
