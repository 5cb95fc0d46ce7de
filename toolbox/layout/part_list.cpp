/*
 * Turns a typed part list into rows of width, height, count and caption, and lays such rows out as
 * a flow of rectangles. Each line is cut into tokens; leading tokens that read as numbers supply
 * the sizes and an optional count, and the rest becomes the caption. Lines without usable sizes
 * are reported by number while parsing goes on. The layout fills rows from left to right and
 * starts a new one, at a higher y, when the next part would pass the row width.
 */
#include "toolbox/layout/part_list.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace kd_tools {

namespace {

using common::utf8_next;
using common::Utf8Char;

constexpr char32_t TIMES = 0x00D7;  // ×

bool is_size_separator(char32_t c) {
  return c == 'x' || c == 'X' || c == TIMES || c == '*';
}

// Splits `text` into the non-empty runs between code points for which `cut` holds; bytes of
// invalid sequences never cut.
template <class Cut>
std::vector<std::string_view> split_at(std::string_view text, Cut cut) {
  // The pieces are views into the text, so they are valid only as long as it is.
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Char ch = utf8_next(text, pos);
    if (ch.valid && cut(ch.code)) {
      if (pos > start) pieces.push_back(text.substr(start, pos - start));
      start = pos + ch.size;
    }
    pos += ch.size;
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
}

// Made only of ASCII digits, ".", "," and the size separators.
bool is_size_token(std::string_view token) {
  for (std::size_t pos = 0; pos < token.size();) {
    Utf8Char ch = utf8_next(token, pos);
    bool allowed = ch.valid && ((ch.code >= '0' && ch.code <= '9') || ch.code == '.' ||
                                ch.code == ',' || is_size_separator(ch.code));
    if (!allowed) return false;
    pos += ch.size;
  }
  return !token.empty();
}

// A decimal number with "," read as "."; not finite is no number.
std::optional<double> read_number(std::string_view piece) {
  std::string text(piece);
  // A comma is always a decimal mark, never a thousands separator: "1,000" reads as 1.
  std::replace(text.begin(), text.end(), ',', '.');
  return common::try_parse_float(text);
}

// The numbers a token stands for, or nothing when one of its pieces is no number.
std::optional<std::vector<double>> token_numbers(std::string_view token) {
  std::vector<std::string_view> pieces{token};
  // "100x50" yields two numbers. A lone "x" yields an empty list, which is not a failure, so "100
  // x 50" reads the same. A token such as "1e2" is not a size token and is parsed whole.
  if (is_size_token(token)) pieces = split_at(token, is_size_separator);
  std::vector<double> values;
  for (std::string_view piece : pieces) {
    std::optional<double> v = read_number(piece);
    if (!v) return std::nullopt;
    values.push_back(*v);
  }
  return values;
}

std::string join_words(const std::vector<std::string_view>& words, std::size_t from) {
  std::string out;
  for (std::size_t k = from; k < words.size(); ++k) {
    if (k > from) out += ' ';
    out += words[k];
  }
  return out;
}

// The row of one stripped, non-comment line, or nothing when the line is bad.
std::optional<PartListRow> read_row(std::string_view line, std::size_t need, bool circle) {
  std::vector<std::string_view> tokens =
      split_at(line, [](char32_t c) { return c == ';' || common::is_unicode_space(c); });
  std::size_t k = 0;
  std::vector<double> nums;
  // One number beyond the sizes is the count, so "100 50 3 7 up" has the caption "7 up", while
  // "100 50 7 up" means seven parts captioned "up".
  while (k < tokens.size() && nums.size() < need + 1) {
    std::optional<std::vector<double>> values = token_numbers(tokens[k]);
    if (!values) break;
    nums.insert(nums.end(), values->begin(), values->end());
    ++k;
  }
  if (nums.size() < need) return std::nullopt;
  for (std::size_t i = 0; i < need; ++i)
    if (nums[i] <= 0.0) return std::nullopt;

  PartListRow row{nums[0], circle ? nums[0] : nums[1], 1, join_words(tokens, k)};
  // A count below 1 leaves the default of 1, yet its token is used up and does not reach the
  // caption; 2.9 truncates to 2.
  if (nums.size() > need && nums[need] >= 1.0) {
    // Truncation keeps a count below MAX_ITEMS + 1 within the cap.
    if (nums[need] >= static_cast<double>(MAX_ITEMS) + 1.0) return std::nullopt;
    row.cnt = trunc_int(nums[need]);
  }
  return row;
}

}  // namespace

PartList parse_part_list(std::string_view text, const PartListOptions& options) {
  const bool circle = options.shape == "circle";
  const std::size_t need = circle ? 1 : 2;
  PartList result;
  std::vector<std::string_view> lines = common::split_lines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    std::string_view line = common::strip_unicode(lines[n]);
    if (line.empty() || line.front() == '#') continue;
    if (std::optional<PartListRow> row = read_row(line, need, circle))
      result.rows.push_back(std::move(*row));
    else
      result.bad.push_back(static_cast<long long>(n + 1));
  }
  return result;
}

std::vector<PartListPlacement> layout_part_list(const std::vector<PartListRow>& rows,
                                                const LayoutPartListOptions& options) {
  // An overflowing sum sticks at the largest value, so the check sees it as too many. This must
  // come before the reserve, which allocates for the full total.
  long long total = 0;
  for (const PartListRow& row : rows)
    if (row.cnt > 0 && __builtin_add_overflow(total, row.cnt, &total))
      total = std::numeric_limits<long long>::max();
  check_items(total, "layout_part_list");

  std::vector<PartListPlacement> out;
  out.reserve(static_cast<std::size_t>(total));
  double x = 0.0;
  double y = 0.0;
  double row_h = 0.0;
  for (const PartListRow& row : rows) {
    for (long long copy = 0; copy < row.cnt; ++copy) {
      // A part wider than the row still goes at x 0, without leaving an empty row before it. The
      // small allowance absorbs rounding: with width 100 and gap 10, two parts of 45 end exactly
      // at 100 and share a row.
      if (x > 0.0 && x + row.w > options.row_width + 1e-06) {
        x = 0.0;
        // The step up uses the tallest part of the finished row, so the height may be reset only
        // afterwards.
        y = y + (row_h + options.gap);
        row_h = 0.0;
      }
      out.push_back({options.origin.x + x, options.origin.y + y, row.w, row.h, row.cap});
      x = x + (row.w + options.gap);
      row_h = std::max(row_h, row.h);
    }
  }
  return out;
}

}  // namespace kd_tools
