#include "dxf/document.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "dxf/testing.hpp"

namespace dxf {
namespace {

using testing::drawing;
using testing::Tags;

std::vector<std::string> types(const std::vector<Entity>& es) {
  std::vector<std::string> out;
  for (const Entity& e : es)
    out.push_back(e.type());
  return out;
}

void expect_near(Vec3 a, Vec3 b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

// Where an entity's point group lands in world coordinates.
Vec3 world(const Entity& e, int code) {
  return e.transform().point(e.point(code));
}

class TempFile {
 public:
  explicit TempFile(const std::string& content) {
    path_ = std::filesystem::temp_directory_path() /
            ("dxf_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++) + ".dxf");
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }

 private:
  static inline int counter_ = 0;
  std::filesystem::path path_;
};

TEST(Document, ReadsHeaderLayersBlocksAndModelSpace) {
  std::string header = Tags()(9, "$ACADVER")(1, "AC1015")(9, "$INSUNITS")(70, 4)(9, "$EXTMIN")
                           .point(10, 1.0, 2.0, 0.0);
  std::string tables = Tags()(0, "TABLE")(2, "LAYER")(70, 2)(0, "LAYER")(2, "0")(70, 0)(62, 7)(
      0, "LAYER")(2, "CUT")(70, 0)(62, 1)(0, "ENDTAB");
  std::string entities =
      Tags()
          .raw(testing::line(0, 0, 1, 0, "CUT"))(0, "circle")(8, "0")
          .point(10, 0.0, 0.0, 0.0)(40, 2.0)(0, "TEXT")(67, 1)(1, "paper")(0, "POINT")
          .point(10, 5.0, 5.0);
  Document doc =
      read_text(drawing(entities, testing::block("B", testing::line(0, 0, 1, 1)), header, tables));
  EXPECT_EQ(doc.release(), "AC1015");
  EXPECT_EQ(doc.header_text("$INSUNITS"), "4");
  ASSERT_NE(doc.header("$EXTMIN"), nullptr);
  EXPECT_EQ(doc.header("$EXTMIN")->size(), 3u);
  EXPECT_EQ(doc.header("$NOPE"), nullptr);
  ASSERT_EQ(doc.layers().size(), 2u);
  EXPECT_EQ(doc.layers()[1].name, "CUT");
  EXPECT_EQ(doc.layers()[1].color, 1);
  EXPECT_EQ(doc.block_names(), std::vector<std::string>{"B"});
  EXPECT_EQ(types(doc.block("b")), std::vector<std::string>{"LINE"});

  std::vector<Entity> ms = doc.modelspace();
  EXPECT_EQ(types(ms), (std::vector<std::string>{"LINE", "CIRCLE", "POINT"}));
  EXPECT_EQ(ms[0].layer(), "CUT");
  EXPECT_EQ(ms[1].layer(), "0");
  EXPECT_EQ(ms[2].layer(), std::nullopt);
  EXPECT_EQ(ms[1].number(40, 0), 2.0);
  expect_near(ms[0].point(11), {1, 0, 0}, "line end");
}

TEST(Document, ReleaseDefaultsToR12) {
  EXPECT_EQ(read_text(drawing(testing::line(0, 0, 1, 0))).release(), "AC1009");
  Document empty;
  EXPECT_EQ(empty.release(), "AC1009");
  EXPECT_TRUE(empty.modelspace().empty());
}

TEST(Document, ReadsPolylineVerticesAndAttributesAsChildren) {
  std::string entities =
      Tags()(0, "POLYLINE")(8, "0")(66, 1)(70, 1)
          .raw(Tags()(0, "VERTEX")(8, "0").point(10, 0.0, 0.0)(42, 0.5))
          .raw(Tags()(0, "VERTEX")(8, "0").point(10, 4.0, 0.0))(0, "SEQEND")
          .raw(testing::insert("B", 0, 0, "0", Tags()(66, 1)))(0, "ATTRIB")(1, "value")(0, "SEQEND")
          .raw(testing::line(0, 0, 1, 1));
  Document doc = read_text(drawing(entities, testing::block("B", "")));
  std::vector<Entity> ms = doc.modelspace();
  EXPECT_EQ(types(ms), (std::vector<std::string>{"POLYLINE", "INSERT", "LINE"}));
  EXPECT_EQ(types(ms[0].children()), (std::vector<std::string>{"VERTEX", "VERTEX"}));
  EXPECT_EQ(ms[0].children()[0].number(42, 0), 0.5);
  EXPECT_EQ(types(ms[1].children()), std::vector<std::string>{"ATTRIB"});
}

TEST(Document, StrictReadRefusesDamageThatTheRecoveringReadSurvives) {
  std::string whole =
      drawing(testing::line(0, 0, 1, 0) + testing::line(1, 0, 1, 1) + testing::line(1, 1, 0, 1));
  // Cut inside the third LINE.
  std::string cut = whole.substr(0, whole.rfind("11\n"));
  EXPECT_THROW(read_text(cut), Error);
  Recovered r = recover_text(cut);
  EXPECT_EQ(r.doc.modelspace().size(), 2u);
  EXPECT_FALSE(r.audit.empty());

  // A number that is not finite makes its entity unreadable, not the drawing.
  std::string bad = drawing(testing::line(0, 0, 1, 0) +
                            Tags()(0, "CIRCLE")(8, "0")(10, "nan")(20, 0.0)(40, 1.0).str() +
                            testing::circle(0, 0, 1e300) + Tags()(0, "LINE")(10, "1e999").str());
  EXPECT_THROW(read_text(bad), Error);
  EXPECT_EQ(types(recover_text(bad).doc.modelspace()),
            (std::vector<std::string>{"LINE", "CIRCLE"}));

  // An unreadable block flag counts as 0 and keeps the block; an unreadable base point does not.
  std::string blocks = Tags()(0, "BLOCK")(8, "0")(2, "FLAGGED")(70, "nan")
                           .point(10, 0.0, 0.0, 0.0)
                           .raw(testing::circle(0, 0, 1))(0, "ENDBLK")
                           .str() +
                       Tags()(0, "BLOCK")(8, "0")(2, "ADRIFT")(70, 0)(10, "x")(20, 0.0)
                           .raw(testing::circle(0, 0, 1))(0, "ENDBLK")
                           .str();
  std::string flagged = drawing(testing::insert("FLAGGED", 5, 5), blocks);
  EXPECT_THROW(read_text(flagged), Error);
  Document doc = recover_text(flagged).doc;
  EXPECT_EQ(types(doc.block("FLAGGED")), std::vector<std::string>{"CIRCLE"});
  EXPECT_EQ(types(doc.modelspace().at(0).expand()), std::vector<std::string>{"CIRCLE"});
  EXPECT_TRUE(doc.block("ADRIFT").empty());

  // A drawing without EOF or with a section left open is still read by the recovering read.
  std::string open = "0\nSECTION\n2\nENTITIES\n" + testing::line(0, 0, 1, 0) + "0\nENDSEC\n";
  EXPECT_THROW(read_text(open), Error);
  EXPECT_EQ(recover_text(open).doc.modelspace().size(), 1u);

  for (std::string junk : {std::string(), std::string("hello\nworld\n"),
                           std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}) {
    EXPECT_THROW(read_text(junk), Error);
    EXPECT_THROW(recover_text(junk), Error);
  }
}

TEST(Document, ReadsFilesAndNamesWhatCannotBeRead) {
  TempFile f(drawing(testing::circle(1, 2, 3)));
  EXPECT_EQ(read_file(f.path()).modelspace().size(), 1u);
  EXPECT_EQ(recover_file(f.path()).doc.modelspace().size(), 1u);
  try {
    recover_file("/nonexistent/folder/x.dxf");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("x.dxf"), std::string::npos) << e.what();
  }
}

TEST(Document, DecodesOldCodePageTextToUtf8) {
  std::string header = Tags()(9, "$ACADVER")(1, "AC1015")(9, "$DWGCODEPAGE")(3, "ANSI_1252");
  Document doc = read_text(drawing(testing::line(0, 0, 1, 0, "Gr\xfc\x80n"), {}, header));
  EXPECT_EQ(doc.modelspace()[0].layer(), "Gr\xC3\xBC\xE2\x82\xACn");
}

TEST(Expand, PlacesBlockContentByInsertPointScaleRotationAndExtrusion) {
  std::string blocks = testing::block("B", testing::line(1, 0, 2, 0, "HOLES"), 1, 0);
  struct Case {
    const char* name;
    std::string extra;
    Vec3 start, end;
  };
  std::vector<Case> cases = {
      {"plain", "", {10, 20, 0}, {11, 20, 0}},
      {"scaled", Tags()(41, 2.0)(42, 3.0), {10, 20, 0}, {12, 20, 0}},
      {"quarter turn", Tags()(50, 90.0), {10, 20, 0}, {10, 21, 0}},
      // Extrusion (0, 0, -1): the object x axis points along world -x.
      {"mirrored", Tags().point(210, 0.0, 0.0, -1.0), {-10, 20, 0}, {-11, 20, 0}},
  };
  for (const Case& c : cases) {
    Document doc = read_text(drawing(testing::insert("B", 10, 20, "CUT", c.extra), blocks));
    std::vector<Entity> content = doc.modelspace()[0].expand();
    ASSERT_EQ(content.size(), 1u) << c.name;
    EXPECT_EQ(content[0].layer(), "HOLES") << c.name;
    EXPECT_EQ(content[0].nesting(), 1) << c.name;
    expect_near(world(content[0], 10), c.start, c.name);
    expect_near(world(content[0], 11), c.end, c.name);
  }
}

TEST(Expand, ComposesNestedReferences) {
  std::string blocks =
      testing::block("INNER", testing::line(0, 0, 1, 0)) +
      testing::block("OUTER", testing::insert("INNER", 5, 0, "0", Tags()(50, 90.0)));
  Document doc =
      read_text(drawing(testing::insert("OUTER", 100, 0, "CUT", Tags()(41, 2.0)(42, 2.0)), blocks));
  std::vector<Entity> level1 = doc.modelspace()[0].expand();
  ASSERT_EQ(types(level1), std::vector<std::string>{"INSERT"});
  std::vector<Entity> level2 = level1[0].expand();
  ASSERT_EQ(types(level2), std::vector<std::string>{"LINE"});
  EXPECT_EQ(level2[0].nesting(), 2);
  expect_near(world(level2[0], 10), {110, 0, 0}, "start");
  expect_near(world(level2[0], 11), {110, 2, 0}, "end");
}

TEST(Expand, SplitsArraysIntoCells) {
  std::string blocks = testing::block("B", testing::circle(0, 0, 1));
  std::string array = Tags()(70, 2)(71, 3)(44, 10.0)(45, 5.0)(50, 90.0);
  Document doc = read_text(drawing(testing::insert("B", 100, 0, "0", array), blocks));
  Entity insert = doc.modelspace()[0];
  EXPECT_EQ(insert.array_cells(), 6);
  std::vector<Entity> cells = insert.split_array();
  ASSERT_EQ(cells.size(), 6u);
  std::vector<Vec3> centres;
  for (const Entity& cell : cells) {
    EXPECT_EQ(cell.type(), "INSERT");
    EXPECT_EQ(cell.array_cells(), 1);
    std::vector<Entity> content = cell.expand();
    ASSERT_EQ(content.size(), 1u);
    centres.push_back(world(content[0], 10));
  }
  // Columns run along the rotated x axis (world y), rows along the rotated y axis (world -x).
  expect_near(centres[0], {100, 0, 0}, "cell 0");
  expect_near(centres[1], {100, 10, 0}, "cell 1");
  expect_near(centres[2], {95, 0, 0}, "cell 2");
  expect_near(centres[5], {90, 10, 0}, "cell 5");
  EXPECT_EQ(doc.modelspace()[0].expand().size(), 1u);  // expanding without splitting: one cell
}

TEST(Expand, FailsForAMissingBlockOrANonReference) {
  Document doc = read_text(drawing(testing::insert("NOPE", 0, 0) + testing::line(0, 0, 1, 1)));
  EXPECT_THROW(doc.modelspace()[0].expand(), Error);
  EXPECT_THROW(doc.modelspace()[1].expand(), Error);
}

std::string mline(int flags, std::string_view style) {
  // Three vertices of an L, two elements at +-0.5 along the miters.
  Tags t;
  t(0, "MLINE")(8, "ML")(2, style)(40, 1.0)(70, 0)(71, flags)(72, 3)(73, 2).point(10, 0.0, 0.0,
                                                                                  0.0);
  struct V {
    double x, y, dx, dy, mx, my, d;
  };
  const double s = std::sqrt(2.0);
  for (V v : {V{0, 0, 1, 0, 0, 1, 0.5}, V{10, 0, 0, 1, -1 / s, 1 / s, 0.5 * s},
              V{10, 10, 0, 1, -1, 0, 0.5}}) {
    t.point(11, v.x, v.y, 0.0).point(12, v.dx, v.dy, 0.0).point(13, v.mx, v.my, 0.0);
    t(74, 1)(41, v.d)(75, 0)(74, 1)(41, -v.d)(75, 0);
  }
  return t;
}

TEST(Expand, DrawsMultilinesWithTheirStyle) {
  std::string objects = Tags()(0, "MLINESTYLE")(5, "A1")(2, "CAPPED")(70, 16 | 1024)(71, 2)(
      49, 0.5)(62, 0)(6, "BYLAYER")(49, -0.5)(62, 0)(6, "BYLAYER");
  Document doc = read_text(
      drawing(mline(0, "CAPPED") + mline(2, "CAPPED") + mline(12, "CAPPED"), {}, {}, {}, objects));
  std::vector<Entity> ms = doc.modelspace();
  std::vector<Entity> open = ms[0].expand();
  // Two elements of two segments each, a square start cap and a round end cap.
  EXPECT_EQ(types(open), (std::vector<std::string>{"LINE", "LINE", "LINE", "LINE", "LINE", "ARC"}));
  EXPECT_EQ(open[0].layer(), "ML");
  expect_near(world(open[0], 10), {0, 0.5, 0}, "outer start");
  expect_near(world(open[0], 11), {9.5, 0.5, 0}, "outer corner");
  expect_near(world(open[3], 11), {10.5, 10, 0}, "inner end");
  expect_near(world(open[4], 10), {0, -0.5, 0}, "start cap");
  EXPECT_NEAR(open[5].number(40, 0), 0.5, 1e-12);
  expect_near(world(open[5], 10), {10, 10, 0}, "end cap centre");
  // The round cap bulges forward, beyond the last vertex: from 0 degrees over 90 to 180.
  EXPECT_NEAR(open[5].number(50, -1), 0.0, 1e-9);

  EXPECT_EQ(ms[1].expand().size(), 6u);  // closed: three segments per element, no caps
  EXPECT_EQ(ms[2].expand().size(), 4u);  // caps suppressed
}

TEST(Expand, RefusesDrawingsThatExpandBeyondTheCaps) {
  std::string self_inserts;
  for (int i = 0; i < 10; ++i)
    self_inserts += testing::insert("SELF", i, 0);
  auto start = std::chrono::steady_clock::now();
  try {
    read_text(drawing(testing::insert("SELF", 0, 0),
                      testing::block("SELF", testing::line(0, 0, 1, 0) + self_inserts)));
    FAIL() << "no error";
  } catch (const TooComplexError& e) {
    EXPECT_EQ(std::string(e.what()),
              "The drawing is too complex: its blocks expand into more than 3000000 entities");
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));

  EXPECT_THROW(recover_text(drawing(testing::insert("B", 0, 0, "0", Tags()(70, 65535)(71, 65535)),
                                    testing::block("B", testing::line(0, 0, 1, 0)))),
               TooComplexError);

  // One self-insert is an ordinary drawing: its depth limit ends it.
  Document doc = read_text(drawing(testing::insert("SELF", 0, 0),
                                   testing::block("SELF", testing::insert("SELF", 1, 0))));
  EXPECT_EQ(doc.modelspace().size(), 1u);
}

}  // namespace
}  // namespace dxf
