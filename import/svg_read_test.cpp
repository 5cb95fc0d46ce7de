#include "import/svg_read.hpp"

#include <fstream>
#include <string>

#include "common/test_support.hpp"

namespace kd_geom {
namespace {

// Writes an SVG drawing with the given root attributes and content and reads it.
class SvgFile {
 public:
  SvgShapes read(const std::string& body,
                 const std::string& root = "width='100mm' viewBox='0 0 100 100'",
                 const std::string& ns = "xmlns='http://www.w3.org/2000/svg'") {
    write(body, root, ns);
    return parse_svg(path());
  }
  void write(const std::string& body,
             const std::string& root = "width='100mm' viewBox='0 0 100 100'",
             const std::string& ns = "xmlns='http://www.w3.org/2000/svg'") {
    std::ofstream(path(), std::ios::binary)
        << "<svg " << ns << " xmlns:xlink='http://www.w3.org/1999/xlink' " << root << ">" << body
        << "</svg>";
  }
  std::string path() const { return (dir_ / "drawing.svg").string(); }

 private:
  common::TempDir dir_;
};

std::string rect(double x, double y, double w, double h, const std::string& extra = "") {
  return "<rect x='" + std::to_string(x) + "' y='" + std::to_string(y) + "' width='" +
         std::to_string(w) + "' height='" + std::to_string(h) + "' " + extra + "/>";
}

std::string square(double x, double y, double side) {
  return rect(x, y, side, side);
}

// ---- scale

TEST(ParseSvg, ScaleIsTheWidthInMillimetresOverTheViewWidth) {
  SvgFile f;
  EXPECT_DOUBLE_EQ(f.read("", "width='210mm' height='297mm' viewBox='0 0 793.7 1122.5'").sc,
                   210 / 793.7);
  EXPECT_DOUBLE_EQ(f.read("", "width='8.5in' viewBox='0 0 8.5 11'").sc, 25.4);
  EXPECT_DOUBLE_EQ(f.read("", "width='300' viewBox='0 0 150'").sc, 2.0);
  // A drawing 8.5 inches wide comes in 215.9 mm wide.
  SvgShapes s = f.read(rect(0, 0, 8.5, 1), "width='8.5in' viewBox='0 0 8.5 11'");
  ASSERT_EQ(s.shapes.size(), 1u);
  EXPECT_NEAR(s.shapes[0].bounds().x1, 215.9, 1e-9);
}

TEST(ParseSvg, RootsWhoseSizeCannotBeMadeOutFail) {
  SvgFile f;
  struct Case {
    const char* root;
    const char* message;
  };
  const Case cases[] = {
      {"width='100%' viewBox='0 0 10 10'",
       "the SVG width is not a length in mm, cm, in, pt, pc or px: '100%'"},
      {"width='10mm' viewBox='0,0,10,10'",
       "the viewBox needs at least three numbers separated by blanks: '0,0,10,10'"},
      {"width='10mm'", "the SVG root has no viewBox"},
      {"viewBox='0 0 10 10'", "the SVG root has no width"},
      {"width='10mm' viewBox='0 0 0 10'", "the viewBox width must be above 0: '0'"},
      {"width='10mm' viewBox='0 0 -4 10'", "the viewBox width must be above 0: '-4'"},
      {"width='10mm' viewBox='0 0 nan 10'", "the viewBox width is not a number: 'nan'"},
      {"width='10mm' viewBox='0 0 inf 10'", "the viewBox width is not a number: 'inf'"},
      {"width='0mm' viewBox='0 0 10 10'", "the SVG width must be above 0: '0mm'"},
      {"width='1e300mm' viewBox='0 0 1e-300 10'",
       "the drawing's scale is out of range: width '1e300mm' over viewBox width '1e-300'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    f.write(square(0, 0, 1), c.root);
    EXPECT_THROW_MSG(parse_svg(f.path()), std::runtime_error, c.message);
  }
}

TEST(ParseSvg, NonFiniteOrBrokenInputFailsTheWholeRead) {
  SvgFile f;
  for (const char* body :
       {"<g><polygon points='0,0 nan,0 10,10'/></g>", "<g><polygon points='0,0 10,0 inf,10'/></g>",
        "<rect x='inf' y='0' width='5' height='5'/>", "<g><polygon/></g>",
        "<g><rect x='1' width='5' height='5' transform='translate()'/><image width='3' height='3' "
        "transform='scale()'/></g>",
        "<g><rect x='1e300' width='5' height='5'/></g>", "<g><rect"}) {
    SCOPED_TRACE(body);
    f.write(body, "width='1e10mm' viewBox='0 0 1'");
    EXPECT_THROW(parse_svg(f.path()), std::exception);
  }
  EXPECT_THROW_MSG(
      f.read("<g><rect x='1e300' width='5' height='5'/></g>", "width='1e10mm' viewBox='0 0 1'"),
      std::runtime_error, "coordinates out of range in a 'rect' element");
  EXPECT_THROW(parse_svg(f.path() + ".missing"), std::exception);
}

// ---- the layer and its children

TEST(ParseSvg, KeepsTheFileAxesAndIgnoresTheViewBoxOrigin) {
  SvgFile f;
  SvgShapes s = f.read(rect(0, 10, 5, 20), "width='100mm' viewBox='50 50 100 100'");
  ASSERT_EQ(s.shapes.size(), 1u);
  EXPECT_EQ(s.shapes[0].bounds(), (geo::Bounds{0, 10, 5, 30}));
}

TEST(ParseSvg, ReadsTheFirstGroupOnlyOrElseTheRootsShapes) {
  SvgFile f;
  SvgShapes s = f.read("<g>" + square(0, 0, 1) + square(5, 0, 2) + "<g>" + square(10, 0, 3) +
                       "</g></g><g>" + square(20, 0, 4) + "</g>" + square(30, 0, 5));
  ASSERT_EQ(s.shapes.size(), 3u);
  EXPECT_DOUBLE_EQ(s.shapes[0].area(), 1);
  EXPECT_DOUBLE_EQ(s.shapes[1].area(), 4);
  EXPECT_DOUBLE_EQ(s.shapes[2].area(), 9);
  s = f.read(square(0, 0, 1) + "<text>hi</text>" + square(5, 0, 2));
  ASSERT_EQ(s.shapes.size(), 2u);
  // Elements outside the SVG namespace are no shapes.
  EXPECT_TRUE(f.read("<g>" + square(0, 0, 1) + "</g>", "width='100mm' viewBox='0 0 100 100'", "")
                  .shapes.empty());
}

TEST(ParseSvg, AGroupCombinesItsContoursByTheEvenOddRule) {
  SvgFile f;
  struct Case {
    const char* name;
    std::string body;
    geo::Kind kind;
    double area;
  };
  const Case cases[] = {
      {"square in a square", "<g>" + square(0, 0, 100) + square(25, 25, 50) + "</g>",
       geo::Kind::polygon, 7500},
      {"island in the hole",
       "<g>" + square(0, 0, 100) + square(25, 25, 50) + "<g>" + square(40, 40, 20) + "</g></g>",
       geo::Kind::multi_polygon, 7900},
      {"the same rectangle twice", "<g>" + square(0, 0, 10) + square(0, 0, 10) + "</g>",
       geo::Kind::polygon, 100},
      {"a polygon and its reverse",
       "<g><polygon points='0,0 10,0 10,10 0,10'/><polygon points='0,10 10,10 10,0 0,0'/></g>",
       geo::Kind::polygon, 100},
      {"overlapping rectangles", "<g>" + rect(0, 0, 10, 10) + rect(5, 0, 10, 10) + "</g>",
       geo::Kind::multi_polygon, 100},
      {"a polyline of three points", "<polyline points='0,0 10,0 10,10'/>", geo::Kind::polygon, 50},
      {"a closed polyline of two vertices beside a square",
       "<g><polyline points='0,0 10,0 0,0'/>" + square(20, 0, 10) + "</g>", geo::Kind::polygon,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SvgShapes s = f.read("<g>" + c.body + "</g>");
    ASSERT_EQ(s.shapes.size(), 1u);
    EXPECT_EQ(s.shapes[0].kind(), c.kind);
    EXPECT_TRUE(s.shapes[0].is_valid());
    EXPECT_NEAR(s.shapes[0].area(), c.area, 1e-9);
  }
  SvgShapes s = f.read("<g><g>" + square(0, 0, 100) + square(25, 25, 50) + "</g></g>");
  EXPECT_EQ(s.shapes[0].num_interior_rings(), 1u);
  // The same overlapping rectangles as two children of the layer keep their overlap.
  s = f.read("<g><g>" + rect(0, 0, 10, 10) + "</g><g>" + rect(5, 0, 10, 10) + "</g></g>");
  ASSERT_EQ(s.shapes.size(), 2u);
  EXPECT_EQ(geo::intersection(s.shapes[0], s.shapes[1]).area(), 50);
}

TEST(ParseSvg, ChildrenWithoutAreaGiveNoShape) {
  SvgFile f;
  EXPECT_TRUE(f.read("<line x1='0' y1='0' x2='10' y2='10'/><polygon points='0,0 10,10'/>"
                     "<g><polygon points='0,0 5,5 10,10'/></g><g/>")
                  .shapes.empty());
}

TEST(ParseSvg, TransformsMoveImagesButNotShapes) {
  SvgFile f;
  // The layer's own transform does not count.
  SvgShapes s =
      f.read("<g transform='translate(7 7)'>" + rect(0, 0, 10, 10, "transform='translate(100)'") +
             "<g transform='translate(0 50)'>" + rect(0, 0, 10, 10) +
             "<image x='0' y='0' width='4' height='4' xlink:href='missing.png' "
             "transform='translate(20)'/></g></g>");
  ASSERT_EQ(s.shapes.size(), 2u);
  EXPECT_EQ(s.shapes[0].bounds(), (geo::Bounds{0, 0, 10, 10}));
  // The square as written and the image's whole box where the group and the image put it.
  ASSERT_EQ(s.shapes[1].kind(), geo::Kind::multi_polygon);
  EXPECT_NEAR(s.shapes[1].area(), 116, 1e-9);
  EXPECT_EQ(s.shapes[1].bounds(), (geo::Bounds{0, 0, 24, 54}));

  // matrix(a b c d e f) maps (x, y) to (a·x + c·y + e, b·x + d·y + f): here a quarter turn
  // and a move, then a stretch along x.
  s = f.read(
      "<g><g transform='scale(2 1)'><image width='4' height='2' "
      "transform='matrix(0 1 -1 0 10 0)'/></g></g>");
  ASSERT_EQ(s.shapes.size(), 1u);
  EXPECT_EQ(s.shapes[0].bounds(), (geo::Bounds{16, 0, 20, 4}));
}

// An image that transforms place out of range is left out and counted; the shapes beside it and
// the other images stay.
TEST(ParseSvg, ImagesPlacedOutOfRangeAreLeftOut) {
  SvgFile f;
  const std::string image = "<image x='0' y='0' width='4' height='4'/>";
  SvgShapes s = f.read(
      "<g><g>" + rect(10, 10, 10, 10) +
      "<image width='4' height='4' transform='scale(1e200) scale(1e200) translate(1)'/>" +
      "<g transform='scale(1e200)'><image width='4' height='4' transform='scale(1e200)'/></g>" +
      "<g transform='scale(1e300)'><image width='1e10' height='4'/>" +
      "<image width='1e-300' height='1e-300'/></g></g>" +
      "<g transform='scale(1e200) scale(1e200)'>" + image + image + rect(0, 0, 5, 5) + "</g>" +
      "<g transform='translate(20)'>" + image + "</g></g>");
  EXPECT_EQ(s.images_left_out, 5u);
  ASSERT_EQ(s.shapes.size(), 3u);
  // The first group keeps its square and the one image in range, the second its square.
  EXPECT_NEAR(s.shapes[0].area(), 101, 1e-9);
  EXPECT_EQ(s.shapes[1].bounds(), (geo::Bounds{0, 0, 5, 5}));
  EXPECT_EQ(s.shapes[2].bounds(), (geo::Bounds{20, 0, 24, 4}));
}

TEST(ParseSvg, AnImageAloneGivesItsBoxAndImagesInOtherElementsAreNotRead) {
  SvgFile f;
  SvgShapes s = f.read(
      "<image x='1' y='2' width='3' height='4' href='nowhere.png'/>"
      "<a><image x='1' y='2' width='3' height='4'/></a>");
  ASSERT_EQ(s.shapes.size(), 1u);
  EXPECT_EQ(s.shapes[0].bounds(), (geo::Bounds{1, 2, 4, 6}));
}

// ---- _part_from_contours

TEST(PartFromContours, RepairsContoursAndReturnsNoneWhenNothingIsLeft) {
  EXPECT_FALSE(_part_from_contours({}));
  EXPECT_FALSE(_part_from_contours({{{0, 0}, {1, 1}}, {{0, 0}, {5, 0}, {10, 0}}}));
  // A bow tie is repaired before it is combined.
  std::optional<geo::Geometry> g = _part_from_contours({{{0, 0}, {10, 10}, {10, 0}, {0, 10}}});
  ASSERT_TRUE(g);
  EXPECT_TRUE(g->is_valid());
  EXPECT_GT(g->area(), 0);
  // Largest first: a small contour listed before its container still cuts a hole.
  g = _part_from_contours({{{2, 2}, {4, 2}, {4, 4}, {2, 4}}, {{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
  ASSERT_TRUE(g);
  EXPECT_DOUBLE_EQ(g->area(), 96);
}

}  // namespace
}  // namespace kd_geom
