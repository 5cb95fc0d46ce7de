/*
 * Turns a nesting result and its parts list into printable figures and one table row per part. A
 * single tally of placed pieces feeds both the "Parts placed" figure and the rows. Placed pieces
 * refer to parts by index, so a reordered list would credit pieces to the wrong rows.
 */
#include "export/summary.hpp"

#include <map>

#include "common/numbers.hpp"

namespace twk_export {

namespace {

using common::strprintf;

std::map<int, int> placed_per_part(const twk_core::Result& result) {
  std::map<int, int> count;
  for (const twk_core::Sheet& sheet : result.sheets)
    for (const twk_core::Placed& p : sheet.placed)
      ++count[p.part];
  return count;
}

std::vector<PartRow> part_rows(const std::vector<twk_core::Part>& parts,
                               const std::map<int, int>& placed) {
  std::vector<PartRow> rows;
  rows.reserve(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const twk_core::Part& p = parts[i];
    twk_core::Size size = p.size();
    // A part with no placed piece has no entry in the tally, so a miss is read as 0.
    auto it = placed.find(static_cast<int>(i));
    rows.push_back({static_cast<int>(i) + 1, p.name,
                    strprintf("%.0f × %.0f", size.width, size.height), p.qty,
                    it == placed.end() ? 0 : it->second});
  }
  return rows;
}

}  // namespace

Summary summary(const twk_core::Result& result, const std::vector<twk_core::Part>& parts) {
  const twk_core::Settings& s = result.settings;
  // A length of zero or less stands for a roll, whose use is told in millimetres instead of a
  // sheet count.
  bool roll = s.sheet_length <= 0.0;
  std::map<int, int> placed = placed_per_part(result);

  int pieces = 0;
  for (const auto& [part, n] : placed)
    pieces += n;
  long long wanted = 0;  // each quantity may be as large as an int holds
  for (const twk_core::Part& p : parts)
    wanted += p.qty;
  double roll_used = 0.0;
  for (const twk_core::Sheet& sheet : result.sheets)
    roll_used += sheet.used_length;

  Summary out;
  // usage() is a fraction and cut_length() is in millimetres, so 0.501 prints as 50.1 % and
  // 12345.6 as 12.35 m.
  out.info = {
      {"Sheet", roll ? strprintf("roll %.0f mm wide", s.sheet_width)
                     : strprintf("%.0f × %.0f mm", s.sheet_length, s.sheet_width)},
      {"Sheets used", roll ? strprintf("%.0f mm of roll", roll_used)
                           : strprintf("%d", static_cast<int>(result.sheets.size()))},
      {"Material used", strprintf("%.1f %%", result.usage() * 100)},
      {"Gap / margin", strprintf("%.1f / %.1f mm", s.gap, s.margin)},
      {"Parts placed", strprintf("%d of %lld", pieces, wanted)},
      {"Cut length", strprintf("%.2f m", result.cut_length() / 1000)},
      {"Pierces", strprintf("%d", result.pierces())},
  };
  // Appended last, so the seven lines before it keep their positions with or without an offcut.
  if (auto offcut = result.offcut())
    out.info.push_back(
        {"Offcut (last sheet)", strprintf("%.0f × %.0f mm", offcut->length, offcut->width)});
  out.rows = part_rows(parts, placed);
  return out;
}

}  // namespace twk_export
