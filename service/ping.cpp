#include "service/ping.hpp"

#include <ctime>
#include <system_error>
#include <thread>

#include "common/files.hpp"
#include "common/local_time.hpp"
#include "service/log.hpp"

namespace twk_service {

const std::filesystem::path& STATE() {
  static const std::filesystem::path file = DIR() / "nest_state.json";
  return file;
}

std::string today() { return common::local_time_text("%Y-%m-%d"); }

common::Json _state() {
  try {
    common::Json value = parse_json(common::read_file(STATE()));
    if (value.is_object()) return value;
  } catch (const std::exception&) {
  }
  return common::Json::object();
}

void _save_state(const common::Json& d) {
  try {
    std::filesystem::create_directories(DIR());
    common::atomic_write(STATE(), d.dump());
  } catch (const std::exception&) {
    // Not saved: the ping concerned goes out again at the next start.
  }
}

void run(const std::string& version) {
  const common::Json state = _state();
  const std::string date = today();
  const bool first_run_due = !common::truth(state["first_run_sent"]);
  const common::Json* daily = state.find("daily_sent");
  const bool daily_due = !daily || !daily->is_string() || daily->as_string() != date;

  struct Event {
    const char* name;
    bool due;
  };
  for (const Event& event : {Event{"nest_first_run", first_run_due}, Event{"nest_daily", daily_due}}) {
    if (!event.due) continue;
    common::Json body = common::Json::object()
                            .set("machine", machine_id())
                            .set("event", event.name)
                            .set("version", version);
    common::Json reply;
    try {
      reply = post_json("/ping", body, 6);
    } catch (const std::exception& e) {
      LOG.info("ping skipped: %s", e.what());
      return;
    }
    if (!reply_ok(reply)) {
      LOG.info("ping refused: %s", reply_text(reply, "error").c_str());
      return;
    }
    common::Json fresh = _state();
    if (event.name == std::string_view("nest_first_run")) fresh["first_run_sent"] = true;
    else fresh["daily_sent"] = date;
    _save_state(fresh);
  }
}

void background(std::string version) {
  start_thread([version = std::move(version)] { run(version); }).detach();
}

}  // namespace twk_service
