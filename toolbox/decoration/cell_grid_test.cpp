#include "toolbox/decoration/cell_grid.hpp"

#include <cmath>
#include <limits>

#include "common/random.hpp"
#include "common/test_support.hpp"

namespace kd_tools {
namespace {

// Scattered points, some far out, against the plain search over all of them.
TEST(CellGrid, NearestFindsWhatASearchOverEveryItemFinds) {
  common::Random rnd(7);
  CellGrid<Coord> grid(2.5);
  std::vector<Coord> pts;
  for (int i = 0; i < 300; ++i) {
    Coord p{rnd.uniform(-40, 40), rnd.uniform(-20, 60)};
    if (i % 50 == 0) p.x += 500;  // a few lonely points many cells away
    pts.push_back(p);
    grid.add(p.x, p.y, p);
  }
  for (int q = 0; q < 500; ++q) {
    Coord at{rnd.uniform(-60, 560), rnd.uniform(-40, 80)};
    double plain = std::numeric_limits<double>::infinity();
    for (Coord p : pts)
      plain = std::min(plain, std::hypot(p.x - at.x, p.y - at.y));
    auto dist = [&](const Coord& p) { return std::hypot(p.x - at.x, p.y - at.y); };
    EXPECT_EQ(grid.nearest(at.x, at.y, std::numeric_limits<double>::infinity(), dist), plain);
    double capped = grid.nearest(at.x, at.y, 3.0, dist);
    if (plain <= 3.0)
      EXPECT_EQ(capped, plain);
    else
      EXPECT_GT(capped, 3.0);
  }
  EXPECT_TRUE(
      std::isinf(CellGrid<Coord>(1.0).nearest(0, 0, 5.0, [](const Coord&) { return 0.0; })));
}

}  // namespace
}  // namespace kd_tools
