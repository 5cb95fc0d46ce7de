#include <cmath>
#include <numbers>
#include <stdexcept>

#include "common/numbers.hpp"
#include "import/svg_geom.hpp"
#include "platform/svg_units.hpp"

namespace kd_geom {

namespace {

bool is_word(char c) {
  // Bytes of non-ASCII characters count as word characters, so a name written with accented
  // letters stays one (unknown) name rather than ending in a known one.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}

bool is_space(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r') || (c >= '\x1c' && c <= '\x1f');
}

struct Item {
  std::string_view name;
  std::string_view args;
};

// Items "name(args)": a run of word characters, optional white space, then parentheses holding
// no closing one. Whatever stands between items is skipped.
std::vector<Item> items(std::string_view t) {
  std::vector<Item> out;
  std::size_t pos = 0;
  while (pos < t.size()) {
    if (!is_word(t[pos])) {
      ++pos;
      continue;
    }
    std::size_t name_end = pos;
    while (name_end < t.size() && is_word(t[name_end]))
      ++name_end;
    std::size_t open = name_end;
    while (open < t.size() && is_space(t[open]))
      ++open;
    std::size_t close =
        open < t.size() && t[open] == '(' ? t.find(')', open + 1) : std::string_view::npos;
    if (close == std::string_view::npos) {
      pos = name_end;
      continue;
    }
    out.push_back({t.substr(pos, name_end - pos), t.substr(open + 1, close - open - 1)});
    pos = close + 1;
  }
  return out;
}

std::vector<double> numbers(std::string_view args) {
  std::vector<double> out;
  std::size_t pos = 0;
  while (pos < args.size()) {
    if (std::size_t n = platform::svg_number_length(args, pos)) {
      out.push_back(common::parse_float(args.substr(pos, n)));
      pos += n;
    } else {
      ++pos;
    }
  }
  return out;
}

AffineMatrix translation(double x, double y) {
  return {.xoff = x, .yoff = y};
}

AffineMatrix rotation(double degrees) {
  const double r = degrees * (std::numbers::pi / 180.0);
  return {.a = std::cos(r), .b = -std::sin(r), .d = std::sin(r), .e = std::cos(r)};
}

}  // namespace

AffineMatrix _parse_transform(std::string_view t) {
  AffineMatrix m;
  for (const Item& item : items(t)) {
    std::vector<double> n = numbers(item.args);
    AffineMatrix q;
    if (item.name == "matrix") {
      if (n.size() != 6) continue;
      // The SVG order: x' = n0·x + n2·y + n4, y' = n1·x + n3·y + n5.
      q = {.a = n[0], .b = n[2], .d = n[1], .e = n[3], .xoff = n[4], .yoff = n[5]};
    } else if (item.name == "translate" || item.name == "scale" || item.name == "rotate") {
      if (n.empty())
        throw std::invalid_argument(std::string(item.name) + " without a number in transform");
      if (item.name == "translate")
        q = translation(n[0], n.size() > 1 ? n[1] : 0.0);
      else if (item.name == "scale")
        q = {.a = n[0], .e = n.size() > 1 ? n[1] : n[0]};
      else if (n.size() == 3)
        q = translation(n[1], n[2]) * rotation(n[0]) * translation(-n[1], -n[2]);
      else
        q = rotation(n[0]);
    } else {
      continue;  // skews and unknown names
    }
    m = m * q;
    // Once an entry overflows, later items turn it into NaN (inf · 0).
    if (!is_finite(m)) throw TransformOverflow();
  }
  return m;
}

}  // namespace kd_geom
