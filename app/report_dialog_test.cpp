// The problem-report dialog as a user meets it: what it offers to attach, the description it
// insists on, and every way a report can end, against a loopback support server or a sender
// that misbehaves.
#include <stdlib.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "app/job_test_support.hpp"
#include "common/json.hpp"
#include "platform/test_server.hpp"
#include "service/support.hpp"

namespace twk_app::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// A sender that waits until it is let go, then answers `outcome`.
struct Gate {
  // Guards open, which the test thread and the sender thread share. The two atomics are polled by
  // the test without taking it.
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  std::atomic<bool> returned{false};
  std::atomic<int> calls{0};

  void release() {
    std::lock_guard lock(mutex);
    open = true;
    cv.notify_all();
  }
};

// The returned sender owns a share of the gate, because the dialog runs it on a detached thread
// that may still be waiting when the fixture goes away.
std::function<twk_service::Outcome(const twk_service::ProblemReport&)> gated(
    std::shared_ptr<Gate> gate, twk_service::Outcome outcome) {
  return [gate, outcome](const twk_service::ProblemReport&) {
    // Counted before the wait, so a test can tell that the sender has been reached while it is
    // still held back.
    ++gate->calls;
    std::unique_lock lock(gate->mutex);
    gate->cv.wait(lock, [&] { return gate->open; });
    // Set just before the sender returns, so the outcome has not yet been posted to the UI thread
    // when a test sees this.
    gate->returned = true;
    return outcome;
  };
}

class ReportTest : public JobTest {
 protected:
  ~ReportTest() override {
    gate->release();  // no sender thread is left waiting
    ::unsetenv(twk_service::SUPPORT_URL_ENV);
  }

  // A support server answering `reply`, which the service's own sender reaches.
  void serve(platform::testing::Reply reply) {
    // A further call replaces the earlier server, so the environment variable is set each time to
    // follow the new address.
    server = std::make_unique<platform::testing::TestServer>(
        [reply](const platform::testing::Request&) { return reply; });
    ::setenv(twk_service::SUPPORT_URL_ENV, server->url().c_str(), 1);
  }

  // Returns the path of the new dialog's window, ".report1" for the first and ".report2" for the
  // next. The count must stay in step with the program's own numbering, so tests open the dialog
  // only through here.
  std::string open_report() {
    driver.click(widget(".bar.report"));
    return ".report" + std::to_string(++reports_);
  }
  tk::Widget send_button(const std::string& r) { return widget(r + ".f.buttons.send"); }
  void describe(const std::string& r, const std::string& text) {
    widget(r + ".f.text").call({"insert", "end", text});
  }
  // Presses Send and waits until a message box was asked for.
  void send_and_wait(const std::string& r) {
    // Taken before the click and compared by count, so boxes left from an earlier report don't end
    // the wait: with one box already asked for, it waits for the second.
    std::size_t before = dialogs.asked.size();
    driver.click(send_button(r));
    EXPECT_TRUE(driver.pump_until([&] { return dialogs.asked.size() > before; }, 20000));
  }
  // The JSON bodies the server received.
  std::vector<common::Json> received() const {
    std::vector<common::Json> out;
    for (const platform::testing::Request& q : server->requests())
      out.push_back(twk_service::parse_json(q.body));
    return out;
  }

  std::shared_ptr<Gate> gate = std::make_shared<Gate>();
  std::unique_ptr<platform::testing::TestServer> server;
  int reports_ = 0;
};

