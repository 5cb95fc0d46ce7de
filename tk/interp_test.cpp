#include "tk/interp.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "tk/scope.hpp"
#include "tk/testing.hpp"
#include "tk/widget.hpp"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A Tk interpreter whose callback failures are collected instead of shown.
struct TkTest : ::testing::Test {
  TkTest() {
    tcl.load_tk("tk_test");
    tcl.set_error_handler([this](std::exception_ptr e) {
      try {
        std::rethrow_exception(e);
      } catch (const std::exception& x) {
        failures.push_back(x.what());
      }
    });
  }
  tk::Interpreter tcl;
  tk::testing::Driver driver{tcl};
  std::vector<std::string> failures;
};

TEST(Interpreter, PassesWordsUnparsed) {
  tk::Interpreter tcl;
  // A word with brackets, a dollar sign and an open brace must arrive as it stands.
  EXPECT_EQ(tcl.call({"set", "v", "a [b] $c {d"}), "a [b] $c {d");
  EXPECT_EQ(tcl.call({"string", "length", "a [b] $c {d"}), "11");
  // Lists stay one word each: numbers as numbers, texts with blanks as single elements.
  EXPECT_EQ(tcl.call({"llength", std::vector<double>{1.5, -2, 3e6}}), "3");
  EXPECT_EQ(tcl.call({"lindex", std::vector<std::string>{"a b", "[c]"}, 1}), "[c]");
  EXPECT_EQ(tcl.call({"lindex", tk::list({"Segoe UI", 15, "bold"}), 0}), "Segoe UI");
  EXPECT_EQ(tcl.call_int({"expr", "6*7"}), 42);
}

TEST(Interpreter, ErrorCarriesTclMessage) {
  tk::Interpreter tcl;
  try {
    tcl.call({"no_such_command_here"});
    FAIL() << "expected a TclError";
  } catch (const tk::TclError& e) {
    EXPECT_THAT(e.what(), HasSubstr("no_such_command_here"));
  }
}

TEST(Interpreter, RefusesUseFromAnotherThread) {
  tk::Interpreter tcl;
  bool refused = false;
  // (Words are not made on the other thread: Tcl would keep a value cache for it.)
  std::thread([&] {
    try {
      tcl.do_one_event(false);
    } catch (const std::logic_error&) {
      refused = true;
    }
  }).join();
  EXPECT_TRUE(refused);
}

TEST_F(TkTest, MakesThemedWidgetOnDisplay) {
  tcl.call({"ttk::label", ".greeting", "-text", "Tarnwick Nest"});
  tcl.call({"pack", ".greeting"});
  driver.pump();
  EXPECT_EQ(tcl.call({"winfo", "class", ".greeting"}), "TLabel");
  EXPECT_EQ(tcl.call({".greeting", "cget", "-text"}), "Tarnwick Nest");
  EXPECT_EQ(tcl.call({"winfo", "ismapped", ".greeting"}), "1");
  EXPECT_EQ(tcl.call({"tk", "windowingsystem"}), "x11");
}

TEST_F(TkTest, CallbackFailureReachesHandlerAndLoopGoesOn) {
  int clicks = 0;
  tk::Command boom = tcl.command([&] {
    ++clicks;
    throw std::runtime_error("boom");
  });
  tk::Widget b = tk::make(tcl, "ttk::button", ".b", {"-text", "Go", "-command", boom});
  b.pack();
  driver.click(b);
  driver.click(b);
  EXPECT_EQ(clicks, 2);
  EXPECT_THAT(failures, ElementsAre("boom", "boom"));
  // The failure did not leave the command as a Tcl error either.
  EXPECT_EQ(b.call({"invoke"}), "");
  // Tcl errors of script run by the event loop take the same road.
  tcl.call({"after", "0", "error {tcl side failed}"});
  driver.pump_for(20);
  ASSERT_EQ(failures.size(), 4u);
  EXPECT_EQ(failures[3], "tcl side failed");
}

TEST_F(TkTest, BindingPassesEventFieldsAndFixedWordsAsData) {
  std::vector<tk::Event> seen;
  tk::Command cmd = tcl.event_command([&](const tk::Event& e) { seen.push_back(e); });
  tk::Widget e = tk::make(tcl, "ttk::entry", ".e");
  e.pack();
  // Fixed words and typed characters that would run code if they were pasted into a script.
  tcl.call({"bind", e, "<KeyPress>", tk::Interpreter::binding(cmd, {"[exit]", "$x", "100%x"})});
  tcl.call({"bind", e, "<ButtonPress-3>", tk::Interpreter::binding(cmd)});
  driver.key(e, "dollar", 1);
  driver.click(e, 7, 5, 3);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_THAT(seen[0].words, ElementsAre("[exit]", "$x", "100%x"));
  EXPECT_EQ(seen[0].keysym, "dollar");
  EXPECT_EQ(seen[0].chars, "$");
  EXPECT_EQ(seen[0].state & 1u, 1u);
  EXPECT_EQ(seen[0].widget, ".e");
  EXPECT_TRUE(seen[1].words.empty());
  EXPECT_EQ(seen[1].x, 7);
  EXPECT_EQ(seen[1].y, 5);
  EXPECT_EQ(seen[1].button, 3);
  EXPECT_EQ(seen[1].keysym, "");  // a mouse event has no key
  EXPECT_TRUE(tcl.root_exists());
  EXPECT_TRUE(failures.empty());
}

