#include "toolbox/layout/copies.hpp"

#include <limits>

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<Coord> corners(const GeometryList& copies) {
  std::vector<Coord> out;
  for (const Geometry& g : copies)
    out.push_back({g.bounds().x0, g.bounds().y0});
  return out;
}

// ---- fill_block -------------------------------------------------------------------------------

TEST(FillBlock, LaysRowsOfCopiesFromTheGroupsCorner) {
  const GeometryList square{geo::box(0, 0, 10, 10)};
  BlockFill f = fill_block(square, 35, 25, {.gap = 2});
  EXPECT_THAT(corners(f.out), ElementsAre(Coord{0, 0}, Coord{12, 0}, Coord{24, 0}, Coord{0, 12},
                                          Coord{12, 12}, Coord{24, 12}));
  EXPECT_EQ(f.info, "block 35 x 25");
  EXPECT_TRUE(f.marks.empty());
  EXPECT_FALSE(f.xf.has_value());

  f = fill_block(square, 35, 25, {.gap = 2, .staggered = true});
  EXPECT_THAT(corners(f.out),
              ElementsAre(Coord{0, 0}, Coord{12, 0}, Coord{24, 0}, Coord{6, 12}, Coord{18, 12}));

  struct Case {
    double block_w;
    long long copies;
    std::size_t count;
  } cases[] = {
      {30, 0, 3}, {29.9999995, 0, 3}, {29.99999, 0, 2},  // 1e-6 mm of tolerance
      {36, 4, 4}, {36, -1, 6},        {36, 10, 6},
  };
  for (const Case& c : cases)
    EXPECT_EQ(
        fill_block(square, c.block_w, 10 + 10 * (c.copies != 0), {.copies = c.copies}).out.size(),
        c.count)
        << c.block_w << " " << c.copies;

  EXPECT_EQ(fill_block(square, 300.4, 199.6).info, "block 300 x 200");
  // Too small for one copy is no error.
  f = fill_block(square, 5, 5, {.cross = 2, .with_xforms = true});
  EXPECT_TRUE(f.out.empty());
  EXPECT_TRUE(f.xf->empty());
  EXPECT_EQ(f.info, "block 5 x 5");
}

TEST(FillBlock, CopiesTheWholeGroupAndMarksItsCorners) {
  // Two parts as one group, its box (0, 0)-(10, 10): every copy holds both, in order.
  const GeometryList group{geo::box(0, 0, 4, 10), from_wkt("LINESTRING (6 0, 10 10)")};
  BlockFill f = fill_block(group, 25, 10, {.gap = 5, .cross = 4});
  ASSERT_EQ(f.out.size(), 4u);
  EXPECT_EQ(f.out[2].bounds(), (Bounds{15, 0, 19, 10}));
  EXPECT_EQ(f.out[3].kind_name(), "LineString");
  ASSERT_EQ(f.marks.size(), 8u);
  expect_path(f.marks[0], {{-2, 0}, {2, 0}});
  expect_path(f.marks[1], {{0, -2}, {0, 2}});
  expect_path(f.marks[2], {{8, 10}, {12, 10}});
  expect_path(f.marks[3], {{10, 8}, {10, 12}});
  expect_path(f.marks[4], {{13, 0}, {17, 0}});
}

TEST(FillBlock, TurnsTheGroupOnlyWhenThatHoldsMoreCopies) {
  // 30 x 10 in 100 x 35: 3 x 3 = 9 upright, 10 x 1 = 10 turned.
  BlockFill f = fill_block({geo::box(0, 0, 30, 10)}, 100, 35, {.two_dirs = true});
  EXPECT_EQ(f.out.size(), 10u);
  EXPECT_EQ(f.info, "turned 90°");
  EXPECT_EQ(f.out[1].bounds(), (Bounds{10, 0, 20, 30}));
  // A square group never turns: equal counts keep it upright.
  EXPECT_EQ(fill_block({geo::box(0, 0, 10, 10)}, 100, 35, {.two_dirs = true}).info,
            "block 100 x 35");

  // The maps carry every input part onto its copy.
  const GeometryList group{geo::box(100, 50, 130, 60), geo::point(101, 51)};
  f = fill_block(group, 15, 30, {.two_dirs = true, .with_xforms = true});
  ASSERT_EQ(f.info, "turned 90°");
  ASSERT_EQ(f.xf->size(), 1u);
  EXPECT_EQ(f.xf->front(), (AffineMatrix{0.0, -1.0, 1.0, 0.0, 160, -50}));
  EXPECT_EQ(f.out[0].bounds(), (Bounds{100, 50, 110, 80}));
  for (std::size_t i = 0; i < group.size(); ++i)
    EXPECT_TRUE(geo::equals_exact(geo::affine_transform(group[i], f.xf->front()), f.out[i], 1e-9));

  f = fill_block(group, 70, 10, {.gap = 2, .with_xforms = true});
  ASSERT_EQ(f.xf->size(), 2u);
  EXPECT_EQ(f.xf->at(1), (AffineMatrix{1, 0, 0, 1, 32, 0}));
}

