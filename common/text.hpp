#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// UTF-8 text helpers. Invalid byte sequences are passed through byte by byte, never dropped.
namespace common {

// One step of UTF-8 decoding. A well-formed sequence (no overlong forms, no surrogates, nothing
// above U+10FFFF) gives its code point and length; anything else is one invalid byte, returned as
// its own value with size 1 and valid false, so the next step starts at the following byte.
struct Utf8Char {
  char32_t code = 0;
  std::size_t size = 0;
  bool valid = false;
};

// Decodes the code point starting at byte `pos` (pos < text.size()).
Utf8Char utf8_next(std::string_view text, std::size_t pos);

// Appends the UTF-8 encoding of a code point (at most U+10FFFF).
void utf8_append(std::string& out, char32_t code);

// Whether the whole text is well-formed UTF-8 (as utf8_next judges each sequence).
bool utf8_valid(std::string_view text);

// The text with every ill-formed stretch replaced by U+FFFD. One replacement stands for the
// longest start of a sequence that could still have become well-formed (a lead byte and the
// continuation bytes that fit it), so a cut-off character is one U+FFFD and each stray byte
// one of its own, as decoders conventionally count them. Well-formed text comes back as it is.
std::string utf8_repair(std::string_view text);

// Lower-cases letters of the Latin, Greek and Cyrillic blocks (ASCII, Latin-1, Latin
// Extended-A/B, Greek and Coptic, Cyrillic and its supplement, Latin Extended Additional)
// by the simple one-to-one case mapping; "İ" becomes "i" followed by U+0307. Capital sigma is
// always "σ" (no final form). Every other code point is kept.
std::string lower(std::string_view text);

// Number of code points; each byte of an invalid sequence counts as one.
std::size_t utf8_length(std::string_view text);

// The first `n` code points of the text (the whole text when it is shorter), counted as
// utf8_length counts them, so a multi-byte sequence is never split.
std::string utf8_truncate(std::string_view text, std::size_t n);

// Removes leading and trailing white space (space, \t, \n, \r, \f, \v).
std::string_view strip(std::string_view text);

// Splits on runs of white space, dropping empty pieces.
std::vector<std::string> split_whitespace(std::string_view text);

// The items with `separator` between each two.
std::string join(const std::vector<std::string>& items, std::string_view separator);

// Whether a code point is Unicode white space: \t \n \v \f \r, the separators U+001C..U+001F,
// the space, U+0085, the no-break space U+00A0, U+1680, U+2000..U+200A, the line and paragraph
// separators U+2028 and U+2029, U+202F, U+205F and U+3000.
bool is_unicode_space(char32_t code);

// Removes leading and trailing Unicode white space (is_unicode_space); invalid bytes are kept.
std::string_view strip_unicode(std::string_view text);

// The lines of a text, without their breaks. A line ends at LF, CR, CR LF (one break), VT, FF,
// U+001C, U+001D, U+001E, U+0085, U+2028 or U+2029. A break at the very end opens no further
// line, so "" has no lines and "a\n" one; "\n" is one empty line.
std::vector<std::string_view> split_lines(std::string_view text);

bool starts_with_ci(std::string_view text, std::string_view prefix);  // ASCII case-insensitive
bool ends_with_ci(std::string_view text, std::string_view suffix);    // ASCII case-insensitive

// The text as a quoted literal for messages, the way the program has always shown texts it
// could not read: single quotes (double quotes when the text holds a single quote and no double
// one), backslash escapes for the quote, "\\", "\n", "\r", "\t" and \xNN for other control
// bytes and DEL; everything else, UTF-8 included, as it is.
std::string repr_str(std::string_view text);

// A truth value as the program writes it in its texts, the settings fields and the log: "True"
// or "False".
std::string repr_bool(bool value);

// The text with each control character written as an escape that shows: "\xNN" for the C0
// controls and DEL, "\u00NN" for the C1 controls (U+0080 to U+009F); the characters in `keep`
// (say "\n\t"), everything else and bytes that are no UTF-8 stay as they are. For texts from
// outside (a drawing's names, a file name) on their way to a text box or the log, where a raw
// ESC would act on a terminal and a NUL would cut the text short.
std::string escape_controls(std::string_view text, std::string_view keep = {});

// repr_str of at most the first `limit` code points, with "..." inside the quotes when the text
// was longer: a value from a file quoted in a message, so that a damaged file cannot flood it.
std::string repr_short(std::string_view text, std::size_t limit = 60);

}  // namespace common