TEST_F(TkTest, CommandCanForgetItselfWhileRunning) {
  auto counter = std::make_shared<int>(0);
  tk::Command self;
  self = tcl.command([&, counter] {
    tcl.forget(self);
    ++*counter;  // the closure is still alive here
  });
  tcl.call({self.name});
  EXPECT_EQ(*counter, 1);
  EXPECT_THROW(tcl.call({self.name}), tk::TclError);
}

TEST_F(TkTest, TimersFireOnceUnlessCancelled) {
  std::vector<std::string> fired;
  tcl.after(0, [&] { fired.push_back("first"); });
  tk::TimerId cancelled = tcl.after(0, [&] { fired.push_back("cancelled"); });
  tcl.after(30, [&] { fired.push_back("later"); });
  tcl.cancel(cancelled);
  tcl.cancel(cancelled);  // twice is harmless
  driver.pump();
  EXPECT_THAT(fired, ElementsAre("first"));
  EXPECT_TRUE(driver.pump_until([&] { return fired.size() == 2; }, 2000));
  EXPECT_THAT(fired, ElementsAre("first", "later"));
  driver.pump_for(40);
  EXPECT_EQ(fired.size(), 2u);
}

TEST_F(TkTest, ScopeTakesItsCallbacksAndHandlerAlong) {
  int calls = 0;
  std::vector<std::string> scoped_failures;
  tk::Command cmd;
  {
    tk::Scope scope(tcl);
    scope.set_error_handler([&](std::exception_ptr) { scoped_failures.push_back("x"); });
    cmd = scope.command([&] { ++calls; });
    scope.after(0, [&] { ++calls; });
    tcl.call({cmd.name});
    tcl.call({"after", "0", "error oops"});
    driver.pump_for(10);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(scoped_failures.size(), 1u);
    scope.after(10, [&] { ++calls; });  // still pending when the scope ends
  }
  driver.pump_for(30);
  EXPECT_EQ(calls, 2);
  EXPECT_THROW(tcl.call({cmd.name}), tk::TclError);
  // The fixture's handler is back.
  tcl.call({"after", "0", "error again"});
  driver.pump_for(10);
  EXPECT_THAT(failures, ElementsAre("again"));
}

TEST_F(TkTest, WorkPostedFromThreadsRunsOnUiThreadInOrder) {
  tk::Poster poster = tcl.poster();
  std::vector<int> got;
  std::atomic<bool> wrong_thread{false};
  const auto ui = std::this_thread::get_id();
  std::thread worker([&] {
    for (int i = 0; i < 40; ++i)
      poster.post([&, i] {
        if (std::this_thread::get_id() != ui) wrong_thread = true;
        got.push_back(i);
        if (i == 7) throw std::runtime_error("posted failure");
      });
  });
  worker.join();
  EXPECT_TRUE(driver.pump_until([&] { return got.size() == 40; }));
  for (int i = 0; i < 40; ++i)
    EXPECT_EQ(got[static_cast<std::size_t>(i)], i);
  EXPECT_FALSE(wrong_thread);
  EXPECT_THAT(failures, ElementsAre("posted failure"));
}

TEST(Interpreter, PostingAfterTheInterpreterIsGoneIsRefused) {
  tk::Poster poster;
  bool ran = false;
  {
    tk::Interpreter tcl;
    poster = tcl.poster();
    EXPECT_TRUE(poster.post([&] { ran = true; }));  // queued, never handled
  }
  EXPECT_FALSE(poster.post([&] { ran = true; }));
  EXPECT_FALSE(ran);
  // A fresh interpreter on the same thread does not receive the old work.
  tk::Interpreter again;
  while (again.do_one_event(false)) {
  }
  EXPECT_FALSE(ran);
}

TEST_F(TkTest, ExitClosesTheWindowAndSendIsGone) {
  EXPECT_EQ(tcl.call({"info", "commands", "send"}), "");
  tcl.call({"exit"});
  EXPECT_FALSE(tcl.root_exists());
  tcl.main_loop();  // returns at once: no window left
}

}  // namespace
