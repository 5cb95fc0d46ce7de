#include "toolbox/perforation/support.hpp"

#include <cmath>
#include <stdexcept>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

TEST(LineWalk, FindsThePointsGeosInterpolationFinds) {
  // Segments of odd lengths, one of length 0 and a ring, walked past both ends.
  const GeometryList lines = {
      geo::line_string({{0, 0}, {3, 4}, {3, 4}, {10.5, 4}, {10.5, -7.25}}),
      geo::buffer(geo::point(1, 2), 3.3).exterior_ring(),
      geo::line_string({{2, 2}, {2, 2}}),
  };
  for (const Geometry& line : lines) {
    SCOPED_TRACE(geo::to_wkt(line, 3));
    const LineWalk walk(line);
    const double len = line.length();
    for (double d :
         {-1.0, 0.0, 1e-12, 0.05, 2.5, 5.0, 5.0 + 1e-13, len / 3, len - 1e-9, len, len + 2}) {
      const Coord want = geo::interpolate(line, std::max(0.0, d)).xy();
      const Coord got = walk.at(d);
      EXPECT_NEAR(got.x, want.x, 1e-12) << d;
      EXPECT_NEAR(got.y, want.y, 1e-12) << d;
    }
  }
  EXPECT_THROW(LineWalk(geo::empty(geo::Kind::line_string)), std::invalid_argument);
  // The heading looks 0.05 either way, held within the ends.
  const LineWalk corner(geo::line_string({{0, 0}, {1, 0}, {1, 1}}));
  EXPECT_NEAR(corner.heading(0.0, 2.0), 0.0, 1e-12);
  EXPECT_NEAR(corner.heading(1.0, 2.0), std::atan2(0.05, 0.05), 1e-12);
  EXPECT_NEAR(corner.heading(2.0, 2.0), std::atan2(1.0, 0.0), 1e-12);
}

}  // namespace
}  // namespace kd_tools
