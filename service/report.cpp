#include "service/report.hpp"

#include <filesystem>
#include <system_error>

#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "service/log.hpp"
#include "service/support.hpp"

namespace twk_service {

std::string base64_encode(std::string_view bytes) {
  static constexpr char ALPHABET[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                 static_cast<unsigned char>(bytes[i + 1]) << 8 | static_cast<unsigned char>(bytes[i + 2]);
    out += ALPHABET[v >> 18];
    out += ALPHABET[(v >> 12) & 63];
    out += ALPHABET[(v >> 6) & 63];
    out += ALPHABET[v & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    out += ALPHABET[v >> 18];
    out += ALPHABET[(v >> 12) & 63];
    out += rest == 2 ? ALPHABET[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

common::Json ProblemReport::to_json() const {
  common::Json list = common::Json::array();
  for (const Attachment& a : files)
    list.push_back(common::Json::object().set("name", a.name).set("data", a.data));
  return common::Json::object()
      .set("machine", machine)
      .set("product", product)
      .set("version", version)
      .set("email", email)
      .set("text", text)
      .set("log", log)
      .set("files", std::move(list));
}

std::uintmax_t files_size(const std::vector<std::string>& paths) {
  std::uintmax_t total = 0;
  for (const std::string& p : paths) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(p, ec)) continue;
    auto size = std::filesystem::file_size(p, ec);
    if (!ec) total += size;
  }
  return total;
}

ProblemReport build_report(std::string_view version, std::string_view text, std::string_view email,
                           const std::vector<std::string>& attach) {
  ProblemReport report;
  std::vector<std::string> notes;
  std::uintmax_t total = 0;
  for (const std::string& path : attach) {
    std::string bytes;
    try {
      bytes = common::read_file(path);
    } catch (const std::system_error&) {
      continue;  // gone or locked since the dialog listed it: nothing to say about it
    }
    std::string name = common::basename(path);
    if (total + bytes.size() > MAX_FILES) {
      notes.push_back("not attached (too large): " + name);
      continue;
    }
    total += bytes.size();
    report.files.push_back({name, base64_encode(bytes)});
  }

  report.machine = machine_id();
  report.version = std::string(version);
  report.email = common::utf8_truncate(common::strip_unicode(email), 200);
  report.text = std::string(common::strip_unicode(text));
  if (!notes.empty()) {
    report.text += "\n\n";
    for (std::size_t i = 0; i < notes.size(); ++i) report.text += (i ? "\n" : "") + notes[i];
  }
  report.log = log_tail();
  return report;
}

Outcome not_sent(std::string_view error) {
  std::string why(error);
  LOG.warning("report not sent: %s", why.c_str());
  return {false, common::strprintf(
                     "Could not send the report: %s.\nCheck the internet connection. The log file is %s",
                     why.c_str(), LOG_FILE().string().c_str())};
}

Outcome send_report(const ProblemReport& body, double timeout) {
  LOG.info("sending problem report (%d file(s))", static_cast<int>(body.files.size()));
  common::Json reply;
  try {
    reply = post_json("/report", body.to_json(), timeout);
  } catch (const std::exception& e) {
    return not_sent(e.what());
  }
  if (reply_ok(reply))
    return {true, "Thank you! Report #" + reply_text(reply, "id") + " has been sent. We will look into it."};
  if (reply.is_object() && reply.contains("error")) return {false, reply_text(reply, "error")};
  return {false, "The server did not accept the report."};
}

}  // namespace twk_service
