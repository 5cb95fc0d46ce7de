#include "toolbox/fabrication/color_layers.hpp"

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

const Geometry A = geo::box(0, 0, 100, 100);
const Geometry B = geo::box(50, 50, 150, 150);

TEST(ColorLayers, OneLayerPerColourInOrderOfFirstUse) {
  const GeometryList parts{A, geo::box(200, 0, 210, 10), geo::box(300, 0, 320, 10)};
  const ColorLayers layers = color_layers(parts, {"c1", "c2", "c1"});
  EXPECT_EQ(layers.order, (std::vector<std::string>{"c1", "c2"}));
  EXPECT_EQ(layers.of, (std::vector<long long>{0, 1, 0}));
  ASSERT_EQ(layers.layers.size(), 2u);
  EXPECT_NEAR(layers.layers[0].area(), 10000 + 200, 1e-9);
  EXPECT_NEAR(layers.layers[1].area(), 100, 1e-9);

  // Every part needs its colour: a part without one would drop out unseen.
  EXPECT_THROW(color_layers(parts, {"c1", "c2"}), std::invalid_argument);
  EXPECT_THROW(color_layers(parts, {"c1", "c2", "c1", "c3"}), std::invalid_argument);
  EXPECT_TRUE(color_layers({}, {}).layers.empty());
}

TEST(SmartTrim, GapOverlapAndUnderlay) {
  struct Case {
    const char* what;
    SmartTrimOptions options;
    double lower_area;
  } cases[] = {
      {"a gap of 1 around the upper item", {}, 7399},
      {"an overlap of 1 under it", {.mode = "overlap"}, 7599},
      {"the sign of the offset does not count", {.offset = -1}, 7399},
      {"a mode in other letter case overlaps", {.mode = "Gap"}, 7599},
      {"unknown corner names give mitre", {.corner = "Round"}, 7399},
      {"bevel corners", {.corner = "bevel"}, 7399.5},
      {"underlay reaches under the upper item", {.mode = "underlay"}, 17500},
  };
  for (const Case& c : cases) {
    const SmartTrim trim = smart_trim({A, B}, c.options);
    ASSERT_EQ(trim.out.size(), 2u) << c.what;
    EXPECT_NEAR(trim.out[0].area(), c.lower_area, 1e-6) << c.what;
    EXPECT_TRUE(geo::equals(trim.out[1], B)) << c.what;
    EXPECT_EQ(trim.n, 1) << c.what;
  }
  // Round corners keep a little more of the lower item than the mitred cutter.
  const double round = smart_trim({A, B}, {.corner = "round"}).out[0].area();
  EXPECT_GT(round, 7399.2);
  EXPECT_LT(round, 7399.5);
}

TEST(SmartTrim, UnderlayCascadesDownTheStack) {
  SmartTrim trim =
      smart_trim({A, geo::box(80, 0, 180, 100), geo::box(170, 0, 270, 100)}, {.mode = "underlay"});
  EXPECT_TRUE(geo::equals(trim.out[0], geo::box(0, 0, 270, 100)));
  EXPECT_TRUE(geo::equals(trim.out[1], geo::box(80, 0, 270, 100)));
  EXPECT_EQ(trim.n, 2);

  // B does not reach A, but its extension under C does: A takes in B with it.
  trim = smart_trim({A, geo::box(150, 0, 250, 100), geo::box(90, 0, 160, 100)},
                    {.mode = "underlay"});
  EXPECT_TRUE(geo::equals(trim.out[0], geo::box(0, 0, 250, 100)));
  EXPECT_EQ(trim.n, 2);
}

TEST(SmartTrim, EdgeCases) {
  for (const char* mode : {"gap", "overlap", "underlay"}) {
    EXPECT_TRUE(smart_trim({}, {.mode = mode}).out.empty());
    const SmartTrim one = smart_trim({A}, {.mode = mode});
    EXPECT_TRUE(geo::equals(one.out.at(0), A));
    EXPECT_EQ(one.n, 0);
  }
  // Touching along an edge with no offset: nothing changes, nothing is counted.
  SmartTrim trim = smart_trim({A, geo::box(100, 0, 200, 100)}, {.offset = 0});
  EXPECT_EQ(trim.n, 0);
  EXPECT_TRUE(geo::equals(trim.out[0], A));
  // A lower item inside the grown upper one disappears where it stood.
  trim = smart_trim({geo::box(60, 60, 70, 70), B});
  EXPECT_TRUE(trim.out[0].is_empty());
  EXPECT_EQ(trim.n, 1);
  // A strip narrower than `thin` cuts nothing.
  const Geometry strip = geo::box(50, -10, 51, 110);
  EXPECT_EQ(smart_trim({A, strip}, {.offset = 0, .thin = 2}).n, 0);
  trim = smart_trim({A, strip}, {.offset = 0});
  EXPECT_EQ(trim.n, 1);
  EXPECT_EQ(trim.out[0].kind(), geo::Kind::multi_polygon);
  EXPECT_TRUE(geo::equals(_without_thin(strip, 0, geo::Join::mitre), strip));
  EXPECT_TRUE(_without_thin(strip, 2, geo::Join::mitre).is_empty());
}

TEST(SmartTrim, ColourLayersFirst) {
  const Geometry C = geo::box(0, 120, 40, 160);
  SmartTrim trim = smart_trim({A, B, C}, {.colors = std::vector<std::string>{"c1", "c2", "c1"}});
  ASSERT_EQ(trim.out.size(), 2u);
  EXPECT_NEAR(trim.out[0].area(), 7399 + 1600, 1e-6);
  EXPECT_EQ(trim.n, 1);
  // Present but empty is not the same as absent.
  EXPECT_TRUE(smart_trim({}, {.colors = std::vector<std::string>{}}).out.empty());
  EXPECT_THROW(smart_trim({A, B}, {.colors = std::vector<std::string>{}}), std::invalid_argument);
  EXPECT_THROW(smart_trim({A, B, C}, {.colors = std::vector<std::string>{"c1", "c2"}}),
               std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
