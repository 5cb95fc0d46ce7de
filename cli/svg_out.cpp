#include "cli/svg_out.hpp"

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

std::string polygon_line(const Contour& contour) {
  std::string points;
  for (const Point& p : contour) {
    if (!points.empty()) points += ' ';
    points += common::strprintf("%.2f,%.2f", p.x, p.y);
  }
  return "<polygon points=\"" + points + "\" fill=\"none\" stroke=\"black\" stroke-width=\"0.5\"/>";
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
