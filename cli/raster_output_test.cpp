#include "cli/raster_output.hpp"

#include <sstream>

#include "cli/gen_parts.hpp"
#include "cli/svg_out.hpp"
#include "cli/test_helpers.hpp"
#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/test_support.hpp"

namespace tw_raster {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

const std::filesystem::path TESTDATA = std::filesystem::path(CLI_TESTDATA);

Part square_at(double x0, double y0) {
  return {{{x0, y0}, {x0 + 10, y0}, {x0 + 10, y0 + 10}, {x0, y0 + 10}}};
}

TEST(Positioned, PutsTheRasterOriginOnItsGridCellOfItsSheet) {
  Parts parts = {square_at(100, 50), square_at(100, 50), square_at(-3, 7)};
  PlacementRecord placement{{2, {0, 0, 0, 0}}, {1, {1, 3, 2, 90}}, {0, {1, 3, 2, 0}}};
  Parts placed = positioned(parts, placement);
  EXPECT_THAT(placed[0][0],
              ElementsAre(Point{12, 1548}, Point{22, 1548}, Point{22, 1558}, Point{12, 1558}));
  // Turned first, about the drawing origin: the same square, its first point now at the right.
  EXPECT_NEAR(placed[1][0][0].x, 22, 1e-12);
  EXPECT_NEAR(placed[1][0][0].y, 1548, 1e-12);
  EXPECT_NEAR(placed[1][0][2].x, 12, 1e-12);
  EXPECT_NEAR(placed[1][0][2].y, 1558, 1e-12);
  EXPECT_EQ(placed[2][0][0], (Point{0, 0}));
  EXPECT_EQ(parts[0], square_at(100, 50));

  placement.erase(1);
  EXPECT_THROW_MSG(positioned(parts, placement), std::runtime_error,
                   "part 1 has no place in the layout");
}

TEST(SheetLength, IsTheSheetOnSheetsAndTheFrontOnARoll) {
  EXPECT_EQ(sheet_length(250), 1000.0);
  EXPECT_EQ(sheet_length(0), 0.0);
  EXPECT_EQ(sheet_length(7, {.roll_len = 3000}), 3000.0);
  EXPECT_EQ(sheet_length(7, {.roll_len = -1}), 28.0);
}

TEST(SvgText, StacksTheSheetFramesAndThenThePolygons) {
  Parts parts = {square_at(0, 0), square_at(0, 0)};
  PlacementRecord placement{{0, {0, 0, 0, 0}}, {1, {1, 2, 0, 0}}};
  EXPECT_EQ(svg_text(parts, placement, 2, 250),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000.00mm\" height=\"3040.00mm\" "
            "viewBox=\"0 0 1000.00 3040.00\">\n"
            "<rect x=\"0\" y=\"0.00\" width=\"1000.00\" height=\"1500.00\" fill=\"none\" "
            "stroke=\"red\" stroke-width=\"2\"/>\n"
            "<rect x=\"0\" y=\"1540.00\" width=\"1000.00\" height=\"1500.00\" fill=\"none\" "
            "stroke=\"red\" stroke-width=\"2\"/>\n"
            "<polygon points=\"0.00,0.00 10.00,0.00 10.00,10.00 0.00,10.00\" fill=\"none\" "
            "stroke=\"black\" stroke-width=\"0.5\"/>\n"
            "<polygon points=\"8.00,1540.00 18.00,1540.00 18.00,1550.00 8.00,1550.00\" "
            "fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/>\n"
            "</svg>");
  EXPECT_THAT(svg_text({}, {}, 1, 0, {.roll_len = 3000}),
              HasSubstr("width=\"3000.00mm\" height=\"1500.00mm\""));
}

// Points are written as printf's "%.2f" writes them: exact halves to even, the sign of a
// negative that rounds to zero kept, every digit of a huge number.
TEST(SvgText, PolygonPointsHaveTwoDecimalsAsPrintfGivesThem) {
  for (double v : {0.0, -0.0, 0.125, 0.375, 2.675, -0.001, 1e-300, 123456.785, 1e20, -1e300,
                   1.7976931348623157e308}) {
    EXPECT_EQ(polygon_line({{v, 1}, {2, v}}),
              common::strprintf("<polygon points=\"%.2f,1.00 2.00,%.2f\" fill=\"none\" "
                                "stroke=\"black\" stroke-width=\"0.5\"/>",
                                v, v))
        << v;
  }
}

// Runs the program in a folder of its own, as from a shell there.
class RasterMain : public ::testing::Test {
 protected:
  void SetUp() override {
    old_dir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override { std::filesystem::current_path(old_dir_); }
  int run(const std::vector<std::string>& args) {
    out.str("");
    err.str("");
    return main(args, out, err);
  }
  common::TempDir dir;
  std::ostringstream out, err;

 private:
  std::filesystem::path old_dir_;
};

TEST_F(RasterMain, WritesTheSameDrawingAsTheStoredOne) {
  std::filesystem::copy_file(TESTDATA / "small.svg", dir / "parts.svg");
  ASSERT_EQ(run({}), 0) << err.str();
  EXPECT_EQ(out.str(),
            "Parts: 5\nRoll: width 1500 mm, used length 508 mm (0.51 m) -> nested.svg\n");
  EXPECT_EQ(common::read_file(dir / "nested.svg"),
            common::read_file(TESTDATA / "small_nested.svg"));
}

TEST_F(RasterMain, AnEmptyDrawingGivesAFrameOfNoLength) {
  common::atomic_write(dir / "in.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" "
                       "viewBox=\"0 0 10 10\"><g/></svg>");
  ASSERT_EQ(run({"in.svg"}), 0);
  EXPECT_EQ(out.str(), "Parts: 0\nRoll: width 1500 mm, used length 0 mm (0.00 m) -> nested.svg\n");
  EXPECT_THAT(common::read_file(dir / "nested.svg"),
              HasSubstr("<rect x=\"0\" y=\"0.00\" width=\"0.00\" height=\"1500.00\""));
}

TEST_F(RasterMain, NamesAPartThatFitsNowhereAndFails) {
  common::atomic_write(dir / "in.svg",
                       "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10mm\" "
                       "viewBox=\"0 0 10 10\"><g><g><polygon points=\"0,0 10,0 10,10\"/></g>"
                       "<g><polygon points=\"0,0 1600,0 1600,9 9,9 9,1600 0,1600\"/></g></g>"
                       "</svg>");
  EXPECT_EQ(run({"in.svg", "out.svg", "ignored"}), FAILURE_STATUS);
  EXPECT_THAT(out.str(), StartsWith("Parts: 2\nRoll: width 1500 mm, used length "));
  EXPECT_THAT(out.str(), HasSubstr(" -> out.svg\n"));
  EXPECT_EQ(err.str(),
            "Part 1 fits the material at no angle: it lies unturned at the start of sheet 1 and "
            "reaches outside it\n");
  EXPECT_TRUE(std::filesystem::exists(dir / "out.svg"));
}

TEST_F(RasterMain, AnUnreadableDrawingEndsTheRunBeforeAnyLine) {
  common::atomic_write(dir / "in.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  EXPECT_EQ(run({"in.svg"}), FAILURE_STATUS);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tw_raster: the SVG root has no viewBox\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "nested.svg"));

  // Too many parts end the run before any is rasterized.
  common::atomic_write(dir / "in.svg", many_parts(MAX_PARTS + 1));
  EXPECT_EQ(run({"in.svg"}), FAILURE_STATUS);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(),
            "tw_raster: the drawing holds more than 100000 parts, more than one run can nest\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "nested.svg"));
}

// The layout written for generated drawings, read back and checked with GEOS: no two parts may
// share any area (a part may sit in another's hole).
TEST_F(RasterMain, GeneratedDrawingsGiveLayoutsWithoutOverlaps) {
  for (int count : {50, 200}) {
    common::atomic_write(dir / "in.svg", parts_drawing(count, count));
    ASSERT_EQ(run({"in.svg", "out.svg"}), 0) << err.str();
    // The root of the output has no group, so each written polygon reads as a part of its own.
    std::size_t overlaps = count_overlaps(parse_svg(dir / "in.svg"), parse_svg(dir / "out.svg"));
    EXPECT_EQ(overlaps, 0u) << count << " parts";
  }
}

}  // namespace
}  // namespace tw_raster
