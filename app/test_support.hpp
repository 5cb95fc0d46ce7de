#pragma once

// The main window under test: a real Tk window on the test's private X server, with dialogs
// that answer from a script. Include only from the window's *_test.cpp files.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "common/test_support.hpp"
#include "engine/nester.hpp"
#include "service/log.hpp"
#include "tk/testing.hpp"

namespace twk_app::test {

inline std::string slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A part type of w × h mm with `qty` pieces.
inline twk_core::Part part(std::string name, double w, double h, int qty = 1) {
  return {.name = std::move(name), .geom = geo::box(0, 0, w, h), .qty = qty, .source = "x.dxf"};
}

inline std::filesystem::path examples() {
  return TWK_EXAMPLES_DIR;
}

// The real engine, its search on as many threads as the test command gives the window's tests.
inline twk_core::Result real_engine(std::vector<twk_core::Part> parts, twk_core::Settings settings,
                                    Progress progress, std::stop_token stop) {
  return twk_core::Nester(std::move(parts), std::move(settings), std::move(progress),
                          {.stop = stop, .workers = TWK_TEST_PROCESSORS})
      .run();
}

// Every test gets a fresh window; the per-user folder (log, stock, settings) is the temporary
// one that the test environment set up for the whole run.
class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    // A settings or stock file left by an earlier test would change the window's start.
    std::filesystem::remove(CFG());
    std::filesystem::remove_all(twk_stock::PATH());
    root.load_tk("app_test");
  }

  // Builds the window, opening `paths`, with `engine` for its nesting runs.
  App& open(std::vector<std::string> paths = {}, Engine engine = real_engine) {
    app = std::make_unique<App>(
        root, std::move(paths),
        AppOptions{.dialogs = &dialogs, .ping = false, .engine = std::move(engine)});
    driver.pump();
    return *app;
  }

  // Takes the window down and builds it afresh, as a restart of the program would.
  App& reopen(std::vector<std::string> paths = {}, Engine engine = real_engine) {
    app.reset();
    for (const std::string& w : root.call_list({"winfo", "children", "."}))
      root.call({"destroy", w});
    return open(std::move(paths), std::move(engine));
  }

  // Puts `list` into the window's parts list, as loading drawings would.
  void give_parts(std::vector<twk_core::Part> list) {
    app->parts().assign(std::move(list));
    driver.pump();
  }

  // Every part type of the list gets `qty` pieces.
  void all_qty(int qty) {
    std::vector<std::size_t> rows(app->parts().size());
    for (std::size_t i = 0; i < rows.size(); ++i)
      rows[i] = i;
    app->parts().set_qty(rows, qty);
    driver.pump();
  }

  tk::Widget widget(const std::string& path) { return tk::Widget(root, path); }
  std::vector<std::string> row(const std::string& id) { return driver.tree_values(app->parts_pane().tree, id); }
  std::vector<int> qtys() const {
    std::vector<int> out;
    for (const twk_core::Part& p : app->parts())
      out.push_back(p.qty);
    return out;
  }
  static std::string log_text() { return slurp(twk_service::LOG_FILE()); }

  tk::Interpreter root;
  tk::testing::Driver driver{root};
  tk::testing::DialogRecorder dialogs;
  std::unique_ptr<App> app;  // goes before the interpreter
};

}  // namespace twk_app::test
