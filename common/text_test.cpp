#include "common/text.hpp"

#include <string>
#include <vector>

#include "common/test_support.hpp"

namespace common {
namespace {

TEST(lower, lowers_latin_greek_and_cyrillic_letters) {
  struct Case {
    const char* text;
    const char* lowered;
  } cases[] = {
      {"Layer CUT_1", "layer cut_1"},
      {"ÄÖÜ Straße ΣΑΣ ДОМ", "äöü straße σασ дом"},  // no final sigma
      {"ÀÉÎÕØÞ×ß", "àéîõøþ×ß"},                      // × is not a letter
      {"ĀĂĄĆĲĹĽŁŃŊŒŠŸŹŽ", "āăąćĳĺľłńŋœšÿźž"},
      {"ΆΈΉΊΌΎΏΪΫ", "άέήίόύώϊϋ"},
      {"ЀЁЂЃЄЅІЇЈЉЊЋЌЍЎЏ", "ѐёђѓєѕіїјљњћќѝўџ"},
      {"ƁƏǄǅǇȺẞẠỸ", "ɓəǆǆǉⱥßạỹ"},
      {"İstanbul", "i\xCC\x87stanbul"},
      {"日本 ＡＢ", "日本 ＡＢ"},
      {"A\xFF"
       "B\xC3("
       "C\xE2\x82",
       "a\xFF"
       "b\xC3("
       "c\xE2\x82"},  // bad bytes kept as they are
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.lowered, lower(c.text)) << c.text;
}

TEST(utf8, counts_and_truncates_whole_code_points) {
  struct Case {
    const char* text;
    std::size_t length;
    std::size_t keep;
    const char* truncated;
  } cases[] = {
      {"", 0, 3, ""},
      {"abc", 3, 5, "abc"},
      {"Größe", 5, 3, "Grö"},
      {"€😀x", 3, 2, "€😀"},
      {"😀x", 2, 0, ""},
      {"a\xFF\xFE"
       "b",
       4, 2, "a\xFF"},  // each invalid byte is one
      {"\xE2\x82"
       "a",
       3, 1, "\xE2"},  // a cut-off sequence is bytes
      {"\xC0\xAF"
       "a",
       3, 2, "\xC0\xAF"},  // overlong form
      {"\xED\xA0\x80"
       "a",
       4, 1, "\xED"},                                  // encoded surrogate
      {"\xF4\x90\x80\x80", 4, 4, "\xF4\x90\x80\x80"},  // past U+10FFFF
      {"\xF4\x8F\xBF\xBF"
       "é",
       2, 1, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.length, utf8_length(c.text)) << c.text;
    EXPECT_EQ(c.truncated, utf8_truncate(c.text, c.keep)) << c.text;
  }
}

TEST(utf8, encodes_what_it_decodes) {
  for (char32_t code : {U'\0', U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\uFFFD', U'\U00010000',
                        U'\U0001F600', U'\U0010FFFF'}) {
    std::string text;
    utf8_append(text, code);
    Utf8Char ch = utf8_next(text, 0);
    EXPECT_TRUE(ch.valid);
    EXPECT_EQ(code, ch.code);
    EXPECT_EQ(text.size(), ch.size);
  }
}

TEST(utf8, repairs_each_ill_formed_stretch_with_one_replacement) {
  const std::string R = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    std::string repaired;
  } cases[] = {
      {"", ""},
      {"plain \xC3\xBC \xF0\x9F\x98\x80", "plain \xC3\xBC \xF0\x9F\x98\x80"},
      {"a\xE2\x82" "b\xFF" "c", "a" + R + "b" + R + "c"},  // cut-off character, stray byte
      {"\xED\xA0\x80", R + R + R},                          // a surrogate is not UTF-8
      {"\xC0\xAF", R + R},                                    // overlong form
      {"\xF4\x90\x80\x80", R + R + R + R},                  // past U+10FFFF
      {"\xF0\x9F\x98", R},                                   // cut off at the end
      {"\xF0\x9F\x98" "x", R + "x"},                         // cut off before a letter
      {"\xE2\x82\xE2\x82\xAC", R + "\xE2\x82\xAC"},     // a new lead ends the stretch
      {"\x80\x80", R + R},                                    // continuation bytes alone
      {std::string("a\0b", 3), std::string("a\0b", 3)},       // NUL is well-formed
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.repaired, utf8_repair(c.text)) << c.text;
    EXPECT_EQ(c.text == c.repaired, utf8_valid(c.text)) << c.text;
    EXPECT_TRUE(utf8_valid(utf8_repair(c.text))) << c.text;
  }
}

