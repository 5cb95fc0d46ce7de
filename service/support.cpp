#include "service/support.hpp"

#include <openssl/evp.h>

#include <cstdlib>
#include <stdexcept>

#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "platform/http.hpp"

#ifndef TWK_SUPPORT_URL
#define TWK_SUPPORT_URL ""
#endif

namespace twk_service {

namespace {

std::string sha256_hex(std::string_view data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_Digest(data.data(), data.size(), digest, &size, EVP_sha256(), nullptr) != 1)
    throw std::runtime_error("cannot compute SHA-256");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < size; ++i) {
    out += HEX[digest[i] >> 4];
    out += HEX[digest[i] & 15];
  }
  return out;
}

bool is_success(long status) { return status >= 200 && status < 300; }
bool is_error(long status) { return status >= 400 && status < 600; }

}  // namespace

std::string support_url() {
  const char* env = std::getenv(SUPPORT_URL_ENV);
  return env ? env : TWK_SUPPORT_URL;
}

std::string machine_id() {
  // systemd's id, and D-Bus's older copy of it; both are random per installation. Without
  // either, every such computer shares the salt's own hash, which is still stable.
  std::string id;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    try {
      id = std::string(common::strip(common::read_file(path)));
    } catch (const std::exception&) {
      continue;
    }
    if (!id.empty()) break;
  }
  return sha256_hex(std::string(MACHINE_ID_SALT) + id);
}

common::Json parse_json(std::string_view text) {
  try {
    return common::parse_json(text, {.max_depth = MAX_JSON_DEPTH});
  } catch (const common::JsonError& e) {
    throw std::runtime_error(std::string("not valid JSON: ") + e.what());
  }
}

common::Json post_json(std::string_view path, const common::Json& data, double timeout) {
  std::string base = support_url();
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (base.empty())
    throw std::runtime_error(std::string("no support server address is set (") + SUPPORT_URL_ENV + ")");
  platform::HttpReply reply = platform::post_json(base + std::string(path), data.dump(), timeout);
  if (is_success(reply.status)) return parse_json(reply.body);
  if (is_error(reply.status)) {
    // The server explains refusals in a JSON body; anything else is reported by its status.
    try {
      return parse_json(reply.body);
    } catch (const std::exception&) {
    }
  }
  std::string message = "HTTP Error " + std::to_string(reply.status);
  if (!reply.reason.empty()) message += ": " + reply.reason;
  throw std::runtime_error(message);
}

bool reply_ok(const common::Json& reply) {
  const common::Json* ok = reply.find("ok");
  return ok && common::truth(*ok);
}

std::string reply_text(const common::Json& reply, const std::string& key) {
  const common::Json* value = reply.find(key);
  if (!value || value->is_null()) return "None";
  if (value->is_string()) return value->as_string();
  return value->dump();
}

}  // namespace twk_service
