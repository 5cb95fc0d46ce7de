#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"

namespace twk_service {

// The most bytes of drawings one report carries, counted before encoding.
inline constexpr std::uintmax_t MAX_FILES = 6291456;

struct Attachment {
  std::string name;  // the file's name without its folders
  std::string data;  // its bytes in standard base64
};

// The body of a problem report, built on the UI thread and handed to the sending thread.
struct ProblemReport {
  std::string machine;
  std::string product = "nest";
  std::string version;
  std::string email;
  std::string text;
  std::string log;
  std::vector<Attachment> files;

  // The JSON object the server receives, members in the order above.
  common::Json to_json() const;
};

// Whether the report was accepted, and the text to show the user either way.
struct Outcome {
  bool ok = false;
  std::string message;
};

// The summed size of those paths that are existing regular files; other paths add nothing.
std::uintmax_t files_size(const std::vector<std::string>& paths);

// Builds the report: the e-mail and description stripped (the e-mail cut to 200 characters),
// the log's tail and the readable drawings of `attach` that fit in MAX_FILES in all. A drawing
// that would pass the limit is left out and named in the description; one that cannot be read
// is skipped without a word.
ProblemReport build_report(std::string_view version, std::string_view text, std::string_view email,
                           const std::vector<std::string>& attach = {});

// How long the sender waits for the support server, in seconds.
inline constexpr double REPORT_TIMEOUT = 60;

// Posts the report and says how it went. Never throws for network or server trouble: those
// become an outcome with ok false.
Outcome send_report(const ProblemReport& body, double timeout = REPORT_TIMEOUT);

// The outcome of a report that could not be posted because of `error`, with the WARNING record
// "report not sent: <error>" in the log.
Outcome not_sent(std::string_view error);

// Standard base64 with "=" padding and no line breaks.
std::string base64_encode(std::string_view bytes);

}  // namespace twk_service
