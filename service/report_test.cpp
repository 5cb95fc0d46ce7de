#include "service/report.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/base64.hpp"
#include "platform/test_server.hpp"
#include "service/support.hpp"
#include "service/test_fixture.hpp"

namespace twk_service {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using platform::testing::reply;
using platform::testing::Request;
using platform::testing::TestServer;

constexpr std::size_t MiB = 1024 * 1024;

class ReportTest : public test::ServiceTest {
 protected:
  // A drawing of `size` bytes in the temporary folder; returns its path.
  std::string drawing(const std::string& name, std::size_t size) {
    std::filesystem::path dir = DIR() / "drawings";
    std::filesystem::create_directories(dir);
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + name.size()) & 0xFF);
    test::spit(dir / name, bytes);
    return (dir / name).string();
  }
  static std::vector<std::string> names(const ProblemReport& r) {
    std::vector<std::string> out;
    for (const Attachment& a : r.files) out.push_back(a.name);
    return out;
  }
};

TEST_F(ReportTest, BodyMembersInOrder) {
  LOG.info("something worth reading");
  ProblemReport r = build_report("1.2.3", "  It crashed.\n", "  me@example.com ", {drawing("a.dxf", 10)});
  const common::Json body = parse_json(r.to_json().dump());
  EXPECT_EQ(test::keys_of(body), (std::vector<std::string>{"machine", "product", "version", "email", "text", "log", "files"}));
  EXPECT_EQ(body["machine"], machine_id());
  EXPECT_EQ(body["product"], "nest");
  EXPECT_EQ(body["version"], "1.2.3");
  EXPECT_EQ(body["email"], "me@example.com");
  EXPECT_EQ(body["text"], "It crashed.");
  EXPECT_THAT(body["log"].as_string(), EndsWith(" INFO something worth reading\n"));
  ASSERT_EQ(body["files"].size(), 1u);
  EXPECT_EQ(body["files"][0]["name"], "a.dxf");
  EXPECT_EQ(common::base64_decode(body["files"][0]["data"].as_string()),
            test::slurp(DIR() / "drawings" / "a.dxf"));
}

TEST_F(ReportTest, DrawingsBeyondTheLimitAreLeftOutWithANote) {
  struct Case {
    const char* name;
    std::vector<std::size_t> sizes;
    std::vector<std::string> attached;
    std::string notes;
  };
  const Case cases[] = {
      {"a later, smaller drawing still fits", {3 * MiB, 4 * MiB, 1 * MiB}, {"d0.dxf", "d2.dxf"},
       "\n\nnot attached (too large): d1.dxf"},
      {"exactly the limit", {3 * MiB, 3 * MiB}, {"d0.dxf", "d1.dxf"}, ""},
      {"one byte more", {3 * MiB, 3 * MiB + 1}, {"d0.dxf"}, "\n\nnot attached (too large): d1.dxf"},
      {"each note on its own line", {7 * MiB, 6 * MiB + 1, 6 * MiB}, {"d2.dxf"},
       "\n\nnot attached (too large): d0.dxf\nnot attached (too large): d1.dxf"},
      {"nothing to attach", {}, {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) paths.push_back(drawing("d" + std::to_string(i) + ".dxf", c.sizes[i]));
    ProblemReport r = build_report("1", "Help", "", paths);
    EXPECT_EQ(names(r), c.attached);
    EXPECT_EQ(r.text, "Help" + c.notes);
    std::filesystem::remove_all(DIR() / "drawings");
  }
  EXPECT_EQ(MAX_FILES, 6 * MiB);
}

TEST_F(ReportTest, UnreadableDrawingsAreSkippedSilently) {
  std::string real = drawing("real.dxf", 100);
  std::string folder = (DIR() / "drawings").string();
  std::string gone = (DIR() / "gone.dxf").string();
  EXPECT_EQ(files_size({real, folder, gone}), 100u);
  EXPECT_EQ(files_size({}), 0u);
  ProblemReport r = build_report("1", "x", "", {gone, folder, real});
  EXPECT_EQ(names(r), std::vector<std::string>{"real.dxf"});
  EXPECT_EQ(r.text, "x");
}

TEST_F(ReportTest, EmailIsStrippedAndCutTo200Characters) {
  std::string long_mail;
  for (int i = 0; i < 250; ++i) long_mail += "\xC3\xA4";  // ä, two bytes each
  ProblemReport r = build_report("1", "x", " \t" + long_mail + "  \n");
  EXPECT_EQ(r.email, long_mail.substr(0, 400));
  EXPECT_EQ(build_report("1", "x", "   ").email, "");
}

// Text pasted from a mail or a web page brings no-break and other Unicode spaces along.
TEST_F(ReportTest, UnicodeSpacesAroundDescriptionAndEmailAreStripped) {
  ProblemReport r = build_report("1", "\u00a0\u2003It\u00a0crashes.\u3000\n",
                                 "\u00a0\u202fme@example.org\u2009");
  EXPECT_EQ(r.text, "It\u00a0crashes.");
  EXPECT_EQ(r.email, "me@example.org");
  EXPECT_EQ(build_report("1", "x", "\u00a0\u3000").email, "");
}

TEST(Base64, EncodesAsPublished) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
      {std::string("\xFB\xFF\xBF", 3), "+/+/"}, {std::string("\0\0", 2), "AAA="},
  };
  for (const Case& c : cases) EXPECT_EQ(base64_encode(c.bytes), c.text);
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  EXPECT_EQ(common::base64_decode(base64_encode(all)), all);
}

