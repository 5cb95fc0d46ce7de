#include "cli/parts_svg.hpp"

#include <string>

#include "cli/test_helpers.hpp"
#include "common/files.hpp"
#include "common/test_support.hpp"

namespace tw_raster {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr const char* HEAD =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\">";

class ParseSvg : public ::testing::Test {
 protected:
  Parts parse(const std::string& text) {
    common::atomic_write(dir / "d.svg", text);
    return parse_svg(dir / "d.svg");
  }
  // A drawing of 1 mm per unit around `body`.
  Parts parse_body(const std::string& body) { return parse(std::string(HEAD) + body + "</svg>"); }
  common::TempDir dir;
};

TEST_F(ParseSvg, ScalesByWidthOverViewBoxWidthWithoutMovingTheOrigin) {
  Parts parts = parse(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"500mm\" viewBox=\"10 20 1000 800\">"
      "<g><g><polygon points=\"10,20 30,40 50,60\"/></g></g></svg>");
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_THAT(parts[0], ElementsAre(ElementsAre(Point{5, 10}, Point{15, 20}, Point{25, 30})));
}

TEST_F(ParseSvg, ReadsOnlyTheFirstGroupAndMergesNestedGroupsInDocumentOrder) {
  Parts parts = parse_body(
      "<polygon points=\"0,0 9,0 9,9\"/>"
      "<g id=\"layer\">"
      "  <g><g><polygon points=\"0,0 1,0 1,1\"/><polygon points=\"0,0 2,0 2,2\"/></g>"
      "     <defs><polygon points=\"0,0 3,0 3,3\"/></defs></g>"
      "  <g><polygon points=\"0,0 1,0\"/></g>"
      "  <path d=\"M0 0 L5 5\"/><rect width=\"5\" height=\"5\"/>"
      "  <polygon points=\"0 0 10 0 10 10 5\"/>"
      "</g>"
      "<g><polygon points=\"0,0 8,0 8,8\"/></g>");
  ASSERT_EQ(parts.size(), 2u);
  ASSERT_EQ(parts[0].size(), 3u);
  EXPECT_EQ(parts[0][0][1], (Point{1, 0}));
  EXPECT_EQ(parts[0][1][1], (Point{2, 0}));
  EXPECT_EQ(parts[0][2][1], (Point{3, 0}));
  // The group whose polygon has two points takes no index; the lone 5 is dropped.
  EXPECT_THAT(parts[1], ElementsAre(ElementsAre(Point{0, 0}, Point{10, 0}, Point{10, 10})));
}

TEST_F(ParseSvg, PolygonsUnderARootWithoutGroupsArePartsOfTheirOwn) {
  Parts parts = parse_body(
      "<polygon points=\"0,0 10,0 10,10 0,10 0,0\"/><polygon points=\"0,0,10,0 10 10\"/>");
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0][0].size(), 5u);  // the repeated first point stays
  EXPECT_THAT(parts[1][0], ElementsAre(Point{0, 0}, Point{10, 0}, Point{10, 10}));
}

TEST_F(ParseSvg, ElementsOutsideTheSvgNamespaceAreNotParts) {
  EXPECT_TRUE(parse("<svg width=\"100mm\" viewBox=\"0 0 100 100\"><g><g>"
                    "<polygon points=\"0,0 1,0 1,1\"/></g></g></svg>")
                  .empty());
  EXPECT_TRUE(parse("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:x=\"urn:x\" width=\"1\" "
                    "viewBox=\"0 0 1 1\"><x:g><x:polygon points=\"0,0 1,0 1,1\"/></x:g></svg>")
                  .empty());
}

TEST_F(ParseSvg, RefusesMoreThanAHundredThousandParts) {
  // Groups and polygons that make no part do not count.
  EXPECT_EQ(parse(many_parts(MAX_PARTS, "<g/><polygon points=\"0,0 1,1\"/><rect/>")).size(),
            MAX_PARTS);
  EXPECT_THROW_MSG(parse(many_parts(MAX_PARTS, "<g><g><polygon points=\"0,0 1,0 1,1\"/></g></g>")),
                   std::runtime_error,
                   "the drawing holds more than 100000 parts, more than one run can nest");
}

TEST_F(ParseSvg, RefusesWhatItCannotRead) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::string ns = "<svg xmlns=\"http://www.w3.org/2000/svg\" ";
  for (const Case& c : {
           Case{ns + "width=\"210mm\" viewBox=\"0,0,210,297\"/>",
                "the viewBox needs at least three numbers separated by blanks: '0,0,210,297'"},
           Case{ns + "width=\"210mm\"/>", "the SVG root has no viewBox"},
           Case{ns + "width=\"210mm\" viewBox=\"0 0 x 1\"/>",
                "the viewBox width is not a number: 'x'"},
           Case{ns + "width=\"210mm\" viewBox=\"0 0 0 1\"/>",
                "the viewBox width must be above 0: '0'"},
           Case{ns + "width=\"210mm\" viewBox=\"0 0 -5 1\"/>",
                "the viewBox width must be above 0: '-5'"},
           Case{ns + "viewBox=\"0 0 1 1\"/>", "the SVG root has no width"},
           Case{ns + "width=\"100%\" viewBox=\"0 0 1 1\"/>",
                "the SVG width is not a length in mm, cm, in, pt, pc or px: '100%'"},
           // A width of nothing would put every part on one point; a negative one turns them.
           Case{ns + "width=\"0mm\" viewBox=\"0 0 1 1\"/>", "the SVG width must be above 0: '0mm'"},
           Case{ns + "width=\"-2in\" viewBox=\"0 0 1 1\"/>",
                "the SVG width must be above 0: '-2in'"},
           Case{ns + "width=\"1e300mm\" viewBox=\"0 0 1e-300 1\"/>",
                "the drawing's scale is out of range: width '1e300mm' over viewBox width '1e-300'"},
           Case{ns + "width=\"1e-300mm\" viewBox=\"0 0 1e300 1\"/>",
                "the drawing's scale is out of range: width '1e-300mm' over viewBox width '1e300'"},
           Case{ns + "width=\"1\" viewBox=\"0 0 1 1\"><polygon/></svg>",
                "a polygon has no points attribute"},
           Case{ns + "width=\"1\" viewBox=\"0 0 1 1\"><g><g><polygon points=\"0,0 10-20 1,1\"/>"
                     "</g></g></svg>",
                "polygon point '10-20' is not a number"},
       }) {
    EXPECT_THROW_MSG(parse(c.text), std::runtime_error, c.message);
  }
  EXPECT_THROW(parse(""), platform::XmlError);
  EXPECT_THROW(parse("<svg><g></svg>"), platform::XmlError);
  EXPECT_ANY_THROW(parse_svg(dir / "missing.svg"));
}

}  // namespace
}  // namespace tw_raster
