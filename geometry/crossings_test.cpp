#include "geometry/crossings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>

namespace geo {
namespace {

// The star polygon {n/m}: n points on a circle, each joined to the m-th next. It crosses itself
// n · (m − 1) times.
Coords star(int n, int m) {
  Coords out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * ((i * m) % n) / n;
    out.push_back({100 * std::cos(a), 100 * std::sin(a)});
  }
  return out;
}

// A comb whose teeth run side by side: sides close together that never meet.
Coords comb(int teeth) {
  Coords out;
  for (int i = 0; i < teeth; ++i)
    out.insert(out.end(), {{2.0 * i, 0}, {2.0 * i, 100}, {2.0 * i + 1, 100}, {2.0 * i + 1, 0}});
  out.insert(out.end(), {{2.0 * teeth, 0}, {2.0 * teeth, -1}, {0, -1}});
  return out;
}

TEST(self_crossings, counts_the_pairs_of_segments_that_meet_and_tells_crossing_from_touching) {
  struct Case {
    std::string name;
    Coords ring;
    std::size_t crossings;  // segments that meet
    bool crosses;           // two of them cross (touching is meeting, not crossing)
  };
  const Case cases[] = {
      {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, false},
      {"square closed, with repeated points",
       {{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 10}, {0, 0}},
       0,
       false},
      {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 1, true},
      {"pentagram", star(5, 2), 5, true},
      {"star 7/3", star(7, 3), 14, true},
      // A vertex on a side: both segments at the vertex meet that side.
      {"touching itself", {{0, 0}, {10, 0}, {10, 10}, {5, 0.0}, {0, 10}}, 2, false},
      // A side running along another: it overlaps it, and both its neighbours end on it.
      {"doubling back",
       {{0, 0}, {10, 0}, {10, 5}, {2, 5}, {2, 0}, {8, 0}, {8, -5}, {0, -5}},
       3,
       false},
      {"a comb of 50 long teeth", comb(50), 0, false},
      {"fewer than four points", {{0, 0}, {10, 0}, {0, 0}}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(self_crossings(c.ring, 1000), c.crossings);
    EXPECT_EQ(crosses_itself(c.ring), c.crosses);
  }
}

// Every pair of segments compared, on whole-number coordinates where products are exact: the
// answer of both functions the slow way.
struct Pairs {
  std::size_t meet = 0;
  bool cross = false;
};

Pairs every_pair(const std::vector<std::array<std::int64_t, 2>>& ring) {
  std::vector<std::array<std::int64_t, 2>> pts;
  for (const auto& p : ring)
    if (pts.empty() || p != pts.back()) pts.push_back(p);
  while (pts.size() > 1 && pts.back() == pts.front())
    pts.pop_back();
  const std::size_t n = pts.size();
  Pairs out;
  if (n < 4) return out;
  auto turn = [](auto a, auto b, auto c) {
    const std::int64_t t = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    return (t > 0) - (t < 0);
  };
  auto on = [](auto a, auto b, auto c) {
    return std::min(a[0], b[0]) <= c[0] && c[0] <= std::max(a[0], b[0]) &&
           std::min(a[1], b[1]) <= c[1] && c[1] <= std::max(a[1], b[1]);
  };
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      const auto a = pts[i], b = pts[(i + 1) % n], c = pts[j], d = pts[(j + 1) % n];
      const int d1 = turn(a, b, c), d2 = turn(a, b, d), d3 = turn(c, d, a), d4 = turn(c, d, b);
      const bool crossing = d1 * d2 < 0 && d3 * d4 < 0;
      const bool touching = (d1 == 0 && on(a, b, c)) || (d2 == 0 && on(a, b, d)) ||
                            (d3 == 0 && on(c, d, a)) || (d4 == 0 && on(c, d, b));
      out.meet += crossing || touching;
      out.cross = out.cross || crossing;
    }
  return out;
}

// Random rings on a coarse grid (points in line, on each other's sides, repeated, sides
// overlapping) and on a fine one (many crossings), placed where the coordinates are large or
// small so that only exact signs tell which side a point is on.
TEST(self_crossings, agrees_with_comparing_every_pair_of_segments) {
  std::mt19937_64 rng(7);
  struct Place {
    double scale, offset;
  };
  const Place places[] = {
      {1, 0}, {std::ldexp(1.0, -40), 0}, {1, std::ldexp(1.0, 30)}, {std::ldexp(1.0, 600), 0}};
  for (int round = 0; round < 3000; ++round) {
    const std::int64_t grid = round % 3 == 0 ? 1000 : round % 3 == 1 ? 6 : 2;
    std::uniform_int_distribution<std::int64_t> coord(0, grid);
    std::vector<std::array<std::int64_t, 2>> ring(4 + round % 37);
    for (auto& p : ring)
      p = {coord(rng), coord(rng)};
    const Pairs expected = every_pair(ring);
    const Place& place = places[round % 4];
    Coords coords;
    for (const auto& p : ring)
      coords.push_back({static_cast<double>(p[0]) * place.scale + place.offset,
                        static_cast<double>(p[1]) * place.scale + place.offset});
    SCOPED_TRACE("round " + std::to_string(round));
    ASSERT_EQ(self_crossings(coords, 100000), expected.meet);
    ASSERT_EQ(crosses_itself(coords), expected.cross);
    ASSERT_EQ(self_crossings(coords, 3), std::min<std::size_t>(expected.meet, 4));
  }
}

TEST(self_crossings, stops_counting_past_the_limit) {
  EXPECT_EQ(self_crossings(star(501, 3), 1000), 1001u);  // 1002 crossings
  EXPECT_EQ(self_crossings(star(500, 3), 1000), 1000u);
  // Far past the limit: the answer comes at once, long before the 25 million crossings.
  EXPECT_EQ(self_crossings(star(5001, 2500), 1000), 1001u);
  EXPECT_TRUE(crosses_itself_too_often(star(501, 3)));
  EXPECT_FALSE(crosses_itself_too_often(star(500, 3)));
}

}  // namespace
}  // namespace geo
