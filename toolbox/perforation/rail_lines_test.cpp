#include "toolbox/perforation/rail_lines.hpp"

#include <cmath>
#include <stdexcept>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

// Every vertex of the line at height y.
void expect_level(const Geometry& line, double y) {
  for (Coord p : line.coords())
    EXPECT_NEAR(p.y, y, 1e-9) << geo::to_wkt(line);
}

TEST(VentLinesCover, StraightRailGivesTheBaseThenLeftAndRightAtEachPitch) {
  // A 10 × 10 box, the rail across its middle: far (corner to base line) is 5.
  const Geometry box = geo::box(0, 0, 10, 10);
  const Geometry rail = geo::line_string({{0, 5}, {10, 5}});
  struct Case {
    double pitch;
    std::size_t lines;
  } cases[] = {
      {20.0, 3},  // pitch above far: one offset each side
      {3.0, 5},   // n = int(5 / 3) + 1 = 2
      {2.5, 7},   // far an exact multiple: the last offsets at 3·2.5, beyond far
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pitch);
    const GeometryList lines = _vent_lines_cover(box, rail, c.pitch);
    ASSERT_EQ(lines.size(), c.lines);
    const double reach = std::hypot(10.0, 10.0) + 2 * c.pitch;
    test::expect_path(lines[0], {{-reach, 5}, {0, 5}, {10, 5}, {10 + reach, 5}});
    for (std::size_t i = 1; i < lines.size(); ++i) {
      const double k = static_cast<double>((i + 1) / 2);
      // Odd entries lie left of the rail's direction (+y here), even ones right.
      expect_level(lines[i], i % 2 == 1 ? 5 + k * c.pitch : 5 - k * c.pitch);
      EXPECT_NEAR(lines[i].length(), lines[0].length(), 1e-9);
    }
  }
}

TEST(VentLinesCover, EndsAreLengthenedAlongTheirOwnSegments) {
  const Geometry region = geo::box(0, 0, 30, 40);  // diagonal 50
  const double reach = 50 + 2 * 100.0;

  // A bent rail: S backwards along the first segment, E onwards along the last.
  const GeometryList bent =
      _vent_lines_cover(region, geo::line_string({{0, 0}, {3, 4}, {3, 10}}), 100);
  test::expect_path(bent[0],
                    {{-0.6 * reach, -0.8 * reach}, {0, 0}, {3, 4}, {3, 10}, {3, 10 + reach}});

  // Coinciding vertices at an end leave that end where it is.
  test::expect_path(_vent_lines_cover(region, geo::line_string({{1, 1}, {1, 1}, {5, 1}}), 100)[0],
                    {{1, 1}, {1, 1}, {1, 1}, {5, 1}, {5 + reach, 1}});
  test::expect_path(_vent_lines_cover(region, geo::line_string({{1, 1}, {5, 1}, {5, 1}}), 100)[0],
                    {{1 - reach, 1}, {1, 1}, {5, 1}, {5, 1}, {5, 1}});

  // A closed rail is opened at its shared vertex and lengthened along its first and last edges.
  const GeometryList ring =
      _vent_lines_cover(region, geo::linear_ring({{0, 0}, {10, 0}, {10, 10}, {0, 0}}), 100);
  const double s = reach / std::sqrt(2.0);
  test::expect_path(ring[0], {{-reach, 0}, {0, 0}, {10, 0}, {10, 10}, {0, 0}, {-s, -s}});
}

TEST(VentLinesCover, AFarRailStillReachesAcrossTheRegion) {
  // The rail lies 100 above a 10 × 10 box: far is the distance to the lower corners.
  const Geometry box = geo::box(0, 0, 10, 10);
  const GeometryList lines = _vent_lines_cover(box, geo::line_string({{0, 110}, {10, 110}}), 4);
  ASSERT_EQ(lines.size(), 1 + 2 * (110 / 4 + 1));
  std::size_t across = 0;
  for (const Geometry& line : lines)
    across += geo::intersects(line, box) ? 1 : 0;
  EXPECT_EQ(across, 3u);  // the right offsets 100 (on the top edge), 104 and 108 below the rail
  EXPECT_TRUE(geo::intersects(lines.back(), geo::box(-1000, -3, 1000, -1)));
}

TEST(VentLinesCover, RefusesWhatItCannotMeasure) {
  const Geometry box = geo::box(0, 0, 10, 10);
  const Geometry rail = geo::line_string({{0, 5}, {10, 5}});
  EXPECT_THROW_MSG(_vent_lines_cover(box, rail, 0.0), std::domain_error, "division by zero");
  EXPECT_THROW(_vent_lines_cover(box, rail, std::nan("")), std::invalid_argument);
  EXPECT_THROW_MSG(_vent_lines_cover(box, geo::point(1, 1), 5), std::invalid_argument,
                   "a rail needs at least two vertices, not 1");
  EXPECT_THROW_MSG(_vent_lines_cover(box, geo::line_string({{3, 3}, {3, 3}, {3, 3}}), 5),
                   std::invalid_argument,
                   "a rail needs a length above 0, not all its vertices on one point");
  EXPECT_THROW(_vent_lines_cover(box, geo::empty(geo::Kind::line_string), 5),
               std::invalid_argument);
  EXPECT_THROW(_vent_lines_cover(geo::empty(geo::Kind::polygon), rail, 5), std::invalid_argument);
  // Two offsets per pitch over far = 5 at 1e-5 would be a million lines and one more.
  EXPECT_THROW(_vent_lines_cover(box, rail, 1e-5), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
