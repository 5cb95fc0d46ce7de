#include "toolbox/layout/stickers.hpp"

#include "common/test_support.hpp"
#include "toolbox/core/test_paths.hpp"

namespace kd_tools {
namespace {

using geo::from_wkt;
using test::expect_path;

// ---- sticker_contour --------------------------------------------------------------------------

TEST(StickerContour, OuterRecognisesTheOutlineAroundEverythingElse) {
  const Geometry outline = geo::box(0, 0, 100, 60);
  const GeometryList art{geo::box(10, 10, 20, 20), from_wkt("LINESTRING (0 0, 200 0)"),
                         geo::box(30, 10, 40, 50), outline};
  for (double offset : {2.0, 50.0}) {
    StickerContour c = sticker_contour(art, {.offset = offset});
    ASSERT_FALSE(c.contour.is_null());
    EXPECT_TRUE(geo::equals_exact(c.contour, outline, 0.0));
    EXPECT_EQ(c.index, 3);
  }

  struct Case {
    const char* name;
    Geometry inner;
    bool found;
  } cases[] = {
      {"touching the edge from inside", geo::box(90, 10, 100, 20), true},
      {"over the edge by less than 0.01 mm", geo::box(90, 10, 100.005, 20), true},
      {"over the edge by 1 mm", geo::box(90, 10, 101, 20), false},
  };
  for (const Case& c : cases) {
    StickerContour got = sticker_contour({outline, c.inner});
    EXPECT_EQ(!got.contour.is_null(), c.found) << c.name;
    EXPECT_EQ(got.index.has_value(), c.found) << c.name;
  }
}

TEST(StickerContour, OuterNeedsTwoAreasAndAnEnclosingLargestOne) {
  const Geometry frame = geo::polygon({{0, 0}, {100, 0}, {100, 100}, {0, 100}},
                                      {{{10, 10}, {90, 10}, {90, 90}, {10, 90}}});
  // Parts in the frame's hole count as inside; the frame comes back with its hole.
  StickerContour c = sticker_contour({geo::box(40, 40, 50, 50), frame});
  EXPECT_EQ(c.index, 1);
  EXPECT_EQ(c.contour.num_interior_rings(), 1u);

  // One area alone, letters side by side, and two equal largest areas (the first is the
  // candidate and does not hold the second).
  for (const GeometryList& art :
       {GeometryList{geo::box(0, 0, 10, 10), from_wkt("LINESTRING (1 1, 2 2)")},
        GeometryList{geo::box(0, 0, 10, 10), geo::box(20, 0, 30, 10)}, GeometryList{}}) {
    c = sticker_contour(art);
    EXPECT_TRUE(c.contour.is_null());
    EXPECT_FALSE(c.index.has_value());
  }
  // A multi-polygon outline is filled member by member.
  c = sticker_contour({from_wkt("MULTIPOLYGON (((0 0, 50 0, 50 50, 0 50, 0 0), (5 5, 45 5, 45 45, "
                                "5 45, 5 5)), ((60 0, 70 0, 70 10, 60 10, 60 0)))"),
                       geo::box(10, 10, 20, 20)});
  EXPECT_EQ(c.index, 0);
  // A collection whose members are not all polygons has no outline to fill.
  EXPECT_THROW(sticker_contour({from_wkt("GEOMETRYCOLLECTION (POLYGON ((0 0, 50 0, 50 50, 0 50, "
                                         "0 0)), LINESTRING (0 0, 9 9))"),
                                geo::box(10, 10, 20, 20)}),
               std::invalid_argument);
}

TEST(StickerContour, RectAndGrownOutlinesAreMade) {
  const GeometryList art{geo::box(0, 0, 80, 30), from_wkt("LINESTRING (10 40, 20 40)")};
  StickerContour c = sticker_contour(art, {.source = "rect"});
  EXPECT_FALSE(c.index.has_value());
  expect_path(c.contour.exterior_ring(), {{82, -2}, {82, 42}, {-2, 42}, {-2, -2}, {82, -2}});
  c = sticker_contour(art, {.source = "rect", .offset = -1});
  EXPECT_EQ(c.contour.bounds(), (Bounds{1, 1, 79, 39}));
  c = sticker_contour({from_wkt("POLYGON EMPTY"), Geometry()}, {.source = "rect"});
  EXPECT_TRUE(c.contour.is_null());

  // A disc with a hole grows to a disc without one, in every other mode.
  const Geometry ring =
      geo::difference(geo::buffer(geo::point(0, 0), 20), geo::buffer(geo::point(0, 0), 10));
  for (const char* source : {"offset", "", "Outer"}) {
    c = sticker_contour({ring}, {.source = source});
    EXPECT_EQ(c.contour.kind_name(), "Polygon") << source;
    EXPECT_EQ(c.contour.num_interior_rings(), 0u);
    EXPECT_NEAR(c.contour.bounds().x1, 22, 0.01);
  }
  // A negative offset grows by nothing: the areas filled, the lines gone.
  c = sticker_contour({ring, from_wkt("LINESTRING (50 0, 60 0)")}, {.source = "x", .offset = -5});
  EXPECT_NEAR(c.contour.bounds().x1, 20, 1e-9);
  EXPECT_EQ(c.contour.num_interior_rings(), 0u);
  // Lines alone give a band around them with round ends.
  c = sticker_contour({from_wkt("LINESTRING (0 0, 100 0)")}, {.source = "x"});
  const Bounds band = c.contour.bounds();
  EXPECT_NEAR(band.x0, -2, 1e-9);
  EXPECT_NEAR(band.x1, 102, 1e-9);
  EXPECT_NEAR(band.y1, 2, 1e-9);
}

// ---- sticker_sheet ----------------------------------------------------------------------------

TEST(StickerSheet, FillsTheSheetWithCopiesAndTheirContours) {
  const GeometryList art{geo::box(2, 2, 98, 58), geo::box(10, 10, 20, 20)};
  const Geometry contour = geo::box(0, 0, 100, 60);
  StickerSheet s = sticker_sheet(art, contour);
  EXPECT_EQ(s.info, "block 970 x 670");
  // 9 columns of 103 mm and 10 rows of 63 mm fit 970 x 670.
  EXPECT_EQ(s.count, 90);
  ASSERT_EQ(s.xforms.size(), 90u);
  ASSERT_EQ(s.art.size(), 90u * 3);
  ASSERT_EQ(s.contours.size(), 90u);
  for (std::size_t k : {0u, 1u, 89u})
    EXPECT_TRUE(geo::equals_exact(s.contours[k], s.art[3 * k + 2], 0.0)) << k;
  EXPECT_EQ(s.xforms[1], (AffineMatrix{1, 0, 0, 1, 103, 0}));
  // Crop marks around all copies: 9 · 103 - 3 = 924 wide, 10 · 63 - 3 = 627 high.
  ASSERT_EQ(s.mark_lines.size(), 4u);
  expect_path(s.mark_lines[2], {{929, 642}, {929, 632}, {939, 632}});
  EXPECT_TRUE(s.marks.empty());

  s = sticker_sheet(art, Geometry(), {.copies = 2, .mark_shape = "square"});
  EXPECT_EQ(s.count, 2);
  EXPECT_EQ(s.art.size(), 4u);
  EXPECT_TRUE(s.contours.empty());
  EXPECT_EQ(s.marks.size(), 4u);
}

TEST(StickerSheet, ASheetTooSmallGivesNoCopiesAndNoMarks) {
  StickerSheet s =
      sticker_sheet({geo::box(0, 0, 10, 10)}, Geometry(), {.sheet_w = 20, .sheet_h = 20});
  EXPECT_EQ(s.info, "block 1 x 1");
  EXPECT_EQ(s.count, 0);
  EXPECT_TRUE(s.xforms.empty() && s.art.empty() && s.mark_lines.empty() && s.marks.empty());
  EXPECT_THROW(sticker_sheet({}, Geometry()), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
