/*
 * Checks templates by reading stone centres back from the returned circles and comparing them with
 * worked positions, spacing limits or another template. Small squares give exact grids, while the
 * frame from letter_o, with its hole, exercises outline, concentric and dense stones. With the
 * default size and gap the pitch is 2.8 + 0.5 = 3.3, the number most checks rest on. The last test
 * runs two templates at once and expects the results of separate runs.
 */
#include "toolbox/decoration/rhinestones.hpp"

#include <cmath>
#include <numbers>
#include <thread>

#include "common/test_support.hpp"
#include "geometry/prepared.hpp"

namespace kd_tools {
namespace {

using geo::box;

// The centroid of a regular circle polygon is its centre, so positions are recovered without
// access to the Disc values.
std::vector<Coord> centres(const GeometryList& stones) {
  std::vector<Coord> out;
  for (const Geometry& s : stones)
    out.push_back(geo::centroid(s).xy());
  return out;
}

// Compares by index, so the expected list must follow placing order: row by row upward, left to
// right in a grid. The size check returns early, which keeps the loop within both lists.
void expect_centres(const GeometryList& stones, const std::vector<Coord>& expected) {
  std::vector<Coord> got = centres(stones);
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, expected[i].x, 1e-6) << "stone " << i;
    EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << "stone " << i;
  }
}

