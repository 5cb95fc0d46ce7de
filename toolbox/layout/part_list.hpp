#pragma once

// Part lists typed as plain text, one kind of part per line ("100x50 3 Door"), read into rows
// and laid out as rectangles in rows of a given width.

#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// One read line: width and height in mm (both the diameter in a list of circles), the count
// (at least 1) and the name (the rest of the line, words joined by single spaces; may be
// empty).
struct PartListRow {
  double w = 0.0;
  double h = 0.0;
  long long cnt = 1;
  std::string cap;
  friend bool operator==(const PartListRow&, const PartListRow&) = default;
};

// The rows in line order, and the numbers (from 1) of the lines that could not be used.
struct PartList {
  std::vector<PartListRow> rows;
  std::vector<long long> bad;
  friend bool operator==(const PartList&, const PartList&) = default;
};

struct PartListOptions {
  std::string shape = "rect";  // "circle": one size number per line, the diameter
};

// Reads a part list. Lines end at any line break of common::split_lines and are counted from
// 1, blank and comment lines included. A line is stripped of Unicode white space; an empty
// line or one starting with "#" is skipped. Tokens are separated by runs of white space and
// ";". Numbers come first: a token made only of ASCII digits and ".,xX×*" is a size token
// whose pieces between "x", "X", "×" and "*" are numbers (a lone "x" adds none); any other
// token is one number. A decimal comma reads as a point. Reading stops at the first token that
// is not all numbers, or once it holds one number more than the shape needs (a token's extra
// numbers are dropped). The first one (circles) or two numbers are the size, both above 0;
// the next number, when at least 1, is the count, truncated. A value that is not finite
// ("inf", "nan", 1e400) is no number. A line with too few numbers, a size of 0 or less, or a
// count above MAX_ITEMS goes to `bad`; a text is never refused as a whole.
PartList parse_part_list(std::string_view text, const PartListOptions& options = {});

// One placed copy: its lower-left corner, its size and its row's name.
struct PartListPlacement {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  std::string cap;
  friend bool operator==(const PartListPlacement&, const PartListPlacement&) = default;
};

struct LayoutPartListOptions {
  double row_width = 1000.0;  // widest row, measured from the origin's x
  double gap = 10.0;          // between copies in a row and between rows
  Coord origin{0.0, 0.0};     // added to every placement
};

// Places `cnt` copies of every row in list order, left to right, starting a new row `gap` above
// the highest copy of the last one before a copy that would end more than 1e-6 mm beyond
// `row_width`; a row is never closed at its start, so a copy wider than `row_width` stands
// alone. A count of 0 or less places nothing. More than MAX_ITEMS copies in all throws
// std::invalid_argument.
std::vector<PartListPlacement> layout_part_list(const std::vector<PartListRow>& rows,
                                                const LayoutPartListOptions& options = {});

}  // namespace kd_tools
