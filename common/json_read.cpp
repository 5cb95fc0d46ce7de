// Reading JSON: the settings file, the stock file, the SVG objects side-file and the support
// server's replies all come through here.

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "common/json.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"

namespace common {

namespace {

class Reader {
 public:
  Reader(std::string_view text, const JsonReading& how) : text_(text), how_(how) {}

  Json document() {
    if (text_.starts_with("\xEF\xBB\xBF")) pos_ = 3;
    Json value = this->value();
    skip_space();
    if (pos_ < text_.size()) fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void fail(const std::string& what) const {
    throw JsonError(what + " at byte " + std::to_string(pos_));
  }

  void skip_space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r'))
      ++pos_;
  }

  bool take(std::string_view word) {
    if (!text_.substr(pos_).starts_with(word)) return false;
    pos_ += word.size();
    return true;
  }

  Json value() {
    skip_space();
    if (pos_ >= text_.size()) fail("the text ends where a value should be");
    char c = text_[pos_];
    if (c == '{' || c == '[') {
      if (++depth_ > how_.max_depth)
        fail("nested deeper than " + std::to_string(how_.max_depth) + " levels");
      Json nested = c == '{' ? object() : array();
      --depth_;
      return nested;
    }
    if (c == '"') return string();
    if (take("true")) return true;
    if (take("false")) return false;
    if (take("null")) return nullptr;
    if (how_.non_finite) {
      if (take("NaN")) return std::numeric_limits<double>::quiet_NaN();
      if (take("Infinity")) return std::numeric_limits<double>::infinity();
      if (take("-Infinity")) return -std::numeric_limits<double>::infinity();
    }
    if (c == '-' || (c >= '0' && c <= '9')) return number();
    fail("no value");
  }

  Json object() {
    ++pos_;  // {
    Json::Object members;
    std::unordered_map<std::string, std::size_t> at;
    skip_space();
    if (take("}")) return Json::object(std::move(members));
    for (;;) {
      skip_space();
      if (pos_ >= text_.size() || text_[pos_] != '"') fail("no key in quotes");
      std::string key = string().as_string();
      skip_space();
      if (!take(":")) fail("no ':' after a key");
      Json item = value();
      auto [it, fresh] = at.emplace(key, members.size());
      if (fresh)
        members.emplace_back(std::move(key), std::move(item));
      else
        members[it->second].second = std::move(item);
      skip_space();
      if (take("}")) return Json::object(std::move(members));
      if (!take(",")) fail("no ',' or '}' after a member");
    }
  }

  Json array() {
    ++pos_;  // [
    Json::Array items;
    skip_space();
    if (take("]")) return Json::array(std::move(items));
    for (;;) {
      items.push_back(value());
      skip_space();
      if (take("]")) return Json::array(std::move(items));
      if (!take(",")) fail("no ',' or ']' after an item");
    }
  }

  // Four hexadecimal digits of a \u escape.
  char32_t hex4() {
    if (pos_ + 4 > text_.size()) fail("a \\u escape is cut off");
    char32_t code = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text_[pos_++];
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                         : -1;
      if (digit < 0) fail("a \\u escape that is not hexadecimal");
      code = code * 16 + static_cast<char32_t>(digit);
    }
    return code;
  }

  // The code point of a \u escape, a surrogate pair taken whole; a lone half is refused.
  char32_t escaped_code() {
    char32_t code = hex4();
    if (code >= 0xDC00 && code <= 0xDFFF) fail("a lone low surrogate");
    if (code < 0xD800 || code > 0xDBFF) return code;
    if (!take("\\u")) fail("a high surrogate without its low half");
    char32_t low = hex4();
    if (low < 0xDC00 || low > 0xDFFF) fail("a high surrogate without its low half");
    return 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }

  Json string() {
    ++pos_;  // "
    std::string out;
    for (;;) {
      if (pos_ >= text_.size()) fail("a text without its closing quote");
      auto c = static_cast<unsigned char>(text_[pos_]);
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (c < 0x20) fail("a control character in a text");
      if (c == '\\') {
        if (++pos_ >= text_.size()) fail("a text without its closing quote");
        char e = text_[pos_++];
        switch (e) {
          case '"':
          case '\\':
          case '/':
            out += e;
            break;
          case 'b':
            out += '\b';
            break;
          case 'f':
            out += '\f';
            break;
          case 'n':
            out += '\n';
            break;
          case 'r':
            out += '\r';
            break;
          case 't':
            out += '\t';
            break;
          case 'u':
            utf8_append(out, escaped_code());
            break;
          default:
            --pos_;
            fail("an unknown escape");
        }
        continue;
      }
      Utf8Char ch = utf8_next(text_, pos_);
      if (!ch.valid) fail("no UTF-8");
      out.append(text_.substr(pos_, ch.size));
      pos_ += ch.size;
    }
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  Json number() {
    const std::size_t start = pos_;
    auto digits = [&] {
      std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
        ++pos_;
      return pos_ > from;
    };
    if (text_[pos_] == '-') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '0')
      ++pos_;
    else if (!digits())
      fail("a number without digits");
    bool whole = true;
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      whole = false;
      if (!digits()) fail("a number without digits after its point");
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      whole = false;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      if (!digits()) fail("a number without digits in its exponent");
    }
    const std::string_view literal = text_.substr(start, pos_ - start);
    if (whole) {
      try {
        return parse_int(literal);
      } catch (const std::out_of_range&) {
        // Beyond a long long: read as a double below.
      }
    }
    // The literal is a well-formed number, so only one too large for a double is refused.
    if (std::optional<double> d = try_parse_float(literal)) return *d;
    if (!how_.non_finite) fail("a number too large");
    return literal.starts_with('-') ? -std::numeric_limits<double>::infinity()
                                    : std::numeric_limits<double>::infinity();
  }

  std::string_view text_;
  JsonReading how_;
  std::size_t pos_ = 0;
  int depth_ = 0;
};

}  // namespace

Json parse_json(std::string_view text, const JsonReading& how) {
  return Reader(text, how).document();
}

bool truth(const Json& value) {
  if (value.is_bool()) return value.as_bool();
  if (value.is_number()) return value.as_number() != 0.0;
  if (value.is_string()) return !value.as_string().empty();
  return !value.is_null() && !value.empty();
}

}  // namespace common