TEST_F(ReportTest, OpensForADescriptionWithTheDrawingsThatAreStillOnDisk) {
  open_job();
  for (const char* name : {"a.dxf", "b.svg", "c.dxf"})
    std::ofstream(dir / name) << std::string(1572864, 'x');  // 1.5 MiB each
  fs::create_directory(dir / "folder");
  std::vector<std::string> drawings;
  // Five paths are listed, but the dialog offers only regular files: "gone.dxf" was never written
  // and "folder" is a directory, which leaves three.
  for (const char* name : {"a.dxf", "gone.dxf", "b.svg", "folder", "c.dxf"})
    drawings.push_back((dir / name).string());
  app->parts().add(drawings, "auto");  // listed, whether they can be read or not
  std::string r = open_report();
  EXPECT_EQ(root.call({"wm", "title", r}), "Report a problem");
  EXPECT_EQ(root.call({"wm", "transient", r}), ".");
  EXPECT_THAT(root.call({"wm", "geometry", r}), StartsWith("560x470"));
  tk::Widget attach = widget(r + ".f.attach");
  // 3 * 1572864 = 4718592 bytes, and divided by 1024 twice that is 4.5.
  EXPECT_EQ(driver.text(attach), "Attach the drawings I opened (3 file(s), 4.5 MB)");
  EXPECT_TRUE(driver.enabled(attach));
  EXPECT_EQ(attach.call({"instate", "selected"}), "1");
  EXPECT_EQ(root.call({"focus"}), r + ".f.text");
  EXPECT_EQ(driver.text(send_button(r)), "Send");
  // No grab is held, so the main window still takes input while the dialog is open.
  EXPECT_EQ(root.call({"grab", "current"}), "");
  EXPECT_THAT(cut_widgets(r), IsEmpty());

  // A dialog fixes its list of files when it opens, so the empty case needs a second dialog.
  app->parts().clear();
  std::string none = open_report();
  attach = widget(none + ".f.attach");
  EXPECT_EQ(driver.text(attach), "Attach the drawings I opened (none open)");
  EXPECT_FALSE(driver.enabled(attach));
  EXPECT_EQ(attach.call({"instate", "selected"}), "0");
}

// The text strips to nothing, so send() returns before it builds a report or starts a thread. The
// call count can therefore be checked right after the click, without waiting.
TEST_F(ReportTest, ABlankDescriptionIsAskedForAndNothingIsBuilt) {
  open_job({}, {.send_report = gated(gate, {true, "sent"})});
  std::string r = open_report();
  describe(r, "  \n\t \n ");
  driver.click(send_button(r));
  EXPECT_THAT(dialogs.messages(), ElementsAre("Please describe the problem in a few words."));
  EXPECT_EQ(dialogs.asked[0].box.icon, "info");
  EXPECT_EQ(dialogs.asked[0].box.parent, r);
  EXPECT_EQ(gate->calls, 0);
  EXPECT_EQ(driver.text(send_button(r)), "Send");
  EXPECT_TRUE(driver.enabled(send_button(r)));
}

TEST_F(ReportTest, AnAcceptedReportIsThankedForAndTheDialogCloses) {
  open_job();
  std::ofstream(dir / "plate.dxf") << "0\nEOF\n";
  app->parts().add({(dir / "plate.dxf").string()}, "auto");
  serve(platform::testing::reply(200, R"({"ok": true, "id": 42})"));
  std::string r = open_report();
  // The dialog strips the description itself but hands the e-mail address on as typed; the blanks
  // around both must be gone from the posted body.
  describe(r, "\n  It stopped at 40 %.  \n");
  widget(r + ".f.email").call({"insert", 0, " me@example.com "});
  send_and_wait(r);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Thank you! Report #42 has been sent. We will look into it."));
  EXPECT_EQ(dialogs.asked[0].box.icon, "info");
  EXPECT_EQ(dialogs.asked[0].box.parent, r);
  // The dialog is destroyed only after the message box call returns, so the remaining events are
  // run before looking for it.
  driver.pump();
  EXPECT_FALSE(widget(r).exists());

  std::vector<common::Json> bodies = received();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0]["text"], "It stopped at 40 %.");
  EXPECT_EQ(bodies[0]["email"], "me@example.com");
  // Pins the value of VERSION, which the dialog puts into the report, so the two have to change
  // together.
  EXPECT_EQ(bodies[0]["version"], "0.2.1");
  ASSERT_EQ(bodies[0]["files"].size(), 1u);
  EXPECT_EQ(bodies[0]["files"][0]["name"], "plate.dxf");

  // Unticked, the drawings stay at home.
  std::string again = open_report();
  describe(again, "Once more.");
  // The box starts ticked because plate.dxf is still listed, so a single click unticks it.
  driver.click(widget(again + ".f.attach"));
  send_and_wait(again);
  EXPECT_THAT(received().back()["files"], IsEmpty());
}