// Tests each pair once; 1e-6 is the same slack that the template's spacing promise allows.
void expect_spaced(const GeometryList& stones, double pitch) {
  std::vector<Coord> c = centres(stones);
  for (std::size_t i = 0; i < c.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GE(std::hypot(c[i].x - c[j].x, c[i].y - c[j].y), pitch - 1e-6) << i << ", " << j;
}

// An "O" letter: a frame 14 wide.
Geometry letter_o() {
  return geo::polygon({{0, 0}, {50, 0}, {50, 60}, {0, 60}},
                      {{{14, 14}, {36, 14}, {36, 46}, {14, 46}}});
}

TEST(Rhinestones, StaggeredFillOfASquareIsCentredInTheFillArea) {
  RhinestoneTemplate t = rhinestones({box(0, 0, 10, 10)}, {.mode = "fill"});
  // The fill area runs from 1.4 to 8.6 both ways. Centring puts the first column at 0.05, so
  // unshifted rows keep 3.35 and 6.65 and lose 0.05 and 9.95; the middle row, shifted by 1.65,
  // holds 1.7, 5 and 8.3.
  expect_centres(t.stones, {{3.35, 2.1421162},
                            {6.65, 2.1421162},
                            {1.7, 5.0},
                            {5.0, 5.0},
                            {8.3, 5.0},
                            {3.35, 7.8578838},
                            {6.65, 7.8578838}});
  EXPECT_EQ(t.report.keys(), (std::vector<std::string>{"outline", "fill", "stroke", "rows", "slack",
                                                       "best", "gap_alt"}));
  EXPECT_EQ(t.report.integer("outline"), 0);
  EXPECT_EQ(t.report.integer("fill"), 7);
  // Each stone is a 64-sided circle of the stone's radius.
  EXPECT_EQ(t.stones[0].exterior_ring().num_points(), 65u);
  // A 64-sided polygon inscribed in the circle has about 0.01 less area than the circle.
  EXPECT_NEAR(t.stones[0].area(), std::numbers::pi * 1.4 * 1.4, 0.02);
}

// Without auto_ the grid starts at the lower-left corner of the fill area, where the first
// candidate lies on its boundary, which is not inside.
TEST(Rhinestones, AnchoredGridLeavesCandidatesOnTheBoundaryOut) {
  RhinestoneTemplate t = rhinestones({box(0, 0, 10, 10)}, {.mode = "fill", .auto_ = false});
  // Row 0 lies at y = 1.4, on the boundary, and drops out whole. Row 2 loses its point at x = 1.4
  // in the same way and keeps 4.7 and 8.0.
  const double y1 = 1.4 + 3.3 * std::sqrt(3.0) / 2.0, y2 = 1.4 + 3.3 * std::sqrt(3.0);
  expect_centres(t.stones, {{3.05, y1}, {6.35, y1}, {4.7, y2}, {8.0, y2}});

  // Any other pattern name is a square grid: rows a pitch apart without the half shift.
  RhinestoneTemplate sq = rhinestones({box(0, 0, 10, 10)}, {.mode = "fill", .pattern = "grid"});
  std::vector<Coord> c = centres(sq.stones);
  // Three rows, at y 1.7, 5.0 and 8.3, hold two stones each, so index 2 opens the second row right
  // above index 0.
  ASSERT_EQ(c.size(), 6u);
  EXPECT_NEAR(c[2].y - c[0].y, 3.3, 1e-9);
  EXPECT_NEAR(c[2].x, c[0].x, 1e-9);
}

TEST(Rhinestones, NothingToDecorateGivesTheBareReport) {
  // Equality also proves that no fit keys follow: the early return comes before the fit is
  // measured and before the dense branch.
  const ToolReport bare{{"outline", 0}, {"fill", 0}};
  struct Case {
    const char* what;
    GeometryList parts;
    RhinestonesOptions options;
  } cases[] = {
      {"no parts", {}, {}},
      {"lines and points", {geo::line_string({{0, 0}, {9, 9}}), geo::point(1, 1)}, {}},
      {"size 0", {box(0, 0, 10, 10)}, {.size = 0.0}},
      {"negative size, dense", {box(0, 0, 10, 10)}, {.size = -2.0, .pattern = "dense"}},
      {"empty union, dense", {geo::empty(geo::Kind::polygon)}, {.pattern = "dense"}},
  };
  for (const auto& c : cases) {
    RhinestoneTemplate t = rhinestones(c.parts, c.options);
    EXPECT_TRUE(t.stones.empty()) << c.what;
    EXPECT_EQ(t.report, bare) << c.what;
  }
}

TEST(Rhinestones, OutlineRowsFollowTheRingsAndTruncateTheirCount) {
  const Geometry o = letter_o();
  auto outline = [&](double rows) {
    return rhinestones({o}, {.mode = "outline", .outline_rows = rows});
  };
  RhinestoneTemplate one = outline(1), two = outline(2);
  EXPECT_EQ(one.report.integer("fill"), 0);
  EXPECT_GT(one.report.integer("outline"), 40);
  EXPECT_GT(two.report.integer("outline"), one.report.integer("outline"));
  // The count is truncated, so 2.9 means two rows, and -3 is raised to 0.
  EXPECT_EQ(outline(2.9).stones.size(), two.stones.size());
  EXPECT_EQ(outline(-3).report.integer("outline"), 0);
  EXPECT_TRUE(outline(-3).stones.empty());
  // Covers distances within a row as well as between the two rows and between the rings of the
  // hole and the outside.
  expect_spaced(two.stones, 3.3);

  // The first row's stones lie a stone radius inside the outline (less the facetting of the
  // rounded corners around the hole).
  const geo::PreparedGeometry rings(geo::boundary(o));
  for (Coord c : centres(one.stones))
    EXPECT_NEAR(rings.distance(geo::point(c.x, c.y)), 1.4, 2e-3);
}

TEST(Rhinestones, ModesChooseOutlineFillBothOrNeither) {
  const Geometry o = letter_o();
  RhinestoneTemplate both = rhinestones({o});
  EXPECT_GT(both.report.integer("outline"), 0);
  EXPECT_GT(both.report.integer("fill"), 0);
  expect_spaced(both.stones, 3.3);

  // "fill" ignores outline_rows: the same as both modes with no outline row.
  RhinestoneTemplate fill = rhinestones({o}, {.mode = "fill", .outline_rows = 3});
  // With no outline row both modes start the fill at edge + radius, so the two templates must
  // agree.
  RhinestoneTemplate no_rows = rhinestones({o}, {.outline_rows = 0});
  EXPECT_EQ(centres(fill.stones).size(), centres(no_rows.stones).size());
  EXPECT_EQ(fill.report, no_rows.report);

  // Mode names are compared exactly, so the capital letter matches none of them.
  RhinestoneTemplate neither = rhinestones({o}, {.mode = "Outline"});
  EXPECT_TRUE(neither.stones.empty());
  EXPECT_EQ(neither.report.integer("outline"), 0);
  EXPECT_EQ(neither.report.integer("fill"), 0);
  EXPECT_EQ(neither.report.size(), 7u);  // the fit keys follow all the same
}

TEST(Rhinestones, ConcentricRowsReplaceTheOutlineRows) {
  RhinestoneTemplate t = rhinestones({letter_o()}, {.mode = "fill", .pattern = "concentric"});
  // Outline stones are counted although the mode is "fill", because the concentric result
  // overwrites both counts.
  EXPECT_GT(t.report.integer("outline"), 0);
  EXPECT_GT(t.report.integer("fill"), 0);
  EXPECT_EQ(t.report.integer("outline") + t.report.integer("fill"),
            static_cast<long long>(t.stones.size()));
  expect_spaced(t.stones, 3.3);
}

TEST(Rhinestones, DensePatternCountsStonesBySize) {
  // Of the fillers only 2.0 is kept: 3.5 is not below the main size of 2.8, and 0 is not above 0.
  // The mode "outline" has no effect here.
  RhinestoneTemplate t = rhinestones(
      {letter_o()},
      {.mode = "outline", .pattern = "dense", .fillers = std::vector<double>{2.0, 3.5, 0}});
  EXPECT_EQ(t.report.keys(), (std::vector<std::string>{"outline", "fill", "by_size", "stroke",
                                                       "rows", "slack", "best", "gap_alt"}));
  EXPECT_EQ(t.report.integer("outline"), 0);
  long long total = 0;
  std::vector<double> diameters;
  for (const ReportValue& entry : t.report.list("by_size")) {
    diameters.push_back(entry.as_list()[0].as_real());
    total += entry.as_list()[1].as_integer();
  }
  // Order of first appearance, so the main size was placed before the filler.
  EXPECT_EQ(diameters, (std::vector<double>{2.8, 2.0}));
  EXPECT_EQ(total, t.report.integer("fill"));
  EXPECT_EQ(total, static_cast<long long>(t.stones.size()));
}

TEST(Rhinestones, TemplatesMadeOnTwoThreadsAtOnceEqualThoseMadeAlone) {
  const GeometryList first{letter_o()};
  const GeometryList second{box(0, 0, 60, 20), geo::polygon({{70, 0}, {100, 0}, {85, 30}})};
  RhinestoneTemplate a = rhinestones(first);
  RhinestoneTemplate b = rhinestones(second, {.pattern = "concentric"});
  RhinestoneTemplate a2, b2;
  {
    // Both threads join when this block closes, so a2 and b2 are complete before they are read.
    std::jthread t1([&] { a2 = rhinestones(first); });
    std::jthread t2([&] { b2 = rhinestones(second, {.pattern = "concentric"}); });
  }
  EXPECT_EQ(centres(a2.stones).size(), centres(a.stones).size());
  EXPECT_EQ(a2.report, a.report);
  EXPECT_EQ(b2.report, b.report);
  // Stops the test on a size mismatch, since the loop indexes both lists.
  ASSERT_EQ(a2.stones.size(), a.stones.size());
  // A tolerance of 0.0 asks for identical vertices in the same order, not merely nearby circles.
  for (std::size_t i = 0; i < a.stones.size(); ++i)
    EXPECT_TRUE(geo::equals_exact(a.stones[i], a2.stones[i], 0.0)) << i;
  ASSERT_EQ(b2.stones.size(), b.stones.size());
  for (std::size_t i = 0; i < b.stones.size(); ++i)
    EXPECT_TRUE(geo::equals_exact(b.stones[i], b2.stones[i], 0.0)) << i;
}

}  // namespace
}  // namespace kd_tools