TEST(FillBlock, RefusesPitchesThatNeverEnd) {
  const GeometryList square{geo::box(0, 0, 10, 10)};
  const GeometryList flat{from_wkt("LINESTRING (0 0, 10 0)")};
  EXPECT_THROW(fill_block(square, 100, 100, {.gap = -10}), std::invalid_argument);
  EXPECT_THROW(fill_block(flat, 100, 100), std::invalid_argument);  // h + gap = 0
  // Upright the flat line fits nowhere; turned it stands upright and its columns never end.
  EXPECT_TRUE(fill_block({from_wkt("LINESTRING (0 0, 50 0)")}, 20, 100).out.empty());
  EXPECT_THROW(fill_block({from_wkt("LINESTRING (0 0, 50 0)")}, 20, 100, {.two_dirs = true}),
               std::invalid_argument);
  // Without a copy that fits the walk ends, pitch or not.
  EXPECT_TRUE(fill_block(square, 5, 100, {.gap = -10}).out.empty());
  EXPECT_TRUE(fill_block(square, 5, 100, {.gap = -10, .staggered = true}).out.empty());
  // A block of more cells than the cap.
  EXPECT_THROW(fill_block(square, 1e9, 1e9), std::invalid_argument);
  EXPECT_THROW(fill_block({}, 100, 100), std::invalid_argument);
}

// ---- multiply ---------------------------------------------------------------------------------

TEST(Multiply, RepeatsTheDesignRowByRow) {
  const GeometryList design{geo::box(0, 0, 100, 50)};
  GeometryList out = multiply(design);
  EXPECT_THAT(corners(out), ElementsAre(Coord{0, 0}, Coord{105, 0}, Coord{210, 0}, Coord{0, 55},
                                        Coord{105, 55}, Coord{210, 55}));
  EXPECT_TRUE(geo::equals_exact(out[0], design[0], 0.0));

  out = multiply(design, {.keep_original = false});
  EXPECT_EQ(out.size(), 5u);
  EXPECT_EQ(corners(out)[0], (Coord{105, 0}));

  out = multiply(design, {.columns = 1, .rows = 3, .row_shift = 20});
  EXPECT_THAT(corners(out), ElementsAre(Coord{0, 0}, Coord{20, 55}, Coord{40, 110}));

  // Two geometries move as one block, cell by cell.
  out = multiply({geo::box(0, 0, 10, 10), geo::point(30, 5)}, {.columns = 2, .rows = 1});
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[3].xy(), (Coord{65, 5}));

  struct Case {
    MultiplyOptions options;
    std::size_t count;
  } cases[] = {
      {{.columns = 0, .rows = -2}, 1},
      {{.columns = 2.9, .rows = 1}, 2},
      {{.rows = 1, .fit_media = true, .media_w = 1000}, 9},  // 9 · 100 + 8 · 5 = 940
      {{.rows = 1, .fit_media = true, .media_w = 50}, 1},    // wider than the media
      {{.rows = 1, .fit_media = true, .media_w = 0}, 3},     // no media: the columns
      {{.rows = 1, .gap_x = -100, .fit_media = true, .media_w = 1000}, 3},  // no pitch
  };
  for (const Case& c : cases)
    EXPECT_EQ(multiply(design, c.options).size(), c.count);
}

TEST(Multiply, ACellAtNoOffsetHoldsTheInputItself) {
  // A design of no height and no row gap: the first cell of every row lies at (0, 0).
  const GeometryList line{from_wkt("LINESTRING (0 0, 10 0)")};
  GeometryList out = multiply(line, {.columns = 1, .rows = 3, .gap_y = 0});
  ASSERT_EQ(out.size(), 3u);
  for (const Geometry& g : out)
    EXPECT_TRUE(geo::equals_exact(g, line[0], 0.0));
  EXPECT_THROW(multiply(line, {.columns = 1000, .rows = 1001}), std::invalid_argument);
  EXPECT_THROW(multiply({}), std::invalid_argument);
}

// ---- slice_sheets -----------------------------------------------------------------------------

