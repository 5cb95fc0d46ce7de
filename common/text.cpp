#include "common/text.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace common {

namespace {

bool is_continuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Second-byte bounds that rule out overlong forms, surrogates and code points past U+10FFFF.
struct LeadRule {
  std::size_t size;
  unsigned char second_lo;
  unsigned char second_hi;
};

LeadRule lead_rule(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};
  if (c == 0xED) return {3, 0x80, 0x9F};
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

// Simple lower-case mapping as runs: every `step`-th code point from `first` to `last` maps to
// itself plus `delta`. Generated from the Unicode character database for U+0000..U+052F and
// U+1E00..U+1EFF; U+0130 is handled apart because it lowers to two code points.
struct LowerRun {
  char32_t first;
  char32_t last;
  int step;
  int delta;
};

constexpr std::array<LowerRun, 88> LOWER_RUNS{{
    {0x0041, 0x005A, 1, 32},   {0x00C0, 0x00D6, 1, 32},   {0x00D8, 0x00DE, 1, 32},
    {0x0100, 0x012E, 2, 1},    {0x0132, 0x0136, 2, 1},    {0x0139, 0x0147, 2, 1},
    {0x014A, 0x0176, 2, 1},    {0x0178, 0x0178, 1, -121}, {0x0179, 0x017D, 2, 1},
    {0x0181, 0x0181, 1, 210},  {0x0182, 0x0184, 2, 1},    {0x0186, 0x0186, 1, 206},
    {0x0187, 0x0187, 1, 1},    {0x0189, 0x018A, 1, 205},  {0x018B, 0x018B, 1, 1},
    {0x018E, 0x018E, 1, 79},   {0x018F, 0x018F, 1, 202},  {0x0190, 0x0190, 1, 203},
    {0x0191, 0x0191, 1, 1},    {0x0193, 0x0193, 1, 205},  {0x0194, 0x0194, 1, 207},
    {0x0196, 0x0196, 1, 211},  {0x0197, 0x0197, 1, 209},  {0x0198, 0x0198, 1, 1},
    {0x019C, 0x019C, 1, 211},  {0x019D, 0x019D, 1, 213},  {0x019F, 0x019F, 1, 214},
    {0x01A0, 0x01A4, 2, 1},    {0x01A6, 0x01A6, 1, 218},  {0x01A7, 0x01A7, 1, 1},
    {0x01A9, 0x01A9, 1, 218},  {0x01AC, 0x01AC, 1, 1},    {0x01AE, 0x01AE, 1, 218},
    {0x01AF, 0x01AF, 1, 1},    {0x01B1, 0x01B2, 1, 217},  {0x01B3, 0x01B5, 2, 1},
    {0x01B7, 0x01B7, 1, 219},  {0x01B8, 0x01B8, 1, 1},    {0x01BC, 0x01BC, 1, 1},
    {0x01C4, 0x01C4, 1, 2},    {0x01C5, 0x01C5, 1, 1},    {0x01C7, 0x01C7, 1, 2},
    {0x01C8, 0x01C8, 1, 1},    {0x01CA, 0x01CA, 1, 2},    {0x01CB, 0x01DB, 2, 1},
    {0x01DE, 0x01EE, 2, 1},    {0x01F1, 0x01F1, 1, 2},    {0x01F2, 0x01F4, 2, 1},
    {0x01F6, 0x01F6, 1, -97},  {0x01F7, 0x01F7, 1, -56},  {0x01F8, 0x021E, 2, 1},
    {0x0220, 0x0220, 1, -130}, {0x0222, 0x0232, 2, 1},    {0x023A, 0x023A, 1, 10795},
    {0x023B, 0x023B, 1, 1},    {0x023D, 0x023D, 1, -163}, {0x023E, 0x023E, 1, 10792},
    {0x0241, 0x0241, 1, 1},    {0x0243, 0x0243, 1, -195}, {0x0244, 0x0244, 1, 69},
    {0x0245, 0x0245, 1, 71},   {0x0246, 0x024E, 2, 1},    {0x0370, 0x0372, 2, 1},
    {0x0376, 0x0376, 1, 1},    {0x037F, 0x037F, 1, 116},  {0x0386, 0x0386, 1, 38},
    {0x0388, 0x038A, 1, 37},   {0x038C, 0x038C, 1, 64},   {0x038E, 0x038F, 1, 63},
    {0x0391, 0x03A1, 1, 32},   {0x03A3, 0x03AB, 1, 32},   {0x03CF, 0x03CF, 1, 8},
    {0x03D8, 0x03EE, 2, 1},    {0x03F4, 0x03F4, 1, -60},  {0x03F7, 0x03F7, 1, 1},
    {0x03F9, 0x03F9, 1, -7},   {0x03FA, 0x03FA, 1, 1},    {0x03FD, 0x03FF, 1, -130},
    {0x0400, 0x040F, 1, 80},   {0x0410, 0x042F, 1, 32},   {0x0460, 0x0480, 2, 1},
    {0x048A, 0x04BE, 2, 1},    {0x04C0, 0x04C0, 1, 15},   {0x04C1, 0x04CD, 2, 1},
    {0x04D0, 0x052E, 2, 1},    {0x1E00, 0x1E94, 2, 1},    {0x1E9E, 0x1E9E, 1, -7615},
    {0x1EA0, 0x1EFE, 2, 1},
}};

char32_t lower_code(char32_t c) {
  auto run = std::upper_bound(LOWER_RUNS.begin(), LOWER_RUNS.end(), c,
                              [](char32_t v, const LowerRun& r) { return v < r.first; });
  if (run == LOWER_RUNS.begin()) return c;
  --run;
  if (c > run->last || (c - run->first) % static_cast<char32_t>(run->step) != 0) return c;
  return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool equal_ci(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

}  // namespace

Utf8Char utf8_next(std::string_view text, std::size_t pos) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char c = byte(pos);
  if (c < 0x80) return {c, 1, true};
  LeadRule rule = lead_rule(c);
  Utf8Char invalid{c, 1, false};
  if (rule.size == 0 || pos + rule.size > text.size()) return invalid;
  unsigned char second = byte(pos + 1);
  if (second < rule.second_lo || second > rule.second_hi) return invalid;
  char32_t code = c & (0xFF >> (rule.size + 1));
  for (std::size_t i = 1; i < rule.size; ++i) {
    if (!is_continuation(byte(pos + i))) return invalid;
    code = (code << 6) | (byte(pos + i) & 0x3F);
  }
  return {code, rule.size, true};
}

void utf8_append(std::string& out, char32_t code) {
  auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
  if (code < 0x80) {
    put(code);
  } else if (code < 0x800) {
    put(0xC0 | (code >> 6));
    put(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    put(0xE0 | (code >> 12));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  } else {
    put(0xF0 | (code >> 18));
    put(0x80 | ((code >> 12) & 0x3F));
    put(0x80 | ((code >> 6) & 0x3F));
    put(0x80 | (code & 0x3F));
  }
}

bool utf8_valid(std::string_view text) {
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Char ch = utf8_next(text, pos);
    if (!ch.valid) return false;
    pos += ch.size;
  }
  return true;
}

std::string utf8_repair(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Char ch = utf8_next(text, pos);
    if (ch.valid) {
      out.append(text.substr(pos, ch.size));
      pos += ch.size;
      continue;
    }
    // The lead byte and the continuation bytes that still fit it go as one.
    LeadRule rule = lead_rule(static_cast<unsigned char>(text[pos]));
    std::size_t end = pos + 1;
    if (rule.size > 0 && end < text.size()) {
      auto second = static_cast<unsigned char>(text[end]);
      if (second >= rule.second_lo && second <= rule.second_hi) {
        ++end;
        while (end < pos + rule.size && end < text.size() &&
               is_continuation(static_cast<unsigned char>(text[end])))
          ++end;
      }
    }
    utf8_append(out, U'\uFFFD');
    pos = end;
  }
  return out;
}

