#include "toolbox/fabrication/return_strips.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using test::expect_path;

// The rectangle x0 … x1 × 0 … 50 stored from its lower right corner upward.
Geometry rect(double x1) {
  return geo::polygon({{x1, 0}, {x1, 50}, {0, 50}, {0, 0}});
}

ToolReport report(double length, long long bends, long long pieces) {
  return {{"length", length}, {"bends", bends}, {"pieces", pieces}};
}

std::vector<double> bend_xs(const ReturnStrips& r) {
  std::vector<double> xs;
  for (const Geometry& line : r.bends)
    xs.push_back(line.coords().front().x);
  return xs;
}

TEST(ReturnStrips, OneStripWithItsBendLines) {
  ReturnStrips r = return_strips({rect(100)});
  ASSERT_EQ(r.info.size(), 1u);
  EXPECT_EQ(r.info[0], report(300.0, 3, 1));
  EXPECT_EQ(r.info[0].keys(), (std::vector<std::string>{"length", "bends", "pieces"}));
  ASSERT_EQ(r.strips.size(), 1u);
  expect_path(r.strips[0].exterior_ring(), {{300, 60}, {300, 150}, {0, 150}, {0, 60}, {300, 60}});
  ASSERT_EQ(r.bends.size(), 3u);
  expect_path(r.bends[0], {{50, 60}, {50, 150}});
  EXPECT_EQ(bend_xs(r), (std::vector<double>{50, 150, 200}));

  r = return_strips({rect(100)}, {.overlap = 20, .bend_comp = 2});
  EXPECT_EQ(r.info[0], report(314.0, 3, 1));
  EXPECT_EQ(bend_xs(r), (std::vector<double>{48, 146, 194}));
}

TEST(ReturnStrips, PiecesEndAtTheLastBendWithinReach) {
  ReturnStrips r = return_strips({rect(300)}, {.max_len = 120});
  EXPECT_EQ(r.info[0], report(700.0, 3, 7));
  const double widths[] = {50, 120, 120, 110, 120, 120, 60};
  ASSERT_EQ(r.strips.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    const Bounds b = r.strips[i].bounds();
    EXPECT_NEAR(b.x1 - b.x0, widths[i], 1e-9) << i;
    EXPECT_NEAR(b.y0, 60 + 100.0 * i, 1e-9) << i;  // one row each, stacked upward
  }
  // Only the bend at 350 lies inside a piece (290 … 400); 50 and 400 fall on cuts.
  ASSERT_EQ(r.bends.size(), 1u);
  expect_path(r.bends[0], {{60, 360}, {60, 450}});

  struct Case {
    double max_len;
    long long pieces;
  } cases[] = {
      {0, 1}, {-5, 1}, {300 - 5e-7, 1}, {299.999, 2}, {1e9, 1},
      {150, 2},  // the bend at 150 lies exactly at the reach and ends the first piece
  };
  for (const Case& c : cases)
    EXPECT_EQ(return_strips({rect(100)}, {.max_len = c.max_len}).info[0].integer("pieces"),
              c.pieces)
        << c.max_len;
  EXPECT_THROW(return_strips({rect(100)}, {.max_len = 1e-6}), std::invalid_argument);
}

TEST(ReturnStrips, OutlinesHolesAndLayout) {
  // No corner on a circle: one strip from its first vertex, no bends.
  const Geometry circle = geo::buffer(geo::point(0, 0), 50);
  ReturnStrips r = return_strips({circle});
  ASSERT_EQ(r.info.size(), 1u);
  EXPECT_EQ(r.info[0].integer("bends"), 0);
  EXPECT_NEAR(r.info[0].real("length"), circle.length(), 1e-9);
  EXPECT_TRUE(r.bends.empty());

  // With thickness the outline grows by 1.5 (mitred) and a hole shrinks by 1.5; a hole too
  // narrow vanishes.
  const Geometry holed = geo::polygon(
      {{0, 0}, {100, 0}, {100, 50}, {0, 50}},
      {{{10, 10}, {10, 30}, {30, 30}, {30, 10}}, {{50, 10}, {50, 12}, {52, 12}, {52, 10}}});
  r = return_strips({holed}, {.thickness = 3});
  ASSERT_EQ(r.info.size(), 2u);
  EXPECT_NEAR(r.info[0].real("length"), 2 * (103 + 53), 1e-9);
  EXPECT_NEAR(r.info[1].real("length"), 4 * 17, 1e-9);
  // Without thickness every hole is an outline of its own.
  EXPECT_EQ(return_strips({holed}).info.size(), 3u);

  // Lines widen the bounds that place the rows; the second outline's row follows the first.
  r = return_strips({rect(100), geo::from_wkt("LINESTRING (-20 0, -20 500)"), rect(200)});
  ASSERT_EQ(r.strips.size(), 2u);
  EXPECT_EQ(r.strips[0].bounds(), (Bounds{-20, 510, 280, 600}));
  EXPECT_EQ(r.strips[1].bounds(), (Bounds{-20, 610, 480, 700}));
  EXPECT_EQ(r.info[1].real("length"), 500.0);

  EXPECT_TRUE(return_strips({geo::from_wkt("LINESTRING (0 0, 9 9)")}).strips.empty());
  EXPECT_THROW(return_strips({}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
