#pragma once

#include <string>
#include <string_view>

namespace optimizer {

// The message a user reads when a solve fails: "Nesting engine failed: " and the first line of
// the error's text, cut to 200 characters. The optimizer's texts are for developers and may run
// over many lines; the user gets the first, short enough for a status line.
std::string failure_message(std::string_view what);

}  // namespace optimizer