TEST_F(ReportTest, OutcomesOfSending) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool ok;
    std::string message;
  };
  const Case cases[] = {
      {"accepted", 200, R"({"ok": true, "id": 1234})", true,
       "Thank you! Report #1234 has been sent. We will look into it."},
      {"accepted with a text id", 200, R"({"ok": true, "id": "A-7"})", true,
       "Thank you! Report #A-7 has been sent. We will look into it."},
      {"accepted without id", 200, R"({"ok": true})", true,
       "Thank you! Report #None has been sent. We will look into it."},
      {"refused without a reason", 200, R"({"ok": false})", false, "The server did not accept the report."},
      {"refused with a reason and an error status", 500, R"({"ok": false, "error": "Too many reports today."})",
       false, "Too many reports today."},
      {"a reply that is not an object", 200, R"(["ok"])", false, "The server did not accept the report."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestServer server([&](const Request&) { return reply(c.status, c.body); });
    point_at(server.url());
    Outcome out = send_report(build_report("1", "x", "", {drawing("a.dxf", 5)}));
    EXPECT_EQ(out.ok, c.ok);
    EXPECT_EQ(out.message, c.message);
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/report");
  }
  EXPECT_THAT(log_text(), HasSubstr(" INFO sending problem report (1 file(s))\n"));
  EXPECT_THAT(log_text(), ::testing::Not(HasSubstr("report not sent")));
}

TEST_F(ReportTest, FailureToSendTellsWhereTheLogIs) {
  std::string dead;
  {
    TestServer server;
    dead = server.url();
  }
  struct Case {
    std::optional<std::string> url;
    std::string reason;  // the start of the failure's message
  };
  const Case cases[] = {
      {dead, "Failed to connect"},
      {std::nullopt, "no support server address is set (TARNWICK_SUPPORT_URL)"},
      {"http://support.example.com", "plain http is only used on this computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    if (c.url) point_at(*c.url);
    else ::unsetenv("TARNWICK_SUPPORT_URL");
    Outcome out = send_report(build_report("1", "x", ""));
    EXPECT_FALSE(out.ok);
    EXPECT_THAT(out.message, StartsWith("Could not send the report: " + c.reason));
    EXPECT_THAT(out.message, EndsWith(".\nCheck the internet connection. The log file is " + LOG_FILE().string()));
    std::string reason = out.message.substr(27, out.message.find(".\nCheck") - 27);
    EXPECT_THAT(log_text(), HasSubstr(" WARNING report not sent: " + reason + "\n"));
  }
  EXPECT_THAT(log_text(), HasSubstr(" INFO sending problem report (0 file(s))\n"));
}

}  // namespace
}  // namespace twk_service
