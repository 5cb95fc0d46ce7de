#include "toolbox/perforation/vent_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "common/test_support.hpp"
#include "toolbox/perforation/image_field.hpp"

namespace kd_tools {
namespace {

const Geometry PANEL = geo::box(0, 0, 200, 120);
// A 100 × 100 square less its top-right 50 × 50 quarter.
const Geometry L_SHAPE = geo::polygon({{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}});

void expect_same(const VentHoles& a, const VentHoles& b) {
  ASSERT_EQ(a.holes.size(), b.holes.size());
  EXPECT_EQ(a.spots, b.spots);
  for (std::size_t i = 0; i < a.holes.size(); ++i)
    EXPECT_TRUE(geo::equals_exact(a.holes[i], b.holes[i], 0.0)) << i;
}

double least_x(const VentHoles& h) {
  double x = HUGE_VAL;
  for (const VentSpot& s : h.spots)
    x = std::min(x, s.x);
  return x;
}

TEST(VentPattern, NothingToPerforateGivesNothing) {
  const Geometry line = geo::line_string({{0, 0}, {100, 0}});
  for (const GeometryList& parts :
       {GeometryList{}, GeometryList{line, geo::point(5, 5)}, GeometryList{geo::box(0, 0, 20, 20)},
        GeometryList{Geometry()}}) {
    for (const char* layout : {"staggered", "flow lines", "cracks", "random"}) {
      const VentHoles h = vent_pattern(parts, {.layout = layout, .border = 10});
      EXPECT_TRUE(h.holes.empty()) << layout;
      EXPECT_TRUE(h.spots.empty()) << layout;
    }
  }
}

TEST(VentPattern, TheFittedLatticeStartsHalfAHoleInsideTheBorder) {
  struct Case {
    VentPatternOptions options;
    double first_x;  // least spot x: region's x0 + fit width / 2 + 0.01
  } cases[] = {
      {{.layout = "grid"}, 5.1 + 3 + 0.01},
      {{.layout = "grid", .border = 0}, 0 + 3 + 0.01},
      {{.layout = "grid", .border = -4}, 0 + 3 + 0.01},
      // The size is capped to the pitch less the web: (10 - 2 - 0.01) / 1.
      {{.layout = "grid", .size = 9}, 5.1 + 3.995 + 0.01},
      // A slot's fit width is its size, whatever the pitch (a slot no longer than wide is a
      // disc, which the first column holds whole).
      {{.shape = "Slot", .layout = "grid", .size = 9, .slot = 1}, 5.1 + 4.5 + 0.01},
      // A hexagon 1 across the flats is 2/√3 across its corners.
      {{.shape = "Hexagon", .layout = "grid", .size = 4}, 5.1 + 4 / std::sqrt(3.0) + 0.01},
      // Controls that turn holes widen the fit to the circumscribed circle of a square.
      {{.shape = "Square",
        .layout = "grid",
        .size = 4,
        .ctrls = {vent_ctrl(geo::point(-500, -500), {.rng = 1, .angle = 10})}},
       5.1 + 4 * std::sqrt(0.5) + 0.01},
      // A second shape widens it to its own extent; an unknown one is dropped.
      {{.shape = "Square", .layout = "grid", .size = 4, .shape2 = "Diamond"},
       5.1 + 4 * std::sqrt(0.5) + 0.01},
      {{.shape = "Square", .layout = "grid", .size = 4, .shape2 = "Blob"}, 5.1 + 2 + 0.01},
  };
  for (const auto& c : cases) {
    const VentHoles h = vent_pattern({PANEL}, c.options);
    ASSERT_FALSE(h.holes.empty());
    EXPECT_NEAR(least_x(h), c.first_x, 1e-9) << c.options.shape << " " << c.options.size;
  }
  // Without `even` the lattice is turned about the centroid and not fitted.
  const VentHoles loose = vent_pattern({PANEL}, {.layout = "grid", .even = false});
  EXPECT_NEAR(std::fmod(least_x(loose) - 100, 10.0), 0.0, 1e-9);
}

TEST(VentPattern, LatticesOnRegionsFarFromRectanglesSearchTheirPhase) {
  // A rectangle with a cut-out in its middle is near enough: it takes the fitted lattice.
  const Geometry framed = geo::polygon(geo::box(0, 0, 200, 120).exterior_ring(),
                                       {geo::box(80, 40, 120, 80).exterior_ring()});
  EXPECT_NEAR(least_x(vent_pattern({framed}, {.layout = "grid"})), 8.11, 1e-9);

  // The L shape takes the phase search: centres on the turned lattice about the centroid, moved
  // by quarter pitches, and never fewer holes than the unshifted lattice alone.
  const VentHoles searched = vent_pattern({L_SHAPE}, {.layout = "grid", .size = 4});
  const Coord c = geo::centroid(geo::buffer(L_SHAPE, -5.1, {.join = geo::Join::mitre})).xy();
  for (const VentSpot& s : searched.spots) {
    EXPECT_NEAR(std::remainder((s.x - c.x) / 2.5, 1.0), 0.0, 1e-9);
    EXPECT_NEAR(std::remainder((s.y - c.y) / 5.0, 1.0), 0.0, 1e-9);
  }
  const VentHoles plain = vent_pattern({L_SHAPE}, {.layout = "grid", .size = 4, .even = false});
  EXPECT_GE(searched.holes.size(), plain.holes.size());

  // "path" without a rail is "staggered", phase search included.
  for (const Geometry& g : {L_SHAPE, PANEL})
    expect_same(vent_pattern({g}, {.layout = "path"}), vent_pattern({g}, {.layout = "staggered"}));
}

TEST(VentPattern, PhasesOnHalvesWinTiesWithFivePercentMore) {
  std::vector<VentPhase> tried;
  auto holes = [&](std::size_t n) {
    VentHoles h;
    h.holes.assign(n, geo::point(static_cast<double>(tried.size()), 0));
    return h;
  };
  // 20 holes at (0, 0) score 21.0, as many as 21 at (0.25, 0): the first stays.
  const VentHoles best = _best_phase([&](VentPhase p) {
    tried.push_back(p);
    return holes(p.fx == 0.25 && p.fy == 0.0 ? 21 : p.fx == 0.0 && p.fy == 0.0 ? 20 : 3);
  });
  ASSERT_EQ(tried.size(), 16u);
  EXPECT_EQ(tried[1].fx, 0.25);
  EXPECT_EQ(tried[4].fy, 0.25);
  EXPECT_EQ(best.holes.size(), 20u);
  EXPECT_EQ(best.holes[0].xy().x, 1.0);

  // 22 holes beat them; an odd phase with 21 loses to a half one with 21.
  tried.clear();
  EXPECT_EQ(_best_phase([&](VentPhase p) {
              tried.push_back(p);
              return holes(p.fy == 0.75 && p.fx == 0.75 ? 22 : 20);
            }).holes.size(),
            22u);
  tried.clear();
  EXPECT_EQ(_best_phase([&](VentPhase p) {
              tried.push_back(p);
              return holes(p.fy == 0.25 || p.fy == 0.5 ? 21 : 0);
            })
                .holes[0]
                .xy()
                .x,
            9.0);  // (0, 0.5), the first half phase with 21
}

TEST(VentPattern, FlowLinesFollowTheRailAndNarrowWithTheField) {
  // Bands along level lines 10 apart, each as wide as the size.
  const VentHoles bands = vent_pattern({PANEL}, {.layout = "flow lines", .seed = 3});
  EXPECT_TRUE(bands.spots.empty());
  ASSERT_FALSE(bands.holes.empty());
  for (const Geometry& b : bands.holes) {
    const Bounds bb = b.bounds();
    EXPECT_NEAR(bb.y1 - bb.y0, 6.0, 1e-9);
    EXPECT_NEAR(std::remainder((bb.y0 + bb.y1) / 2 - 60, 10.0), 0.0, 1e-9);
  }
  expect_same(bands, vent_pattern({PANEL}, {.layout = "flow lines", .seed = 4}));
  // No room between the lines for a band.
  EXPECT_TRUE(vent_pattern({PANEL}, {.layout = "flow lines", .web = 10}).holes.empty());

  // A given rail is not turned; the generated one is.
  const Geometry rail = geo::line_string({{0, 0}, {200, 120}});
  expect_same(vent_pattern({PANEL}, {.layout = "flow lines", .angle = 30, .rail = rail}),
              vent_pattern({PANEL}, {.layout = "flow lines", .rail = rail}));
  const VentHoles turned = vent_pattern({PANEL}, {.layout = "flow lines", .angle = 90});
  for (const Geometry& b : turned.holes)
    EXPECT_NEAR(b.bounds().x1 - b.bounds().x0, 6.0, 1e-9);

  // Where the field makes a band narrower than min_size it pinches to nothing, by the next
  // station (2.5 on).
  const SizeField left_half = [](double x, double) { return x < 100 ? 1.0 : 0.05; };
  const VentHoles pinched = vent_pattern({PANEL}, {.layout = "flow lines", .image = left_half});
  ASSERT_EQ(pinched.holes.size(), bands.holes.size());
  for (const Geometry& b : pinched.holes)
    EXPECT_LT(b.bounds().x1, 103.0);
}

TEST(VentPattern, FlowLinesKnowFirstWhenNoBandCanReachMinSize) {
  // pitch - web = 0.1 - 2 leaves no room for a band of 0.5: nothing is laid at all (a
  // 1000 × 600 panel used to lay some 23,000 lines for nothing).
  const Geometry panel = geo::box(0, 0, 1000, 600);
  EXPECT_TRUE(vent_pattern({panel}, {.layout = "flow lines", .pitch = 0.1}).holes.empty());
  // Just wide enough: 10 - 9.5 = 0.5 is min_size itself, so bands are made.
  EXPECT_FALSE(vent_pattern({PANEL}, {.layout = "flow lines", .web = 9.5}).holes.empty());
  // A rail of length 0 is refused in the tool's words by both layouts that follow a rail.
  const Geometry dot = geo::line_string({{50, 50}, {50, 50}});
  for (const char* layout : {"flow lines", "path"})
    EXPECT_THROW_MSG(vent_pattern({PANEL}, {.layout = layout, .rail = dot}), std::invalid_argument,
                     "a rail needs a length above 0, not all its vertices on one point")
        << layout;
}

TEST(VentPattern, CracksShrinkCellsByHalfTheWebAndByTheField) {
  const VentHoles cells = vent_pattern({PANEL}, {.layout = "cracks", .pitch = 30});
  EXPECT_TRUE(cells.spots.empty());
  ASSERT_GT(cells.holes.size(), 10u);
  const Geometry region = geo::buffer(PANEL, -5.1, {.join = geo::Join::mitre});
  for (std::size_t i = 0; i < cells.holes.size(); ++i) {
    EXPECT_TRUE(geo::covers(region, cells.holes[i]));
    for (std::size_t j = i + 1; j < cells.holes.size(); ++j)
      EXPECT_GE(geo::distance(cells.holes[i], cells.holes[j]), 2.0 - 1e-9);
  }
  // A factor of 1 or more changes nothing; below it the openings shrink about their cells.
  const SizeField larger = [](double, double) { return 3.0; };
  expect_same(vent_pattern({PANEL}, {.layout = "cracks", .pitch = 30, .image = larger}), cells);
  const SizeField half = [](double, double) { return 0.5; };
  const VentHoles smaller = vent_pattern({PANEL}, {.layout = "cracks", .pitch = 30, .image = half});
  double big = 0, small = 0;
  for (const Geometry& g : cells.holes)
    big += g.area();
  for (const Geometry& g : smaller.holes)
    small += g.area();
  EXPECT_LT(small, big * 0.3);
  // Cells narrower than the web leave nothing.
  EXPECT_TRUE(vent_pattern({PANEL}, {.layout = "cracks", .pitch = 3, .web = 8}).holes.empty());
}

TEST(VentPattern, SizeFieldsMultiplyAndEqualCallsRepeat) {
  const SizeField half = [](double, double) { return 0.5; };
  const VentControls shrink = {
      vent_ctrl(geo::point(100, 60), {.size = 0.5, .rng = 30, .hard = true})};
  EXPECT_EQ(size_mult(shrink, half, 100, 70), 0.25);
  EXPECT_EQ(size_mult(shrink, {}, 100, 70), 0.5);
  EXPECT_EQ(size_mult({}, half, 0, 0), 0.5);
  const VentHoles h =
      vent_pattern({PANEL}, {.layout = "grid", .size = 4, .ctrls = shrink, .image = half});
  std::size_t near = 0;
  for (const VentSpot& s : h.spots) {
    const bool in_range = std::hypot(s.x - 100, s.y - 60) < 30;
    near += in_range;
    EXPECT_EQ(s.w, in_range ? 1.0 : 2.0);
  }
  EXPECT_GT(near, 0u);
  EXPECT_GT(h.spots.size(), near);

  const VentPatternOptions busy{
      .shape = "Hexagon",
      .layout = "random",
      .ctrls = {vent_ctrl(geo::point(50, 50), {.size = 0.6, .rng = 40, .angle = 20, .morph = 1}),
                vent_ctrl(geo::box(120, 0, 200, 40), {.spacing = 0.8})},
      .turn = "random",
      .seed = 11,
      .fit = "clip",
      .noise = 0.3,
      .dropout = 0.4,
      .shape2 = "Star"};
  const VentHoles a = vent_pattern({PANEL}, busy);
  EXPECT_GT(a.holes.size(), 50u);
  expect_same(a, vent_pattern({PANEL}, busy));
  VentPatternOptions other = busy;
  other.seed = 12;
  EXPECT_NE(vent_pattern({PANEL}, other).spots, a.spots);
}

TEST(VentPattern, TakesAnImageField) {
  // A picture black on its left half over the panel: smaller holes there.
  common::TempDir dir;
  {
    std::ofstream out(dir / "half.pgm", std::ios::binary);
    out << "P5\n4 1\n255\n" << '\0' << '\0' << '\xff' << '\xff';
  }
  const ImageField f = vent_image_field(dir / "half.pgm", {0, 0, 200, 120}, {.low = 0.5});
  const VentHoles h = vent_pattern({PANEL}, {.layout = "grid", .size = 4, .image = f});
  std::size_t dark = 0, light = 0;
  for (const VentSpot& s : h.spots) {
    if (s.x < 40) {
      ++dark;
      EXPECT_NEAR(s.w, 2.0, 1e-9);
    } else if (s.x > 160) {
      ++light;
      EXPECT_NEAR(s.w, 4.0, 1e-9);
    }
  }
  EXPECT_GT(dark, 0u);
  EXPECT_GT(light, 0u);
}

}  // namespace
}  // namespace kd_tools
