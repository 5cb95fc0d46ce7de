#include "toolbox/estimate/price_lists.hpp"

#include <algorithm>
#include <array>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace kd_tools {

namespace {

using common::strip_unicode;

// Every piece between the separators, empty ones included: "a;;b;" gives a, "", b, "".
std::vector<std::string_view> split_keep_empty(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t at = text.find(sep); at != std::string_view::npos; at = text.find(sep, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + sep.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Every occurrence of `from`, left to right without looking back, becomes `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::vector<std::string_view> pieces = split_keep_empty(text, from);
  std::string out(pieces.front());
  for (std::size_t k = 1; k < pieces.size(); ++k) {
    out += to;
    out += pieces[k];
  }
  return out;
}

// The words between runs of Unicode white space.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  std::size_t pos = 0;
  auto close_word = [&](std::size_t end) {
    if (end > start) words.push_back(text.substr(start, end - start));
  };
  while (pos < text.size()) {
    common::Utf8Char ch = common::utf8_next(text, pos);
    if (ch.valid && common::is_unicode_space(ch.code)) {
      close_word(pos);
      start = pos + ch.size;
    }
    pos += ch.size;
  }
  close_word(text.size());
  return words;
}

// The fields of a stripped line, each stripped.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields = split_keep_empty(line, ";");
  for (std::string_view& f : fields)
    f = strip_unicode(f);
  return fields;
}

// Calls `read` with every line that is neither blank nor a comment, the line as it stood and
// stripped.
template <class Read>
void for_each_item_line(std::string_view text, Read read) {
  for (std::string_view raw : common::split_lines(text)) {
    std::string_view line = strip_unicode(raw);
    if (line.empty() || line.front() == '#') continue;
    read(raw, line);
  }
}

struct SheetSize {
  double w = 0.0;
  double h = 0.0;
};

// The size after "sheet": exactly two numbers above 0 between "x", "×" or "*".
std::optional<SheetSize> sheet_size(std::string_view rest) {
  std::string text = replace_all(replace_all(rest, "×", "x"), "*", "x");
  std::vector<std::string_view> pieces = split_keep_empty(text, "x");
  if (pieces.size() != 2) return std::nullopt;
  double w = *_sq_num(pieces[0]);
  double h = *_sq_num(pieces[1]);
  if (!(w > 0.0) || !(h > 0.0)) return std::nullopt;
  return SheetSize{w, h};
}

constexpr std::array<std::string_view, 3> AREA_UNITS{"m2", "m²", "sqm"};
constexpr std::array<std::string_view, 4> LENGTH_UNITS{"m", "lm", "pm", "rm"};
constexpr std::array<std::string_view, 7> WORK_BASES{"letter", "m2",   "m²",   "m",
                                                     "job",    "hour", "hours"};

template <std::size_t N>
bool is_one_of(std::string_view word, const std::array<std::string_view, N>& words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// The record of one materials line, or nothing when the line is bad.
std::optional<PriceMaterial> read_material(std::string_view line) {
  std::vector<std::string_view> fields = fields_of(line);
  if (fields.size() < 3 || fields[0].empty()) return std::nullopt;
  std::optional<double> price = _sq_num(fields[1], std::nullopt);
  if (!price) return std::nullopt;
  std::string unit = common::lower(fields[2]);
  double waste = fields.size() > 3 ? *_sq_num(fields[3]) : 0.0;

  PriceMaterial m{.name = std::string(fields[0]), .price = *price, .waste = std::max(0.0, waste)};
  constexpr std::string_view SHEET = "sheet";
  if (unit.starts_with(SHEET)) {
    std::optional<SheetSize> size = sheet_size(std::string_view(unit).substr(SHEET.size()));
    if (!size) return std::nullopt;
    m.unit = "sheet";
    m.sheet_w = size->w;
    m.sheet_h = size->h;
  } else if (is_one_of(unit, AREA_UNITS)) {
    m.unit = "m2";
  } else if (is_one_of(unit, LENGTH_UNITS)) {
    m.unit = "m";
  } else {
    return std::nullopt;
  }
  return m;
}

// The record of one works line, or nothing when the line is bad.
std::optional<PriceWork> read_work(std::string_view line) {
  std::vector<std::string_view> fields = fields_of(line);
  if (fields.size() < 3) return std::nullopt;
  std::optional<double> rate = _sq_num(fields[1], std::nullopt);
  std::string base_text = replace_all(common::lower(fields[2]), "per", "");
  std::vector<std::string_view> words = words_of(strip_unicode(base_text));
  if (!rate || words.empty() || !is_one_of(words[0], WORK_BASES)) return std::nullopt;

  std::string base(words[0]);
  if (base == "m²") base = "m2";
  if (base == "hours") base = "hour";
  double qty = words.size() >= 2 ? *_sq_num(words[1], 1.0) : 1.0;
  return PriceWork{std::string(fields[0]), *rate, std::move(base), qty};
}

}  // namespace

std::optional<double> _sq_num(std::string_view s, std::optional<double> default_) {
  std::string text(strip_unicode(s));
  std::replace(text.begin(), text.end(), ',', '.');
  // The strict reader refuses infinities, NaN and overflow: a price list has no use for them,
  // and one of them would turn every total of a quote into one without a word.
  std::optional<double> value = common::try_parse_float(text);
  return value ? value : default_;
}

ParsedMaterials sq_parse_materials(std::string_view text) {
  ParsedMaterials out;
  for_each_item_line(text, [&](std::string_view raw, std::string_view line) {
    if (std::optional<PriceMaterial> m = read_material(line))
      out.materials[m->name] = std::move(*m);
    else
      out.bad.emplace_back(raw);
  });
  return out;
}

ParsedWorks sq_parse_works(std::string_view text) {
  ParsedWorks out;
  for_each_item_line(text, [&](std::string_view raw, std::string_view line) {
    if (std::optional<PriceWork> w = read_work(line))
      out.works.push_back(std::move(*w));
    else
      out.bad.emplace_back(raw);
  });
  return out;
}

}  // namespace kd_tools
