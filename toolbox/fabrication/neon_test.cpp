#include "toolbox/fabrication/neon.hpp"

#include <cmath>

#include "common/test_support.hpp"
#include "toolbox/contours/centerline.hpp"
#include "toolbox/core/test_paths.hpp"
#include "toolbox/fabrication/test_centres.hpp"

namespace kd_tools {
namespace {

using test::expect_centres;
using test::expect_path;

// Paths as they are found: no rounding, no cutting, nothing dropped.
NeonProOptions raw(NeonProOptions o) {
  o.bend_radius = 0;
  o.max_len = 0;
  o.min_len = 0;
  return o;
}

const Geometry U = geo::polygon(
    {{0, 0}, {100, 0}, {100, 100}, {70, 100}, {70, 30}, {30, 30}, {30, 100}, {0, 100}});

TEST(NeonPro, FillRowsJoinIntoSerpentineRuns) {
  const GeometryList rect{geo::box(0, 0, 100, 40)};
  NeonProLayout layout = neon_pro(rect, raw({.mode = "fill"}));
  ASSERT_EQ(layout.tubes.size(), 1u);
  expect_path(layout.tubes[0], {{8, 15.5}, {92, 15.5}, {92, 30.5}, {8, 30.5}});

  layout = neon_pro(rect, raw({.mode = "fill", .snake = false}));
  ASSERT_EQ(layout.tubes.size(), 2u);
  expect_path(layout.tubes[1], {{92, 30.5}, {8, 30.5}});

  // Links across the gap of a U leave the region and break the run.
  layout = neon_pro({U}, raw({.mode = "fill", .offset = 0, .pitch = 25}));
  ASSERT_EQ(layout.tubes.size(), 4u);
  expect_path(layout.tubes[0], {{0, 12.5}, {100, 12.5}, {100, 37.5}, {70, 37.5}});
  expect_path(layout.tubes[1], {{30, 37.5}, {0, 37.5}, {0, 62.5}, {30, 62.5}});
  expect_path(layout.tubes[2], {{70, 62.5}, {100, 62.5}, {100, 87.5}, {70, 87.5}});
  expect_path(layout.tubes[3], {{30, 87.5}, {0, 87.5}});

  // Turned rows: at 90 degrees they run along y.
  layout = neon_pro({geo::box(0, 0, 40, 100)},
                    raw({.mode = "fill", .offset = 0, .angle = 90, .snake = false}));
  ASSERT_EQ(layout.tubes.size(), 3u);
  const double xs[] = {32.5, 17.5, 2.5};
  for (std::size_t i = 0; i < 3; ++i) {
    const Bounds b = layout.tubes[i].bounds();
    EXPECT_NEAR(b.x0, xs[i], 1e-9) << i;
    EXPECT_NEAR(b.x1, xs[i], 1e-9) << i;
    EXPECT_NEAR(b.y1 - b.y0, 100, 1e-9) << i;
  }
}

TEST(NeonPro, ContourRowsAndCentreLines) {
  const Geometry holed = geo::polygon({{0, 0}, {200, 0}, {200, 200}, {0, 200}},
                                      {{{80, 80}, {80, 120}, {120, 120}, {120, 80}}});
  NeonProLayout layout = neon_pro({holed}, raw({}));
  ASSERT_EQ(layout.tubes.size(), 2u);  // around the outline and around the hole
  EXPECT_NEAR(layout.tubes[0].length(), 4 * 184, 1e-9);
  EXPECT_NEAR(layout.tubes[1].length(), 4 * 56, 1e-9);
  EXPECT_TRUE(layout.tubes[0].is_closed());

  const GeometryList square{geo::box(0, 0, 200, 200)};
  auto rows = [&](const NeonProOptions& options, const std::vector<double>& lengths) {
    SCOPED_TRACE(::testing::Message() << "offset " << options.offset << ", rows " << options.rows);
    const NeonProLayout got = neon_pro(square, raw(options));
    ASSERT_EQ(got.tubes.size(), lengths.size());
    for (std::size_t i = 0; i < lengths.size(); ++i)
      EXPECT_NEAR(got.tubes[i].length(), lengths[i], 1e-9);
  };
  rows({.offset = 0, .rows = 3}, {800, 680, 560});
  rows({.offset = -5, .rows = 1}, {800});
  rows({.offset = 0, .rows = 0}, {800});
  rows({.offset = 0, .rows = 2.9}, {800, 680});
  rows({.offset = 90, .rows = 3}, {80});
  EXPECT_THROW(neon_pro(square, raw({.rows = 2e6})), std::invalid_argument);

  // The centre lines are sampled every max(0.5, tube / 4) mm.
  const GeometryList bar{geo::box(0, 0, 120, 20)};
  for (double tube : {8.0, 1.0}) {
    const GeometryList expected = centerline(bar, {.interval = std::max(0.5, tube / 4)});
    layout = neon_pro(bar, raw({.mode = "centre", .tube = tube}));
    ASSERT_EQ(layout.tubes.size(), expected.size()) << tube;
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_TRUE(geo::equals_exact(layout.tubes[i], expected[i], 0)) << tube;
  }
}

TEST(NeonPro, BendsLengthsGlassAndHoles) {
  // A 75 x 50 outline: one closed path of 250 mm, cut into three pieces too short to keep.
  NeonProLayout layout = neon_pro({geo::box(0, 0, 75, 50)}, {.offset = 0, .max_len = 120});
  EXPECT_TRUE(layout.tubes.empty());
  EXPECT_EQ(layout.dropped, 3);
  EXPECT_EQ(layout.info.runs, 0);
  EXPECT_EQ(layout.info.length, 0.0);
  EXPECT_EQ(layout.info.dropped, 3);

  // Rounded corners shorten the path; the glass is the tube's width.
  layout = neon_pro({geo::box(0, 0, 400, 200)}, {.offset = 0});
  ASSERT_EQ(layout.tubes.size(), 1u);
  EXPECT_EQ(layout.tubes[0].num_points(), 4u * 9 + 1);
  EXPECT_LT(layout.tubes[0].length(), 1200.0);
  ASSERT_EQ(layout.glass.size(), 1u);
  EXPECT_EQ(layout.glass[0].num_interior_rings(), 1u);
  EXPECT_NEAR(layout.info.length, layout.tubes[0].length(), 1e-9);
  EXPECT_EQ(layout.info.runs, 1);

  // 1200 mm: 4 holes at 120, 440, 760, 1080 along the ring from (400, 0).
  layout = neon_pro({geo::box(0, 0, 400, 200)}, raw({.offset = 0, .tube = 0}));
  EXPECT_TRUE(layout.glass.empty());
  expect_centres(layout.holes, {{400, 120}, {160, 200}, {0, 40}, {280, 0}});
  EXPECT_NEAR(layout.holes[0].bounds().x1 - layout.holes[0].bounds().x0, 5, 1e-9);
  // 100 mm: holes at 10 and 90.
  layout = neon_pro({geo::box(0, 0, 30, 20)}, raw({.offset = 0}));
  expect_centres(layout.holes, {{30, 10}, {20, 0}});
  EXPECT_TRUE(
      neon_pro({geo::box(0, 0, 30, 20)}, raw({.offset = 0, .support_step = 0})).holes.empty());
  EXPECT_TRUE(neon_pro({geo::box(0, 0, 30, 20)}, raw({.offset = 0, .hole = 0})).holes.empty());
  EXPECT_THROW(neon_pro({geo::box(0, 0, 3e6, 20)}, raw({.offset = 0, .support_step = 1})),
               std::invalid_argument);
}

TEST(NeonPro, NothingToLayOutAndFillWithoutPitch) {
  for (const char* mode : {"contour", "fill"}) {
    const NeonProLayout layout =
        neon_pro({geo::from_wkt("LINESTRING (0 0, 500 0)"), geo::point(1, 1)}, {.mode = mode});
    EXPECT_TRUE(layout.tubes.empty() && layout.glass.empty() && layout.holes.empty()) << mode;
    EXPECT_EQ(layout.info.runs, 0);
  }
  for (double pitch : {0.0, -15.0})
    EXPECT_THROW(neon_pro({geo::box(0, 0, 100, 40)}, {.mode = "fill", .pitch = pitch}),
                 std::invalid_argument);
  // A region shrunk away gives nothing before any row is tried.
  EXPECT_TRUE(neon_pro({geo::box(0, 0, 100, 10)}, {.mode = "fill", .pitch = 0}).tubes.empty());
  EXPECT_TRUE(neon_pro({}, {.mode = "fill", .pitch = 0}).tubes.empty());
}

TEST(Neon, ContourAndFillTubes) {
  const Geometry holed = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                      {{{40, 40}, {40, 60}, {60, 60}, {60, 40}}});
  NeonLayout layout = neon({holed}, {.offset = 0});
  ASSERT_EQ(layout.tubes.size(), 2u);
  EXPECT_TRUE(
      geo::equals_exact(layout.tubes[0], geo::line_string(holed.exterior_ring().coords()), 0));
  EXPECT_EQ(layout.glass.size(), 2u);

