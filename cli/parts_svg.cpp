#include "cli/parts_svg.hpp"

#include <stdexcept>
#include <string>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "platform/svg_units.hpp"

namespace tw_raster {
namespace {

std::string_view attribute(const platform::XmlElement& el, std::string_view name,
                           std::string_view what) {
  std::optional<std::string_view> value = el.get(name);
  if (!value)
    throw std::runtime_error(std::string(what) + " has no " + std::string(name) + " attribute");
  return *value;
}

bool is_svg(const platform::XmlElement& el, std::string_view local) {
  const std::string& tag = el.tag();
  return tag.size() == SVG.size() + local.size() && tag.compare(0, SVG.size(), SVG) == 0 &&
         tag.compare(SVG.size(), std::string::npos, local) == 0;
}

// One polygon's points; fewer than three points give an empty contour.
Contour polygon_contour(const platform::XmlElement& el, double sc) {
  std::string points(common::strip(attribute(el, "points", "a polygon")));
  for (char& c : points)
    if (c == ',') c = ' ';
  std::vector<std::string> tokens = common::split_whitespace(points);
  Contour contour;
  for (std::size_t k = 0; k + 1 < tokens.size(); k += 2) {
    Point p;
    for (int axis = 0; axis < 2; ++axis) {
      const std::string& token = tokens[k + axis];
      std::optional<double> v = platform::svg_number(token);
      if (!v)
        throw std::runtime_error("polygon point " + common::repr_short(token) + " is not a number");
      (axis == 0 ? p.x : p.y) = *v * sc;
    }
    contour.push_back(p);
  }
  if (contour.size() < 3) contour.clear();
  return contour;
}

}  // namespace

std::vector<Contour> polys(const platform::XmlElement& el, double sc, std::size_t* short_polygons) {
  std::vector<Contour> out;
  for (const platform::XmlElement& e : el.iter()) {
    if (!is_svg(e, "polygon")) continue;
    Contour c = polygon_contour(e, sc);
    if (!c.empty())
      out.push_back(std::move(c));
    else if (short_polygons)
      ++*short_polygons;
  }
  return out;
}

Parts parse_svg(const std::filesystem::path& path, std::size_t* short_polygons) {
  platform::XmlElement root = platform::read_xml(path);
  double sc = platform::svg_scale(root);

  std::vector<platform::XmlElement> children = root.children();
  platform::XmlElement layer = root;
  for (const platform::XmlElement& child : children) {
    if (is_svg(child, "g")) {
      layer = child;
      break;
    }
  }

  Parts parts;
  for (const platform::XmlElement& child : layer.children()) {
    if (parts.size() == MAX_PARTS && (is_svg(child, "g") || is_svg(child, "polygon")) &&
        !polys(child, sc).empty())
      throw std::runtime_error(common::strprintf(
          "the drawing holds more than %zu parts, more than one run can nest", MAX_PARTS));
    if (is_svg(child, "g")) {
      std::vector<Contour> contours = polys(child, sc, short_polygons);
      if (!contours.empty()) parts.push_back(std::move(contours));
    } else if (is_svg(child, "polygon")) {
      Contour c = polygon_contour(child, sc);
      if (!c.empty())
        parts.push_back({std::move(c)});
      else if (short_polygons)
        ++*short_polygons;
    }
  }
  return parts;
}

}  // namespace tw_raster
