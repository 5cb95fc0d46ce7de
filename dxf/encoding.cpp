#include <cstdint>

#include "common/text.hpp"
#include "dxf/records.hpp"

namespace dxf::detail {

namespace {

// Windows-1252 at 0x80..0x9F; 0 marks the five unassigned bytes. The rest is Latin-1.
constexpr std::uint16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::string to_utf8(std::string text, std::string_view codepage) {
  if (common::utf8_valid(text)) return text;
  bool cp1252 = codepage.empty() || codepage == "ANSI_1252";
  if (!cp1252) return common::utf8_repair(text);
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (char byte : text) {
    auto c = static_cast<unsigned char>(byte);
    if (c >= 0x80 && c < 0xA0) {
      char32_t code = CP1252_HIGH[c - 0x80];
      common::utf8_append(out, code ? code : U'\uFFFD');
    } else {
      common::utf8_append(out, c);
    }
  }
  return out;
}

}  // namespace dxf::detail
