#include "dxf/tags.hpp"

#include "dxf/document.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace dxf {
namespace {

using Pairs = std::vector<std::pair<int, std::string>>;

Pairs pairs(const TagStream& s) {
  Pairs out;
  for (const Tag& t : s.tags)
    out.emplace_back(t.code, std::string(t.value));
  return out;
}

TEST(Tokenize, ToleratesLineEndsPaddingAndGarbageAfterEof) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Pairs expected = {{0, "SECTION"}, {2, "ENTITIES"}, {8, " 0"}, {0, "EOF"}};
  const std::vector<Case> cases = {
      {"lf", "0\nSECTION\n2\nENTITIES\n8\n 0\n0\nEOF\n"},
      {"crlf", "0\r\nSECTION\r\n2\r\nENTITIES\r\n8\r\n 0\r\n0\r\nEOF\r\n"},
      {"cr only", "0\rSECTION\r2\rENTITIES\r8\r 0\r0\rEOF\r"},
      {"padded codes", "  0\nSECTION  \n  2\nENTITIES\t\n  8\n 0 \n  0\nEOF\n"},
      {"bom, blank lines, comment",
       "\xEF\xBB\xBF\n\n999\nmade by hand\n0\nSECTION\n2\nENTITIES\n"
       "8\n 0\n0\nEOF"},
      {"garbage after eof", "0\nSECTION\n2\nENTITIES\n8\n 0\n0\nEOF\n\x01\x02 junk\nmore\n"},
  };
  for (const Case& c : cases) {
    TagStream s = tokenize(c.text);
    EXPECT_EQ(pairs(s), expected) << c.name;
    EXPECT_TRUE(s.saw_eof) << c.name;
    EXPECT_TRUE(s.defects.empty()) << c.name << ": " << (s.defects.empty() ? "" : s.defects[0]);
  }
}

TEST(Tokenize, ParsesNumbersAndRefusesNonFiniteOnes) {
  TagStream s = tokenize("10\n 1.5e2\n20\n+3\n70\n  7\n40\nnan\n41\n1e999\n42\n2x\n1\ninf\n");
  ASSERT_EQ(s.tags.size(), 7u);
  EXPECT_EQ(s.tags[0].number, 150.0);
  EXPECT_EQ(s.tags[1].number, 3.0);
  EXPECT_EQ(s.tags[2].number, 7.0);
  EXPECT_TRUE(std::isnan(s.tags[3].number));
  EXPECT_TRUE(std::isnan(s.tags[4].number));
  EXPECT_TRUE(std::isnan(s.tags[5].number));
  EXPECT_EQ(s.tags[6].value, "inf");  // group 1 is text: no number is read
  ASSERT_EQ(s.defects.size(), 3u);
  EXPECT_EQ(s.defects[0], "line 8: not a finite number: \"nan\"");
}

TEST(Tokenize, ResynchronisesAfterADamagedStretch) {
  // Line 5 should be a group code; the reader finds its footing at the next "0"/keyword pair.
  TagStream s = tokenize("0\nLINE\n10\n1.0\noops\n2.0\n20\n0\nCIRCLE\n40\n5\n");
  EXPECT_EQ(pairs(s), (Pairs{{0, "LINE"}, {10, "1.0"}, {0, "CIRCLE"}, {40, "5"}}));
  ASSERT_EQ(s.defects.size(), 1u);
  EXPECT_EQ(s.defects[0], "line 5: group code expected, found \"oops\"");
  EXPECT_FALSE(s.saw_eof);
}

TEST(Tokenize, ReportsAPairCutOff) {
  TagStream s = tokenize("0\nLINE\n10");
  EXPECT_TRUE(s.cut_short);
  EXPECT_EQ(s.tags.size(), 1u);
}

// A little writer of binary files in the two-byte group code layout.
std::string binary_file(const std::vector<std::pair<int, std::string>>& items) {
  std::string out("AutoCAD Binary DXF\r\n\x1a", 21);
  out += '\0';
  for (const auto& [code, value] : items) {
    out += static_cast<char>(code & 0xFF);
    out += static_cast<char>((code >> 8) & 0xFF);
    if (value_kind(code) == ValueKind::Float) {
      double d = parse_number(value).value();
      char bytes[8];
      std::memcpy(bytes, &d, 8);
      out.append(bytes, 8);
    } else if (code == 70) {
      int v = static_cast<int>(parse_number(value).value());
      out += static_cast<char>(v & 0xFF);
      out += static_cast<char>((v >> 8) & 0xFF);
    } else {
      out += value;
      out += '\0';
    }
  }
  return out;
}

TEST(Binary, BecomesTheSameTagsAsText) {
  std::string data = binary_file({{0, "SECTION"},
                                  {2, "ENTITIES"},
                                  {0, "LINE"},
                                  {8, "CUT"},
                                  {10, "1.25"},
                                  {70, "-3"},
                                  {0, "ENDSEC"},
                                  {0, "EOF"}});
  ASSERT_TRUE(is_binary(data));
  EXPECT_FALSE(is_binary("0\nSECTION\n"));
  std::string text = binary_to_text(data);
  TagStream s = tokenize(text);
  EXPECT_EQ(pairs(s), (Pairs{{0, "SECTION"},
                             {2, "ENTITIES"},
                             {0, "LINE"},
                             {8, "CUT"},
                             {10, "1.25"},
                             {70, "-3"},
                             {0, "ENDSEC"},
                             {0, "EOF"}}));
  EXPECT_TRUE(s.defects.empty());

  // The document reader takes binary files as they come.
  std::vector<Entity> lines = read_text(data).modelspace();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].layer(), "CUT");

  std::string cut = data.substr(0, data.size() - 12);
  EXPECT_THROW(binary_to_text(cut), Error);
}

}  // namespace
}  // namespace dxf
