// WKT text of geometries, written here rather than by GEOS: GEOS 3.11's writer formats each
// number into a fixed buffer and overruns it for coordinates from about 1e140 on, which ends the
// process. The text is the one GEOS writes with trimmed zeros and two dimensions.

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "geometry/geometry.hpp"

namespace geo {

namespace {

// The shortest decimal digits that read back as a number's magnitude, and where the point goes:
// |v| = 0.d1 d2 d3 ... × 10^point.
struct Digits {
  std::string digits;
  int point = 0;
};

Digits shortest_digits(double v) {
  char buf[40];
  const auto [end, ec] =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific);
  const std::string_view text(buf, static_cast<std::size_t>(end - buf));  // "d.ddde+xx"
  const std::size_t e = text.find('e');
  Digits out;
  for (char c : text.substr(0, e))
    if (c != '.') out.digits += c;
  int exponent = 0;
  std::from_chars(text.data() + e + 2, text.data() + text.size(), exponent);
  out.point = (text[e + 1] == '-' ? -exponent : exponent) + 1;
  return out;
}

// Keeps at most `decimals` digits after the point, rounding the digits themselves half to even.
void round_digits(Digits& d, int decimals) {
  const long keep = static_cast<long>(d.point) + decimals;
  const auto size = static_cast<long>(d.digits.size());
  if (keep >= size) return;
  if (keep < 0) {
    d = {"0", 1};
    return;
  }
  const auto at = static_cast<std::size_t>(keep);
  const char next = d.digits[at];
  const bool more = d.digits.find_first_not_of('0', at + 1) != std::string::npos;
  const bool odd = at > 0 && (d.digits[at - 1] - '0') % 2 == 1;
  const bool up = next > '5' || (next == '5' && (more || odd));
  d.digits.resize(at);
  if (up) {
    std::size_t i = at;
    while (i > 0 && d.digits[i - 1] == '9')
      d.digits[--i] = '0';
    if (i == 0) {
      d.digits.insert(d.digits.begin(), '1');
      ++d.point;
    } else {
      ++d.digits[i - 1];
    }
  }
  if (d.digits.empty()) d = {"0", 1};
}

// A coordinate in plain decimal notation, never with an exponent: the shortest digits that read
// back as it, rounded to `decimals` places (16 when negative), trailing zeros dropped.
std::string number(double v, int decimals) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  Digits d = shortest_digits(v);
  round_digits(d, decimals < 0 ? 16 : decimals);
  const std::string& s = d.digits;
  const auto size = static_cast<int>(s.size());
  std::string text;
  if (d.point <= 0)
    text = "0." + std::string(static_cast<std::size_t>(-d.point), '0') + s;
  else if (d.point >= size)
    text = s + std::string(static_cast<std::size_t>(d.point - size), '0');
  else
    text = s.substr(0, static_cast<std::size_t>(d.point)) + "." +
           s.substr(static_cast<std::size_t>(d.point));
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return std::signbit(v) && text != "0" ? "-" + text : text;
}

class WktWriter {
 public:
  explicit WktWriter(int decimals) : decimals_(decimals) {}

  std::string operator()(const Geometry& g) {
    tagged(g);
    return std::move(out_);
  }

 private:
  // "POLYGON ((...))" or "POLYGON EMPTY".
  void tagged(const Geometry& g) {
    for (char c : g.kind_name())
      out_ += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    out_ += ' ';
    body(g);
  }

  // What follows the name: "EMPTY" or the parenthesised coordinates or members.
  void body(const Geometry& g) {
    if (g.is_empty()) {
      out_ += "EMPTY";
      return;
    }
    switch (g.kind()) {
      case Kind::point:
      case Kind::line_string:
      case Kind::linear_ring:
        return coords(g);
      case Kind::polygon:
        out_ += '(';
        coords(g.exterior_ring());
        for (const Geometry& hole : g.interior_rings()) {
          out_ += ", ";
          coords(hole);
        }
        out_ += ')';
        return;
      case Kind::multi_point:
        return members(g, [&](const Geometry& m) {
          if (m.is_empty())
            out_ += "EMPTY";
          else
            xy(m.xy());
        });
      case Kind::multi_line_string:
      case Kind::multi_polygon:
        return members(g, [&](const Geometry& m) { body(m); });
      case Kind::geometry_collection:
        return members(g, [&](const Geometry& m) { tagged(m); });
    }
  }

  template <class Each>
  void members(const Geometry& g, Each each) {
    out_ += '(';
    const std::size_t n = g.num_geometries();
    for (std::size_t i = 0; i < n; ++i) {
      if (i) out_ += ", ";
      each(g.geometry_n(i));
    }
    out_ += ')';
  }

  void coords(const Geometry& g) {
    out_ += '(';
    bool first = true;
    for (const Point& p : g.coords()) {
      if (!first) out_ += ", ";
      first = false;
      xy(p);
    }
    out_ += ')';
  }

  void xy(Point p) {
    out_ += number(p.x, decimals_);
    out_ += ' ';
    out_ += number(p.y, decimals_);
  }

  int decimals_;
  std::string out_;
};

}  // namespace

std::string to_wkt(const Geometry& g, int decimals) {
  return WktWriter(decimals)(g);
}

}  // namespace geo