TEST(SliceSheets, TilesTheDesignByTheSheetSize) {
  // 3200 x 900: three columns of 1066.67, one row.
  const GeometryList design{geo::box(100, 0, 3300, 900)};
  SheetSlices s = slice_sheets(design);
  ASSERT_EQ(s.cut_lines.size(), 2u);
  expect_path(s.cut_lines[0], {{100 + 3200.0 / 3, 0}, {100 + 3200.0 / 3, 900}});
  EXPECT_TRUE(s.pieces.empty());
  EXPECT_TRUE(s.boxes.empty());

  // Whole sheets first, then the remainder.
  s = slice_sheets(design, {.distribute = false, .make_pieces = true, .with_boxes = true});
  ASSERT_EQ(s.cut_lines.size(), 2u);
  expect_path(s.cut_lines[1], {{3100, 0}, {3100, 900}});
  ASSERT_EQ(s.boxes.size(), 3u);
  EXPECT_EQ(s.boxes[0], (Bounds{100, 0, 1605, 900}));
  EXPECT_EQ(s.boxes[1], (Bounds{1595, 0, 3105, 900}));
  EXPECT_EQ(s.boxes[2], (Bounds{3095, 0, 3300, 900}));
  EXPECT_DOUBLE_EQ(s.pieces[2].area(), 205 * 900);

  // An exact multiple of the sheet gives no sliver column; any other mode is media.
  EXPECT_EQ(slice_sheets({geo::box(0, 0, 3000, 1000)}, {.mode = "Count"}).cut_lines.size(), 1u);
  // A negative sheet size gives one tile; zero refuses.
  EXPECT_TRUE(slice_sheets(design, {.sheet_w = -5}).cut_lines.empty());
  EXPECT_THROW(slice_sheets(design, {.sheet_w = 0}), std::invalid_argument);
  EXPECT_THROW(slice_sheets(design, {.sheet_h = 0}), std::invalid_argument);
  EXPECT_THROW(slice_sheets(design, {.sheet_w = 1e-3}), std::invalid_argument);  // over the cap
}

TEST(SliceSheets, CountModeChoosesRowsNearSquareTiles) {
  struct Case {
    double height;
    double rows;
    std::size_t horizontal;
  } cases[] = {
      {1000, 0, 0},    // 0.67 -> 1 row
      {3750, 0, 1},    // 2.5 -> 2 rows
      {5250, 0, 3},    // 3.5 -> 4 rows
      {1000, 3, 2},    // asked
      {1000, 0.5, 0},  // whole part 0: automatic
  };
  for (const Case& c : cases) {
    SheetSlices s =
        slice_sheets({geo::box(0, 0, 3000, c.height)}, {.mode = "count", .rows = c.rows});
    EXPECT_EQ(s.cut_lines.size(), 1 + c.horizontal) << c.height << " " << c.rows;
  }
  // With counts that overrun the sheets the extra tiles have no width: they only touch the
  // design, on its far edge.
  SheetSlices s = slice_sheets({geo::box(0, 0, 1000, 500)}, {.mode = "count",
                                                             .cols = 3,
                                                             .rows = 1,
                                                             .overlap = 0,
                                                             .distribute = false,
                                                             .make_pieces = true,
                                                             .with_boxes = true});
  ASSERT_EQ(s.pieces.size(), 3u);
  EXPECT_DOUBLE_EQ(s.pieces[0].area(), 1000 * 500);
  EXPECT_EQ(s.boxes[2], (Bounds{1000, 0, 1000, 500}));
  EXPECT_EQ(s.pieces[2].kind_name(), "LineString");
}

TEST(SliceSheets, PiecesOverlapAtInnerSeamsAndSkipEmptyTiles) {
  // An L of two boxes: the upper right tile of the 2 x 2 grid stays empty, also with the
  // overlap.
  const GeometryList design{geo::box(0, 0, 200, 90), geo::box(0, 90, 80, 200)};
  SheetSlices s = slice_sheets(
      design, {.sheet_w = 100, .sheet_h = 100, .make_pieces = true, .with_boxes = true});
  ASSERT_EQ(s.pieces.size(), 3u);
  EXPECT_EQ(s.boxes, (std::vector<Bounds>{{0, 0, 105, 105}, {0, 95, 105, 200}, {95, 0, 200, 105}}));
  EXPECT_DOUBLE_EQ(s.pieces[0].area(), 105 * 90 + 80 * 15);
  EXPECT_DOUBLE_EQ(s.pieces[1].area(), 80 * 105);
  EXPECT_DOUBLE_EQ(s.pieces[2].area(), 105 * 90);

  // A design without width or height gives nothing.
  s = slice_sheets({from_wkt("LINESTRING (0 0, 5000 0)")},
                   {.make_pieces = true, .with_boxes = true});
  EXPECT_TRUE(s.cut_lines.empty());
  EXPECT_TRUE(s.pieces.empty());
  EXPECT_THROW(slice_sheets({}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
