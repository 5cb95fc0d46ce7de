#include <string>
#include <string_view>

#include "common/numbers.hpp"
#include "import/svg_readers.hpp"
#include "platform/svg_units.hpp"

namespace kd_geom {

namespace {

// Elements with and without the SVG namespace are read alike; other namespaces keep their
// prefix and so match nothing.
std::string_view local_tag(const std::string& tag) {
  std::string_view name = tag;
  if (name.starts_with(SVG)) name.remove_prefix(SVG.size());
  return name;
}

double coordinate(const platform::XmlElement& el, std::string_view name) {
  std::optional<std::string_view> text = el.get(name);
  return text ? common::parse_float(*text) : 0.0;
}

geo::Geometry closed_line(Contour points) {
  if (!points.empty()) points.push_back(points.front());
  return geo::line_string(points);
}

void read_element(const platform::XmlElement& el, double sc, geo::GeometryList& out) {
  const std::string_view tag = local_tag(el.tag());
  if (tag == "path") {
    std::optional<std::string_view> d = el.get("d");
    if (!d) return;
    for (Piece& piece : _path_contours(*d, sc, with_closed))
      out.push_back(piece.closed ? closed_line(std::move(piece.points))
                                 : geo::line_string(piece.points));
  } else if (tag == "polyline" || tag == "polygon") {
    Contour points = _poly_points(el, sc);
    if (points.size() < 2) return;
    out.push_back(tag == "polygon" ? closed_line(std::move(points)) : geo::line_string(points));
  } else if (tag == "line") {
    // Kept even when both ends coincide: the caller sees every line the drawing holds.
    const double x1 = coordinate(el, "x1"), y1 = coordinate(el, "y1");
    const double x2 = coordinate(el, "x2"), y2 = coordinate(el, "y2");
    out.push_back(geo::line_string({{x1 * sc, y1 * sc}, {x2 * sc, y2 * sc}}));
  } else if (tag == "rect" || tag == "circle" || tag == "ellipse") {
    for (Contour& contour : _el_contours(el, sc))
      out.push_back(closed_line(std::move(contour)));
  }
}

}  // namespace

geo::GeometryList parse_svg_lines(const std::filesystem::path& path) {
  const platform::XmlElement root = platform::read_xml(path);
  const double sc = platform::svg_scale(root);
  geo::GeometryList lines;
  for (const platform::XmlElement& el : root.iter())
    read_element(el, sc, lines);
  return lines;
}

}  // namespace kd_geom
