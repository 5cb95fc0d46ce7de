// The program's entry and end: which arguments are opened, and leaving the process safely while
// threads that nothing waits for are still busy.
#include "app/program.hpp"

#include <atomic>
#include <thread>

#include "app/test_support.hpp"
#include "platform/test_server.hpp"
#include "service/log.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

TEST(Program, OpensOnlyArgumentsThatNameFiles) {
  common::TempDir dir;
  std::ofstream(dir / "a.dxf") << "x";
  std::ofstream(dir / "b.svg") << "x";
  std::filesystem::create_directory(dir / "folder.dxf");
  std::string a = (dir / "a.dxf").string(), b = (dir / "b.svg").string();
  EXPECT_THAT(existing_files({b, (dir / "folder.dxf").string(), (dir / "missing.dxf").string(), a}),
              ElementsAre(b, a));
}

// Threads that outlive the window keep using the program's static objects. Leaving through
// exit() would destroy those objects under them (the sanitizer reports it, or the program
// crashes); end_process leaves without destroying them.
class ProgramEnd : public AppTest {
 protected:
  ProgramEnd() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  // Opens the bundled examples with the usage ping held up by its server, a NEST run that
  // stops when asked (or never does) and a detached thread reading the per-user folder without
  // pause; then closes the window as the window manager asks and ends the process.
  void run_and_close(bool run_obeys_stop) {
    platform::testing::TestServer server(
        [](const platform::testing::Request&) { return platform::testing::delayed(30); });
    ::setenv("TARNWICK_SUPPORT_URL", server.url().c_str(), 1);
    Engine endless = [run_obeys_stop](std::vector<twk_core::Part>, twk_core::Settings, Progress,
                                      std::stop_token stop) {
      while (!run_obeys_stop || !stop.stop_requested()) {
        twk_service::LOG.info("run step");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      return twk_core::Result{};
    };
    app = std::make_unique<App>(root,
                                std::vector<std::string>{(examples() / "plates.dxf").string(),
                                                         (examples() / "brackets.svg").string()},
                                AppOptions{.dialogs = &dialogs, .engine = endless});
    app->nest();
    if (!app->run().running()) std::abort();
    std::thread([] {
      for (;;) {
        std::filesystem::path dir = twk_service::DIR();
        if (dir.empty()) std::abort();
      }
    }).detach();
    driver.pump_for(200);  // the ping is on its way
    driver.request_close(widget("."));
    root.main_loop();
    end_process(*app, 0);
  }
};

TEST_F(ProgramEnd, ClosingTheWindowEndsWithStatusZeroAndSavesTheSettings) {
  std::filesystem::remove(CFG());
  EXPECT_EXIT(run_and_close(true), ::testing::ExitedWithCode(0), "");
  EXPECT_THAT(slurp(CFG()), HasSubstr("\"preset\": \"Sheet 3000 \\u00d7 1500\""));
}

TEST_F(ProgramEnd, ARunThatIgnoresTheStopDoesNotHoldTheProgram) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(run_and_close(false), ::testing::ExitedWithCode(0), "");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
}  // namespace twk_app::test
