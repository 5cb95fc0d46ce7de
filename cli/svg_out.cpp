#include "cli/svg_out.hpp"

#include <charconv>
#include <stdexcept>

#include "common/numbers.hpp"

namespace tw_raster {

std::string svg_head(double length, double height) {
  return common::strprintf(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.2fmm\" height=\"%.2fmm\" "
      "viewBox=\"0 0 %.2f %.2f\">",
      length, height, length, height);
}

std::string frame_line(const std::string& y, double length, double height) {
  return common::strprintf(
      "<rect x=\"0\" y=\"%s\" width=\"%.2f\" height=\"%.2f\" fill=\"none\" stroke=\"red\" "
      "stroke-width=\"2\"/>",
      y.c_str(), length, height);
}

namespace {

// One number as printf's "%.2f" writes it in the C locale, without printf's cost per call: an
// outline of a million points would take seconds to write.
void append_fixed2(std::string& out, double v) {
  char buf[400];  // the largest double has 309 digits before the point
  std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  out.append(buf, r.ptr);
}

}  // namespace

std::string polygon_line(const Contour& contour) {
  std::string line = "<polygon points=\"";
  line.reserve(line.size() + contour.size() * 16 + 64);
  for (std::size_t k = 0; k < contour.size(); ++k) {
    if (k) line += ' ';
    append_fixed2(line, contour[k].x);
    line += ',';
    append_fixed2(line, contour[k].y);
  }
  return line + "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/>";
}

common::OutputFile open_output(const std::filesystem::path& input,
                               const std::filesystem::path& output) {
  if (common::same_file(input, output))
    throw std::runtime_error("the output would overwrite the drawing it reads");
  return common::OutputFile(output);
}

std::string short_polygons_note(std::size_t count) {
  if (count == 0) return "";
  if (count == 1) return "1 polygon has fewer than three points and is left out\n";
  return common::strprintf("%zu polygons have fewer than three points and are left out\n", count);
}

}  // namespace tw_raster
