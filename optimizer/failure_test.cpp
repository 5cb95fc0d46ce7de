/*
 * Checks failure_message on line feeds, carriage returns, texts over the limit and an empty text,
 * which leaves only the prefix.
 */
#include "optimizer/failure.hpp"

#include <gtest/gtest.h>

#include <string>

namespace optimizer {
namespace {

TEST(FailureMessage, KeepsTheFirstLineCutOnACharacter) {
  const std::string long_line(300, 'x');
  // 201 characters in 203 bytes: the cut counts characters, so 199 x and one whole "×" stay, 201
  // bytes.
  const std::string wide = std::string(199, 'x') + "\xC3\x97\xC3\x97";  // 199 x then two "×"
  struct Case {
    std::string what;
    std::string message;
  };
  for (const Case& c :
       {Case{"first\nsecond", "Nesting engine failed: first"},
        Case{"a\r\nb", "Nesting engine failed: a"}, Case{"a\rb", "Nesting engine failed: a"},
        Case{long_line, "Nesting engine failed: " + long_line.substr(0, 200)},
        Case{wide, "Nesting engine failed: " + wide.substr(0, 201)},
        Case{"", "Nesting engine failed: "}}) {
    EXPECT_EQ(failure_message(c.what), c.message) << c.what;
  }
}

}  // namespace
}  // namespace optimizer
