#pragma once

// The main window with a layout to save, book or price, for the tests of the job dialogs.

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "app/test_support.hpp"
#include "common/test_support.hpp"

namespace twk_app::test {

// A sheet holding a w × h box with its corner at each of `corners`; `used` is its used length.
struct SheetPlan {
  std::vector<std::pair<double, double>> corners;
  double used = 0.0;
};

// A result on `length` × `width` sheets (length 0: a roll) with margin and gap 5, every box of
// part 0 and 100 × 50 mm.
inline twk_core::Result layout(const std::vector<SheetPlan>& plans, double length = 3000,
                               double width = 1500, double w = 100, double h = 50) {
  twk_core::Result r;
  r.settings.sheet_length = length;
  r.settings.sheet_width = width;
  r.settings.margin = 5;
  r.settings.gap = 5;
  for (const SheetPlan& plan : plans) {
    twk_core::Sheet sheet;
    for (auto [x, y] : plan.corners)
      sheet.placed.push_back({.part = 0, .geom = geo::box(x, y, x + w, y + h)});
    sheet.used_length = plan.used;
    r.sheets.push_back(std::move(sheet));
  }
  return r;
}

// `n` sheets with two boxes each, well apart; the last sheet's used length is `last_used`.
inline twk_core::Result plain_layout(int n, double last_used = 2175, double length = 3000) {
  std::vector<SheetPlan> plans(static_cast<std::size_t>(n),
                               SheetPlan{{{10, 10}, {200, 10}}, length});
  plans.back().used = last_used;
  return layout(plans, length);
}

// The window opened on an empty stock of its own, with the job's files in a temporary folder.
class JobTest : public AppTest {
 protected:
  // `options` may give the engine, the opener of folders and the report sender; the dialogs are
  // the recorder and the usage ping stays off.
  App& open_job(std::vector<std::string> paths = {}, AppOptions options = {}) {
    std::filesystem::remove(twk_stock::PATH());
    options.dialogs = &dialogs;
    options.ping = false;
    // The window's runs go through `engine`, which a test may replace between runs.
    engine = std::make_shared<Engine>(std::move(options.engine));
    options.engine = [engine = engine](std::vector<twk_core::Part> parts, twk_core::Settings S,
                                       Progress progress, std::stop_token stop) {
      return (*engine)(std::move(parts), std::move(S), std::move(progress), stop);
    };
    app = std::make_unique<App>(root, std::move(paths), std::move(options));
    driver.pump();
    app->stock().path = dir / "stock" / "nest_stock.json";
    return *app;
  }

  // Hands the window a finished run's result, as showing a new result does: nested for the
  // stock entry `sid` when given, not booked, the output buttons enabled for a result with
  // sheets.
  void show(twk_core::Result r, std::optional<long long> sid = std::nullopt) {
    app->jobs().nested(sid, false);
    app->view().show(std::make_shared<twk_core::Result>(std::move(r)));
    app->_after_nest();
    driver.pump();
  }

  // While the next dialog is open, a NEST run starts and ends with `next`, as a run ends when
  // its last message arrives while a question or file dialog waits for the user.
  void run_ends_while_open(twk_core::Result next) {
    *engine = [next](std::vector<twk_core::Part>, twk_core::Settings, Progress, std::stop_token) {
      return next;
    };
    dialogs.while_open([this] {
      app->nest();
      EXPECT_TRUE(driver.pump_until([this] { return !app->run().busy(); }));
    });
  }

  // Replaces the text of an entry, as selecting it all and typing over it does.
  void fill(const tk::Widget& entry, const std::string& text) {
    entry.call({"delete", 0, "end"});
    entry.call({"insert", 0, text});
    driver.pump();
  }

  // Selects the rows of a tree view, as clicks with Ctrl held do.
  void select(const tk::Widget& tree, const std::vector<std::string>& rows) {
    tree.call({"selection", "set", rows});
    driver.pump();
  }

  // The values of every row of a tree view, in order.
  std::vector<std::vector<std::string>> rows_of(const tk::Widget& tree) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& id : driver.tree_ids(tree))
      out.push_back(driver.tree_values(tree, id));
    return out;
  }

  // The widgets below `top` that are not shown whole: unmapped, narrower than they ask to be,
  // or reaching past their parent's right or bottom edge.
  std::vector<std::string> cut_widgets(const std::string& top) {
    driver.pump();
    std::vector<std::string> cut;
    std::vector<std::string> todo = root.call_list({"winfo", "children", top});
    auto edge = [&](const std::string& w, const char* pos, const char* size) {
      return root.call_int({"winfo", pos, w}) + root.call_int({"winfo", size, w});
    };
    while (!todo.empty()) {
      std::string w = todo.back();
      todo.pop_back();
      std::string parent = root.call({"winfo", "parent", w});
      if (root.call_int({"winfo", "ismapped", w}) != 1 ||
          edge(w, "rootx", "width") > edge(parent, "rootx", "width") ||
          edge(w, "rooty", "height") > edge(parent, "rooty", "height") ||
          root.call_int({"winfo", "width", w}) < root.call_int({"winfo", "reqwidth", w}))
        cut.push_back(w);
      for (const std::string& c : root.call_list({"winfo", "children", w}))
        todo.push_back(c);
    }
    return cut;
  }

  // The file names in `folder`, sorted.
  static std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folder))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  // Takes write permission from `file` and its folder, so that replacing the file fails even
  // for the superuser (the atomic writer refuses a file nobody may write).
  static void lock(const std::filesystem::path& file) {
    ::chmod(file.c_str(), 0444);
    ::chmod(file.parent_path().c_str(), 0555);
  }
  static void unlock(const std::filesystem::path& file) {
    ::chmod(file.parent_path().c_str(), 0755);
    ::chmod(file.c_str(), 0644);
  }

  common::TempDir dir;
  std::shared_ptr<Engine> engine;
};

}  // namespace twk_app::test
