#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "geometry/geometry.hpp"
#include "geometry/geos_handle.hpp"

namespace geo {
namespace {

// GEOS's own writer with the options to_wkt stands for; safe only well below 1e140.
std::string geos_wkt(const Geometry& g, int decimals) {
  GEOSContextHandle_t h = detail::ctx();
  GEOSWKTWriter* writer = GEOSWKTWriter_create_r(h);
  GEOSWKTWriter_setTrim_r(h, writer, 1);
  GEOSWKTWriter_setOutputDimension_r(h, writer, 2);
  if (decimals >= 0) GEOSWKTWriter_setRoundingPrecision_r(h, writer, decimals);
  char* text = GEOSWKTWriter_write_r(h, writer, detail::get(g));
  GEOSWKTWriter_destroy_r(h, writer);
  return detail::take_text(text, "geos_wkt");
}

class Shapes {
 public:
  explicit Shapes(unsigned seed) : rng_(seed) {}

  // A coordinate of any size from 1e-25 to 1e100, of either sign, some of them round numbers
  // and halves that put the rounding to the test.
  double coordinate() {
    const double v = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(rng_),
                                std::uniform_int_distribution<int>(-85, 330)(rng_));
    switch (std::uniform_int_distribution<int>(0, 4)(rng_)) {
      case 0:
        return std::round(v * 1000) / 1000;
      case 1:
        return std::round(v * 8) / 8 + 0.005;
      default:
        return v;
    }
  }
  Coords coords(std::size_t n) {
    Coords out;
    for (std::size_t i = 0; i < n; ++i)
      out.push_back({coordinate(), coordinate()});
    return out;
  }
  Coords ring() {
    Coords c = coords(3);
    c.push_back(c.front());
    return c;
  }
  Geometry polygon_() { return polygon(ring(), {ring()}); }
  Geometry any() {
    switch (std::uniform_int_distribution<int>(0, 7)(rng_)) {
      case 0:
        return point(coordinate(), coordinate());
      case 1:
        return line_string(coords(3));
      case 2:
        return linear_ring(ring());
      case 3:
        return polygon_();
      case 4:
        return multi_point(coords(3));
      case 5:
        return multi_line_string({line_string(coords(2)), empty(Kind::line_string)});
      case 6:
        return multi_polygon({polygon_(), empty(Kind::polygon)});
      default:
        return collection({point(1, 2), empty(Kind::point), polygon_(),
                           collection({line_string(coords(2))})});
    }
  }

 private:
  std::mt19937 rng_;
};

// Where GEOS's writer still works, the text is the one GEOS writes, to the character.
TEST(wkt, writes_what_geos_writes) {
  Shapes shapes(7);
  for (int i = 0; i < 3000; ++i) {
    const Geometry g = shapes.any();
    for (int decimals : {-1, 0, 1, 3, 16, 20})
      ASSERT_EQ(to_wkt(g, decimals), geos_wkt(g, decimals)) << "decimals " << decimals;
  }
  for (const Geometry& g :
       {empty(Kind::point), empty(Kind::linear_ring), empty(Kind::polygon),
        empty(Kind::multi_point), empty(Kind::geometry_collection),
        from_wkt("MULTIPOINT ((0 0), EMPTY)"), from_wkt("POINT (-0 0.5)"),
        from_wkt("POINT (0.25 2.5)"), from_wkt("POINT (1e-17 -1e-17)")})
    for (int decimals : {-1, 0, 1})
      EXPECT_EQ(to_wkt(g, decimals), geos_wkt(g, decimals)) << geos_wkt(g, -1);
}

// GEOS 3.11's writer overran a fixed buffer from about 1e140 on and ended the process. Huge
// coordinates are written in full and read back unchanged.
TEST(wkt, huge_coordinates_are_written_whole) {
  EXPECT_EQ(to_wkt(point(1e140, -2.5)), "POINT (1" + std::string(140, '0') + " -2.5)");
  EXPECT_EQ(to_wkt(point(-1e300, 1)), "POINT (-1" + std::string(300, '0') + " 1)");
  const double max = std::numeric_limits<double>::max();
  for (const Geometry& g :
       {point(1.2345e140, 3), line_string({{1e300, -1e300}, {-7.5e299, 2}}),
        polygon({{0, 0}, {max, 0}, {max, max}}), box(-max, -max, max, max)}) {
    const Geometry back = from_wkt(to_wkt(g));
    EXPECT_EQ(back.kind(), g.kind());
    EXPECT_EQ(back.bounds(), g.bounds()) << to_wkt(g);
  }
}

}  // namespace
}  // namespace geo
