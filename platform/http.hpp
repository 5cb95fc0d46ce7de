#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

// JSON POST over libcurl: the program's one kind of outgoing request.
namespace platform {

// Replies larger than this are refused; the support server's answers are a few hundred bytes.
inline constexpr std::size_t MAX_REPLY = 1024 * 1024;

// What the server answered, whatever its status.
struct HttpReply {
  long status = 0;
  std::string reason;  // reason phrase of the status line ("" when the server sent none)
  std::string body;
};

// A request that produced no reply: refused address, connection, TLS, time-out, oversized reply.
class HttpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Initialises libcurl for the process. A program that posts calls it from its entry, before
// other threads start; later calls do nothing. post_json calls it too, for callers that did not.
void http_init();

// True when the address names this computer: localhost, 127.0.0.0/8 or ::1.
bool is_loopback_url(const std::string& url);

// Posts `json` with "Content-Type: application/json" to `url` and returns the reply of any
// status. Only https addresses are accepted, plus plain http to loopback hosts; the server's
// certificate and host name are checked, redirects are not followed and an environment proxy is
// not used for loopback. `timeout` (seconds) limits the connection set-up and each wait for data.
// Throws HttpError with a readable message when no reply could be had.
HttpReply post_json(const std::string& url, std::string_view json, double timeout);

}  // namespace platform
