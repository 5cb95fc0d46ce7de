/*
 * Holds the tables behind the window's choice boxes and the small functions that size the window,
 * word counts and read typed quantities. `qty_refusal` explains a refusal of `read_qty` by parsing
 * the text again the same way.
 */
#include "app/constants.hpp"

#include <algorithm>
#include <cmath>

#include "common/files.hpp"
#include "common/numbers.hpp"

namespace twk_app {

std::filesystem::path CFG() {
  return common::user_dir() / "nest.json";
}

// The longer side is the length whatever the label's order: "1220 × 2440" is stored as 2440 by
// 1220.
const std::vector<Preset> PRESETS{
    {"Sheet 3000 \u00d7 1500", 3000, 1500},
    {"Sheet 3050 \u00d7 1525", 3050, 1525},
    {"Sheet 2500 \u00d7 1250", 2500, 1250},
    {"Sheet 2000 \u00d7 1000", 2000, 1000},
    {"Sheet 1300 \u00d7 900 (laser bed)", 1300, 900},
    {"Sheet 1220 \u00d7 2440 (8 \u00d7 4 ft)", 2440, 1220},
    {"Roll 1220 mm", 0, 1220},
    {"Roll 1370 mm", 0, 1370},
    {"Roll 1525 mm", 0, 1525},
    {"Custom", std::nullopt, std::nullopt},
};

const common::OrderedMap<std::string, std::string> UNITS{
    {"Auto (from file)", "auto"},
    {"Millimetres", "mm"},
    {"Centimetres", "cm"},
    {"Metres", "m"},
    {"Inches", "in"},
};

const common::OrderedMap<std::string, std::string> ROT{
    {"Every 90\u00b0", "90"},
    {"0\u00b0 and 180\u00b0", "180"},
    {"No rotation", "none"},
    {"Any angle", "any"},
};

// On 1366 × 768 the width is capped at 1280 and the height is 768 - 80 = 688.
std::string window_geometry(int sw, int sh) {
  return common::strprintf("%dx%d+0+0", std::min(1280, sw - 40), std::min(760, sh - 80));
}

std::string counted(long long n, const char* one, const char* many) {
  return common::strprintf("%lld %s", n, n == 1 ? one : many);
}

// Only for text that `read_qty` refused: any readable number, even "5", is reported as too large.
std::string qty_refusal(const std::string& text) {
  if (common::try_parse_float(text)) return common::strprintf("is more than %d", MAX_QTY);
  return "is not a number";
}

std::optional<int> read_qty(const std::string& text) {
  // Strict: a decimal comma, unlike in the sheet fields, makes the text unreadable.
  std::optional<double> value = common::try_parse_float(text);
  if (!value) return std::nullopt;
  double whole = std::trunc(*value);
  // Compared after the cut, so "1000000.9" passes as 1000000, and before the cast, since 1e12
  // would not fit an int.
  if (whole > MAX_QTY) return std::nullopt;
  return whole < 0 ? 0 : static_cast<int>(whole);
}

}  // namespace twk_app
