#include "toolbox/contours/outline.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kd_tools {
namespace {

using geo::from_wkt;

const double PI = std::numbers::pi;

// The 100 x 50 plate with a cut of width w and depth d coming in from the middle of its top
// edge.
Geometry plate_with_cut(double w, double d) {
  double x0 = 50.0 - w / 2.0, x1 = 50.0 + w / 2.0;
  return geo::polygon(
      {{0, 0}, {100, 0}, {100, 50}, {x1, 50}, {x1, 50 - d}, {x0, 50 - d}, {x0, 50}, {0, 50}});
}

// The 100 x 50 plate with teeth along its top edge, each tooth_w wide and tooth_h high.
Geometry saw_plate(double tooth_w, double tooth_h) {
  geo::Coords pts{{0, 0}, {100, 0}, {100, 50}};
  for (double x = 100; x > tooth_w / 2; x -= tooth_w) {
    pts.push_back({x - tooth_w / 2, 50 + tooth_h});
    pts.push_back({x - tooth_w, 50});
  }
  return geo::polygon(pts);
}

// A regular polygon of n corners standing in for a circle.
geo::Coords circle(double cx, double cy, double r, int n = 64) {
  geo::Coords pts;
  for (int i = 0; i < n; ++i)
    pts.push_back({cx + r * std::cos(2 * PI * i / n), cy + r * std::sin(2 * PI * i / n)});
  return pts;
}

// ---- offset -------------------------------------------------------------------------------------

TEST(Offset, DipClosingFillsLongNarrowDipsOnly) {
  const geo::Coords outer{{0, 0}, {100, 0}, {100, 50}, {0, 50}};
  struct Case {
    const char* what;
    Geometry part;
    double area;
  } cases[] = {
      {"slot 2 x 20", plate_with_cut(2, 20), 5000},
      {"notch 2 x 2", plate_with_cut(2, 2), 4996},
      {"slot 6 x 20, wider than the dip width", plate_with_cut(6, 20), 4880},
      {"slot-shaped hole 2 x 20", geo::polygon(outer, {{{40, 10}, {42, 10}, {42, 30}, {40, 30}}}),
       5000},
      // Valleys of 11.4 degrees: the closing mitres them back exactly and adds nothing, where a
      // mitre limit of 5 would bevel them and fill about 380 mm² of them.
      {"saw teeth 4 wide and 20 high", saw_plate(4, 20), 6000},
  };
  for (const Case& c : cases) {
    GeometryList out = offset({c.part}, 0.0, {.close = 5.0});
    ASSERT_EQ(out.size(), 1u) << c.what;
    EXPECT_NEAR(out[0].area(), c.area, 1e-6) << c.what;
  }

  // A round hole of 4 mm is no dip: its filling is not longer than the dip width.
  Geometry plate = geo::polygon(outer, {circle(50, 25, 2)});
  GeometryList out = offset({plate}, 0.0, {.close = 5.0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_NEAR(out[0].area(), plate.area(), 1e-9);
  EXPECT_EQ(out[0].num_interior_rings(), 1u);
}

TEST(Offset, DipClosingBridgesCloseMembers) {
  // Two plates running 1 mm apart along 50 mm.
  Geometry pair = from_wkt(
      "MULTIPOLYGON (((0 0, 50 0, 50 10, 0 10, 0 0)),"
      " ((0 11, 50 11, 50 20, 0 20, 0 11)))");
  GeometryList out = offset({pair}, 0.0, {.close = 5.0});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind(), geo::Kind::polygon);
  EXPECT_NEAR(out[0].area(), 50 * 20, 1e-6);

  // Without dip closing the members stay apart.
  out = offset({pair}, 0.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind(), geo::Kind::multi_polygon);
}

TEST(Offset, CornerNamesAreExactElseRound) {
  Geometry rect = geo::box(0, 0, 50, 20);
  const double mitred = 60 * 30;
  const double bevelled = mitred - 4 * 12.5;  // four corners cut at 45 degrees
  const double rounded = 50 * 20 + 2 * 5 * 70 + PI * 25;
  struct Case {
    const char* corner;
    double area;
    double tol;
  } cases[] = {
      {"mitre", mitred, 1e-9}, {"bevel", bevelled, 1e-9}, {"round", rounded, 0.2},
      {"miter", rounded, 0.2}, {"Mitre", rounded, 0.2},   {"", rounded, 0.2},
  };
  for (const Case& c : cases) {
    GeometryList out = offset({rect}, 5.0, {.corner = c.corner});
    ASSERT_EQ(out.size(), 1u) << c.corner;
    EXPECT_NEAR(out[0].area(), c.area, c.tol) << c.corner;
  }
}

TEST(Offset, EmptyAndFailedResultsAreLeftOut) {
  Geometry rect = geo::box(0, 0, 100, 50);
  Geometry line = from_wkt("LINESTRING (0 0, 10 0)");

  // Shrunk away, and a line with no width: both dropped, so the answer is shorter.
  GeometryList out = offset({rect, geo::box(0, 0, 200, 100), line}, -30.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].bounds(), (geo::Bounds{30, 30, 170, 70}));
  EXPECT_TRUE(offset({line, geo::point(1, 1)}, 0.0).empty());

  // A null entry is skipped and the others go on; a distance that is no number skips all.
  out = offset({Geometry(), rect}, 1.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(offset({rect, line}, NAN).empty());
  EXPECT_TRUE(offset({}, 1.0).empty());
}

TEST(Offset, LinesAndPointsGrowWithRoundEnds) {
  for (const char* corner : {"round", "mitre", "bevel"}) {
    GeometryList out =
        offset({from_wkt("LINESTRING (0 0, 10 0)"), geo::point(0, 0)}, 1.0, {.corner = corner});
    ASSERT_EQ(out.size(), 2u) << corner;
    EXPECT_NEAR(out[0].area(), 20 + PI, 0.01) << corner;
    EXPECT_NEAR(out[1].area(), PI, 0.01) << corner;
  }
}

// ---- _close_dips --------------------------------------------------------------------------------

TEST(CloseDips, LimitsAreStrict) {
  // w = 10: a dip must be longer than 10 and cover more than 0.05 * 100 = 5 mm².
  struct Case {
    const char* what;
    double width, depth;
    bool filled;
  } cases[] = {
      {"long side exactly w", 1.0, 10.0, false},
      {"long side just above w", 1.0, 10.01, true},
      {"area exactly 5", 0.25, 20.0, false},
      {"area just above 5", 0.25, 20.5, true},
  };
  for (const Case& c : cases) {
    Geometry part = plate_with_cut(c.width, c.depth);
    Geometry out = _close_dips(part, 10.0);
    double want = c.filled ? 5000.0 : part.area();
    EXPECT_NEAR(out.area(), want, 1e-9) << c.what;
  }
}

TEST(CloseDips, ReturnsItsInputUntouchedWhenNothingIsFilled) {
  // The vertex at (50, 0) lies on a straight edge; any re-noding or simplifying would drop it.
  Geometry part = from_wkt("POLYGON ((0 0, 50 0, 100 0, 100 50, 0 50, 0 0))");
  Geometry out = _close_dips(part, 5.0);
  EXPECT_EQ(geo::to_wkt(out), geo::to_wkt(part));

  // Once something is filled the whole outline is simplified with 0.001 mm.
  Geometry slotted =
      from_wkt("POLYGON ((0 0, 50 0.0005, 100 0, 100 50, 51 50, 51 30, 49 30, 49 50, 0 50, 0 0))");
  out = _close_dips(slotted, 5.0);
  EXPECT_EQ(geo::to_wkt(geo::normalize(out)), "POLYGON ((0 0, 0 50, 100 50, 100 0, 0 0))");
}

// ---- simplify -----------------------------------------------------------------------------------

TEST(Simplify, DropsEmptyResultsAndKeepsFailures) {
  Geometry wobbly = from_wkt("POLYGON ((0 0, 50 0.05, 100 0, 100 50, 0 50, 0 0))");
  Geometry line = from_wkt("LINESTRING (0 0, 5 0.01, 10 0)");
  GeometryList out = simplify({wobbly, from_wkt("POLYGON EMPTY"), line}, 0.1);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].num_points(), 5u);
  EXPECT_EQ(out[1].kind(), geo::Kind::line_string);
  EXPECT_EQ(out[1].num_points(), 2u);

  // GEOS refuses a negative tolerance: every geometry comes back as it was.
  out = simplify({wobbly, Geometry()}, -1.0);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(geo::to_wkt(out[0]), geo::to_wkt(wobbly));
  EXPECT_TRUE(out[1].is_null());
}

TEST(Simplify, KeepsHolesInsideTheirShells) {
  // A hole close to the edge: plain Douglas-Peucker with this tolerance would cut through it.
  Geometry plate = from_wkt(
      "POLYGON ((0 0, 50 3, 100 0, 100 50, 0 50, 0 0),"
      " (45 1, 55 1, 55 2, 45 2, 45 1))");
  GeometryList out = simplify({plate}, 5.0);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_TRUE(out[0].is_valid());
  EXPECT_EQ(out[0].num_interior_rings(), 1u);
}

}  // namespace
}  // namespace kd_tools