TEST(text, strips_splits_and_compares_ignoring_ascii_case) {
  EXPECT_EQ("a b", strip(" \t\r\n\f\va b\v "));
  EXPECT_EQ("", strip(" \n "));
  EXPECT_EQ((std::vector<std::string>{"10", "20.5", "x"}), split_whitespace("  10\t20.5\n x "));
  EXPECT_TRUE(split_whitespace(" \t ").empty());
  EXPECT_EQ(join({"a.dxf", "b.dxf", "c.dxf"}, ", "), "a.dxf, b.dxf, c.dxf");
  EXPECT_EQ(join({"one"}, ", "), "one");
  EXPECT_EQ(join({}, ", "), "");
  EXPECT_TRUE(starts_with_ci("DRAWING.DXF", "drawing"));
  EXPECT_TRUE(ends_with_ci("drawing.DxF", ".dxf"));
  EXPECT_FALSE(ends_with_ci("dxf", ".dxf"));
  EXPECT_FALSE(starts_with_ci("Ärger", "ä"));  // ASCII only
}

TEST(text, strips_unicode_white_space_at_both_ends) {
  struct Case {
    const char* text;
    const char* stripped;
  } cases[] = {
      {"", ""},
      {"\xC2\xA0 a b\xE3\x80\x80", "a b"},                 // no-break and ideographic space
      {"\x1C\x1F\xC2\x85x\xE2\x80\xA8\xE2\x80\x8A", "x"},  // separators, NEL, LS, hair space
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // zero width is no space
      {" \xA0x\xA0 ", "\xA0x\xA0"},  // a lone Latin-1 byte is no space
      {"x\xC2", "x\xC2"},            // nor is a cut-off sequence
      {" \xC2\xA0\t", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.stripped, strip_unicode(c.text)) << repr_str(c.text);
  EXPECT_TRUE(is_unicode_space(U'\u2000'));
  EXPECT_FALSE(is_unicode_space(U'\u180E'));  // no longer white space
}

TEST(text, splits_lines_at_every_break_kind) {
  using Lines = std::vector<std::string_view>;
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\n", {"a"}},  // a final break opens no line
      {"\n", {""}},
      {"a\r\nb\rc\n\nd", {"a", "b", "c", "", "d"}},
      {"a\n\r", {"a", ""}},  // LF then CR are two breaks
      {"a\vb\fc\x1C"
       "d\x1D"
       "e\x1E"
       "f\x1Fg",
       {"a", "b", "c", "d", "e", "f\x1Fg"}},
      {"a\xC2\x85"
       "b\xE2\x80\xA8"
       "c\xE2\x80\xA9",
       {"a", "b", "c"}},
      {"a\x85"
       "b",
       {"a\x85"
        "b"}},  // a lone Latin-1 byte is not NEL
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.lines, split_lines(c.text)) << repr_str(c.text);
}

TEST(escape_controls, shows_what_would_act_on_the_display) {
  struct Case {
    std::string text, keep, shown;
  };
  const Case cases[] = {
      {std::string("a\x1b[2Jb\0c", 8), "", "a\\x1b[2Jb\\x00c"},
      {"line\r\nnext\ttab\x7f", "\n\t", "line\\x0d\nnext\ttab\\x7f"},
      {"line\nnext", "", "line\\x0anext"},
      {"\xc2\x9b" "31m \xc2\xa0 \xc3\xa9 \xe2\x82\xac", "",
       "\\u009b31m \xc2\xa0 \xc3\xa9 \xe2\x82\xac"},
      {"bad \xff\xc2", "", "bad \xff\xc2"},  // no UTF-8: as it is
      {"", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.shown, escape_controls(c.text, c.keep)) << repr_str(c.text);
}

TEST(repr_str, quotes_like_the_program_always_has) {
  EXPECT_EQ("'abc'", repr_str("abc"));
  EXPECT_EQ("\"it's\"", repr_str("it's"));
  EXPECT_EQ("'say \"it\\'s\"'", repr_str("say \"it's\""));
  EXPECT_EQ("'a\\\\b\\n\\r\\t\\x01\\x7f é'", repr_str("a\\b\n\r\t\x01\x7f é"));
}

}  // namespace
}  // namespace common