std::string lower(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Char ch = utf8_next(text, pos);
    if (!ch.valid) {
      out.push_back(text[pos]);
    } else if (ch.code == 0x0130) {
      out += "i\xCC\x87";  // "İ" lowers to "i" plus a combining dot above
    } else {
      utf8_append(out, lower_code(ch.code));
    }
    pos += ch.size;
  }
  return out;
}

std::size_t utf8_length(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size(); pos += utf8_next(text, pos).size)
    ++count;
  return count;
}

std::string utf8_truncate(std::string_view text, std::size_t n) {
  std::size_t pos = 0;
  for (std::size_t count = 0; count < n && pos < text.size(); ++count)
    pos += utf8_next(text, pos).size;
  return std::string(text.substr(0, pos));
}

std::string_view strip(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && is_space(text[begin]))
    ++begin;
  while (end > begin && is_space(text[end - 1]))
    --end;
  return text.substr(begin, end - begin);
}

std::vector<std::string> split_whitespace(std::string_view text) {
  std::vector<std::string> pieces;
  std::size_t pos = 0;
  while (pos < text.size()) {
    while (pos < text.size() && is_space(text[pos]))
      ++pos;
    std::size_t start = pos;
    while (pos < text.size() && !is_space(text[pos]))
      ++pos;
    if (pos > start) pieces.emplace_back(text.substr(start, pos - start));
  }
  return pieces;
}

