#include <fstream>
#include <string>

#include "common/files.hpp"
#include "common/test_support.hpp"
#include "common/text.hpp"
#include "import/svg_readers.hpp"

namespace kd_geom {
namespace {

const std::string SVG_ROOT =
    "xmlns='http://www.w3.org/2000/svg' width='100mm' viewBox='0 0 100 100'";

std::filesystem::path drawing(const common::TempDir& dir, const std::string& body,
                              const std::string& root = SVG_ROOT) {
  const std::filesystem::path path = dir / "plate.svg";
  std::ofstream(path) << "<svg " << root << ">" << body << "</svg>";
  return path;
}

TEST(SvgObjects, OneObjectPerElementOfTheFirstGroup) {
  common::TempDir dir;
  const std::string body =
      "<g>"
      "<line x1='0' y1='0' x2='10' y2='0'/>"
      "<line x1='5' y1='5' x2='5' y2='5'/>"     // no length
      "<line x1='0' y1='0' x2='10'/>"           // y2 missing
      "<line x1='0' y1='0' x2='10px' y2='0'/>"  // unit after the number
      "<polyline points='1,1'/>"
      "<polyline points='1,1 2,2'/>"
      "<g transform='translate(50 0)'><g><path d='M0 0 L4 0 L4 4 z M9 9 L9 8'/></g></g>"
      "<polygon points='0,0 1,1'/>"  // too few points for a contour
      "<rect x='1' y='2' width='3' height='4'/>"
      "<text>x</text>"
      "</g>"
      "<g><circle r='5'/></g>"
      "<rect width='9' height='9'/>";
  const Objects objects = parse_svg_objects(drawing(dir, body));
  const Objects expected = {
      {{{{0, 0}, {10, 0}}, false}},
      {{{{1, 1}, {2, 2}}, false}},
      {{{{0, 0}, {4, 0}, {4, 4}}, true}, {{{9, 9}, {9, 8}}, false}},
      {{{{1, 2}, {4, 2}, {4, 6}, {1, 6}}, true}},
  };
  EXPECT_EQ(objects, expected);
}

TEST(SvgObjects, ShapesWithoutGroupsGiveClosedContours) {
  common::TempDir dir;
  const Objects objects = parse_svg_objects(drawing(
      dir, "<circle cx='5' cy='5' r='5'/><ellipse rx='2' ry='1'/><polygon points='0,0 1,0 1,1'/>"));
  ASSERT_EQ(objects.size(), 3u);
  for (const Object& object : objects) {
    ASSERT_EQ(object.size(), 1u);
    EXPECT_TRUE(object[0].closed);
  }
  EXPECT_EQ(objects[0][0].points.size(), 48u);
  EXPECT_EQ(objects[2][0].points.size(), 3u);

  // Outside the SVG namespace nothing is a shape.
  EXPECT_TRUE(parse_svg_objects(drawing(dir, "<g><rect width='9' height='9'/></g>",
                                        "width='100mm' viewBox='0 0 100 100'"))
                  .empty());
}

TEST(SvgObjects, ScaleIsTheWidthInMillimetresOverTheViewWidth) {
  common::TempDir dir;
  const Objects objects = parse_svg_objects(
      drawing(dir, "<line x1='0' y1='0' x2='10' y2='20'/>",
              "xmlns='http://www.w3.org/2000/svg' width='50mm' viewBox='0 0 100 100'"));
  EXPECT_EQ(objects, (Objects{{{{{0, 0}, {5, 10}}, false}}}));
}

// ---- Side-file -----------------------------------------------------------------------------

const Objects FROM_FILE = {{{{{1, 2}, {3, 4}}, false}}};
const Objects FROM_DRAWING = {{{{{0, 0}, {10, 0}}, false}}};

// A drawing whose parse gives FROM_DRAWING and a side-file holding FROM_FILE, the side-file
// `age` older than the drawing (negative: newer).
std::string drawing_with_side_file(const common::TempDir& dir, std::chrono::seconds age) {
  const std::string svg = drawing(dir, "<line x1='0' y1='0' x2='10' y2='0'/>").string();
  save_objects(svg, FROM_FILE);
  const auto t = std::filesystem::last_write_time(svg);
  std::filesystem::last_write_time(_objects_file(svg), t - age);
  return svg;
}

TEST(LoadObjects, SideFileUsedWhileNotOlderThanTheDrawingByMoreThanFiveSeconds) {
  using std::chrono::seconds;
  struct Case {
    seconds age;
    const Objects& expected;
  };
  const Case cases[] = {{seconds(3), FROM_FILE},
                        {seconds(5), FROM_FILE},
                        {seconds(6), FROM_DRAWING},
                        {seconds(-60), FROM_FILE}};
  for (const Case& c : cases) {
    common::TempDir dir;
    EXPECT_EQ(load_objects(drawing_with_side_file(dir, c.age)), c.expected) << c.age.count();
  }
  common::TempDir dir;
  EXPECT_EQ(load_objects(drawing(dir, "<line x1='0' y1='0' x2='10' y2='0'/>").string()),
            FROM_DRAWING);
}

TEST(LoadObjects, EmptyListIsUsedAndNoListRemovesTheSideFile) {
  common::TempDir dir;
  // A drawing that cannot be parsed shows when load_objects falls back to it.
  const std::string svg = (dir / "broken.svg").string();
  std::ofstream(svg) << "<svg";
  save_objects(svg, Objects{});
  EXPECT_EQ(load_objects(svg), Objects{});

  save_objects(svg, std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(_objects_file(svg)));
  EXPECT_NO_THROW(save_objects(svg, std::nullopt));
  EXPECT_THROW(load_objects(svg), platform::XmlError);
}

TEST(LoadObjects, ReadsAnyJsonSpacingAndTruthOfTheFlag) {
  common::TempDir dir;
  const std::string svg = drawing(dir, "").string();
  const Objects saved = {{{{{0.1, 1e-05}, {-2.5, 3}}, true}, {{{7, 8}}, false}}, {}};
  save_objects(svg, saved);
  EXPECT_EQ(load_objects(svg), saved);

  common::atomic_write(_objects_file(svg),
                       "[\n [ [[[1,2]], 0], [[], null], [[[3, 4.5]], \"x\"], [[], 2], "
                       "[[], []], [[], [0]] ]\n]");
  const Objects flags = load_objects(svg);
  ASSERT_EQ(flags.size(), 1u);
  ASSERT_EQ(flags[0].size(), 6u);
  EXPECT_EQ(flags[0][0], (Piece{{{1, 2}}, false}));
  EXPECT_EQ(flags[0][2], (Piece{{{3, 4.5}}, true}));
  const bool closed[] = {false, false, true, true, false, true};
  for (std::size_t i = 0; i < 6; ++i)
    EXPECT_EQ(flags[0][i].closed, closed[i]) << i;
}

TEST(LoadObjects, CurrentSideFileOfTheWrongShapeFails) {
  struct Case {
    std::string text;
    std::string message;
  };
  const Case cases[] = {
      {"{}", "the objects are not a list"},
      {"[1]", "an object is not a list of contours"},
      {"[[[[[0, 0]]]]]", "a contour is not a [points, closed] pair"},
      {"[[[[[0, 0]], true, 1]]]", "a contour is not a [points, closed] pair"},
      {"[[[5, true]]]", "the points of a contour are not a list"},
      {"[[[[[0, 0, 0]], true]]]", "a point is not a pair of numbers"},
      {"[[[[[\"0\", 0]], true]]]", "a point is not a pair of numbers"},
  };
  common::TempDir dir;
  const std::string svg = drawing(dir, "").string();
  const std::string side = _objects_file(svg);
  for (const Case& c : cases) {
    common::atomic_write(side, c.text);
    EXPECT_THROW_MSG(load_objects(svg), std::runtime_error,
                     "objects file " + common::repr_str(side) + ": " + c.message)
        << c.text;
  }
  for (const char* text : {"[[[", "[[[[[1e400, 0]], true]]]", "[[[[[NaN, 0]], true]]]"}) {
    common::atomic_write(side, text);
    EXPECT_THROW(load_objects(svg), std::runtime_error) << text;
  }
  // Nested without end: refused by its depth, long before the reader's memory or stack runs out.
  common::atomic_write(side, std::string(1000000, '[') + std::string(1000000, ']'));
  EXPECT_THROW_MSG(load_objects(svg), std::runtime_error,
                   "objects file " + common::repr_str(side) +
                       " is not JSON: nested deeper than 64 levels at byte 64");

  // A side-file whose drawing is gone is an error, not a cache.
  std::filesystem::remove(svg);
  common::atomic_write(side, "[]");
  EXPECT_THROW(load_objects(svg), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace kd_geom
