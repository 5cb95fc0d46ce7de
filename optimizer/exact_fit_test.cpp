#include <gtest/gtest.h>

#include <algorithm>

#include "optimizer/layout_check.hpp"
#include "optimizer/optimizer.hpp"

namespace optimizer {
namespace {

// A 120 by 80 panel cut into six parts: straight and kinked cuts, one concave part, and a cut
// that ends on another (the corner at (90, 29) is filled by two parts).
const std::vector<std::vector<Point>> PANEL{
    {{0, 0}, {50, 0}, {40, 30}, {0, 45}},
    {{50, 0}, {90, 0}, {90, 29}, {70, 25}, {40, 30}},
    {{90, 0}, {120, 0}, {120, 35}, {90, 29}},
    {{0, 45}, {40, 30}, {70, 25}, {45, 55}, {30, 80}, {0, 80}},
    {{70, 25}, {120, 35}, {120, 60}, {45, 55}},
    {{45, 55}, {120, 60}, {120, 80}, {30, 80}},
};

// The parts in another order, each drawn at its own origin and, where turns are allowed, given
// turned by `turn` degrees, as a drawing would give them.
StripPackingInstance panel_job(const std::vector<double>& orientations, double turn) {
  StripPackingInstance inst{"panel", 80, {}};
  for (const std::size_t k : {3u, 0u, 5u, 2u, 4u, 1u}) {
    std::vector<Point> ring;
    for (const Point& p : PANEL[k])
      ring.push_back(rotate(p, turn));
    double x0 = 1e300, y0 = 1e300;
    for (const Point& p : ring) {
      x0 = std::min(x0, p.x);
      y0 = std::min(y0, p.y);
    }
    for (Point& p : ring)
      p = {p.x - x0 + 7, p.y - y0 - 3};
    inst.items.push_back({"p" + std::to_string(k), ring, 1, orientations});
  }
  return inst;
}

TEST(exact_fit, parts_of_a_cut_panel_fill_the_strip_in_the_first_layout) {
  struct Case {
    std::vector<double> orientations;
    double turn;
  };
  for (const Case& c : {Case{{0}, 0}, Case{{0, 90, 180, 270}, 90}, Case{{0, 180}, 180}}) {
    const StripPackingInstance inst = panel_job(c.orientations, c.turn);
    const StripPackingConfig cfg{
        .total_computation_time = 0, .seed = 1, .workers = TWK_TEST_PROCESSORS};
    const StripPackingSolution sol = inst.solve(cfg);
    ASSERT_EQ(sol.placed_items.size(), PANEL.size());
    const check::Report rep = check::check_layout(inst, cfg, sol);
    EXPECT_TRUE(rep.ok()) << rep.summary();
    EXPECT_GT(sol.density, 0.99999) << "turned by " << c.turn;
    EXPECT_LT(sol.width, 120 + 1e-5) << "turned by " << c.turn;
  }
}

}  // namespace
}  // namespace optimizer
