#include "platform/svg_units.hpp"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace platform {

namespace {

struct Unit {
  std::string_view name;
  double mm;
};
// The absolute units of CSS; a pixel is a 96th of an inch.
constexpr Unit UNITS[] = {{"mm", 1.0},         {"cm", 10.0},       {"in", 25.4},
                          {"pt", 25.4 / 72.0}, {"pc", 25.4 / 6.0}, {"px", 25.4 / 96.0}};

std::size_t digits(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9')
    ++n;
  return n;
}

}  // namespace

std::size_t svg_number_length(std::string_view text, std::size_t pos) {
  std::size_t p = pos;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
  const std::size_t int_digits = digits(text, p);
  p += int_digits;
  if (p < text.size() && text[p] == '.') {
    const std::size_t frac_digits = digits(text, p + 1);
    if (int_digits == 0 && frac_digits == 0) return 0;
    p += 1 + frac_digits;
  } else if (int_digits == 0) {
    return 0;
  }
  if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < text.size() && (text[q] == '+' || text[q] == '-')) ++q;
    const std::size_t exp_digits = digits(text, q);
    if (exp_digits > 0) p = q + exp_digits;
  }
  return p - pos;
}

std::optional<double> svg_number(std::string_view text) {
  if (text.empty() || svg_number_length(text, 0) != text.size()) return std::nullopt;
  return common::try_parse_float(text);
}

double svg_length_mm(std::string_view text) {
  const std::string_view s = common::strip(text);
  const std::size_t n = svg_number_length(s, 0);
  const std::string unit = common::lower(common::strip(s.substr(n)));
  double factor = unit.empty() ? 1.0 : 0.0;
  for (const Unit& u : UNITS)
    if (unit == u.name) factor = u.mm;
  const std::optional<double> value = n > 0 ? svg_number(s.substr(0, n)) : std::nullopt;
  if (factor == 0.0 || !value)
    throw std::runtime_error("the SVG width is not a length in mm, cm, in, pt, pc or px: " +
                             common::repr_short(text));
  return *value * factor;
}

double svg_scale(const XmlElement& root) {
  const std::optional<std::string_view> view_box = root.get("viewBox");
  if (!view_box) throw std::runtime_error("the SVG root has no viewBox");
  const std::optional<std::string_view> width = root.get("width");
  if (!width) throw std::runtime_error("the SVG root has no width");
  const std::vector<std::string> items = common::split_whitespace(*view_box);
  if (items.size() < 3)
    throw std::runtime_error("the viewBox needs at least three numbers separated by blanks: " +
                             common::repr_short(*view_box));
  const std::optional<double> view_width = svg_number(items[2]);
  if (!view_width)
    throw std::runtime_error("the viewBox width is not a number: " + common::repr_short(items[2]));
  if (*view_width <= 0)
    throw std::runtime_error("the viewBox width must be above 0: " + common::repr_short(items[2]));
  const double mm = svg_length_mm(*width);
  if (mm <= 0)
    throw std::runtime_error("the SVG width must be above 0: " + common::repr_short(*width));
  const double sc = mm / *view_width;
  // A scale that overflows or vanishes would turn every coordinate into an infinity or a zero.
  if (!std::isfinite(sc) || sc == 0.0)
    throw std::runtime_error("the drawing's scale is out of range: width " +
                             common::repr_short(*width) + " over viewBox width " +
                             common::repr_short(items[2]));
  return sc;
}

}  // namespace platform
