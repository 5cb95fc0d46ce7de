#include "toolbox/decoration/circle_fill.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <stdexcept>

#include "common/test_support.hpp"
#include "geometry/prepared.hpp"

namespace kd_tools {
namespace {

using geo::box;

std::set<double> diameters(const std::vector<Disc>& placed) {
  std::set<double> out;
  for (const Disc& c : placed)
    out.insert(2.0 * c.r);
  return out;
}

TEST(FillCircles, DiametersRunInEqualStepsFromTheLargest) {
  struct Case {
    FillCirclesOptions options;
    std::set<double> sizes;
  } cases[] = {
      {{}, {5.0, 1.0}},
      {{.steps = 3}, {5.0, 3.0, 1.0}},
      {{.steps = 2.9}, {5.0, 1.0}},
      {{.steps = 0}, {5.0}},
      {{.steps = -4}, {5.0}},
      {{.min_size = 6.0, .max_size = 2.0}, {6.0, 2.0}},
      {{.min_size = 3.0, .max_size = 3.0, .steps = 5}, {3.0}},
      {{.min_size = 0.0, .max_size = 1.0}, {1.0, 1.0 - (1.0 - 0.01)}},
  };
  const GeometryList square{box(0, 0, 30, 30)};
  for (auto c : cases) {
    c.options.centers = true;
    std::vector<Disc> placed = fill_circles(square, c.options).centers;
    EXPECT_EQ(diameters(placed), c.sizes) << c.options.steps << " " << c.options.min_size;
  }
}

// Every pair keeps the gap between edges, every circle keeps it from the outline (less the
// facetting of the shrunk outline), larger circles come first.
TEST(FillCircles, CirclesKeepTheGapFromEachOtherAndTheOutline) {
  const Geometry ring = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                     {{{30, 30}, {70, 30}, {70, 70}, {30, 70}}});
  for (bool shuffled : {false, true}) {
    SCOPED_TRACE(shuffled ? "always_random" : "largest first");
    FilledCircles f = fill_circles({ring}, {.always_random = shuffled, .centers = true});
    const std::vector<Disc>& c = f.centers;
    ASSERT_GT(c.size(), 100u);
    EXPECT_TRUE(f.circles.empty());
    const geo::PreparedGeometry outline(geo::boundary(ring));
    bool small_before_large = false;
    for (std::size_t i = 0; i < c.size(); ++i) {
      EXPECT_GE(outline.distance(geo::point(c[i].x, c[i].y)), c[i].r + 1.0 - 1e-3) << i;
      if (i > 0 && c[i].r > c[i - 1].r) small_before_large = true;
      for (std::size_t j = 0; j < i; ++j)
        EXPECT_GE(std::hypot(c[i].x - c[j].x, c[i].y - c[j].y), c[i].r + c[j].r + 1.0) << i;
    }
    EXPECT_EQ(small_before_large, shuffled);
  }
}

TEST(FillCircles, CirclesExactlyAGapApartBothStay) {
  // At 2^52 the draws fall on whole millimetres, so 1 mm circles with a 1 mm gap can stand
  // exactly 2 mm apart.
  const double o = 4503599627370496.0;
  const std::vector<Disc> c =
      fill_circles({box(o, o, o + 20, o + 20)},
                   {.min_size = 1, .max_size = 1, .gap = 1, .ignore_edges = true, .centers = true})
          .centers;
  double closest = INFINITY;
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      closest = std::min(closest, std::hypot(c[i].x - c[j].x, c[i].y - c[j].y));
  EXPECT_EQ(closest, 2.0);
}

TEST(FillCircles, IgnoringEdgesLetsCirclesCrossTheOutline) {
  const Geometry sq = box(0, 0, 40, 40);
  std::vector<Disc> c = fill_circles({sq}, {.ignore_edges = true, .centers = true}).centers;
  const geo::PreparedGeometry inside(sq);
  bool crosses = false;
  for (const Disc& d : c) {
    EXPECT_TRUE(inside.contains(Coord{d.x, d.y}));
    crosses |= d.x < d.r || d.y < d.r || d.x > 40 - d.r || d.y > 40 - d.r;
  }
  EXPECT_TRUE(crosses);
}

TEST(FillCircles, CountsSeedsAndPolygons) {
  const GeometryList square{box(0, 0, 30, 30)};
  FilledCircles one = fill_circles(square, {.max_count = 1});
  ASSERT_EQ(one.circles.size(), 1u);
  EXPECT_TRUE(one.centers.empty());
  EXPECT_NEAR(one.circles[0].area(), std::numbers::pi * 2.5 * 2.5, 0.02);
  EXPECT_EQ(one.circles[0].exterior_ring().num_points(), 97u);
  EXPECT_TRUE(fill_circles(square, {.max_count = 0}).circles.empty());

  auto run = [&](long long seed) { return fill_circles(square, {.seed = seed, .centers = true}); };
  EXPECT_EQ(run(1).centers, run(1).centers);
  EXPECT_NE(run(1).centers, run(2).centers);

  // A strip narrower than the largest circle and two gaps takes only the small ones.
  std::vector<Disc> strip = fill_circles({box(0, 0, 60, 6)}, {.centers = true}).centers;
  EXPECT_EQ(diameters(strip), (std::set<double>{1.0}));

  EXPECT_TRUE(fill_circles({geo::line_string({{0, 0}, {9, 9}})}).circles.empty());
  EXPECT_TRUE(fill_circles({}).circles.empty());
}

TEST(FillCircles, AGapThatCancelsTheLargestDiameterIsADivisionError) {
  EXPECT_THROW(fill_circles({box(0, 0, 30, 30)}, {.gap = -5.0, .ignore_edges = true}),
               std::domain_error);
  // Nothing is tested when nothing may be placed.
  EXPECT_TRUE(fill_circles({box(0, 0, 30, 30)}, {.gap = -5.0, .max_count = 0}).circles.empty());
}

TEST(FillCircles, NoDiameterDrawsCandidatesOnceMaxCountCirclesStand) {
  // A million diameters cost nothing more than the first, which places the one circle.
  const FilledCircles one = fill_circles({box(0, 0, 100, 100)}, {.steps = 1e6, .max_count = 1});
  ASSERT_EQ(one.circles.size(), 1u);
  EXPECT_NEAR(one.circles[0].bounds().x1 - one.circles[0].bounds().x0, 5.0, 1e-9);
}

}  // namespace
}  // namespace kd_tools
