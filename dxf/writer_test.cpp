#include "dxf/writer.hpp"

#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/test_support.hpp"
#include "dxf/document.hpp"
#include "dxf/tags.hpp"
#include "dxf/writer_testing.hpp"

namespace dxf {
namespace {

// A drawing with every kind of entity: model space and one block, on two layers.
Drawing sample() {
  Drawing d;
  d.add_layer("SHEET", 8);
  d.add_layer("CUT", 1);
  d.modelspace().add_lwpolyline({{0, 0}, {3000, 0}, {3000, 1500}, {0, 1500}}, true, "SHEET");
  Layout& block = d.new_block("PART002");
  block.add_circle(50, 60, 7.5, "CUT");
  block.add_lwpolyline({{10, 10, 0.1 + 0.2}, {90, 10, -1.0}, {90, 90}}, false, "CUT");
  d.modelspace().add_insert("PART002", 0, 0, "CUT");
  d.modelspace().add_circle(200, 300, 25, "CUT");
  return d;
}

TEST(DxfWriter, HandlesAreUniqueOwnersResolveAndTheSeedIsAboveThem) {
  for (const Drawing& d : {Drawing{}, sample()}) {
    testing::expect_sound_handles(d.text());
  }
}

TEST(DxfWriter, ReadsBackThroughOurReader) {
  Document doc = read_text(sample().text());
  EXPECT_EQ(doc.release(), "AC1024");
  EXPECT_EQ(doc.header_text("$INSUNITS"), "4");
  EXPECT_EQ(doc.header_text("$MEASUREMENT"), "1");

  std::map<std::string, int> colours;
  for (const Layer& l : doc.layers())
    colours[l.name] = l.color;
  EXPECT_EQ(colours, (std::map<std::string, int>{{"0", 7}, {"SHEET", 8}, {"CUT", 1}}));

  std::vector<Entity> model = doc.modelspace();
  ASSERT_EQ(model.size(), 3u);
  EXPECT_EQ(model[0].type(), "LWPOLYLINE");
  EXPECT_EQ(model[0].layer(), "SHEET");
  EXPECT_EQ(model[0].integer(70, 0), 1);
  EXPECT_EQ(model[1].type(), "INSERT");
  EXPECT_EQ(model[1].text(2), "PART002");
  EXPECT_EQ(model[2].type(), "CIRCLE");
  EXPECT_EQ(model[2].number(40, 0), 25.0);

  std::vector<Entity> block = doc.block("PART002");
  ASSERT_EQ(block.size(), 2u);
  EXPECT_EQ(block[1].type(), "LWPOLYLINE");
  EXPECT_EQ(block[1].integer(70, 1), 0);  // open
  // Bulges only where a segment is curved, each read back to the same double.
  std::vector<double> bulges;
  for (const Tag& t : block[1].tags())
    if (t.code == 42) bulges.push_back(t.number);
  EXPECT_EQ(bulges, (std::vector<double>{0.1 + 0.2, -1.0}));
  EXPECT_EQ(model[1].expand().size(), 2u);
}

TEST(DxfWriter, ShortestRoundTripNumbers) {
  Drawing d;
  d.modelspace().add_circle(0.1, 1e-7, 2.0 / 3.0, "0");
  std::string text = d.text();
  EXPECT_NE(text.find("\r\n 10\r\n0.1\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n 20\r\n1e-07\r\n"), std::string::npos);
  EXPECT_EQ(read_text(text).modelspace()[0].number(40, 0), 2.0 / 3.0);
}

TEST(DxfWriter, RefusesWhatItCannotWrite) {
  Drawing d;
  d.add_layer("CUT", 1);
  EXPECT_THROW(d.add_layer("CUT", 2), std::invalid_argument);
  EXPECT_THROW(d.add_layer("bad\nname", 2), std::invalid_argument);
  EXPECT_THROW(d.modelspace().add_circle(0, NAN, 1, "CUT"), std::invalid_argument);
  d.new_block("B");
  EXPECT_THROW(d.new_block("B"), std::invalid_argument);
  EXPECT_THROW(d.new_block("*Model_Space"), std::invalid_argument);

  Drawing no_layer;
  no_layer.modelspace().add_circle(0, 0, 1, "CUT");
  EXPECT_THROW_MSG(no_layer.text(), std::invalid_argument, "DXF writer: no layer named CUT");
  Drawing no_block;
  no_block.modelspace().add_insert("PART001", 0, 0, "0");
  EXPECT_THROW_MSG(no_block.text(), std::invalid_argument, "DXF writer: no block named PART001");
}

// Readers trim names and compare them without letter case, so such names are refused where they
// are made.
TEST(DxfWriter, RefusesNamesThatReadersWouldMerge) {
  Drawing d;
  for (const char* name : {" CUT", "CUT ", " "})
    EXPECT_THROW_MSG(d.add_layer(name, 1), std::invalid_argument, "DXF writer: bad layer name");
  for (const char* name : {" PART001", "PART001 "})
    EXPECT_THROW_MSG(d.new_block(name), std::invalid_argument, "DXF writer: bad block name");
  d.add_layer("IN SIDE", 1);  // blanks inside a name are fine
  d.add_layer("Cut", 1);
  EXPECT_THROW_MSG(d.add_layer("CUT", 2), std::invalid_argument,
                   "DXF writer: layer CUT differs from layer Cut only in letter case");
  EXPECT_THROW_MSG(d.add_layer("cut", 2), std::invalid_argument,
                   "DXF writer: layer cut differs from layer Cut only in letter case");
  d.new_block("Part A").add_circle(0, 0, 1, "0");
  EXPECT_THROW_MSG(d.new_block("PART a"), std::invalid_argument,
                   "DXF writer: block PART a differs from block Part A only in letter case");
  // References find their layer and block as a reader would.
  d.modelspace().add_circle(0, 0, 1, "CUT");
  d.modelspace().add_insert("PART A", 0, 0, "cut");
  Document doc = read_text(d.text());
  EXPECT_EQ(doc.modelspace().at(1).expand().at(0).type(), "CIRCLE");
}

// Readers cannot expand a block that inserts itself, directly or through other blocks: a drawing
// holding such a loop is refused when it is written, naming the reference that closes it.
TEST(DxfWriter, RefusesABlockThatInsertsItself) {
  Drawing direct;
  direct.new_block("Part A").add_insert("part a", 0, 0, "0");
  EXPECT_THROW_MSG(direct.text(), std::invalid_argument,
                   "DXF writer: block Part A would insert itself through part a");

  Drawing through;
  Layout& a = through.new_block("Part A");
  a.add_insert("B", 0, 0, "0");
  through.new_block("B").add_insert("C", 0, 0, "0");
  Layout& c = through.new_block("C");
  through.modelspace().add_insert("B", 0, 0, "0");  // model space is no block
  EXPECT_NO_THROW(through.text());
  c.add_insert("Part A", 10, 0, "0");
  EXPECT_THROW_MSG(through.text(), std::invalid_argument,
                   "DXF writer: block C would insert itself through Part A");

  // Blocks met again without a loop (a diamond, a block inserted twice) are no loop.
  Drawing diamond;
  diamond.new_block("TOP").add_insert("LEFT", 0, 0, "0");
  diamond.new_block("LEFT").add_insert("FOOT", 0, 0, "0");
  diamond.new_block("RIGHT").add_insert("FOOT", 0, 0, "0");
  diamond.new_block("FOOT").add_circle(0, 0, 1, "0");
  for (Layout* l : {&diamond.modelspace(), &diamond.modelspace()})
    l->add_insert("RIGHT", 0, 0, "0");
  EXPECT_NO_THROW(diamond.text());
  // A copy is checked on its own.
  Drawing copy = diamond;
  copy.new_block("LOOP").add_insert("LOOP", 0, 0, "0");
  EXPECT_THROW(copy.text(), std::invalid_argument);
  EXPECT_NO_THROW(diamond.text());
}

// Extents and the opening view are sums and differences of coordinates: near the end of the
// range they are held at the largest finite number instead of overflowing.
TEST(DxfWriter, ExtentsStayFiniteAtTheEdgeOfTheRange) {
  Drawing d;
  d.modelspace().add_circle(1e308, -1e308, 1.5e308, "0");
  Layout& block = d.new_block("FAR");
  block.add_lwpolyline({{1.7e308, 0}, {-1.7e308, 1}}, false, "0");
  d.modelspace().add_insert("FAR", 1.7e308, -1.7e308, "0");
  std::string text = d.text();
  Document doc = read_text(text);  // a reader refuses a header that holds inf
  TagStream tags = tokenize(text);
  for (const Tag& t : tags.tags) {
    if (t.code >= 10 && t.code < 60) {
      EXPECT_TRUE(std::isfinite(t.number)) << t.code << " " << t.value;
    }
  }
  EXPECT_EQ(doc.header_text("$EXTMAX"), common::repr_float(std::numeric_limits<double>::max()));
}

TEST(DxfWriter, SaveReplacesTheFileWhole) {
  common::TempDir dir;
  sample().save(dir / "a.dxf");
  Drawing().save(dir / "a.dxf");
  EXPECT_EQ(common::read_file(dir / "a.dxf"), Drawing().text());

  Drawing broken;
  broken.modelspace().add_circle(0, 0, 1, "CUT");
  EXPECT_THROW(broken.save(dir / "b.dxf"), std::invalid_argument);
  EXPECT_THROW(sample().save(dir / "missing" / "c.dxf"), std::exception);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

}  // namespace
}  // namespace dxf