TEST_F(ReportTest, ARefusedOrFailedReportLeavesTheDialogReadyToSendAgain) {
  struct Case {
    std::string name;
    platform::testing::Reply reply;
    double timeout;
    std::string message;  // the start of the error shown
  };
  // The first two replies carry status 200, so the refusal comes from "ok" in the body: the
  // server's own error text is shown if there is one, otherwise a fixed sentence. The last case
  // runs into the sender's short limit of 0.5.
  const std::vector<Case> cases{
      {"refused", platform::testing::reply(200, R"({"ok": false, "error": "Quota exceeded"})"), 60,
       "Quota exceeded"},
      {"refused without a word", platform::testing::reply(200, R"({"ok": false})"), 60,
       "The server did not accept the report."},
      {"failing", platform::testing::reply(502, "<html>down</html>", "text/html"), 60,
       "Could not send the report: "},
      {"never answering", platform::testing::delayed(30), 0.5, "Could not send the report: "},
  };
  // The sender is installed once, before the loop, and reads the limit on its own thread, so each
  // case changes it through this shared atomic.
  auto timeout = std::make_shared<std::atomic<double>>(60);
  open_job({}, {.send_report = [timeout](const twk_service::ProblemReport& body) {
             return twk_service::send_report(body, timeout->load());
           }});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    serve(c.reply);
    *timeout = c.timeout;
    // Emptied for each case, since the wait below ends at the first box and exactly one message is
    // expected.
    dialogs.asked.clear();
    std::string r = open_report();
    describe(r, "It crashed.");
    // (The loopback server may answer before the click's own events are handled, so the
    // sending state is looked at with a sender held back, below.)
    driver.click(send_button(r));
    EXPECT_TRUE(driver.pump_until([&] { return !dialogs.asked.empty(); }, 20000));
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_THAT(dialogs.messages()[0], StartsWith(c.message));
    EXPECT_EQ(dialogs.asked[0].box.icon, "error");
    EXPECT_EQ(dialogs.asked[0].box.parent, r);
    EXPECT_TRUE(widget(r).exists());
    EXPECT_EQ(driver.text(send_button(r)), "Send");
    EXPECT_TRUE(driver.enabled(send_button(r)));
    // The description survives a failure, so the user can press Send again without retyping it.
    EXPECT_EQ(driver.text_content(widget(r + ".f.text")), "It crashed.");
  }
}

// The dialog's thread catches whatever the sender throws and turns it into a failed outcome; an
// exception leaving the thread would end the program.
TEST_F(ReportTest, ASenderThatThrowsEndsInAnOutcomeToo) {
  open_job({}, {.send_report = [](const twk_service::ProblemReport&) -> twk_service::Outcome {
             throw std::runtime_error("boom");
           }});
  std::string r = open_report();
  describe(r, "It crashed.");
  send_and_wait(r);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Could not send the report: boom.\nCheck the internet connection. The "
                          "log file is " +
                          twk_service::LOG_FILE().string()));
  EXPECT_TRUE(driver.enabled(send_button(r)));
  EXPECT_THAT(log_text(), HasSubstr(" WARNING report not sent: boom\n"));
}

TEST_F(ReportTest, AnOutcomeAfterTheDialogClosedShowsNothing) {
  open_job({}, {.send_report = gated(gate, {false, "refused"})});
  // Closed by its Cancel button, then by the window manager.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "Cancel" : "close request");
    // The count runs on through both rounds, so the wait below compares with its value at the
    // start of this one.
    int calls = gate->calls;
    std::string r = open_report();
    describe(r, "It crashed.");
    driver.click(send_button(r));
    // The closed gate holds the outcome back, so the sending state can't pass before it is
    // checked.
    EXPECT_EQ(driver.text(send_button(r)), "Sending\u2026");
    EXPECT_FALSE(driver.enabled(send_button(r)));
    // Waits until the report is under way, so the dialog really closes in the middle of a sending.
    EXPECT_TRUE(driver.pump_until([&] { return gate->calls == calls + 1; }));
    if (cancel)
      driver.click(widget(r + ".f.buttons.cancel"));
    else
      driver.request_close(widget(r));
    EXPECT_FALSE(widget(r).exists());
    gate->release();
    EXPECT_TRUE(driver.pump_until([&] { return gate->returned.load(); }));
    // The outcome is posted only after returned is set. Without this time for it to arrive, the
    // check below could pass merely by being early.
    driver.pump_for(200);
    EXPECT_THAT(dialogs.asked, IsEmpty());
    // Closes the gate again for the second round. If returned stayed true, that round's wait would
    // end at once.
    std::lock_guard lock(gate->mutex);
    gate->open = false;
    gate->returned = false;
  }
}

TEST_F(ReportTest, OpenLogFolderHandsTheLogFolderToTheOpener) {
  std::vector<fs::path> opened;
  open_job({}, {.open_folder = [&](const fs::path& p) { opened.push_back(p); }});
  std::string r = open_report();
  driver.click(widget(r + ".f.buttons.log"));
  EXPECT_THAT(opened, ElementsAre(twk_service::DIR()));
  EXPECT_TRUE(widget(r).exists());
}

}  // namespace
}  // namespace twk_app::test
