#include <cmath>

#include "import/svg_geom.hpp"
#include "import/svg_test_support.hpp"

namespace kd_geom {
namespace {

using testing::expect_points;
using testing::svg_element;

std::vector<Contour> contours(const std::string& xml, double sc = 1.0) {
  return _el_contours(svg_element(xml), sc);
}

TEST(ElContours, PlainAndClampedRects) {
  struct Case {
    const char* xml;
    Contour expected;
  };
  for (const Case& c : std::vector<Case>{
           {"<rect width='10' height='4'/>", {{0, 0}, {10, 0}, {10, 4}, {0, 4}}},
           {"<rect width='10' height='4' rx='0' ry='2'/>", {{0, 0}, {10, 0}, {10, 4}, {0, 4}}},
           // A negative width clamps the radius below 0: no rounding.
           {"<rect width='-10' height='4' rx='1'/>", {{0, 0}, {-10, 0}, {-10, 4}, {0, 4}}},
           {"<rect x='2' y=' 1e1 ' width='10' height='4'/>",
            {{2, 10}, {12, 10}, {12, 14}, {2, 14}}},
       }) {
    std::vector<Contour> got = contours(c.xml);
    ASSERT_EQ(got.size(), 1u) << c.xml;
    expect_points(got[0], c.expected);
  }
  // Tags outside the SVG namespace are read too.
  expect_points(_el_contours(platform::parse_xml("<rect width='2' height='2'/>"), 0.5)[0],
                {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
}

TEST(ElContours, RoundedRects) {
  // ry borrows rx: quarter arcs of 13 points each.
  Contour r = contours("<rect width='10' height='4' rx='1'/>").at(0);
  ASSERT_EQ(r.size(), 52u);
  expect_points({r[0], r[12], r[13], r[25], r[26], r[39], r[51]},
                {{9, 0}, {10, 1}, {10, 3}, {9, 4}, {1, 4}, {0, 1}, {1, 0}});
  // Radii clamp to half the sides (5 and 2), so neighbouring arcs meet in doubled points.
  Contour big = contours("<rect width='10' height='4' rx='9'/>").at(0);
  ASSERT_EQ(big.size(), 52u);
  expect_points({big[12], big[13], big[25], big[26]}, {{10, 2}, {10, 2}, {5, 4}, {5, 4}});
  // With sc 0.5 every coordinate halves.
  Contour half = contours("<rect width='10' height='4' rx='1'/>", 0.5).at(0);
  for (std::size_t i = 0; i < r.size(); ++i)
    EXPECT_EQ(half[i], (Point{r[i].x * 0.5, r[i].y * 0.5}));
}

TEST(ElContours, CirclesAndEllipses) {
  Contour c = contours("<circle r='5'/>").at(0);
  ASSERT_EQ(c.size(), 48u);
  expect_points({c[0], c[12], c[24]}, {{5, 0}, {0, 5}, {-5, 0}});
  EXPECT_EQ(contours("<circle cx='3' cy='3'/>").at(0), Contour(48, Point{3, 3}));
  EXPECT_EQ(contours("<circle r=' 5 '/>").at(0), c);
  Contour flat = contours("<ellipse cx='1' rx='4'/>").at(0);
  ASSERT_EQ(flat.size(), 48u);
  for (const Point& p : flat)
    EXPECT_EQ(p.y, 0.0);
  Contour e = contours("<ellipse cx='10' cy='20' rx='4' ry='2'/>", 2.0).at(0);
  expect_points({e[0], e[12]}, {{28, 40}, {20, 44}});
}

TEST(ElContours, PointListsPathsAndOtherTags) {
  const Contour tri{{0, 0}, {10, 0}, {10, 10}};
  for (const char* xml :
       {"<polyline points='0 0 10 0 10 10'/>", "<polygon points=' 0,0 10,0,10 10 5 '/>"})
    EXPECT_EQ(contours(xml), std::vector<Contour>{tri}) << xml;
  EXPECT_TRUE(contours("<polyline points='0 0 10 0'/>").empty());
  EXPECT_TRUE(contours("<polygon points=''/>").empty());
  EXPECT_EQ(contours("<path d='M0 0 L10 0 L10 10 Z M 1 1 L 2 2'/>"), std::vector<Contour>{tri});
  for (const char* xml : {"<path/>", "<line x2='5' y2='5'/>", "<text>x</text>",
                          "<image width='5' height='5'/>", "<g><rect width='1' height='1'/></g>"})
    EXPECT_TRUE(contours(xml).empty()) << xml;

  EXPECT_EQ(_poly_points(svg_element("<polyline points='10,20 30,40 50'/>"), 0.5),
            (Contour{{5, 10}, {15, 20}}));
}

TEST(ElContours, AttributesThatAreNoNumbersFail) {
  EXPECT_THROW_MSG(contours("<circle r='5mm'/>"), std::invalid_argument, "not a number: '5mm'");
  for (const char* xml :
       {"<rect width='50%' height='4'/>", "<rect width='10' height='4' ry=''/>",
        "<ellipse rx='inf' ry='1'/>", "<polygon points='0 0 1 x 2 2'/>", "<polygon/>"})
    EXPECT_THROW(contours(xml), std::invalid_argument) << xml;
}

Point map(const AffineMatrix& m, Point p) {
  return geo::transform(m, p);
}

TEST(ParseTransform, Items) {
  struct Case {
    const char* text;
    AffineMatrix expected;
  };
  for (const Case& c : std::vector<Case>{
           {"", {}},
           {"no items here", {}},
           {"translate(10)", {1, 0, 0, 1, 10, 0}},
           {"translate(10-5)", {1, 0, 0, 1, 10, -5}},
           {"translate(1.5.5, 7, 8)", {1, 0, 0, 1, 1.5, 0.5}},
           {"scale(2)", {2, 0, 0, 2, 0, 0}},
           {"scale(2 3)", {2, 0, 0, 3, 0, 0}},
           // x' = 1·x + 3·y + 5, y' = 2·x + 4·y + 6
           {"matrix(1 2 3 4 5 6)", {.a = 1, .b = 3, .d = 2, .e = 4, .xoff = 5, .yoff = 6}},
           {"matrix(1 2 3 4 5)", {}},
           {"skewX(30)", {}},
           {"Translate(5)", {}},
           {"translate(10)scale(2)", {2, 0, 0, 2, 10, 0}},
           {"translate(10),scale(2)", {2, 0, 0, 2, 10, 0}},
           {" translate (10)  scale\t(2) ", {2, 0, 0, 2, 10, 0}},
           {"skewY(10) translate(10) matrix(1) scale(2)", {2, 0, 0, 2, 10, 0}},
       }) {
    EXPECT_EQ(_parse_transform(c.text), c.expected) << c.text;
  }
}

TEST(ParseTransform, RotationsAndOrder) {
  auto near = [](Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y) < 1e-12; };
  EXPECT_TRUE(near(map(_parse_transform("rotate(90)"), {1, 0}), {0, 1}));
  AffineMatrix about = _parse_transform("rotate(90 10 10)");
  EXPECT_TRUE(near(map(about, {10, 10}), {10, 10}));
  EXPECT_TRUE(near(map(about, {20, 10}), {10, 20}));
  // Two numbers are no centre: the turn is about the origin.
  EXPECT_TRUE(near(map(_parse_transform("rotate(90, 10)"), {1, 0}), {0, 1}));
  // The item written first acts last.
  EXPECT_EQ(map(_parse_transform("translate(10,0) scale(2)"), {1, 1}), (Point{12, 2}));
  EXPECT_EQ(map(_parse_transform("scale(2) translate(10,0)"), {1, 1}), (Point{22, 2}));
}

TEST(ParseTransform, ItemsWithoutNumbersFail) {
  EXPECT_THROW_MSG(_parse_transform("translate()"), std::invalid_argument,
                   "translate without a number in transform");
  EXPECT_THROW(_parse_transform("scale(x)"), std::invalid_argument);
  EXPECT_THROW(_parse_transform("matrix(1 2 3 4 5 6) rotate( , )"), std::invalid_argument);
  EXPECT_THROW(_parse_transform("translate(1e999)"), std::invalid_argument);
}

// Finite numbers whose product overflows made entries of inf and, once multiplied by 0, NaN.
TEST(ParseTransform, AProductThatOverflowsFails) {
  for (const char* t :
       {"scale(1e200) scale(1e200) translate(1)", "scale(1e200) scale(1e200)",
        "matrix(1e300 0 0 1 0 0) translate(1e300)", "rotate(45) scale(1.7e308) scale(2)"}) {
    SCOPED_TRACE(t);
    EXPECT_THROW_MSG(_parse_transform(t), TransformOverflow, "transform out of range");
  }
  // Large steps that come back into range are fine.
  EXPECT_EQ(_parse_transform("scale(1e200) scale(1e-200)"), (AffineMatrix{}));
}

}  // namespace
}  // namespace kd_geom
