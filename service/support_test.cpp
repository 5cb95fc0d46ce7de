#include "service/support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "platform/test_server.hpp"
#include "service/test_fixture.hpp"

namespace twk_service {
namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::StartsWith;
using platform::testing::reply;
using platform::testing::Request;
using platform::testing::TestServer;

class PostJsonTest : public test::ServiceTest {};

std::string failure_of(std::string_view path, const common::Json& data, double timeout = 5) {
  try {
    post_json(path, data, timeout);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

TEST_F(PostJsonTest, RepliesOfTheServer) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string content_type;
    std::optional<common::Json> returned;  // or else the failure's message starts with `failure`
    std::string failure;
  };
  const Case cases[] = {
      {"success", 200, R"({"ok": true, "id": 12})", "application/json",
       common::Json::object().set("ok", true).set("id", 12), ""},
      {"refusal with an error status", 500, R"({"ok": false, "error": "full"})", "application/json",
       common::Json::object().set("ok", false).set("error", "full"), ""},
      {"error status with HTML", 502, "<html>gateway</html>", "text/html", std::nullopt, "HTTP Error 502: Bad Gateway"},
      {"error status without body", 404, "", "text/plain", std::nullopt, "HTTP Error 404: Not Found"},
      {"success without body", 200, "", "application/json", std::nullopt, "not valid JSON: "},
      {"success with HTML", 200, "<html/>", "text/html", std::nullopt, "not valid JSON: "},
      {"invalid UTF-8", 200, "{\"ok\": \"\xFF\"}", "application/json", std::nullopt, "not valid JSON: "},
      {"nested too deeply", 200, std::string(100, '[') + std::string(100, ']'), "application/json", std::nullopt,
       "not valid JSON: nested deeper than 64 levels"},
      {"a list is returned as it is", 200, "[1, 2]", "application/json", common::Json::array({1, 2}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server([&](const Request&) { return reply(c.status, c.body, c.content_type); });
    point_at(server.url());
    if (c.returned) {
      EXPECT_EQ(post_json("/ping", common::Json::object(), 5), *c.returned);
    } else {
      EXPECT_THAT(failure_of("/ping", common::Json::object()), StartsWith(c.failure));
    }
  }
}

TEST_F(PostJsonTest, BodyIsOneLineOfAsciiJsonInTheCallersOrder) {
  TestServer server;
  point_at(server.url());
  common::Json data = common::Json::object()
                          .set("name", "K\xC3\xA4se")       // ä
                          .set("face", "\xF0\x9F\x98\x80")  // U+1F600, beyond the basic plane
                          .set("list", common::Json::array({1, 2.5, nullptr, true}))
                          .set("obj", common::Json::object().set("z", 1).set("a", "\"q\"\n"));
  post_json("/report", data, 5);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/report");
  EXPECT_EQ(requests[0].content_type, "application/json");
  EXPECT_EQ(requests[0].body,
            R"({"name": "K\u00e4se", "face": "\ud83d\ude00", "list": [1, 2.5, null, true], )"
            R"("obj": {"z": 1, "a": "\"q\"\n"}})");
}

TEST_F(PostJsonTest, TrailingSlashesOfTheAddressAreIgnored) {
  TestServer server;
  for (std::string suffix : {"", "/", "///", "/api", "/api//"}) {
    point_at(server.url() + suffix);
    post_json("/ping", common::Json::object(), 5);
  }
  std::vector<std::string> paths;
  for (const Request& r : server.requests()) paths.push_back(r.path);
  EXPECT_EQ(paths, (std::vector<std::string>{"/ping", "/ping", "/ping", "/api/ping", "/api/ping"}));
}

TEST_F(PostJsonTest, AddressesThatAreRefused) {
  ::unsetenv("TARNWICK_SUPPORT_URL");
  EXPECT_EQ(failure_of("/ping", common::Json::object()), "no support server address is set (TARNWICK_SUPPORT_URL)");
  point_at("");
  EXPECT_EQ(failure_of("/ping", common::Json::object()), "no support server address is set (TARNWICK_SUPPORT_URL)");
  point_at("http://support.example.com/");
  EXPECT_EQ(failure_of("/ping", common::Json::object()),
            "plain http is only used on this computer; use https: http://support.example.com/ping");
}

TEST(ServerReply, WhatCountsAsAccepted) {
  struct Case {
    const char* reply;
    bool ok;
    std::string error_text;
  };
  const Case cases[] = {
      {R"({"ok": true})", true, "None"},
      {R"({"ok": 1, "error": null})", true, "None"},
      {R"({"ok": "yes", "error": 5})", true, "5"},
      {R"({"ok": [0]})", true, "None"},
      {R"({"ok": false, "error": "no such product"})", false, "no such product"},
      {R"({"ok": 0, "error": 2.5})", false, "2.5"},
      {R"({"ok": 0.0, "error": false})", false, "false"},
      {R"({"ok": ""})", false, "None"},
      {R"({"ok": []})", false, "None"},
      {R"({"ok": {}})", false, "None"},
      {R"({"ok": null})", false, "None"},
      {R"({})", false, "None"},
      {R"([{"ok": true}])", false, "None"},
      {R"("ok")", false, "None"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reply);
    const common::Json reply = parse_json(c.reply);
    EXPECT_EQ(reply_ok(reply), c.ok);
    EXPECT_EQ(reply_text(reply, "error"), c.error_text);
  }
}

TEST(MachineId, IsAStableOpaqueHash) {
  std::string id = machine_id();
  EXPECT_THAT(id, MatchesRegex("[0-9a-f]{64}"));
  EXPECT_EQ(machine_id(), id);
  std::string raw = test::slurp("/etc/machine-id");
  if (!raw.empty()) {
    EXPECT_THAT(id, ::testing::Not(HasSubstr(raw.substr(0, 32))));
  }
}

}  // namespace
}  // namespace twk_service
