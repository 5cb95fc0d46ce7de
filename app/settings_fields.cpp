// The sheet and nesting fields of the settings panel read as the engine's settings record.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/constants.hpp"
#include "app/settings_panel.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"

namespace twk_app {

double read_field(const std::string& text, double fallback) {
  std::string t(common::strip_unicode(text));
  if (t.empty()) return fallback;
  std::replace(t.begin(), t.end(), ',', '.');
  std::string word = common::lower(t);
  if (word == "nan" || word == "+nan" || word == "-nan")
    return std::numeric_limits<double>::quiet_NaN();
  // Infinities are refused with every other text that is no number: no sheet is endless.
  std::optional<double> value = common::try_parse_float(t);
  if (!value) throw FieldError("not a number: '" + text + "'");
  return *value;
}

namespace {

// read_field of a field of the panel; a refusal names the field by its label and quotes the text.
double read_named(const char* label, const tk::StringVar& var, double fallback) {
  std::string text = var.get();
  try {
    return read_field(text, fallback);
  } catch (const FieldError&) {
    throw FieldError(common::strprintf("%s: \u201c%s\u201d is not a number.", label, text.c_str()));
  }
}

}  // namespace

twk_core::Settings SettingsPanel::_settings() const {
  std::string rotation = ROT.get(v_rot.get(), "90");
  double length = read_named("Length (0 = roll)", v_len, 0);
  double width = read_named("Width", v_wid, 0);
  double margin = read_named("Margin from edge", v_margin, 0);
  double gap = read_named("Gap between parts", v_gap, 0);
  double sec = std::trunc(read_named("Search time", v_sec, 30));
  // Whole seconds must fit the record; not-a-number has no whole number at all.
  if (!(sec >= std::numeric_limits<int>::min() && sec <= std::numeric_limits<int>::max()))
    throw FieldError(common::strprintf("Search time: \u201c%s\u201d is no whole number of seconds.",
                                       v_sec.get().c_str()));
  return {.sheet_length = length,
          .sheet_width = width,
          .margin = margin,
          .gap = gap,
          .rotation = rotation,
          .seconds = static_cast<int>(sec)};
}

std::optional<std::string> SettingsPanel::refusal(const twk_core::Settings& S) {
  auto bad = [](double v) { return std::isnan(v) || v < 0; };
  if (bad(S.sheet_length) || bad(S.sheet_width) || bad(S.margin) || bad(S.gap) || S.seconds < 0)
    return "Sheet numbers can't be negative.";
  if (S.sheet_width <= 2 * S.margin) return "The sheet width must be larger than twice the margin.";
  if (S.sheet_length > 0 && S.sheet_length <= 2 * S.margin)
    return "The sheet length must be larger than twice the margin (or 0 for a roll).";
  // No two parts could keep a wider gap on the sheet; numbers that large also cost the
  // optimizer its precision.
  if (S.gap > S.sheet_width)
    return "The gap between parts must not be larger than the sheet width.";
  return std::nullopt;
}

}  // namespace twk_app
