#include "service/ping.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/test_server.hpp"
#include "service/test_fixture.hpp"

namespace twk_service {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using platform::testing::reply;
using platform::testing::Request;
using platform::testing::TestServer;

std::string local_date(int days_ago) {
  std::time_t t = std::time(nullptr);
  std::tm local{};
  localtime_r(&t, &local);
  local.tm_mday -= days_ago;
  local.tm_hour = 12;  // away from daylight-saving jumps
  std::mktime(&local);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

class PingTest : public test::ServiceTest {
 protected:
  // The events the server received, in order.
  static std::vector<std::string> events(const TestServer& server) {
    std::vector<std::string> out;
    for (const Request& r : server.requests()) {
      EXPECT_EQ(r.path, "/ping");
      const common::Json body = parse_json(r.body);
      EXPECT_EQ(test::keys_of(body), (std::vector<std::string>{"machine", "event", "version"}));
      EXPECT_EQ(body["version"], "2.0");
      out.push_back(body["event"].as_string());
    }
    return out;
  }
  static std::string state_text() { return test::slurp(STATE()); }
  static void write_state(const std::string& text) {
    std::filesystem::create_directories(DIR());
    test::spit(STATE(), text);
  }
};

TEST_F(PingTest, SendsWhatIsDueAndRemembersIt) {
  const std::string today = local_date(0);
  struct Case {
    const char* name;
    std::optional<std::string> state;
    std::vector<std::string> sent;
    std::string after;
  };
  const Case cases[] = {
      {"first start", std::nullopt, {"nest_first_run", "nest_daily"},
       R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})"},
      {"both done today", R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})", {},
       R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})"},
      {"a later day", R"({"first_run_sent": true, "daily_sent": ")" + local_date(1) + R"("})", {"nest_daily"},
       R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})"},
      {"unknown members stay in their place", R"({"z": [1, 2.5], "first_run_sent": 1, "n\u00e4me": "x"})",
       {"nest_daily"}, R"({"z": [1, 2.5], "first_run_sent": 1, "n\u00e4me": "x", "daily_sent": ")" + today + R"("})"},
      {"false does not count as sent", R"({"first_run_sent": false, "daily_sent": ")" + today + R"("})",
       {"nest_first_run"}, R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})"},
      {"a list reads as empty", "[1, 2]", {"nest_first_run", "nest_daily"},
       R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})"},
      {"damaged file reads as empty", "{\"first_run_sent\": tr", {"nest_first_run", "nest_daily"},
       R"({"first_run_sent": true, "daily_sent": ")" + today + R"("})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(STATE());
    if (c.state) write_state(*c.state);
    TestServer server;
    point_at(server.url());
    run("2.0");
    EXPECT_EQ(events(server), c.sent);
    EXPECT_EQ(state_text(), c.after);
  }
}

TEST_F(PingTest, RefusalOrFailureStopsAndSavesNothing) {
  const std::string state = R"({"first_run_sent": false})";
  {
    write_state(state);
    TestServer server([](const Request&) { return reply(403, R"({"ok": false, "error": "unknown product"})"); });
    point_at(server.url());
    run("2.0");
    EXPECT_EQ(events(server), std::vector<std::string>{"nest_first_run"});
    EXPECT_EQ(state_text(), state);
    EXPECT_THAT(log_text(), HasSubstr(" INFO ping refused: unknown product\n"));
  }
  {
    TestServer server([](const Request&) { return reply(200, R"({"ok": false})"); });
    point_at(server.url());
    run("2.0");
    EXPECT_THAT(log_text(), HasSubstr(" INFO ping refused: None\n"));
  }
  std::string dead;
  {
    TestServer server;
    dead = server.url();
  }
  point_at(dead);
  run("2.0");
  EXPECT_EQ(state_text(), state);
  EXPECT_THAT(log_text(), HasSubstr(" INFO ping skipped: Failed to connect"));
}

TEST_F(PingTest, StateThatCannotBeWrittenIsSentAgainNextTime) {
  // A folder in the state file's place: it can be neither read nor replaced.
  std::filesystem::create_directories(STATE());
  TestServer server;
  point_at(server.url());
  run("2.0");
  run("2.0");
  EXPECT_EQ(events(server), (std::vector<std::string>{"nest_first_run", "nest_daily", "nest_first_run", "nest_daily"}));
  EXPECT_TRUE(std::filesystem::is_directory(STATE()));
  EXPECT_THAT(log_text(), Not(HasSubstr("unhandled error")));
}

TEST_F(PingTest, BackgroundReturnsAtOnceAndPingsOnItsOwnThread) {
  // The server holds every ping until the test opens the gate, which it does only after
  // background() has returned: had background() waited for the pings, the gate would still be
  // shut when the server's generous patience runs out.
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  bool answered_while_shut = false;
  TestServer server([&](const Request&) {
    std::unique_lock lock(mutex);
    if (!cv.wait_for(lock, std::chrono::seconds(20), [&] { return open; })) answered_while_shut = true;
    return platform::testing::Reply{};
  });
  point_at(server.url());
  background("2.0");
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  cv.notify_all();
  // Both pings accepted: the state file appears once the thread is done.
  for (int i = 0; i < 400 && state_text().find("daily_sent") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(events(server), (std::vector<std::string>{"nest_first_run", "nest_daily"}));
  EXPECT_THAT(state_text(), HasSubstr("\"daily_sent\""));
  std::lock_guard lock(mutex);
  EXPECT_FALSE(answered_while_shut);
}

}  // namespace
}  // namespace twk_service