  // Rows start one pitch above the polygon's bottom; a hole splits a row, left piece first.
  layout = neon({holed}, {.mode = "fill", .offset = 0, .pitch = 25});
  ASSERT_EQ(layout.tubes.size(), 4u);
  expect_path(layout.tubes[0], {{0, 25}, {100, 25}});
  expect_path(layout.tubes[1], {{0, 50}, {40, 50}});
  expect_path(layout.tubes[2], {{60, 50}, {100, 50}});
  expect_path(layout.tubes[3], {{0, 75}, {100, 75}});

  EXPECT_EQ(neon({geo::box(0, 0, 200, 200)}, {.rows = 2.9}).tubes.size(), 2u);
  EXPECT_EQ(neon({geo::box(0, 0, 200, 200)}, {.rows = -1}).tubes.size(), 1u);
  EXPECT_TRUE(neon({geo::box(0, 0, 10, 10)}, {.mode = "fill"}).tubes.empty());
  EXPECT_THROW(neon({geo::box(0, 0, 100, 40)}, {.mode = "fill", .pitch = 0}),
               std::invalid_argument);
  // Ten million rows are refused before the first one is clipped.
  EXPECT_THROW(neon({geo::box(0, 0, 100, 1e7)}, {.mode = "fill", .offset = 0, .pitch = 1}),
               std::invalid_argument);

