// A nesting run without a window: what the UI thread takes out of it while its worker reports.
#include "app/nesting_run.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

namespace twk_app {
namespace {

using namespace std::chrono_literals;

// What the UI thread shows of each message, until the run is no longer busy.
std::vector<std::string> drain(NestingRun& run) {
  std::vector<std::string> out;
  auto give_up = std::chrono::steady_clock::now() + 30s;
  while (run.busy() && std::chrono::steady_clock::now() < give_up) {
    std::optional<RunEvent> e = run.poll();
    if (!e) {
      std::this_thread::sleep_for(1ms);
    } else if (const RunProgress* p = std::get_if<RunProgress>(&*e)) {
      out.push_back(p->text);
    } else if (const RunFailed* f = std::get_if<RunFailed>(&*e)) {
      out.push_back(f->stale ? "stale" : "failed: " + f->message);
    } else {
      out.push_back("done");
    }
  }
  return out;
}

// The parts list changes after the run's first text is in the queue and before its second is:
// neither may reach the status line, whether it waited there or came later.
TEST(NestingRun, ProgressOfARunWhoseListChangedIsDropped) {
  for (bool changed : {false, true}) {
    std::promise<void> reported, go;
    std::shared_future<void> going = go.get_future().share();
    NestingRun run([&](std::vector<twk_core::Part>, twk_core::Settings S, Progress progress,
                       std::stop_token) {
      progress("Sheet 1: nesting 4 parts\u2026");
      reported.set_value();
      going.wait();
      progress("Saved a sheet: 1 sheets now");
      return twk_core::Result{.settings = S};
    });
    run.start({}, {});
    reported.get_future().wait();
    if (changed) run.invalidate();
    go.set_value();
    if (changed)
      EXPECT_THAT(drain(run), ::testing::ElementsAre("stale"));
    else
      EXPECT_THAT(drain(run), ::testing::ElementsAre("Sheet 1: nesting 4 parts\u2026",
                                                     "Saved a sheet: 1 sheets now", "done"));
  }
}

}  // namespace
}  // namespace twk_app
