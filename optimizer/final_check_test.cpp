#include "optimizer/final_check.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "optimizer/collision.hpp"

namespace optimizer::detail {
namespace {

std::vector<Point> square(double side) {
  return {{0, 0}, {side, 0}, {side, side}, {0, side}};
}

std::vector<Point> circle(double r, int n) {
  std::vector<Point> out;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

Problem problem_of(const StripPackingInstance& inst, std::optional<double> gap = std::nullopt) {
  TaskPool pool(1);
  return make_problem(inst, {.min_items_separation = gap}, pool);
}

TEST(FinalCheck, PairsAtTheGapPassAndOverlapsFail) {
  // Two squares side by side, the second `apart` to the right of the first; far from the
  // origin, where rounding takes a visible share of the touch gap.
  struct Case {
    const char* name;
    std::optional<double> separation;
    double apart;  // in units of the gap
    bool fits;
  };
  const Case cases[] = {
      {"exactly at the touch gap", std::nullopt, 1.0, true},
      {"a rounding below the touch gap", std::nullopt, 0.999, true},
      {"overlapping", std::nullopt, -1e6, false},
      {"exactly at the separation", 2.0, 1.0, true},
      {"a rounding below the separation", 2.0, 1 - 1e-9, true},
      {"a visible step below the separation", 2.0, 0.999, false},
  };
  for (const double offset : {0.0, 5e4}) {
    const StripPackingInstance inst{"pair", 2 * offset + 100, {{"sq", square(10), 2, {{0}}}}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at offset " + std::to_string(offset));
      const Problem p = problem_of(inst, c.separation);
      const Layout layout{{0, {offset, offset}}, {0, {offset + 10 + c.apart * p.gap, offset}}};
      EXPECT_EQ(layout_fits(p, layout), c.fits);
    }
  }
}

TEST(FinalCheck, DetailedOutlinesAreJudgedByTheirOwnRings) {
  // Discs of 400 points: the collision tests work on coarser rings around them, which reach
  // out between the real ones when the discs are 0.01 apart in some directions.
  const StripPackingInstance inst{"discs", 400, {{"disc", circle(50, 400), 2, {{0}}}}};
  const Problem p = problem_of(inst);
  const Shape& s = p.types[0].shapes[0];
  ASSERT_LT(s.pts.size(), s.exact.size());
  const Point a{200, 200};
  int coarse_touch = 0;
  for (int deg = 0; deg < 360; ++deg) {
    const double t = deg * std::numbers::pi / 180;
    const Point apart{a.x + 100.01 * std::cos(t), a.y + 100.01 * std::sin(t)};
    const Point overlap{a.x + 99.9 * std::cos(t), a.y + 99.9 * std::sin(t)};
    if (collide(s, a, s, apart, p.gap)) ++coarse_touch;
    EXPECT_TRUE(layout_fits(p, {{0, a}, {0, apart}})) << deg;
    EXPECT_FALSE(layout_fits(p, {{0, a}, {0, overlap}})) << deg;
  }
  EXPECT_GT(coarse_touch, 0) << "the coarse rings never touch: the case shows nothing";
}

TEST(FinalCheck, PiecesPastTheStripFail) {
  const StripPackingInstance inst{"edge", 20, {{"sq", square(10), 1, {{0}}}}};
  const Problem p = problem_of(inst);
  EXPECT_TRUE(layout_fits(p, {{0, {0, 10}}}));
  EXPECT_FALSE(layout_fits(p, {{0, {0, 10.01}}}));
  EXPECT_FALSE(layout_fits(p, {{0, {-0.01, 0}}}));
}

}  // namespace
}  // namespace optimizer::detail
