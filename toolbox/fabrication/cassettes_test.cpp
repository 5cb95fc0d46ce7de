#include "toolbox/fabrication/cassettes.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"
#include "toolbox/fabrication/test_centres.hpp"

namespace kd_tools {
namespace {

using test::expect_centres;
using test::expect_path;

void expect_shell(const Geometry& poly, const geo::Coords& ring) {
  expect_path(poly.exterior_ring(), ring);
}

TEST(Cassette, MitreFlangesAndFoldsAroundTheFace) {
  const TrayPattern tray = cassette();
  ASSERT_EQ(tray.panels.size(), 5u);
  expect_shell(tray.panels[0], {{500, 0}, {500, 500}, {0, 500}, {0, 0}, {500, 0}});
  expect_shell(tray.panels[1], {{0, 0}, {500, 0}, {460, -40}, {40, -40}, {0, 0}});
  expect_shell(tray.panels[4], {{500, 0}, {500, 500}, {540, 460}, {540, 40}, {500, 0}});
  ASSERT_EQ(tray.folds.size(), 4u);
  expect_path(tray.folds[0], {{0, 0}, {500, 0}});
  expect_path(tray.folds[1], {{0, 500}, {500, 500}});
  expect_path(tray.folds[2], {{0, 0}, {0, 500}});
  expect_path(tray.folds[3], {{500, 0}, {500, 500}});

  // Given parts set the face; width and height no longer count. An empty list does not.
  const TrayPattern fitted =
      cassette(GeometryList{geo::box(10, 20, 110, 70)}, {.width = 1, .height = 1});
  EXPECT_EQ(fitted.panels[0].bounds(), (Bounds{10, 20, 110, 70}));
  EXPECT_EQ(cassette(GeometryList{}).panels[0].bounds(), (Bounds{0, 0, 500, 500}));
  // A zero depth keeps its zero-area flanges.
  const TrayPattern flat = cassette(std::nullopt, {.depth = 0});
  ASSERT_EQ(flat.panels.size(), 5u);
  EXPECT_EQ(flat.panels[1].area(), 0.0);
}

TEST(Cassette, GapAndTabCorners) {
  TrayPattern tray = cassette(std::nullopt, {.corner = "gap", .gap = 5});
  ASSERT_EQ(tray.panels.size(), 5u);
  EXPECT_EQ(tray.panels[1].bounds(), (Bounds{5, -40, 495, 0}));
  EXPECT_EQ(tray.panels[3].bounds(), (Bounds{-40, 5, 0, 495}));
  // A gap beyond half a side crosses the corners; the strip between them stays.
  tray = cassette(std::nullopt, {.corner = "gap", .gap = 300});
  expect_shell(tray.panels[1], {{200, -40}, {200, 0}, {300, 0}, {300, -40}, {200, -40}});

  tray = cassette(std::nullopt, {.corner = "tabs"});
  ASSERT_EQ(tray.panels.size(), 9u);
  EXPECT_EQ(tray.panels[1].bounds(), (Bounds{0, -40, 500, 0}));
  EXPECT_EQ(tray.panels[5].bounds(), (Bounds{-40, -20, 0, 0}));
  EXPECT_EQ(tray.panels[6].bounds(), (Bounds{500, -20, 540, 0}));
  EXPECT_EQ(tray.panels[8].bounds(), (Bounds{500, 500, 540, 520}));
  // Tabs never grow past the flange depth.
  tray = cassette(std::nullopt, {.corner = "anything", .tab = 90});
  EXPECT_EQ(tray.panels[7].bounds(), (Bounds{-40, 500, 0, 540}));
  EXPECT_EQ(tray.folds.size(), 4u);
}

TEST(Slot, StadiumAlongTheLongerSide) {
  const Geometry slot = _slot(0, 0, 25, 10);
  EXPECT_EQ(slot.bounds(), (Bounds{-12.5, -5, 12.5, 5}));
  const Geometry upright = _slot(3, 4, 10, 25);
  EXPECT_EQ(upright.bounds(), (Bounds{-2, -8.5, 8, 16.5}));
  const Geometry disc = _slot(0, 0, 8, 8);
  EXPECT_EQ(disc.exterior_ring().num_points(), 65u);
  EXPECT_EQ(disc.bounds(), (Bounds{-4, -4, 4, 4}));
  EXPECT_TRUE(_slot(0, 0, 0, 10).is_empty());
  EXPECT_TRUE(_slot(0, 0, 10, -1).is_empty());
}

TEST(CassettePro, DefaultsAndDepths) {
  CassetteBlank blank = cassette_pro();
  ASSERT_EQ(blank.outline.size(), 1u);
  EXPECT_EQ(blank.size, (std::array<double, 2>{580, 580}));
  // The side flanges keep the relief of 1 at both ends.
  EXPECT_NEAR(blank.outline[0].area(), 500 * 500 + 2 * 500 * 40 + 2 * 40 * 498, 1e-6);
  const geo::Coords shell = blank.outline[0].exterior_ring().coords();
  EXPECT_NE(std::find(shell.begin(), shell.end(), Coord{-40, 1}), shell.end());
  EXPECT_NE(std::find(shell.begin(), shell.end(), Coord{-40, 499}), shell.end());
  EXPECT_EQ(blank.folds.size(), 4u);
  EXPECT_TRUE(blank.holes.empty());

  blank = cassette_pro(std::nullopt, {.d1 = {0, 0, 0, 0}});
  EXPECT_NEAR(blank.outline[0].area(), 250000, 1e-6);
  EXPECT_EQ(blank.folds.size(), 4u);
  // A negative depth counts as no flange.
  blank = cassette_pro(std::nullopt, {.d1 = {-5, 40, 40, 40}});
  EXPECT_EQ(blank.outline[0].bounds(), (Bounds{0, -40, 540, 540}));

  blank = cassette_pro(std::nullopt, {.d2 = {10, 10, 10, 10}});
  ASSERT_EQ(blank.folds.size(), 8u);
  expect_path(blank.folds[4], {{11, -40}, {489, -40}});
  expect_path(blank.folds[6], {{-40, 12}, {-40, 488}});
  EXPECT_EQ(blank.size, (std::array<double, 2>{600, 600}));
  // A return whose first fold is missing is not built, yet its depth still sets the others
  // in.
  blank = cassette_pro(std::nullopt, {.d1 = {0, 40, 40, 40}, .d2 = {10, 0, 10, 0}});
  ASSERT_EQ(blank.folds.size(), 5u);
  expect_path(blank.folds[4], {{11, -40}, {499, -40}});

  // Face given as it is, mitre flanges without relief.
  blank = cassette_pro(Bounds{100, 100, 300, 200}, {.d1 = {10, 10, 10, 10}, .corner = "mitre"});
  EXPECT_NEAR(blank.outline[0].area(), 200 * 100 + 2 * 10 * 190 + 2 * 10 * 90, 1e-6);
}

TEST(CassettePro, TabsAtTheEndsOfTheSideFlanges) {
  CassetteBlank blank = cassette_pro(std::nullopt, {.corner = "tabs"});
  ASSERT_EQ(blank.folds.size(), 8u);
  expect_path(blank.folds[4], {{-39, 1}, {-1, 1}});
  expect_path(blank.folds[5], {{-39, 499}, {-1, 499}});
  expect_path(blank.folds[6], {{501, 1}, {539, 1}});
  // Four tabs of 38 x 21 join the outline.
  EXPECT_NEAR(blank.outline[0].area(), 329840 + 4 * 38 * 21, 1e-6);
  const geo::Coords shell = blank.outline[0].exterior_ring().coords();
  EXPECT_NE(std::find(shell.begin(), shell.end(), Coord{-39, -20}), shell.end());

  // No room for a tab: a tab length of 0, a relief as deep as the end flange, a side flange
  // no deeper than twice the relief.
  EXPECT_EQ(cassette_pro(std::nullopt, {.corner = "tabs", .tab = 0}).folds.size(), 4u);
  EXPECT_EQ(cassette_pro(std::nullopt, {.corner = "tabs", .gap = 40}).folds.size(), 4u);
  EXPECT_EQ(cassette_pro(std::nullopt, {.d1 = {2, 2, 40, 40}, .corner = "tabs"}).folds.size(), 4u);
}

TEST(CassettePro, HangingSlots) {
  CassetteBlank blank = cassette_pro(std::nullopt, {.hang = "top"});
  expect_centres(blank.holes, {{100, 520}, {400, 520}});
  EXPECT_EQ(blank.holes[0].bounds(), (Bounds{87.5, 515, 112.5, 525}));

  blank = cassette_pro(Bounds{0, 0, 1500, 500}, {.hang = "top"});
  expect_centres(blank.holes,
                 {{100, 520}, {100 + 1300.0 / 3, 520}, {100 + 2600.0 / 3, 520}, {1400, 520}});
  struct Case {
    double width;
    std::size_t slots;
  } spans[] = {{800, 3}, {799.9, 2}, {200, 1}, {150, 1}};
  for (const Case& c : spans)
    EXPECT_EQ(cassette_pro(Bounds{0, 0, c.width, 500}, {.hang = "top"}).holes.size(), c.slots)
        << c.width;
  expect_centres(cassette_pro(Bounds{0, 0, 200, 500}, {.hang = "top"}).holes, {{100, 520}});

  blank = cassette_pro(std::nullopt, {.hang = "bottom"});
  expect_centres(blank.holes, {{100, 520}, {400, 520}, {100, -20}, {400, -20}});
  // A top flange too shallow for its slots; the bottom one still gets them.
  blank = cassette_pro(std::nullopt, {.d1 = {40, 40, 40, 13}, .hang = "both"});
  expect_centres(blank.holes, {{100, -20}, {400, -20}});
  // Exactly hang_w + 4 deep is deep enough.
  EXPECT_EQ(cassette_pro(std::nullopt, {.d1 = {40, 40, 40, 14}, .hang = "top"}).holes.size(), 2u);
  EXPECT_TRUE(cassette_pro(std::nullopt, {.hang = "none"}).holes.empty());
  EXPECT_THROW(cassette_pro(Bounds{0, 0, 1e12, 500}, {.hang = "top"}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
