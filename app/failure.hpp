#pragma once

#include <exception>
#include <string>

namespace twk_app {

// The message a failure shows the user: what() of a standard exception, "unknown error" for
// anything else that was thrown.
inline std::string message_of(std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown error";
  }
}

}  // namespace twk_app
