/*
 * Checks grow_simplify on rings that are hard to coarsen: a circle, a wavy disc, a comb with
 * narrow slots and a wound band. Each ring is built by a generator, passed through clean_ring and
 * simplified, then both versions become geometry polygons so that coverage can be measured
 * independently of the optimizer. A second test checks that the call gives nothing once its time
 * is up or a stop is requested.
 */
#include "optimizer/simplify.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "geometry/geometry.hpp"
#include "optimizer/shape.hpp"

namespace optimizer::detail {
namespace {

constexpr double PI = std::numbers::pi;

// The angle only increases, so the ring runs counter-clockwise, and it can't cross itself while
// `rad` stays positive: wavy(20000, 300, 30, 12) keeps it above 300 - 30 - 3 = 267.
std::vector<Point> wavy(int n, double r, double amplitude, int waves) {
  std::vector<Point> out;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * PI * k / n;
    const double rad = r + amplitude * std::sin(waves * a) + 0.1 * amplitude * std::sin(173 * a);
    out.push_back({rad * std::cos(a), rad * std::sin(a)});
  }
  return out;
}

// A comb: teeth 2 wide with slots 0.05 wide between them, each tooth's tip a fine arc.
std::vector<Point> comb(int teeth) {
  std::vector<Point> out{{0, 0}, {teeth * 2.05, 0}};
  for (int t = teeth - 1; t >= 0; --t) {
    const double x0 = t * 2.05, x1 = x0 + 2;
    out.push_back({x1, 10});
    for (int k = 1; k < 40; ++k) {
      const double a = PI * k / 40;
      out.push_back({x0 + 1 + std::cos(a), 10 + std::sin(a)});
    }
    out.push_back({x0, 10});
    // The slot's floor ends at the next tooth's right side: for t = 1 it runs from x = 2.05 to
    // 2.00, which is x1 of tooth 0.
    if (t > 0) out.push_back({x0, 1}), out.push_back({x0 - 0.05, 1});
  }
  return out;
}

// A band wound three times round a centre, 1 wide, with gaps of 0.1 between the turns.
std::vector<Point> spiral(int n) {
  std::vector<Point> outer, inner;
  for (int k = 0; k <= n; ++k) {
    const double a = 6 * PI * k / n, r = 2 + 1.1 * a / (2 * PI);
    outer.push_back({(r + 1) * std::cos(a), (r + 1) * std::sin(a)});
    inner.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<Point> out(outer.begin(), outer.end());
  // The inner side is added backwards, so the two sides join at the band's ends into one ring.
  out.insert(out.end(), inner.rbegin(), inner.rend());
  return out;
}

geo::Geometry polygon_of(const std::vector<Point>& ring) {
  geo::Coords coords;
  for (const Point& p : ring)
    coords.push_back({p.x, p.y});
  // The polygon's ring must end on its first point; `ring` must not be empty.
  coords.push_back(coords.front());
  return geo::polygon(coords);
}

TEST(GrowSimplify, DetailedRingsBecomeCoarseRingsThatCoverThem) {
  struct Case {
    const char* name;
    std::vector<Point> ring;
  };
  const Case cases[] = {
      {"fine circle", wavy(3000, 50, 0, 1)},
      {"wavy disc", wavy(20000, 300, 30, 12)},
      {"comb with narrow slots", comb(30)},
      {"wound band", spiral(4000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Point> ring = clean_ring(c.ring, c.name);
    const double area = signed_area(ring);
    const std::optional<std::vector<Point>> coarse = grow_simplify(ring, 48, 1e-5 * area);
    ASSERT_TRUE(coarse.has_value());
    EXPECT_LE(coarse->size(), 48u);
    const geo::Geometry fine = polygon_of(ring), grown = polygon_of(*coarse);
    ASSERT_TRUE(fine.is_valid()) << fine.validity_reason();
    EXPECT_TRUE(grown.is_valid()) << grown.validity_reason();
    // Corners are computed in floating point: old points may lie a rounding outside.
    double farthest = 0;
    for (const Point& p : ring)
      farthest = std::max(farthest, geo::distance(geo::point(p.x, p.y), grown));
    EXPECT_LT(farthest, 1e-9);
    // The distances above cover only the ring's points; this also catches an edge of the coarse
    // ring cutting into the fine one between them.
    EXPECT_LT(geo::difference(fine, grown).area(), 1e-12 * area);
    const Box a = bounds(ring), b = bounds(*coarse);
    EXPECT_GE(b.x0, a.x0);
    EXPECT_GE(b.y0, a.y0);
    EXPECT_LE(b.x1, a.x1);
    EXPECT_LE(b.y1, a.y1);
  }
}

TEST(GrowSimplify, GivesUpAtTheDeadlineOrAStop) {
  const std::vector<Point> ring = wavy(20000, 300, 30, 12);
  EXPECT_FALSE(grow_simplify(ring, 48, 1.0, std::chrono::steady_clock::now()).has_value());
  std::stop_source stop;
  stop.request_stop();
  // With no deadline set, only the stop request can end this call early.
  EXPECT_FALSE(grow_simplify(ring, 48, 1.0, std::nullopt, stop.get_token()).has_value());
}

}  // namespace
}  // namespace optimizer::detail
