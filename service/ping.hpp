#pragma once

#include <filesystem>
#include <string>

#include "service/support.hpp"

namespace twk_service {

// DIR() / "nest_state.json": which pings the server has accepted.
const std::filesystem::path& STATE();

// Starts the usage ping on a detached thread and returns at once. Call once per process.
void background(std::string version);

// The ping itself: sends "nest_first_run" until the server has accepted one and "nest_daily"
// until it has accepted one today, stopping at the first failure or refusal. Writes only to the
// log and the state file.
void run(const std::string& version);

// Today's local date, "%Y-%m-%d".
std::string today();

// The state file as an object; an empty object when it is missing, unreadable, not JSON or not
// an object.
common::Json _state();

// Writes the state file in one line with ", " and ": " separators, members in their order;
// failures are ignored (the ping is then simply sent again at the next start).
void _save_state(const common::Json& d);

}  // namespace twk_service
