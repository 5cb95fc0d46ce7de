#include "import/load.hpp"

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>

#include "common/test_support.hpp"
#include "dxf/path.hpp"
#include "dxf/testing.hpp"

namespace twk_dxf {
namespace {

namespace t = dxf::testing;
using Notes = std::vector<std::string>;

// Drawings written into a folder of their own for the length of a test.
class Drawings {
 public:
  std::string write(const std::string& name, const std::string& content) {
    const std::filesystem::path p = dir_ / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
    return p.string();
  }
  std::string dxf(const std::string& name, const std::string& entities, int insunits = 4,
                  const std::string& blocks = {}) {
    return write(name, t::drawing(entities, blocks, t::Tags()(9, "$INSUNITS")(70, insunits)));
  }
  std::string svg(const std::string& name, const std::string& body,
                  const std::string& size = "width='100mm' viewBox='0 0 100 100'") {
    return write(name, "<svg xmlns='http://www.w3.org/2000/svg' " + size + ">" + body + "</svg>");
  }

 private:
  common::TempDir dir_;
};

std::string rect(double x0, double y0, double x1, double y1, std::string_view layer = "0") {
  return t::lwpolyline({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, true, layer);
}

// ---- file types

TEST(Load, PicksTheReaderByTheExtensionInAnyCase) {
  Drawings d;
  EXPECT_EQ(load(d.dxf("part.DXF", t::square(0, 0, 10))).parts.size(), 1u);
  EXPECT_EQ(load(d.svg("part.Svg", "<rect width='5' height='5'/>")).parts.size(), 1u);
  // A DXF drawing named .svg is read as SVG, and fails as one.
  EXPECT_THROW(load(d.dxf("wrong.svg", t::square(0, 0, 10))), std::exception);
  struct Case {
    std::string path;
    std::string message;
  };
  for (const Case& c :
       {Case{"part.png", "Unsupported file type: .png (use DXF or SVG)"},
        Case{"dir.dxf/part", "Unsupported file type:  (use DXF or SVG)"},
        Case{"C:\\drawings\\part.DXF.bak", "Unsupported file type: .bak (use DXF or SVG)"},
        Case{".dxf", "Unsupported file type:  (use DXF or SVG)"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_THROW_MSG(load(c.path), std::runtime_error, c.message);
  }
  // The reader's own errors come through unchanged.
  EXPECT_THROW(load(d.write("broken.svg", "<svg")), std::exception);
  EXPECT_THROW(load("/no/such/folder/part.dxf"), std::exception);
}

TEST(Load, OpensOnlyRegularFiles) {
  Drawings d;
  const std::filesystem::path dir = std::filesystem::path(d.write("keep.txt", "")).parent_path();
  for (const char* name : {"pipe.dxf", "pipe.svg"})
    ASSERT_EQ(::mkfifo((dir / name).c_str(), 0600), 0);
  for (const char* name : {"zero.dxf", "zero.svg"})
    std::filesystem::create_symlink("/dev/zero", dir / name);
  // Neither blocks on the pipe nor reads the endless device: refused before reading.
  for (const char* name : {"pipe.dxf", "pipe.svg", "zero.dxf", "zero.svg"}) {
    SCOPED_TRACE(name);
    try {
      load((dir / name).string());
      ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr("not a regular file"));
    }
  }
}

// Reading a drawing takes several times its size in memory (1 GB of NUL bytes took 6 GB and 20 s
// before it was found to be no drawing): one past the bound is refused before it is read.
TEST(Load, RefusesADxfDrawingLargerThanTheBound) {
  Drawings d;
  const std::string path = d.write("huge.dxf", "");
  std::filesystem::resize_file(path, dxf::MAX_FILE_BYTES + 1);  // sparse: no disk, no time
  EXPECT_THROW_MSG(load(path), std::runtime_error,
                   "Cannot read " + path + ": a drawing may hold at most 256 MiB");
}

// ---- units

TEST(Load, SettlesTheUnits) {
  struct Case {
    std::string name;
    int insunits;
    double w, h;  // drawing units
    std::string units;
    double width;  // of the part, mm
    Notes notes;
  };
  const Case cases[] = {
      {"inches 1000 across are taken for millimetres",
       1,
       1000,
       10,
       "auto",
       1000,
       {"Units in the file give a 25 m part — read as millimetres instead"}},
      {"inches 700 across stay inches", 1, 700, 10, "auto", 17780, {}},
      {"exactly 20 m stays", 6, 20, 1, "auto", 20000, {}},
      {"just above 20 m is corrected",
       6,
       20.5,
       1,
       "auto",
       20.5,
       {"Units in the file give a 20 m part — read as millimetres instead"}},
      {"millimetres are never corrected", 4, 50000, 10, "auto", 50000, {}},
      {"mils are never corrected", 9, 1e6, 1e3, "auto", 25400, {}},
      {"only the width counts", 6, 1, 30, "auto", 1000, {}},
      {"the user's choice wins over the header",
       1,
       1000,
       10,
       "mm",
       1000,
       {"Units: mm (set by you)"}},
      {"the user's choice with no width test", 4, 30, 1, "m", 30000, {"Units: m (set by you)"}},
      {"an unknown choice acts as auto", 1, 700, 10, "furlong", 17780, {}},
      {"auto keeps inches", 1, 10, 10, "auto", 254, {}},
  };
  Drawings d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded got = load(d.dxf("p.dxf", rect(0, 0, c.w, c.h), c.insunits), c.units);
    ASSERT_EQ(got.parts.size(), 1u);
    EXPECT_NEAR(got.parts[0].size().width, c.width, 1e-6);
    EXPECT_EQ(got.notes, c.notes);
  }
}

std::size_t points_of(const Loaded& loaded) {
  std::size_t n = 0;
  for (const Part& p : loaded.parts)
    n += p.geom.num_points();
  return n;
}

TEST(Load, FlattensCurvesForTheUnitTheDrawingIsReadIn) {
  // A 40 × 30 plate with a slot and two round holes, in whatever unit the header names.
  const std::string plate = rect(0, 0, 40, 30) + t::circle(10, 20, 4) + t::circle(30, 20, 4) +
                            t::lwpolyline({{5, 5, 0}, {15, 5, 1}, {15, 9, 0}, {5, 9, 1}}, true);
  const std::string small_plate = rect(0, 0, 10, 10) + t::circle(5, 5, 4);
  Drawings d;
  const std::size_t in_mm = points_of(load(d.dxf("mm.dxf", plate, 4)));
  const std::size_t small_in_mm = points_of(load(d.dxf("mm.dxf", small_plate, 4)));
  const std::string misread = "Units in the file give a 40 m part — read as millimetres instead";
  struct Case {
    const char* name;
    std::string drawing;
    int insunits;
    std::string units;
    std::size_t max_points;
    std::size_t points;  // 0: refused as needing too many points
    Notes notes;
  };
  const Case cases[] = {
      // Once flattened a thousand times finer than millimetres need: 2,758 points.
      {"metres mislabelled", plate, 6, "auto", MAX_POINTS, in_mm, {misread}},
      // Refused at the bound of metres, read as the drawing of millimetres it is.
      {"too many points only in metres", plate, 6, "auto", 1000, in_mm, {misread}},
      // A drawing of 10 m stays in metres, so too many points stay an error.
      {"too many points in real metres", small_plate, 6, "auto", 500, 0, {}},
      {"millimetres chosen over a header in microinches",
       small_plate,
       8,
       "mm",
       MAX_POINTS,
       small_in_mm,
       {"Units: mm (set by you)"}},
      {"millimetres chosen over a header in metres",
       plate,
       6,
       "mm",
       1000,
       in_mm,
       {"Units: mm (set by you)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = d.dxf("p.dxf", c.drawing, c.insunits);
    if (!c.points) {
      // The message names the drawing's budget, not what was left of it.
      EXPECT_THROW_MSG(detail::load(path, c.units, {}, c.max_points), dxf::PointBudgetError,
                       "The drawing is too complex: its outlines need more than " +
                           std::to_string(c.max_points) + " points");
      continue;
    }
    Loaded got = detail::load(path, c.units, {}, c.max_points);
    EXPECT_EQ(points_of(got), c.points);
    EXPECT_EQ(got.notes, c.notes);
  }
}

TEST(Load, AnSvgDrawingKeepsItsScaleWhateverTheUnitChoice) {
  Drawings d;
  Loaded got = load(
      d.svg("a.svg", "<rect width='50' height='10'/>", "width='100mm' viewBox='0 0 50 50'"), "cm");
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_DOUBLE_EQ(got.parts[0].size().width, 100);
  EXPECT_TRUE(got.notes.empty());
}

// ---- parts: naming, order, position

TEST(Load, NamesPartsAfterTheFileLowestFirstEachAtTheOrigin) {
  Drawings d;
  // Drawn top first; the two lower ones share their lower edge.
  const std::string path =
      d.dxf("jobs/bracket.dxf", rect(10, 200, 40, 230) + rect(300, 50, 320, 90) +
                                    rect(100, 50, 140, 90) + t::circle(120, 70, 5));
  Loaded got = load(path);
  ASSERT_EQ(got.parts.size(), 3u);
  EXPECT_TRUE(got.notes.empty());
  const char* names[] = {"bracket-1", "bracket-2", "bracket-3"};
  const double widths[] = {40, 20, 30};
  for (std::size_t i = 0; i < 3; ++i) {
    const Part& p = got.parts[i];
    EXPECT_EQ(p.name, names[i]);
    EXPECT_EQ(p.source, path);
    EXPECT_EQ(p.qty, 1);
    EXPECT_TRUE(p.notes.empty());
    const geo::Bounds b = p.geom.bounds();
    EXPECT_NEAR(b.x0, 0, 1e-12);
    EXPECT_NEAR(b.y0, 0, 1e-12);
    EXPECT_NEAR(p.size().width, b.x1, 1e-12);
    EXPECT_NEAR(p.size().width, widths[i], 1e-3);
  }
  EXPECT_EQ(got.parts[0].geom.num_interior_rings(), 1u);

  got = load(d.dxf("bracket.dxf", t::square(5, 5, 10)));
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_EQ(got.parts[0].name, "bracket");
}

TEST(Load, ARectangleWithACircleIsOnePartWithOneHole) {
  Drawings d;
  for (const std::string& path :
       {d.dxf("plate.dxf", rect(0, 0, 100, 50) + t::circle(50, 25, 10)),
        d.svg("plate.svg",
              "<g><g><rect width='100' height='50'/><circle cx='50' cy='25' r='10'/>"
              "</g></g>")}) {
    SCOPED_TRACE(path);
    Loaded got = load(path);
    ASSERT_EQ(got.parts.size(), 1u);
    EXPECT_EQ(got.parts[0].name, "plate");
    EXPECT_EQ(got.parts[0].geom.kind(), geo::Kind::polygon);
    EXPECT_EQ(got.parts[0].geom.num_interior_rings(), 1u);
    EXPECT_NEAR(got.parts[0].geom.area(), 5000 - 314.16, 2.0);
  }
}

// ---- notes

TEST(Load, NotesWhatItCouldNotUse) {
  Drawings d;
  Loaded got = load(
      d.dxf("lines.dxf", t::line(0, 0, 10, 0) + t::line(10, 0, 10, 10) + t::line(50, 50, 60, 50)));
  EXPECT_TRUE(got.parts.empty());
  EXPECT_EQ(got.notes, (Notes{"2 open path(s) could not be closed and were skipped",
                              "No closed shapes found"}));

  const std::string text = t::Tags()(0, "TEXT")(8, "0").point(10, 0.0, 0.0, 0.0)(40, 2.5)(1, "A");
  got = load(d.dxf("notes.dxf", text + rect(0, 0, 500, 300, "Sheet") + text + t::square(0, 0, 10)));
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_EQ(got.notes, (Notes{"Ignored: 2 TEXT, 1 sheet outline"}));

  // Open paths that chain into a ring make a part; the units note comes first.
  got = load(d.dxf("chain.dxf",
                   t::line(0, 0, 1000, 0) + t::line(1000, 0, 1000, 10) + t::line(1000, 10, 0, 10) +
                       t::line(0, 10, 0, 0) + t::line(0, 50, 5, 50) + text,
                   1));
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_NEAR(got.parts[0].size().width, 1000, 1e-9);
  EXPECT_EQ(got.notes,
            (Notes{"Units in the file give a 25 m part — read as millimetres instead",
                   "1 open path(s) could not be closed and were skipped", "Ignored: 1 TEXT"}));
}

// An image that its transforms place out of range refused the whole drawing ("affine matrix entry
// is not finite"); it is left out with a note, and the rest of the drawing comes in.
TEST(Load, NotesImagesPlacedOutOfRange) {
  Drawings d;
  const std::string image = "<image width='4' height='4' transform='scale(1e200) scale(1e200)'/>";
  Loaded got =
      load(d.svg("far.svg", "<g><rect width='5' height='5'/><g>" + image + image + "</g></g>"));
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_EQ(got.notes,
            (Notes{"far.svg: 2 image(s) placed out of range by their transform — left out"}));
}

// A <polyline> that does not end where it began is read closed, as a polygon is; the notes
// count those, as they count the open DXF paths.
TEST(Load, CountsTheOpenSvgOutlinesItClosed) {
  const std::string open_line = "<polyline points='0,0 10,0 10,10'/>";
  const std::string closed_line = "<polyline points='20,0 30,0 30,10 20,0'/>";
  struct Case {
    std::string body;
    std::size_t parts;
    Notes notes;
  };
  for (const Case& c : {
           Case{open_line, 1, {"1 open outline was closed"}},
           Case{open_line + "<polyline points='40,0 50,0 50,10'/>", 2,
                {"2 open outlines were closed"}},
           Case{"<g>" + open_line + "<rect x='20' width='5' height='5'/></g>", 2,
                {"1 open outline was closed"}},
           Case{closed_line + "<polygon points='40,0 50,0 50,10'/>", 2, {}},
           // Too short to be an outline: nothing is closed, and nothing read.
           Case{"<polyline points='0,0 10,0'/>", 0, {"No closed shapes found"}},
       }) {
    Drawings d;
    Loaded got = load(d.svg("lines.svg", c.body));
    EXPECT_EQ(got.parts.size(), c.parts) << c.body;
    EXPECT_EQ(got.notes, c.notes) << c.body;
  }
}

TEST(Load, SaysWhenADamagedDrawingWasOnlyPartlyRead) {
  // A plate with four holes, each drawn after the plate.
  const std::string holes =
      t::circle(20, 20, 5) + t::circle(80, 20, 5) + t::circle(20, 40, 5) + t::circle(80, 40, 5);
  const std::string whole =
      t::drawing(rect(0, 0, 100, 60) + holes, {},
                 t::Tags()(9, "$ACADVER")(1, "AC1015")(9, "$INSUNITS")(70, 4)(9, "$EXTMIN")
                     .point(10, 0.0, 0.0, 0.0));
  const std::string eof = "0\nEOF\n";
  // An R12 drawing holding LWPOLYLINE entities only needs its header repaired: it is whole.
  const std::string r12 =
      t::drawing(rect(0, 0, 100, 60) + holes, {}, t::Tags()(9, "$INSUNITS")(70, 4));
  const std::string damaged =
      "plate.dxf: the drawing is damaged; only what could be recovered "
      "was read — check the parts";
  struct Case {
    const char* name;
    std::string text;
    std::size_t parts;
    std::size_t holes;
    Notes notes;
  };
  const Case cases[] = {
      {"whole", whole, 1, 4, {}},
      {"R12 header repair only", r12, 1, 4, {}},
      // Cut inside the third hole: the plate comes back with two holes, and the user is told.
      {"cut inside ENTITIES",
       whole.substr(0, whole.find(t::circle(20, 40, 5)) + 20),
       1,
       2,
       {damaged}},
      {"cut inside HEADER",
       whole.substr(0, whole.find("$EXTMIN")),
       0,
       0,
       {damaged, "No closed shapes found"}},
      {"without EOF", whole.substr(0, whole.size() - eof.size()), 1, 4, {damaged}},
  };
  Drawings d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded got = load(d.write("plate.dxf", c.text));
    ASSERT_EQ(got.parts.size(), c.parts);
    if (c.parts) {
      EXPECT_EQ(got.parts[0].geom.num_interior_rings(), c.holes);
    }
    EXPECT_EQ(got.notes, c.notes);
  }
  // Nothing left to recover is an error, not an empty drawing.
  EXPECT_THROW(load(d.write("junk.dxf", "this is no drawing\n")), std::exception);
}

TEST(Load, ReadsOddValuesSoundly) {
  const std::string acadver = t::Tags()(9, "$ACADVER")(1, "AC1015");
  const std::string flagged_block = t::Tags()(0, "BLOCK")(8, "0")(2, "B")(70, "nan")
                                        .point(10, 0.0, 0.0, 0.0)
                                        .raw(t::square(0, 0, 10))(0, "ENDBLK");
  struct Case {
    const char* name;
    std::string file;
    std::string text;
    double area;  // of the one part; below 0: the drawing is refused
    Notes notes;
  };
  const Case cases[] = {
      // Once refused whole as needing too many points.
      {"a bulge too small to bend its side",
       "p.dxf",
       t::drawing(t::lwpolyline({{0, 0, 1e-20}, {10, 0}, {10, 10, 1e-300}, {0, 10}}, true)),
       100,
       {}},
      {"units as text",
       "p.dxf",
       t::drawing(t::square(0, 0, 10), {}, acadver + t::Tags()(9, "$INSUNITS")(1, "mm").str()),
       100,
       {}},
      {"an unreadable block flag",
       "p.dxf",
       t::drawing(t::insert("B", 0, 0), flagged_block, acadver),
       100,
       {"p.dxf: the drawing is damaged; only what could be recovered was read — check the parts"}},
      // Numbers beyond the largest double are refused, never read as 0.
      {"an exponent near 2^63",
       "p.svg",
       "<svg xmlns='http://www.w3.org/2000/svg' width='100mm' viewBox='0 0 100 100'>"
       "<polygon points='0,0 5e9223372036854775807,0 0,10'/></svg>",
       -1,
       {}},
      {"an exponent near 2^63 in the width",
       "p.svg",
       "<svg xmlns='http://www.w3.org/2000/svg' width='5e9223372036854775807mm' "
       "viewBox='0 0 100 100'><rect width='5' height='5'/></svg>",
       -1,
       {}},
  };
  Drawings d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = d.write(c.file, c.text);
    if (c.area < 0) {
      EXPECT_THROW(load(path), std::exception);
      continue;
    }
    Loaded got = load(path);
    ASSERT_EQ(got.parts.size(), 1u);
    EXPECT_NEAR(got.parts[0].geom.area(), c.area, 1e-9);
    EXPECT_EQ(got.notes, c.notes);
  }
}

// The star polygon {n/m} of radius 100 about (200, 200): n points on a circle, each joined to
// the m-th next, crossing itself n · (m − 1) times.
std::vector<t::Vertex> star(int n, int m) {
  std::vector<t::Vertex> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * std::numbers::pi * ((i * m) % n) / n;
    out.push_back({200 + 100 * std::cos(a), 200 + 100 * std::sin(a)});
  }
  return out;
}

std::string svg_points(const std::vector<t::Vertex>& vs) {
  std::string out;
  for (const t::Vertex& v : vs)
    out += t::num(v.x) + "," + t::num(v.y) + " ";
  return out;
}

// Stars of `svg_points(star(n, m))` in a row, 250 apart.
std::string svg_stars(int count, int n, int m) {
  std::string body;
  for (int i = 0; i < count; ++i) {
    std::vector<t::Vertex> s = star(n, m);
    for (t::Vertex& v : s)
      v.x += 250 * i;
    body += "<polygon points='" + svg_points(s) + "'/>";
  }
  return body;
}

TEST(Load, NotesEveryOutlineThatCrossesItselfAndIsLeftOut) {
  const std::string too_often = " outline(s) crossing themselves too often to repair — left out";
  const std::string slivers =
      " outline(s) crossing themselves left only slivers once repaired — left out";
  Drawings d;
  struct Case {
    std::string path;
    std::size_t parts;
    Notes notes;
  };
  const Case cases[] = {
      // 1002 crossings: left out before any repair; the plate beside it stays.
      {d.dxf("star.dxf", t::lwpolyline(star(501, 3), true) + t::square(0, 0, 10)),
       1,
       {"star.dxf: 1" + too_often}},
      {d.svg("star.svg",
             "<g><polygon points='" + svg_points(star(2001, 3)) +
                 "'/><rect width='10' height='10'/></g>",
             "width='400mm' viewBox='0 0 400 400'"),
       1,
       {"star.svg: 1" + too_often}},
      {d.dxf("stars.dxf", t::lwpolyline(star(501, 3), true) + t::lwpolyline(star(1001, 2), true)),
       0,
       {"stars.dxf: 2" + too_often, "No closed shapes found"}},
      // A figure eight of lobes below half a square millimetre, and one of 25 mm² each.
      {d.dxf("eights.dxf", t::lwpolyline({{0, 0}, {2, 0.98}, {2, 0}, {0, 0.98}}, true) +
                               t::lwpolyline({{5, 0}, {7, 0.98}, {7, 0}, {5, 0.98}}, true) +
                               t::lwpolyline({{0, 0}, {10, 10}, {10, 0}, {0, 10}}, true)),
       2,
       {"eights.dxf: 2" + slivers}},
      // Eleven stars of 1000 crossings each: the drawing's repairs stop after ten.
      {d.svg("budget.svg", "<g>" + svg_stars(11, 500, 3) + "</g>",
             "width='400mm' viewBox='0 0 400 400'"),
       10,
       {"budget.svg: 1" + too_often}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Loaded got = load(c.path);
    EXPECT_EQ(got.parts.size(), c.parts);
    EXPECT_EQ(got.notes, c.notes);
  }
  // 1000 crossings are still repaired: the star gives parts and no note.
  Loaded got = load(d.dxf("star1000.dxf", t::lwpolyline(star(500, 3), true)));
  EXPECT_FALSE(got.parts.empty());
  EXPECT_TRUE(got.notes.empty());
}

TEST(Load, LeavesOutTheLayersTheUserUnticked) {
  Drawings d;
  const std::string path =
      d.dxf("layers.dxf", t::square(0, 0, 10, "Cut") + t::square(20, 0, 10, "CUT") +
                              t::square(40, 0, 10, "Mark"));
  EXPECT_EQ(load(path).parts.size(), 3u);
  Loaded got = load(path, "auto", {"cut"});
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_EQ(got.parts[0].name, "layers");
}

TEST(Load, ShapesThatEncloseNothingDoNotSpoilTheDrawing) {
  Drawings d;
  // A closed polyline of two vertices flattens to three points, the last on the first.
  Loaded got = load(d.dxf("two.dxf", t::lwpolyline({{0, 0}, {10, 0}}, true) + t::square(0, 5, 10)));
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_DOUBLE_EQ(got.parts[0].geom.area(), 100);
  got =
      load(d.svg("two.svg", "<polyline points='0,0 10,0 0,0'/><rect y='5' width='3' height='3'/>"));
  ASSERT_EQ(got.parts.size(), 1u);
  EXPECT_DOUBLE_EQ(got.parts[0].geom.area(), 9);
}

// ---- SVG rings

TEST(RingsFromSvg, GivesEachOutlineThenItsHolesClosed) {
  Drawings d;
  DxfRings r =
      _rings_from_svg(d.svg("r.svg",
                            "<g><g><rect width='100' height='100'/><rect x='25' y='25' width='50' "
                            "height='50'/></g><rect x='200' width='5' height='5'/></g>"));
  ASSERT_EQ(r.closed.size(), 3u);
  EXPECT_EQ(r.closed[0].size(), 5u);
  EXPECT_EQ(r.closed[0].front(), r.closed[0].back());
  EXPECT_EQ(r.closed[1].front(), r.closed[1].back());
  auto box_x = [](const Ring& ring) {
    auto [lo, hi] =
        std::minmax_element(ring.begin(), ring.end(), [](Point a, Point b) { return a.x < b.x; });
    return std::pair(lo->x, hi->x);
  };
  EXPECT_EQ(box_x(r.closed[0]), std::pair(0.0, 100.0));
  EXPECT_EQ(box_x(r.closed[1]), std::pair(25.0, 75.0));
  EXPECT_EQ(box_x(r.closed[2]), std::pair(200.0, 205.0));
  EXPECT_TRUE(r.open_.empty());
  EXPECT_TRUE(r.skipped.empty());
  EXPECT_EQ(r.k, 1.0);
}

// ---- layers

TEST(Layers, CountsUsableAndIgnoredEntitiesPerLayer) {
  Drawings d;
  const std::string text = t::Tags()(0, "TEXT")(8, "0").point(10, 0.0, 0.0, 0.0)(40, 2.5)(1, "A");
  const std::string path =
      d.dxf("blocks.dxf",
            t::insert("HOLE", 0, 0, "CUT") + t::insert("HOLE", 50, 0, "CUT") +
                t::square(0, 0, 5, "Cut") + rect(0, 0, 900, 900, "SHEET") + text,
            4, t::block("HOLE", t::circle(0, 0, 3) + text));
  common::OrderedMap<std::string, LayerCount> got = layers(path);
  EXPECT_EQ(got.keys(), (std::vector<std::string>{"CUT", "Cut", "SHEET", "0"}));
  EXPECT_EQ(got.at("CUT"), (LayerCount{2, 2}));
  EXPECT_EQ(got.at("Cut"), (LayerCount{1, 0}));
  EXPECT_EQ(got.at("SHEET"), (LayerCount{1, 0}));
  EXPECT_EQ(got.at("0"), (LayerCount{0, 1}));

  EXPECT_TRUE(layers(d.svg("a.svg", "<rect width='5' height='5'/>")).empty());
  EXPECT_TRUE(layers(d.write("a.txt", "0\nEOF\n")).empty());
  EXPECT_THROW(layers(d.write("bad.dxf", "not a drawing")), std::exception);
}

// ---- the sample drawings

TEST(Examples, LoadIntoTheirParts) {
  struct Expected {
    std::string name;
    std::size_t holes;
    double width, height;
  };
  auto check = [](const Loaded& got, const std::vector<Expected>& expected) {
    ASSERT_EQ(got.parts.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      const Part& p = got.parts[i];
      EXPECT_EQ(p.name, expected[i].name);
      EXPECT_EQ(p.geom.num_interior_rings(), expected[i].holes) << p.name;
      EXPECT_NEAR(p.size().width, expected[i].width, 0.05) << p.name;
      EXPECT_NEAR(p.size().height, expected[i].height, 0.05) << p.name;
    }
  };
  const std::filesystem::path dir = TWK_EXAMPLES_DIR;
  Loaded dxf = load((dir / "plates.dxf").string());
  EXPECT_EQ(dxf.notes, (Notes{"Ignored: 1 TEXT"}));
  check(dxf, {{"plates-1", 4, 120, 80}, {"plates-2", 1, 70, 70}, {"plates-3", 2, 90, 80}});

  Loaded svg = load((dir / "brackets.svg").string());
  EXPECT_TRUE(svg.notes.empty());
  check(svg, {{"brackets-1", 2, 100, 60}, {"brackets-2", 1, 70, 60}, {"brackets-3", 3, 86.6, 100}});
}

}  // namespace
}  // namespace twk_dxf