  // The corner name sets the join of the inward offsets at the inner corner of an L.
  const GeometryList ell{
      geo::polygon({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}})};
  EXPECT_EQ(neon(ell, {.corner = "mitre"}).tubes[0].num_points(), 7u);
  EXPECT_GT(neon(ell).tubes[0].num_points(), 7u);
  EXPECT_EQ(neon(ell, {.corner = "Mitre"}).tubes[0].num_points(), neon(ell).tubes[0].num_points());
}

TEST(Neon, SupportsAlongEachTube) {
  NeonLayout layout =
      neon({geo::box(0, 0, 250, 30)}, {.mode = "fill", .offset = 0, .support_step = 100});
  ASSERT_EQ(layout.tubes.size(), 1u);
  expect_centres(layout.supports, {{0, 15}, {100, 15}, {200, 15}});
  EXPECT_NEAR(layout.supports[0].bounds().x1, 5, 1e-9);  // half the tube width

  layout = neon({geo::box(0, 0, 100, 100)}, {.offset = 0, .support_step = 100});
  expect_centres(layout.supports, {{100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}});
  // A tube shorter than one step gets its two ends.
  layout = neon({geo::box(0, 0, 50, 30)}, {.mode = "fill", .offset = 0, .support_step = 100});
  expect_centres(layout.supports, {{0, 15}, {50, 15}});

  layout = neon({geo::box(0, 0, 100, 100)}, {.offset = 0, .tube_width = 0, .support_step = 100});
  EXPECT_TRUE(layout.glass.empty());
  EXPECT_NEAR(layout.supports[0].bounds().x1 - layout.supports[0].bounds().x0, 4, 1e-9);
  EXPECT_TRUE(neon({geo::box(0, 0, 100, 100)}, {.offset = 0}).supports.empty());
  EXPECT_THROW(neon({geo::box(0, 0, 100, 100)}, {.offset = 0, .support_step = 1e-4}),
               std::invalid_argument);
}

