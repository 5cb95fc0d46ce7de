#pragma once

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/constants.hpp"
#include "app/job_actions.hpp"
#include "app/layout_view.hpp"
#include "app/nesting_run.hpp"
#include "app/parts_list.hpp"
#include "app/parts_pane.hpp"
#include "app/settings_panel.hpp"
#include "engine/records.hpp"
#include "stock/stock.hpp"
#include "tk/dialogs.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/vars.hpp"
#include "tk/widget.hpp"

namespace twk_app {

struct AppOptions {
  tk::Dialogs* dialogs = nullptr;  // Tk's own dialogs when none is given
  bool ping = true;                // send the usage ping at start
  Engine engine = run_nester;
  OpenFolder open_folder;  // the desktop's when none is given
  SendReport send_report;  // the service's when none is given
};

// The main window: one per program run. It keeps the Tk root and the stock, builds the parts
// list with its pane, the layout view, the settings panel, the nesting run and the job actions,
// wires their signals and lays out the panes; it starts NEST and Improve and shows what a run
// brings. Everything in it runs on the UI thread; a nesting worker reaches it only through the
// run's queue.
class App {
  // Tk's own dialogs when no others are given; first, since `dialogs` may refer to it.
  std::unique_ptr<tk::Dialogs> own_dialogs_;

 public:
  // Builds the window on the root of `root` and loads `files` (drawing paths, in order).
  App(tk::Interpreter& root, std::vector<std::string> files = {}, AppOptions options = {});
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The handler of failures that escape a window callback: logs the failure and shows it.
  void _tk_error(std::exception_ptr failure);
  void _vars();

  // The close request: the settings file is written and the window goes.
  void _close();

  // Main window layout.
  void _ui();

  // The parts list, and the pane that shows it.
  PartsList& parts() { return parts_; }
  PartsPane& parts_pane() { return *pane_; }
  // Every change of the parts list ends here: the layout computed from the old list goes, a
  // running run becomes stale, and the rows and the view follow the list.
  void _refresh();
  // The status line as it rests between messages: the job summary of the shown result, else
  // the counts of the parts list, else how to start.
  void _status();

  // The settings panel on the right.
  SettingsPanel& settings() { return settings_; }

  // Nesting run: NEST and Improve as the window starts them, and what a run brings.
  NestingRun& run() { return run_; }
  void nest();
  // NEST's refusal: a message box (an error box unless `error` is false), and the log.
  void _refuse(const std::string& text, bool error = true);
  void _start(twk_core::Settings S, bool improve = false);
  void _tick();
  void _poll();
  void improve();

  // Showing a new result.
  void _after_nest();

  // The layout view in the middle.
  LayoutView& view() { return *view_; }

  // Saving, booking, the stock, the quote and the problem report.
  JobActions& jobs() { return *jobs_; }
  // The stock of sheets and materials, which the settings panel and the job actions share.
  twk_stock::Stock& stock() { return stock_; }

  // The status line under the canvas.
  const tk::StringVar& status() const { return v_status; }

  // Widgets.
  tk::Widget b_nest, b_big, b_dxf, b_pdf, b_book;

 private:
  tk::Interpreter& root;
  tk::Dialogs& dialogs;
  tk::StringVar v_status;

  // Parts of _ui, top to bottom and left to right.
  void _toolbar();
  void _mid_pane(const tk::Widget& mid);
  void _right_pane(const tk::Widget& right);
  // Shows the settings panel `right` in a canvas of `side` that scrolls it while the window is
  // too short for it, as on a 1024 × 600 screen.
  void _settings_scroll(const tk::Widget& side, const tk::Widget& right);
  // Scrolls the settings panel so that `w`, a widget of it that took the keyboard, is in sight.
  void _settings_into_view(const std::string& w);
  void _request_maximised();
  // Nesting run: one message of the run handled, and the end of the busy state.
  void _handle(RunEvent event);
  void _idle();
  tk::TimerId _tick_timer = 0;
  // The sheet a run on sheets is filling, as its last progress message named it.
  std::optional<int> _filling;

  twk_stock::Stock stock_;
  SettingsPanel settings_;
  PartsList parts_;
  std::unique_ptr<PartsPane> pane_;
  // The sheet label above the canvas, which the layout view writes; before the view.
  std::unique_ptr<CutLabel> sheet_label_;
  std::unique_ptr<LayoutView> view_;
  NestingRun run_;
  std::unique_ptr<JobActions> jobs_;

  // The commands, bindings and timers of this window; last, so they go first.
  tk::Scope ui;
};

}  // namespace twk_app