std::string join(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

bool is_unicode_space(char32_t code) {
  if (code <= 0x20) return code == 0x20 || (code >= 0x09 && code <= 0x0D) || code >= 0x1C;
  switch (code) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return code >= 0x2000 && code <= 0x200A;
  }
}

namespace {

// The code point that ends just before byte `end` (end > 0). A byte that does not close a
// well-formed sequence stands for itself, as utf8_next reads it.
Utf8Char utf8_before(std::string_view text, std::size_t end) {
  std::size_t lead = end - 1;
  while (lead > 0 && end - lead < 4 && is_continuation(static_cast<unsigned char>(text[lead])))
    --lead;
  Utf8Char ch = utf8_next(text, lead);
  if (ch.valid && lead + ch.size == end) return ch;
  return {static_cast<unsigned char>(text[end - 1]), 1, false};
}

bool is_line_break(char32_t code) {
  return code == '\n' || code == '\r' || code == 0x0B || code == 0x0C || code == 0x1C ||
         code == 0x1D || code == 0x1E || code == 0x85 || code == 0x2028 || code == 0x2029;
}

}  // namespace

std::string_view strip_unicode(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end) {
    Utf8Char ch = utf8_next(text, begin);
    if (!ch.valid || !is_unicode_space(ch.code)) break;
    begin += ch.size;
  }
  while (end > begin) {
    Utf8Char ch = utf8_before(text, end);
    if (!ch.valid || !is_unicode_space(ch.code) || ch.size > end - begin) break;
    end -= ch.size;
  }
  return text.substr(begin, end - begin);
}

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    Utf8Char ch = utf8_next(text, pos);
    if (!ch.valid || !is_line_break(ch.code)) {
      pos += ch.size;
      continue;
    }
    lines.push_back(text.substr(start, pos - start));
    pos += ch.size;
    if (ch.code == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    start = pos;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

bool starts_with_ci(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equal_ci(text.substr(0, prefix.size()), prefix);
}

bool ends_with_ci(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && equal_ci(text.substr(text.size() - suffix.size()), suffix);
}

std::string repr_bool(bool value) {
  return value ? "True" : "False";
}

std::string repr_str(std::string_view text) {
  bool has_single = text.find('\'') != std::string_view::npos;
  bool has_double = text.find('"') != std::string_view::npos;
  char quote = (has_single && !has_double) ? '"' : '\'';
  std::string out(1, quote);
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += c;
    }
  }
  out += quote;
  return out;
}

std::string escape_controls(std::string_view text, std::string_view keep) {
  std::string out;
  out.reserve(text.size());
  char buf[8];
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto u = static_cast<unsigned char>(text[i]);
    // A C1 control is one of the pairs C2 80 to C2 9F in UTF-8.
    auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0u;
    if (u == 0xC2 && (next & 0xE0) == 0x80) {
      std::snprintf(buf, sizeof buf, "\\u%04x", next);
      out += buf;
      ++i;
    } else if ((u < 0x20 || u == 0x7F) && keep.find(text[i]) == std::string_view::npos) {
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string repr_short(std::string_view text, std::size_t limit) {
  std::string shown = utf8_truncate(text, limit);
  if (shown.size() < text.size()) shown += "...";
  return repr_str(shown);
}

}  // namespace common
