/*
 * Builds the status line; without a line break find_first_of gives npos, so substr keeps the whole
 * text.
 */
#include "optimizer/failure.hpp"

#include "common/text.hpp"

namespace optimizer {

std::string failure_message(std::string_view what) {
  constexpr std::size_t MAX_DETAIL = 200;
  const std::string_view first = what.substr(0, what.find_first_of("\r\n"));
  return "Nesting engine failed: " + common::utf8_truncate(first, MAX_DETAIL);
}

}  // namespace optimizer
