#include "export/cut_files.hpp"

#include <cmath>
#include <numbers>

#include "common/files.hpp"
#include "common/test_support.hpp"
#include "dxf/document.hpp"
#include "dxf/writer_testing.hpp"
#include "import/dxf_rings.hpp"

namespace twk_export {
namespace {

using twk_core::Placed;
using twk_core::Result;
using twk_core::Sheet;

Result result_of(const std::vector<geo::GeometryList>& sheets, double length = 3000,
                 double width = 1500) {
  Result r;
  r.settings.sheet_length = length;
  r.settings.sheet_width = width;
  for (const geo::GeometryList& parts : sheets) {
    Sheet s;
    for (const geo::Geometry& g : parts)
      s.placed.push_back({0, 0.0, g});
    s.used_length = 500;
    r.sheets.push_back(std::move(s));
  }
  return r;
}

geo::Geometry disc(double cx, double cy, double r, int n = 96) {
  geo::Coords c;
  for (int k = 0; k < n; ++k) {
    double a = 2 * std::numbers::pi * k / n;
    c.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return geo::polygon(c);
}

// A plate of 200 × 100 at (x, y) with two square holes.
geo::Geometry plate(double x, double y) {
  return geo::polygon(
      {{x, y}, {x + 200, y}, {x + 200, y + 100}, {x, y + 100}},
      {{{x + 20, y + 20}, {x + 20, y + 60}, {x + 60, y + 60}, {x + 60, y + 20}},
       {{x + 120, y + 20}, {x + 120, y + 60}, {x + 160, y + 60}, {x + 160, y + 20}}});
}

struct Written {
  std::string type;
  std::string layer;
  std::string detail;  // block name of an INSERT, "closed"/"open" of a polyline
};

std::vector<Written> listing(const std::vector<dxf::Entity>& entities) {
  std::vector<Written> out;
  for (const dxf::Entity& e : entities) {
    std::string detail;
    if (e.type() == "INSERT") detail = e.text(2);
    if (e.type() == "LWPOLYLINE") detail = e.integer(70, 0) & 1 ? "closed" : "open";
    out.push_back({e.type(), std::string(e.layer().value_or("")), detail});
  }
  return out;
}

MATCHER_P3(Is, type, layer, detail, "") {
  return arg.type == type && arg.layer == layer && arg.detail == detail;
}

TEST(WriteDxf, FileNamesFollowTheSheetCount) {
  common::TempDir dir;
  EXPECT_TRUE(write_dxf(result_of({}), dir.path(), "job").empty());
  EXPECT_EQ(write_dxf(result_of({{}}), dir.path(), "job"),
            (std::vector<std::filesystem::path>{dir / "job.dxf"}));
  EXPECT_EQ(write_dxf(result_of({{}, {}}), dir.path(), "job"),
            (std::vector<std::filesystem::path>{dir / "job_sheet01.dxf", dir / "job_sheet02.dxf"}));
  std::vector<std::filesystem::path> many =
      write_dxf(result_of(std::vector<geo::GeometryList>(100)), dir.path(), "big");
  EXPECT_EQ(many.back(), dir / "big_sheet100.dxf");
  // A sheet without parts holds its outline alone.
  EXPECT_THAT(listing(dxf::read_file(dir / "job.dxf").modelspace()),
              testing::ElementsAre(Is("LWPOLYLINE", "SHEET", "closed")));
}

TEST(WriteDxf, SheetOutlineOnSheetsAndOnARoll) {
  common::TempDir dir;
  Result roll = result_of({{}}, 0, 1250);
  roll.sheets[0].used_length = 812.5;
  Result sheet = result_of({{}}, 3000, 1500);
  for (auto [r, want] :
       {std::pair{roll, geo::Coords{{0, 0}, {812.5, 0}, {812.5, 1250}, {0, 1250}}},
        std::pair{sheet, geo::Coords{{0, 0}, {3000, 0}, {3000, 1500}, {0, 1500}}}}) {
    dxf::Entity outline = dxf::read_file(write_dxf(r, dir.path(), "s")[0]).modelspace()[0];
    geo::Coords got;
    for (const dxf::Tag& t : outline.tags())
      if (t.code == 10)
        got.push_back({t.number, 0});
      else if (t.code == 20)
        got.back().y = t.number;
    EXPECT_EQ(got, want);
  }
}

TEST(WriteDxf, PartsWithSeveralContoursGoIntoBlocksNumberedByCutPosition) {
  common::TempDir dir;
  // Placement order, holes only in the second part.
  Result r = result_of({{geo::box(0, 0, 100, 50), plate(300, 0), geo::box(600, 0, 700, 50)}});
  std::filesystem::path path = write_dxf(r, dir.path(), "job", std::nullopt, false, false)[0];
  dxf::testing::expect_sound_handles(common::read_file(path));
  dxf::Document doc = dxf::read_file(path);
  EXPECT_THAT(
      listing(doc.modelspace()),
      testing::ElementsAre(Is("LWPOLYLINE", "SHEET", "closed"), Is("LWPOLYLINE", "CUT", "closed"),
                           Is("INSERT", "CUT", "PART002"), Is("LWPOLYLINE", "CUT", "closed")));
  EXPECT_EQ(doc.block_names().size(), 3u);  // *Model_Space, *Paper_Space, PART002
  // Holes first, then the outline; the repeated closing point is dropped.
  std::vector<dxf::Entity> block = doc.block("PART002");
  ASSERT_EQ(block.size(), 3u);
  EXPECT_EQ(block[0].integer(90, 0), 4);
  EXPECT_EQ(block[0].point(10).x, 320);
  EXPECT_EQ(block[1].point(10).x, 420);
  EXPECT_EQ(block[2].point(10).x, 300);
  EXPECT_EQ(doc.modelspace()[1].integer(90, 0), 4);
}

TEST(WriteDxf, ArcsTurnADiscIntoACircle) {
  common::TempDir dir;
  Result r = result_of({{disc(100, 100, 40)}});
  dxf::Document doc = dxf::read_file(write_dxf(r, dir.path(), "d")[0]);
  std::vector<dxf::Entity> model = doc.modelspace();
  EXPECT_THAT(listing(model),
              testing::ElementsAre(Is("LWPOLYLINE", "SHEET", "closed"), Is("CIRCLE", "CUT", "")));
  EXPECT_NEAR(model[1].number(40, 0), 40, 1e-9);
}

TEST(WriteDxf, TabsMakeOpenStrokesOnly) {
  common::TempDir dir;
  // A disc, a plate and a small square shorter than half the tab spacing.
  Result r = result_of({{disc(100, 100, 40), plate(300, 0), geo::box(600, 0, 620, 20)}});
  std::filesystem::path path = write_dxf(r, dir.path(), "t", Tabs{2, 100}, false, true)[0];
  dxf::Document doc = dxf::read_file(path);
  int blocks = 0;
  for (const dxf::Entity& e : doc.modelspace()) {
    EXPECT_NE(e.type(), "CIRCLE");
    if (e.type() == "INSERT") {
      ++blocks;
      for (const dxf::Entity& inner : doc.block(e.text(2)))
        EXPECT_THAT(listing({inner}), testing::ElementsAre(Is("LWPOLYLINE", "CUT", "open")));
    }
  }
  EXPECT_EQ(blocks, 2);  // the disc and the plate are cut into several strokes
  // The small square stays one open polyline that returns to its first point.
  dxf::Entity last = doc.modelspace().back();
  EXPECT_THAT(listing({last}), testing::ElementsAre(Is("LWPOLYLINE", "CUT", "open")));
  std::vector<dxf::Tag> xs;
  for (const dxf::Tag& t : last.tags())
    if (t.code == 10) xs.push_back(t);
  EXPECT_EQ(xs.front().number, xs.back().number);
}

double length_of(const geo::Coords& c) {
  return geo::line_string(c).length();
}

TEST(TabStrokes, SectionsAlongEachRing) {
  struct Case {
    double side;  // square ring of perimeter 4 × side, starting at (0, 0)
    std::vector<double> lengths;
  };
  const Case cases[] = {
      {250, {249, 249, 249, 249}},  // 1000 mm: 1-250, 251-500, 501-750, 751-1000
      {93.75, {186.5, 186.5}},      // 375 mm: k = round(1.5) = 2
      {156.25, {311.5, 311.5}},     // 625 mm: k = round(2.5) = 2
      {31.25, {124}},               // 125 mm, exactly half the spacing: one tab
      {25, {100}},                  // shorter than half the spacing: whole, closed
  };
  for (const Case& c : cases) {
    std::vector<geo::Coords> strokes = _tab_strokes(geo::box(0, 0, c.side, c.side), 1, 250);
    std::vector<double> got;
    for (const geo::Coords& s : strokes)
      got.push_back(std::round(length_of(s) * 1e6) / 1e6);
    EXPECT_EQ(got, c.lengths) << c.side;
  }
  // The ring is walked from its first point in its own direction.
  std::vector<geo::Coords> four = _tab_strokes(geo::box(0, 0, 250, 250), 1, 250);
  geo::Coords ring = geo::box(0, 0, 250, 250).exterior_ring().coords();
  geo::Point first = four[0].front();
  EXPECT_NEAR(std::hypot(first.x - ring[0].x, first.y - ring[0].y), 1.0, 1e-9);
}

TEST(TabStrokes, HolesFirstAndNoContourLost) {
  std::vector<geo::Coords> strokes = _tab_strokes(plate(0, 0), 1, 100);
  ASSERT_EQ(strokes.size(), 2u + 2u + 6u);  // 160 mm holes: 2 sections; 600 mm outline: 6
  EXPECT_EQ(strokes[0].front().x, 20);
  EXPECT_EQ(strokes[2].front().x, 120);
  // A tab as long as the only section leaves no stroke: the ring is cut whole.
  geo::Geometry square = geo::box(0, 0, 75, 75);  // 300 mm, k = 1
  std::vector<geo::Coords> whole = _tab_strokes(square, 350, 400);
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], square.exterior_ring().coords());
}

// The vertices of every polyline in the written file, model space and blocks alike.
std::vector<std::pair<bool, geo::Coords>> written_polylines(const std::filesystem::path& path) {
  dxf::Document doc = dxf::read_file(path);
  std::vector<dxf::Entity> all = doc.modelspace();
  for (const std::string& name : doc.block_names())
    for (const dxf::Entity& e : doc.block(name))
      all.push_back(e);
  std::vector<std::pair<bool, geo::Coords>> out;
  for (const dxf::Entity& e : all) {
    if (e.type() != "LWPOLYLINE") continue;
    geo::Coords c;
    for (const dxf::Tag& t : e.tags()) {
      if (t.code == 10)
        c.push_back({t.number, 0});
      else if (t.code == 20)
        c.back().y = t.number;
    }
    out.emplace_back((e.integer(70, 0) & 1) != 0, c);
  }
  return out;
}

// Controllers refuse zero-length segments, which tab strokes on round outlines used to end with,
// and segments a rounding error long (1e-13 mm), which their interpolated ends used to leave.
TEST(WriteDxf, NoPolylineHasASegmentOfNoLength) {
  common::TempDir dir;
  geo::GeometryList parts;
  for (int k = 0; k < 40; ++k)
    parts.push_back(disc(100 + 150 * (k % 10), 100 + 150 * (k / 10), 20 + 1.37 * k, 24 + 5 * k));
  parts.push_back(plate(0, 700));
  // A ring that repeats a corner, as a valid polygon may.
  parts.push_back(geo::polygon({{300, 700}, {400, 700}, {400, 700}, {400, 800}, {300, 800}}));
  int strokes = 0;
  for (bool arcs : {false, true})
    for (std::optional<Tabs> tabs : {std::optional<Tabs>{}, std::optional<Tabs>{{2, 30}},
                                     std::optional<Tabs>{{1.5, 47.3}}, std::optional<Tabs>{{3, 111}}}) {
      std::filesystem::path path = write_dxf(result_of({parts}), dir.path(), "t", tabs, true, arcs)[0];
      for (const auto& [closed, c] : written_polylines(path)) {
        ++strokes;
        ASSERT_GE(c.size(), 2u);
        auto apart = [](geo::Point a, geo::Point b) { return std::hypot(a.x - b.x, a.y - b.y); };
        for (std::size_t i = 0; i + 1 < c.size(); ++i) {
          ASSERT_GE(apart(c[i], c[i + 1]), 1e-9) << "vertex " << i << (arcs ? " with arcs" : "")
                                                 << (tabs ? " with tabs" : "");
        }
        if (closed) {
          ASSERT_GE(apart(c.front(), c.back()), 1e-9);
        }
      }
    }
  EXPECT_GT(strokes, 1000);
}

// Every ring written comes back from the import as the same shape, within the flattening
// tolerance, in the same order (holes first, parts in placement order).
TEST(WriteDxf, ReadsBackIntoTheSameRings) {
  common::TempDir dir;
  geo::GeometryList parts{plate(10, 10), disc(400, 300, 60),
                          geo::polygon({{600, 10}, {700, 10}, {650, 90}})};
  for (bool arcs : {false, true}) {
    std::filesystem::path path =
        write_dxf(result_of({parts}), dir.path(), "r", std::nullopt, false, arcs)[0];
    twk_dxf::DxfRings back = twk_dxf::_rings_from_dxf(path.string(), {});
    std::vector<geo::Coords> want;
    for (const geo::Geometry& g : parts)
      for (const geo::Coords& ring : _rings_holes_first(g))
        want.push_back(ring);
    ASSERT_EQ(back.closed.size(), want.size());
    for (std::size_t k = 0; k < want.size(); ++k) {
      geo::Coords got;
      for (const twk_dxf::Point& p : back.closed[k])
        got.push_back({p.x, p.y});
      geo::Geometry a = geo::polygon(want[k]), b = geo::polygon(got);
      double off = geo::sym_difference(a, b).area() / a.length();
      EXPECT_LT(off, 0.02) << "ring " << k << (arcs ? " with arcs" : "");
    }
  }
}

TEST(WriteDxf, FailureKeepsEarlierSheetsAndLeavesNoPartialFile) {
  common::TempDir dir;
  std::filesystem::create_directory(dir / "out");
  // The second sheet's file name is taken by a folder, so it cannot be written.
  std::filesystem::create_directory(dir / "out" / "job_sheet02.dxf");
  Result r = result_of({{geo::box(0, 0, 10, 10)}, {geo::box(0, 0, 10, 10)}, {}});
  EXPECT_ANY_THROW(write_dxf(r, dir / "out", "job"));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "out" / "job_sheet01.dxf"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out" / "job_sheet03.dxf"));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir / "out"))
    ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary file left behind
  EXPECT_NO_THROW(dxf::read_file(dir / "out" / "job_sheet01.dxf"));
}

}  // namespace
}  // namespace twk_export
