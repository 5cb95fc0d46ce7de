#include "optimizer/patterns.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "optimizer/layout_check.hpp"

namespace optimizer::detail {
namespace {

const std::vector<double> QUARTERS{0, 90, 180, 270};
// Threads of every call here: as many as the test command gives each test.
constexpr int WORKERS = TWK_TEST_PROCESSORS;

std::vector<Point> arc_segment(double r_out, double r_in, double sweep, int steps) {
  std::vector<Point> out;
  for (int k = 0; k <= steps; ++k)
    out.push_back({r_out * std::cos(sweep * k / steps), r_out * std::sin(sweep * k / steps)});
  for (int k = steps; k >= 0; --k)
    out.push_back({r_in * std::cos(sweep * k / steps), r_in * std::sin(sweep * k / steps)});
  return out;
}

Problem problem_of(const StripPackingInstance& inst, const StripPackingConfig& cfg) {
  TaskPool pool(1);
  return make_problem(inst, cfg, pool);
}

TEST(Patterns, FirstLayoutOfManyCopiesRepeatsAPattern) {
  // With no search (and no deadline, which a slow build could miss), the shorter of the
  // bottom-left fill and the pattern comes back. The
  // fill leaves these near 73 % (triangles) and 55 % (arcs); pairs of triangles make squares
  // and arcs nest in leaning columns. Z-shaped parts lean too, and on a strip this high whole
  // leaning columns would leave two empty corners the size of the block (69 %): the block is
  // cut square instead.
  struct Case {
    const char* name;
    std::vector<Point> ring;
    double height;
    double least;
    int copies = 40;
  };
  const Case cases[] = {
      {"right triangles", {{0, 0}, {20, 0}, {0, 20}}, 60, 0.9},
      {"arc segments", arc_segment(40, 30, 1.2, 20), 120, 0.6},
      {"z-shapes",
       {{0, 0}, {20, 0}, {20, 8}, {30, 8}, {30, 16}, {10, 16}, {10, 8}, {0, 8}},
       200,
       0.74,
       60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StripPackingInstance inst{"copies", c.height, {{"x", c.ring, c.copies, QUARTERS}}};
    const StripPackingConfig cfg{.max_iterations = 0, .workers = WORKERS};
    const StripPackingSolution sol = inst.solve(cfg);
    EXPECT_TRUE(check::check_layout(inst, cfg, sol).ok());
    EXPECT_EQ(sol.placed_items.size(), static_cast<std::size_t>(c.copies));
    EXPECT_GT(sol.density, c.least);
  }
}

TEST(Patterns, LayoutsKeepEveryGuarantee) {
  // Types in many and in few copies, odd counts that leave a piece over from pairs, with and
  // without a separation: the columns, the pieces left over and the fill around them must pass
  // the independent check.
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> size(6, 20), unit(0, 1);
  for (const std::optional<double> gap : {std::optional<double>{}, std::optional<double>{1.5}}) {
    StripPackingInstance inst{"mixed", 90, {}};
    for (int t = 0; t < 5; ++t) {
      const double w = size(rng), h = size(rng), cut = 0.3 + 0.4 * unit(rng);
      std::vector<Point> ring =
          t % 2 == 0 ? std::vector<Point>{{0, 0},       {w, 0}, {w, h * cut}, {w * cut, h * cut},
                                          {w * cut, h}, {0, h}}
                     : arc_segment(w, w * cut, 0.5 + unit(rng), 12);
      inst.items.push_back({std::to_string(t), ring, t < 3 ? 9 + 4 * t : 2, QUARTERS});
    }
    const StripPackingConfig cfg{.min_items_separation = gap};
    const Problem p = problem_of(inst, cfg);
    ASSERT_TRUE(worth_patterns(p));
    const std::vector<Layout> layouts = pattern_layouts(p, WORKERS, std::nullopt, {});
    ASSERT_FALSE(layouts.empty());
    for (const Layout& layout : layouts) {
      const StripPackingSolution sol = to_solution(inst, p, layout);
      const check::Report rep = check::check_layout(inst, cfg, sol);
      EXPECT_TRUE(rep.ok()) << rep.summary();
      EXPECT_EQ(sol.placed_items.size(), p.pieces.size());
    }
  }
}

TEST(Patterns, RandomJobsGiveValidLayouts) {
  // Star-shaped parts of 3 to 22 points in 6 to 45 copies, one to three types, turned in
  // quarters or halves, on strips from just high enough to eight times that, with and without a
  // separation. Among them: a block whose moves to the right were too small to change its
  // position (it never stopped), and columns leaning left that started outside the strip.
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> u(0, 1);
  int tried = 0;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE(round);
    const int types = 1 + static_cast<int>(u(rng) * 3);
    StripPackingInstance inst{"random", 0, {}};
    double tallest = 0;
    for (int t = 0; t < types; ++t) {
      const int n = 3 + static_cast<int>(u(rng) * 20);
      const double sx = 5 + 60 * u(rng), sy = 5 + 60 * u(rng);
      std::vector<Point> ring;
      for (int k = 0; k < n; ++k) {
        const double a = 2 * std::numbers::pi * k / n, r = 0.3 + 0.7 * u(rng);
        ring.push_back({sx * r * std::cos(a), sy * r * std::sin(a)});
      }
      tallest = std::max(tallest, 2 * std::max(sx, sy));
      const std::vector<double> turns = u(rng) < 0.5 ? QUARTERS : std::vector<double>{0, 180};
      inst.items.push_back({std::to_string(t), ring, 6 + static_cast<int>(u(rng) * 40), turns});
    }
    inst.strip_height = tallest * (1.05 + 8 * u(rng));
    StripPackingConfig cfg{};
    if (u(rng) < 0.4) cfg.min_items_separation = 0.5 + 3 * u(rng);
    const Problem p = problem_of(inst, cfg);
    if (!worth_patterns(p)) continue;
    ++tried;
    // Every type of many copies fits the strip, so it has a lattice, and there is a layout.
    const std::vector<Layout> layouts = pattern_layouts(p, WORKERS, std::nullopt, {});
    EXPECT_FALSE(layouts.empty());
    for (const Layout& layout : layouts) {
      const StripPackingSolution sol = to_solution(inst, p, layout);
      const check::Report rep = check::check_layout(inst, cfg, sol);
      EXPECT_TRUE(rep.ok()) << rep.summary();
      EXPECT_EQ(sol.placed_items.size(), p.pieces.size());
    }
  }
  EXPECT_GE(tried, 20);
}

TEST(Patterns, OnlyJobsOfManyCopiesTryThem) {
  const std::vector<Point> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const StripPackingInstance few{
      "few", 50, {{"a", square, 3, QUARTERS}, {"b", square, 2, QUARTERS}}};
  const StripPackingInstance many{
      "many", 50, {{"a", square, 30, QUARTERS}, {"b", square, 2, QUARTERS}}};
  EXPECT_FALSE(worth_patterns(problem_of(few, {})));
  EXPECT_TRUE(worth_patterns(problem_of(many, {})));
}

}  // namespace
}  // namespace optimizer::detail
