#include "platform/svg_units.hpp"

#include <string>

#include "common/test_support.hpp"
#include "common/text.hpp"

namespace platform {
namespace {

TEST(SvgNumber, ScansTheNumberGrammarAndReadsWholeTokens) {
  struct Case {
    std::string text;
    std::size_t length;           // svg_number_length at 0
    std::optional<double> whole;  // svg_number
  };
  const Case cases[] = {
      {"12", 2, 12},     {"-5.5", 4, -5.5}, {".5e3", 4, 500}, {"5.", 2, 5},
      {"+1E+2", 5, 100}, {"1e", 1, {}},     {"1e+", 1, {}},   {".", 0, {}},
      {"-.e5", 0, {}},   {"10-20", 2, {}},  {"", 0, {}},      {"nan", 0, {}},
      {"inf", 0, {}},    {"1_0", 1, {}},    {"1e999", 5, {}}, {" 1", 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(svg_number_length(c.text, 0), c.length) << c.text;
    EXPECT_EQ(svg_number(c.text), c.whole) << c.text;
  }
  EXPECT_EQ(svg_number_length("M10-5", 1), 2u);  // scanning starts exactly at the position
}

TEST(SvgLength, HonoursTheAbsoluteUnits) {
  struct Case {
    const char* text;
    double mm;
  };
  for (const Case& c :
       {Case{"210mm", 210}, Case{"21cm", 210}, Case{"8.5in", 215.9}, Case{"72pt", 25.4},
        Case{"6pc", 25.4}, Case{"96px", 25.4}, Case{"210", 210}, Case{" 1e3mm ", 1000},
        Case{"2.5E1MM", 25}, Case{".5cm", 5}, Case{"40 mm", 40}, Case{"-2in", -50.8}}) {
    EXPECT_NEAR(svg_length_mm(c.text), c.mm, 1e-12) << c.text;
  }
  for (const char* bad : {"100%", "10em", "", "mm", "5m", "5 furlongs", "in8", "1e", "nanmm",
                          "infin", "1,5mm", "1e999mm", "--5", "1_0mm"}) {
    EXPECT_THROW_MSG(
        svg_length_mm(bad), std::runtime_error,
        "the SVG width is not a length in mm, cm, in, pt, pc or px: " + common::repr_str(bad));
  }
}

TEST(SvgScale, IsTheWidthInMillimetresOverTheViewWidth) {
  struct Case {
    std::string root;
    double scale;
  };
  const Case cases[] = {
      {"width='210mm' viewBox='0 0 793.7 1122.5'", 210 / 793.7},
      {"width='8.5in' viewBox='0 0 8.5 11'", 25.4},
      {"width='50' viewBox='10 10 100'", 0.5},  // neither the origin nor a height is needed
      {"width='500mm' height='1mm' viewBox='\t0\n0  1000 800 '", 0.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(svg_scale(parse_xml("<svg " + c.root + "/>")), c.scale) << c.root;

  const std::string long_width(200, '7');
  struct Bad {
    std::string root;
    std::string message;
  };
  const Bad bad[] = {
      {"width='10mm'", "the SVG root has no viewBox"},
      {"viewBox='0 0 10 10'", "the SVG root has no width"},
      {"width='10mm' viewBox='0,0,10,10'",
       "the viewBox needs at least three numbers separated by blanks: '0,0,10,10'"},
      {"width='10mm' viewBox='0 0 wide 10'", "the viewBox width is not a number: 'wide'"},
      {"width='10mm' viewBox='0 0 inf 10'", "the viewBox width is not a number: 'inf'"},
      {"width='10mm' viewBox='0 0 0 10'", "the viewBox width must be above 0: '0'"},
      {"width='10mm' viewBox='0 0 -5 10'", "the viewBox width must be above 0: '-5'"},
      {"width='100%' viewBox='0 0 10 10'",
       "the SVG width is not a length in mm, cm, in, pt, pc or px: '100%'"},
      // A width of nothing would put every part on one point; a negative one turns them.
      {"width='0mm' viewBox='0 0 10 10'", "the SVG width must be above 0: '0mm'"},
      {"width='-2in' viewBox='0 0 10 10'", "the SVG width must be above 0: '-2in'"},
      {"width='10000000000' viewBox='0 0 1e-310 1'",
       "the drawing's scale is out of range: width '10000000000' over viewBox width '1e-310'"},
      {"width='1e-300mm' viewBox='0 0 1e300 1'",
       "the drawing's scale is out of range: width '1e-300mm' over viewBox width '1e300'"},
      // A value from the file is quoted, but never at full length.
      {"width='" + long_width + "x' viewBox='0 0 1 1'",
       "the SVG width is not a length in mm, cm, in, pt, pc or px: '" + long_width.substr(0, 60) +
           "...'"},
  };
  for (const Bad& b : bad)
    EXPECT_THROW_MSG(svg_scale(parse_xml("<svg " + b.root + "/>")), std::runtime_error, b.message)
        << b.root;
}

}  // namespace
}  // namespace platform