TEST(Neon, GlassStaysPairedWithItsTubeWhenABufferFails) {
  // A width GEOS cannot buffer by: every tube keeps its place with an empty outline.
  const Geometry holed = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                      {{{40, 40}, {40, 60}, {60, 60}, {60, 40}}});
  const NeonLayout layout = neon({holed}, {.offset = 0, .tube_width = INFINITY});
  ASSERT_EQ(layout.tubes.size(), 2u);
  ASSERT_EQ(layout.glass.size(), 2u);
  for (const Geometry& glass : layout.glass) {
    EXPECT_EQ(glass.kind(), geo::Kind::polygon);
    EXPECT_TRUE(glass.is_empty());
  }
}

TEST(Neon, CountsTubesAndTheirSupportsOverTheWholeCall) {
  const Geometry box = geo::box(0, 0, 400, 600);
  // Rows at the outline itself are the polygon's own rings: 600,000 each for two polygons is
  // more tubes than the cap, known before any is made.
  EXPECT_THROW_MSG(neon({box, box}, {.offset = 0, .rows = 6e5, .pitch = 0}), std::invalid_argument,
                   "neon tubes: 1200000 entries is more than 1000000");
  EXPECT_THROW_MSG(neon_pro({box, box}, {.offset = 0, .rows = 6e5, .pitch = 0}),
                   std::invalid_argument, "neon_pro paths: 1200000 entries is more than 1000000");
  // Fill rows of all polygons together: 599,999 rows from one pitch up, 600,000 from half a
  // pitch up, in each of two.
  const Geometry tall = geo::box(0, 0, 1, 75000);
  EXPECT_THROW_MSG(neon({tall, tall}, {.mode = "fill", .offset = 0, .pitch = 0.125}),
                   std::invalid_argument, "neon fill rows: 1199998 entries is more than 1000000");
  EXPECT_THROW_MSG(neon_pro({tall, tall}, {.mode = "fill", .offset = 0, .pitch = 0.125}),
                   std::invalid_argument, "neon fill rows: 1200000 entries is more than 1000000");
  // Supports, holes and cut pieces of all tubes together: 400,001 on each of three outlines.
  const GeometryList three(3, box);
  EXPECT_THROW_MSG(neon(three, {.offset = 0, .support_step = 0.005}), std::invalid_argument,
                   "neon supports: 1200003 entries is more than 1000000");
  EXPECT_THROW_MSG(
      neon_pro(three, {.offset = 0, .bend_radius = 0, .max_len = 0, .support_step = 0.005}),
      std::invalid_argument, "neon_pro holes: 1200003 entries is more than 1000000");
  EXPECT_THROW_MSG(neon_pro(three, {.offset = 0, .bend_radius = 0, .max_len = 0.005}),
                   std::invalid_argument, "neon_pro tubes: 1200000 entries is more than 1000000");
  // Contour rows stop at the first that leaves nothing of the polygon: 8, 23 and 38 mm in.
  EXPECT_EQ(neon({geo::box(0, 0, 100, 100)}, {.rows = 1e6}).tubes.size(), 3u);
}

TEST(NeonTotals, LengthAndRowKey) {
  const GeometryList tubes{geo::line_string({{0, 0}, {150, 0}}),
                           geo::line_string({{0, 0}, {0, 250.5}}),
                           geo::line_string({{0, 0}, {199.5, 0}})};
  EXPECT_EQ(_total_tube_length(tubes), 600.0);
  EXPECT_EQ(_total_tube_length({}), 0.0);
  EXPECT_EQ(_seg_min_x(geo::from_wkt("LINESTRING (5 0, 1 0)")), 1.0);
  EXPECT_EQ(_seg_min_x(geo::from_wkt("LINESTRING (5 0, -2 3, 1 0)")), -2.0);
  EXPECT_THROW(_seg_min_x(geo::empty(geo::Kind::line_string)), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
