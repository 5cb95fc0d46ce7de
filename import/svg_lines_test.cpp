#include <fstream>
#include <string>

#include "common/test_support.hpp"
#include "import/svg_readers.hpp"

namespace kd_geom {
namespace {

// A drawing 100 mm wide over 100 user units (scale 1) unless the root's attributes say otherwise.
std::filesystem::path drawing(const common::TempDir& dir, const std::string& body,
                              const std::string& root =
                                  "xmlns='http://www.w3.org/2000/svg' width='100mm' "
                                  "viewBox='0 0 100 100'") {
  const std::filesystem::path path = dir / "drawing.svg";
  std::ofstream(path) << "<svg " << root << ">" << body << "</svg>";
  return path;
}

geo::Coords only_line(const common::TempDir& dir, const std::string& body) {
  geo::GeometryList lines = parse_svg_lines(drawing(dir, body));
  if (lines.size() != 1) {
    ADD_FAILURE() << "expected one line string, got " << lines.size() << " for " << body;
    return {};
  }
  EXPECT_EQ(lines[0].kind(), geo::Kind::line_string);
  return lines[0].coords();
}

TEST(SvgLines, PathSubPathsClosedWhereTheDrawingClosesThem) {
  common::TempDir dir;
  geo::GeometryList lines =
      parse_svg_lines(drawing(dir, "<path d='M0 0 L10 0 L10 10 Z M20 20 L30 20'/>"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].coords(), (geo::Coords{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_EQ(lines[1].coords(), (geo::Coords{{20, 20}, {30, 20}}));

  EXPECT_TRUE(parse_svg_lines(drawing(dir, "<path d='M5 5'/><path/>")).empty());
  EXPECT_EQ(only_line(dir, "<path d='M5 5 l1 2'/>"), (geo::Coords{{5, 5}, {6, 7}}));
}

TEST(SvgLines, PointCountsOfEachElement) {
  struct Case {
    std::string element;
    std::size_t points;
    bool closed;
  };
  const Case cases[] = {
      {"<circle cx='50' cy='50' r='10'/>", 49, true},
      {"<ellipse cx='50' cy='50' rx='10' ry='5'/>", 49, true},
      {"<rect x='0' y='0' width='40' height='20' rx='3'/>", 53, true},
      {"<rect x='0' y='0' width='40' height='20'/>", 5, true},
      {"<polyline points='0,0 10,0'/>", 2, false},
      {"<polygon points='0,0 10,0'/>", 3, true},
      {"<polygon points='0,0 10,0 10,10'/>", 4, true},
  };
  common::TempDir dir;
  for (const Case& c : cases) {
    geo::Coords coords = only_line(dir, c.element);
    ASSERT_EQ(coords.size(), c.points) << c.element;
    EXPECT_EQ(coords.front() == coords.back(), c.closed) << c.element;
  }
  EXPECT_TRUE(
      parse_svg_lines(drawing(dir, "<polyline points='1,1'/><polygon points='1 1'/>")).empty());
}

TEST(SvgLines, LineElementsKeepEveryLineMissingCoordinatesBeingZero) {
  common::TempDir dir;
  EXPECT_EQ(only_line(dir, "<line x1='3' y1='4' x2='3' y2='4'/>"), (geo::Coords{{3, 4}, {3, 4}}));
  EXPECT_EQ(only_line(dir, "<line x1='3' y1='4' x2='8'/>"), (geo::Coords{{3, 4}, {8, 0}}));
}

TEST(SvgLines, WholeDocumentIsReadScaledAndUntransformed) {
  common::TempDir dir;
  // Scale 2: 200 mm over 100 units. Groups (also a second top-level one) and definitions are
  // entered, their transforms ignored, and an element of a foreign namespace is left alone.
  const std::string body =
      "<g transform='translate(100 0)'><line x1='1' y1='0' x2='2' y2='0'/></g>"
      "<defs><polyline points='0,0 0,5'/></defs>"
      "<g><g transform='scale(3)'><path d='M1 1 L2 2'/></g></g>"
      "<x:path xmlns:x='urn:other' d='M0 0 L9 9'/>"
      "<image x='0' y='0' width='10' height='10'/>";
  geo::GeometryList lines = parse_svg_lines(drawing(
      dir, body, "xmlns='http://www.w3.org/2000/svg' width='200mm' viewBox='50 50 100 80'"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].coords(), (geo::Coords{{2, 0}, {4, 0}}));
  EXPECT_EQ(lines[1].coords(), (geo::Coords{{0, 0}, {0, 10}}));
  EXPECT_EQ(lines[2].coords(), (geo::Coords{{2, 2}, {4, 4}}));

  // Without any namespace the same elements are read alike.
  lines = parse_svg_lines(drawing(dir, body, "width='200mm' viewBox='50 50 100 80'"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].coords(), (geo::Coords{{2, 2}, {4, 4}}));
}

TEST(SvgLines, MalformedDrawingsFailAsAWhole) {
  common::TempDir dir;
  EXPECT_THROW_MSG(parse_svg_lines(drawing(dir, "<line x1='10px'/>")), std::invalid_argument,
                   "not a number: '10px'");
  EXPECT_THROW(parse_svg_lines(drawing(dir, "<polyline/>")), std::invalid_argument);
  EXPECT_THROW(parse_svg_lines(drawing(dir, "<circle r='big'/>")), std::invalid_argument);
  EXPECT_THROW_MSG(parse_svg_lines(drawing(dir, "", "width='100mm'")), std::runtime_error,
                   "the SVG root has no viewBox");
  EXPECT_THROW(parse_svg_lines(drawing(dir, "<path d='M0 0 L1 1'")), platform::XmlError);
  EXPECT_THROW(parse_svg_lines(dir / "missing.svg"), std::system_error);
}

}  // namespace
}  // namespace kd_geom
