#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The lowest layer of the DXF reader: turning drawing text into group-code/value pairs.
namespace dxf {

// Any failure to read a drawing. The message is meant for the user.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One group code with its value. `value` points into the text that was tokenised (or into
// storage owned by whoever made the tag up); `number` holds the value of numeric group codes.
struct Tag {
  std::string_view value;
  double number = 0.0;
  int code = 0;
  std::uint32_t line = 0;  // line of the group code, counted from 1; 0 for made-up tags
};

enum class ValueKind { Text, Float, Integer };

// The value type DXF assigns to a group code.
ValueKind value_kind(int code);

// Reads a number the way DXF writes it: white space around it and a leading '+' are accepted;
// anything else after the number, NaN, infinities and overflow are refused.
std::optional<double> parse_number(std::string_view text);

struct TagStream {
  std::vector<Tag> tags;
  // Every defect found, as "line N: what"; empty for a clean text. Tokenising never stops at
  // a defect: it resynchronises at the next structure marker and goes on.
  std::vector<std::string> defects;
  // True when the text held the end-of-file marker; what follows it is ignored.
  bool saw_eof = false;
  // True when the last pair was cut off (a group code without its value line).
  bool cut_short = false;
};

// Splits ASCII DXF text into pairs. Line ends may be LF, CR LF or CR alone; a UTF-8 byte order
// mark, blank lines before the first code, white space around group codes and trailing white
// space after values are tolerated. Comments (group 999) are dropped. Numeric values are
// parsed into Tag::number; a numeric value that cannot be read keeps its tag (number NaN) and
// is listed as a defect. The text must outlive the tags.
TagStream tokenize(std::string_view text);

// How a binary DXF file stores the value of a group code: a little-endian double or integer of
// the given width, a byte, a chunk of bytes after its length byte, or NUL-terminated text.
enum class Binary { Text, Double, Int16, Int32, Int64, Bool, Chunk };
Binary binary_kind(int code);

// True when `data` starts with the sentinel of a binary DXF file.
bool is_binary(std::string_view data);

// Turns a binary DXF file into the equivalent ASCII text, ready for tokenize(). Throws Error
// when the data is cut off or malformed beyond the first section.
std::string binary_to_text(std::string_view data);

// ASCII upper-casing, enough for DXF keywords and type names.
std::string upper_ascii(std::string_view text);

}  // namespace dxf
