#include "geometry/crossings.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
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

TEST(self_crossings, stops_counting_past_the_limit) {
  EXPECT_EQ(self_crossings(star(501, 3), 1000), 1001u);  // 1002 crossings
  EXPECT_EQ(self_crossings(star(500, 3), 1000), 1000u);
  // Far past the limit: the answer comes at once, long before the 25 million crossings.
  EXPECT_EQ(self_crossings(star(5001, 2500), 1000), 1001u);
}

}  // namespace
}  // namespace geo
