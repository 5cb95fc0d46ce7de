#pragma once

#include <string>
#include <string_view>

#include "common/json.hpp"

namespace twk_service {

// The environment variable that holds the support server's base address. Without it the address
// built into the program is used, which is empty unless the build sets TWK_SUPPORT_URL.
inline constexpr const char* SUPPORT_URL_ENV = "TARNWICK_SUPPORT_URL";

// Mixed into the machine's own id before hashing, so the text we send cannot be matched with the
// id other programs might send.
inline constexpr std::string_view MACHINE_ID_SALT = "tarnwick-nest/machine-id/1";

// Replies and state files nested deeper than this are refused.
inline constexpr int MAX_JSON_DEPTH = 64;

// The support server's base address: $TARNWICK_SUPPORT_URL, else the built-in default.
std::string support_url();

// An opaque text that is the same at every start on one computer: the lower-case hex SHA-256 of
// MACHINE_ID_SALT followed by the system's machine id (/etc/machine-id). Never a host name, user
// name or hardware address.
std::string machine_id();

// Posts `data` as one line of ASCII JSON (", " and ": " separators) to the support server's base
// address (trailing "/" removed) followed by `path`, and returns the parsed reply: the body of a
// success status, and also the body of an error status when it is JSON. Throws
// std::runtime_error with a readable message for everything else: no address set, a refused
// address, no connection, `timeout` seconds without an answer, an error status whose body is not
// JSON ("HTTP Error 502: Bad Gateway"), a success reply that is not JSON.
common::Json post_json(std::string_view path, const common::Json& data, double timeout);

// Parses a reply or the ping state: strict JSON in UTF-8, nested no deeper than MAX_JSON_DEPTH.
// Objects keep the order of their members, so the ping state is written back as it was read.
// Throws std::runtime_error ("not valid JSON: ...").
common::Json parse_json(std::string_view text);

// Whether the reply accepted the request: its "ok" is present and true (common::truth). A reply
// that is not an object accepts nothing.
bool reply_ok(const common::Json& reply);

// Member `key` of the reply as the user reads it: a text as it is, anything else as its JSON
// text (numbers in decimal); "None" when the member is missing or null or the reply is not an
// object.
std::string reply_text(const common::Json& reply, const std::string& key);

}  // namespace twk_service
