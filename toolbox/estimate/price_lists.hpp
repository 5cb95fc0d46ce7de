#pragma once

// The two price lists of the sign quote, kept by the user as plain text: materials
// ("name; price; unit; waste") and works ("name; rate; base"), one item per line. The host
// keeps the texts, shows the bad lines to the user and hands the parsed lists to sign_quote.
// SQ_MATERIALS and SQ_WORKS below are starting lists in these formats.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/ordered_map.hpp"

namespace kd_tools {

// One material of the materials list.
struct PriceMaterial {
  std::string name;      // also its key in the parsed map
  double price = 0.0;    // money per sheet, per m² or per m, by `unit`
  std::string unit;      // "sheet", "m2" or "m"
  double sheet_w = 0.0;  // mm; 0.0 unless `unit` is "sheet"
  double sheet_h = 0.0;  // mm; 0.0 unless `unit` is "sheet"
  double waste = 0.0;    // percent added to the quantity bought, 0.0 or more
  friend bool operator==(const PriceMaterial&, const PriceMaterial&) = default;
};

// One work of the works list.
struct PriceWork {
  std::string name;   // may be empty
  double rate = 0.0;  // money per unit of `base`
  std::string base;   // "letter", "m2", "m", "job" or "hour"
  double qty = 1.0;   // jobs or hours for "job" and "hour"; the quote ignores it otherwise
  friend bool operator==(const PriceWork&, const PriceWork&) = default;
};

using PriceMaterials = common::OrderedMap<std::string, PriceMaterial>;

// The materials by name in the order of each name's first good line; a name on several good
// lines keeps the last line's record at the first one's place.
struct ParsedMaterials {
  PriceMaterials materials;
  std::vector<std::string> bad;  // bad lines in text order, exactly as they stood
};

struct ParsedWorks {
  std::vector<PriceWork> works;  // in text order, repeated names kept
  std::vector<std::string> bad;  // bad lines in text order, exactly as they stood
};

// A lenient number of a price list: the text stripped of Unicode white space, every "," read
// as ".", then a decimal or exponent number with an optional sign and "_" between digits.
// Anything else, an empty text and values that are not finite ("inf", "nan", 1e400)
// included, gives `default_`, which may itself be absent. Never throws.
std::optional<double> _sq_num(std::string_view s, std::optional<double> default_ = 0.0);

// Lines end at every break of common::split_lines; each is stripped of Unicode white space,
// and an empty line or one starting with "#" is skipped. The rest is split at every ";" into
// fields stripped the same way (empty fields stay).
//
// A materials line needs a name, a price that is a number and a unit: after Unicode
// lower-casing, "sheet" followed by a size whose "×" and "*" count as "x" and which splits at
// "x" into exactly two numbers above 0 (width, then height, in mm), or "m2", "m²", "sqm"
// (stored as "m2"), or "m", "lm", "pm", "rm" (stored as "m"). A fourth field is the waste in
// percent (not a number gives 0.0, a negative one is stored as 0.0); further fields are
// ignored. Prices of 0 or below are kept.
ParsedMaterials sq_parse_materials(std::string_view text);

// A works line needs three fields and a rate that is a number. The third field, lower-cased
// and with every "per" taken out (inside words too), splits at white space into words: the
// first is the base, one of "letter", "m2", "m²" (stored "m2"), "m", "job", "hour", "hours"
// (stored "hour"); the second, when there is one, is the quantity (not a number gives 1.0).
// The name may be empty.
ParsedWorks sq_parse_works(std::string_view text);

// The sign quote's starting price lists, in the input format of the parsers above: one entry
// per line, no line feed after the last. Materials: name; price; unit (sheet WxH, m2 or m);
// waste %.
inline constexpr std::string_view SQ_MATERIALS =
    "Acrylic opal 3 mm; 120; sheet 2050x3050; 18\n"
    "Acrylic opal 5 mm; 230; sheet 2050x3050; 18\n"
    "PVC 3 mm; 45; sheet 2050x3050; 15\n"
    "PVC 5 mm; 70; sheet 2050x3050; 15\n"
    "Aluminium composite 3 mm; 85; sheet 1500x3050; 15\n"
    "Aluminium return 60 mm; 3.5; m; 10\n"
    "Aluminium return 100 mm; 5; m; 10\n"
    "PVC return strip; 1.6; m; 12\n"
    "Translucent vinyl; 9; m2; 20\n"
    "Opaque vinyl; 5; m2; 20";

// Works: name; rate; per letter, m2, m or job.
inline constexpr std::string_view SQ_WORKS =
    "Letter assembly; 9; per letter\n"
    "LED mounting and wiring; 28; per m2\n"
    "Return bending; 1.2; per m\n"
    "Edge finishing; 0.7; per m\n"
    "Packing; 18; per job";

}  // namespace kd_tools
