#include "engine/outline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace twk_core {
namespace {

geo::Geometry circle(double r, int segments) {
  geo::Coords pts;
  for (int k = 0; k < segments; ++k) {
    double a = 2 * std::numbers::pi * k / segments;
    pts.push_back({r + r * std::cos(a), r + r * std::sin(a)});
  }
  return geo::polygon(pts);
}

TEST(Outline, HolesAreFilled) {
  geo::Geometry part = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                    {{{25, 25}, {75, 25}, {75, 75}, {25, 75}}});
  geo::Geometry o = outline(part);
  EXPECT_EQ(o.kind(), geo::Kind::polygon);
  EXPECT_EQ(o.num_interior_rings(), 0u);
  EXPECT_DOUBLE_EQ(o.area(), 10000.0);
}

TEST(Outline, NoSimplificationKeepsEveryVertex) {
  geo::Geometry part = circle(50, 720);
  geo::Geometry o = outline(part, 0.0);
  EXPECT_EQ(o.exterior_ring().coords(), part.exterior_ring().coords());
}

TEST(Outline, SimplifiedCircleStillCoversThePart) {
  geo::Geometry part = circle(50, 720);
  geo::Geometry o = outline(part);
  EXPECT_LT(o.num_points(), part.num_points() / 4);
  EXPECT_TRUE(geo::covers(o, part));
  // Grown by the tolerance at most, not more.
  EXPECT_LT(o.area(), geo::buffer(part, 0.21).area());
}

TEST(Outline, KeepsASimplificationThatCutsInBarely) {
  // The middle vertex sits 0.005 mm proud of the edge: dropping it cuts in less than 0.01 mm.
  geo::Geometry part = geo::polygon({{0, 0}, {50, -0.005}, {100, 0}, {100, 100}, {0, 100}});
  geo::Geometry o = outline(part);
  EXPECT_TRUE(geo::equals(o, geo::box(0, 0, 100, 100)));
}

TEST(Outline, PocketClosedByGrowingIsFilled) {
  // A keyhole from the top edge: a 0.3 mm neck into a 5 × 5 pocket. The bump on the bottom edge
  // is dropped by simplifying, so the outline is grown, which closes the neck.
  geo::Geometry part = geo::polygon({{0, 0},
                                     {50, -0.1},
                                     {100, 0},
                                     {100, 100},
                                     {50.15, 100},
                                     {50.15, 90},
                                     {52.5, 90},
                                     {52.5, 85},
                                     {47.5, 85},
                                     {47.5, 90},
                                     {49.85, 90},
                                     {49.85, 100},
                                     {0, 100}});
  geo::Geometry o = outline(part);
  EXPECT_EQ(o.num_interior_rings(), 0u);
  EXPECT_TRUE(geo::covers(o, part));
  EXPECT_TRUE(geo::covers(o, geo::point(50, 87.5)));
  EXPECT_FALSE(geo::covers(part, geo::point(50, 87.5)));
}

TEST(Fits, RectanglesInEachMode) {
  const double L = 2990, W = 1490;
  struct Case {
    double w, h;
    std::string mode;
    bool fits;
  };
  for (const Case& c : std::vector<Case>{{1400, 2000, "90", true},
                                         {1400, 2000, "any", true},
                                         {1400, 2000, "180", false},
                                         {1400, 2000, "none", false},
                                         {3000, 1000, "none", false},
                                         {3000, 1000, "90", false},
                                         {3000, 1000, "any", false},
                                         {2990, 1490, "none", true}}) {
    SCOPED_TRACE(c.mode + " " + std::to_string(c.w) + " x " + std::to_string(c.h));
    EXPECT_EQ(_fits(geo::box(0, 0, c.w, c.h), L, W, ROTATIONS.at(c.mode)), c.fits);
  }
}

TEST(Fits, AQuarterTurnInTheListAllowsTheTurnedBox) {
  geo::Geometry tall = geo::box(0, 0, 1400, 2000);
  EXPECT_TRUE(_fits(tall, 2990, 1490, std::vector<double>{-90.0}));
  EXPECT_TRUE(_fits(tall, 2990, 1490, std::vector<double>{450.0}));
  EXPECT_FALSE(_fits(tall, 2990, 1490, std::vector<double>{45.0, 180.0}));
}

TEST(Fits, BoundsAreWidenedByAMillionth) {
  const double L = 2990, W = 1490;
  EXPECT_TRUE(_fits(geo::box(0, 0, L + 0.000001, 100), L, W, ROTATIONS.at("none")));
  EXPECT_FALSE(_fits(geo::box(0, 0, L + 0.00001, 100), L, W, ROTATIONS.at("none")));
  EXPECT_TRUE(_fits(geo::box(0, 0, 100, W + 0.000001), L, W, ROTATIONS.at("none")));
  EXPECT_FALSE(_fits(geo::box(0, 0, 100, W + 0.00001), L, W, ROTATIONS.at("none")));
}

TEST(Fits, RollHasNoLengthLimit) {
  EXPECT_TRUE(_fits(geo::box(0, 0, 50000, 1490), 0, 1490, ROTATIONS.at("none")));
  geo::Geometry tall = geo::box(0, 0, 1000, 5000);
  EXPECT_FALSE(_fits(tall, 0, 1490, ROTATIONS.at("none")));
  EXPECT_FALSE(_fits(tall, -1, 1490, ROTATIONS.at("180")));
  EXPECT_TRUE(_fits(tall, 0, 1490, ROTATIONS.at("90")));
  EXPECT_TRUE(_fits(tall, 0, 1490, ROTATIONS.at("any")));
}

TEST(Fits, AnyAngleUsesTheLeastAreaRectangle) {
  geo::Geometry strip = geo::rotate(geo::box(0, 0, 2500, 100), 45, {0, 0});
  EXPECT_TRUE(_fits(strip, 2990, 1490, ROTATIONS.at("any")));
  EXPECT_FALSE(_fits(strip, 2990, 1490, ROTATIONS.at("90")));

  // The longer side goes along the length only, never across.
  geo::Geometry shorter = geo::rotate(geo::box(0, 0, 1400, 100), 45, {0, 0});
  EXPECT_FALSE(_fits(shorter, 990, 1490, ROTATIONS.at("any")));
}

TEST(LeastLength, ShortestAllowedTurnThatFitsTheWidth) {
  const double inf = std::numeric_limits<double>::infinity();
  const geo::Geometry plate = geo::box(0, 0, 300, 200);
  const geo::Geometry diamond = geo::rotate(geo::box(0, 0, 100, 100), 45, {0, 0});
  struct Case {
    const char* name;
    const geo::Geometry& g;
    double W;
    std::string mode;
    double want;
  };
  for (const Case& c : std::vector<Case>{
           {"as drawn", plate, 250, "none", 300},
           {"turned is shorter", plate, 350, "90", 200},
           {"turned is too wide", plate, 250, "90", 300},
           {"half turn", plate, 350, "180", 300},
           {"fits nowhere", plate, 150, "90", inf},
           {"any angle: the least width", diamond, 1000, "any", 100},
           {"diamond as drawn", diamond, 1000, "none", 100 * std::sqrt(2.0)},
       }) {
    SCOPED_TRACE(c.name);
    const double got = least_length(c.g, c.W, ROTATIONS.at(c.mode));
    if (std::isinf(c.want))
      EXPECT_EQ(got, c.want);
    else
      EXPECT_NEAR(got, c.want, 1e-9);
  }
}

}  // namespace
}  // namespace twk_core
