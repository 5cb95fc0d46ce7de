#include "cli/parts_svg.hpp"

#include <cctype>
#include <cmath>
#include <stdexcept>
#include <string>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace tw_raster {
namespace {

// Values from the file are quoted in messages, kept short so that a damaged file cannot flood
// the terminal.
std::string shown_value(std::string_view text) {
  constexpr std::size_t MAX_QUOTED = 60;
  std::string shown = common::utf8_truncate(text, MAX_QUOTED);
  if (shown.size() < text.size()) shown += "...";
  return common::repr_str(shown);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Length of the number at the start of `text`: an optional sign, digits with an optional decimal
// point, and an optional exponent. 0 when the text does not start with one.
std::size_t number_prefix(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i]))
    ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i]))
      ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    std::size_t exp_digits = 0;
    while (j < text.size() && is_digit(text[j]))
      ++j, ++exp_digits;
    if (exp_digits > 0) i = j;
  }
  return i;
}

// A whole token that is one number, or nullopt.
std::optional<double> plain_number(std::string_view token) {
  if (token.empty() || number_prefix(token) != token.size()) return std::nullopt;
  return common::try_parse_float(token);
}

double unit_mm(std::string_view unit) {
  std::string u = common::lower(unit);
  if (u.empty() || u == "mm") return 1.0;
  if (u == "cm") return 10.0;
  if (u == "in") return 25.4;
  if (u == "pt") return 25.4 / 72.0;
  if (u == "pc") return 25.4 / 6.0;
  if (u == "px") return 25.4 / 96.0;
  return 0.0;
}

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
      std::optional<double> v = plain_number(token);
      if (!v) throw std::runtime_error("polygon point " + shown_value(token) + " is not a number");
      (axis == 0 ? p.x : p.y) = *v * sc;
    }
    contour.push_back(p);
  }
  if (contour.size() < 3) contour.clear();
  return contour;
}

}  // namespace

double width_mm(std::string_view width) {
  std::string_view text = common::strip(width);
  std::size_t n = number_prefix(text);
  double unit = n > 0 ? unit_mm(common::strip(text.substr(n))) : 0.0;
  std::optional<double> value = n > 0 ? common::try_parse_float(text.substr(0, n)) : std::nullopt;
  if (!value || unit == 0.0)
    throw std::runtime_error("width " + shown_value(width) +
                             " is not a length in mm, cm, in, pt, pc or px");
  return *value * unit;
}

double drawing_scale(const platform::XmlElement& root) {
  std::string_view view_box = attribute(root, "viewBox", "the drawing");
  std::vector<std::string> fields = common::split_whitespace(view_box);
  if (fields.size() < 3)
    throw std::runtime_error("viewBox " + shown_value(view_box) +
                             " has fewer than three fields separated by blanks");
  std::optional<double> vbw = plain_number(fields[2]);
  if (!vbw)
    throw std::runtime_error("viewBox width " + shown_value(fields[2]) + " is not a number");
  if (!(*vbw > 0.0))
    throw std::runtime_error("viewBox width " + shown_value(fields[2]) + " is not greater than 0");
  std::string_view width = attribute(root, "width", "the drawing");
  double wmm = width_mm(width);
  if (!(wmm > 0.0))
    throw std::runtime_error("width " + shown_value(width) + " is not greater than 0");
  double sc = wmm / *vbw;
  // A scale that overflows or vanishes would turn every coordinate into an infinity or a zero.
  if (!std::isfinite(sc) || sc == 0.0)
    throw std::runtime_error("the drawing's scale is out of range: width " + shown_value(width) +
                             " over viewBox width " + shown_value(fields[2]));
  return sc;
}

std::vector<Contour> polys(const platform::XmlElement& el, double sc) {
  std::vector<Contour> out;
  for (const platform::XmlElement& e : el.iter()) {
    if (!is_svg(e, "polygon")) continue;
    Contour c = polygon_contour(e, sc);
    if (!c.empty()) out.push_back(std::move(c));
  }
  return out;
}

Parts parse_svg(const std::filesystem::path& path) {
  platform::XmlElement root = platform::read_xml(path);
  double sc = drawing_scale(root);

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
      std::vector<Contour> contours = polys(child, sc);
      if (!contours.empty()) parts.push_back(std::move(contours));
    } else if (is_svg(child, "polygon")) {
      Contour c = polygon_contour(child, sc);
      if (!c.empty()) parts.push_back({std::move(c)});
    }
  }
  return parts;
}

}  // namespace tw_raster
