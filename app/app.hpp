#pragma once

#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "app/constants.hpp"
#include "app/layout_view.hpp"
#include "app/nesting_run.hpp"
#include "app/parts_list.hpp"
#include "app/parts_pane.hpp"
#include "app/settings_panel.hpp"
#include "common/ordered_map.hpp"
#include "engine/part.hpp"
#include "engine/records.hpp"
#include "geometry/geometry.hpp"
#include "import/load.hpp"
#include "service/report.hpp"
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
  // Shows a folder in the file manager ("Open log folder"); the desktop's when none is given.
  std::function<void(const std::filesystem::path&)> open_folder;
  // Posts a problem report, on a sender thread of its own; the service's when none is given.
  std::function<twk_service::Outcome(const twk_service::ProblemReport&)> send_report;
};

// The main window: one per program run. It owns the parts list, the loaded drawings, the stock,
// the current result, the run bookkeeping, the settings variables, the view state and the
// widgets; everything in it runs on the UI thread, except that a nesting worker puts messages
// into `q`.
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

  // The settings panel on the right.
  SettingsPanel& settings() { return settings_; }

  // Nesting run: NEST and Improve as the window starts them, and what a run brings.
  NestingRun& run() { return run_; }
  void nest();
  void _start(twk_core::Settings S, bool improve = false);
  void _tick();
  void _poll();
  void improve();

  // Showing a new result.
  void _after_nest();
  // Save DXF, Save PDF report and Book as the shown result and the run allow: the first two
  // for a result with sheets, Book also only for an unbooked result nested for a stock sheet;
  // none of them while a run is busy.
  void _output_buttons();

  // The layout view in the middle.
  LayoutView& view() { return *view_; }

  // Job dialogs.
  void book();
  void stock_dialog();
  // What the stock has to say about its file (entries it could not read, a file it cannot
  // read), once: at the end of the notes box and in the log. The stock editor and booking are
  // offered only while the file can be changed.
  void _stock_note();
  void quote_dialog();
  std::string _base() const;
  // The refusal to show when one of `outputs` is one of the job's drawings, as a file, however
  // its path is written ("./part.dxf", a link to it); nothing when none is. A save never
  // writes over, nor removes, a drawing it was made from.
  std::optional<std::string> _overwrites_drawing(
      const std::vector<std::filesystem::path>& outputs) const;
  void save_dxf();
  void save_pdf();
  void report_dialog();
  // The window path for a new dialog of `kind`: ".stock1", ".stock2", ...
  std::string _dialog_path(const std::string& kind);
  // Keeps a dialog object alive until its window `top` has been destroyed.
  void _keep_dialog(const tk::Widget& top, std::shared_ptr<void> dialog);
  // Whether `layout`, which a job action asked a question about, is still the one shown. A
  // question or file dialog waits in an event loop of its own, in which a run may end and
  // replace the result, or a change of the parts list drop it; then the action must not go on,
  // and the status line says why and what did not happen (`outcome`: "nothing was saved").
  bool _still_shown(const std::shared_ptr<twk_core::Result>& layout, const std::string& outcome);

  // Members set by the construction.
  tk::Interpreter& root;
  tk::Dialogs& dialogs;
  twk_stock::Stock stock;
  std::function<void(const std::filesystem::path&)> open_folder;
  std::function<twk_service::Outcome(const twk_service::ProblemReport&)> send_report;

  tk::StringVar v_status;

  // The stock sheet the shown result was nested for, and whether it has been booked.
  std::optional<long long> result_sid;
  bool booked = false;

  // Widgets.
  tk::Widget b_nest, b_big, b_dxf, b_pdf, b_book;

 private:
  // Parts of _ui, top to bottom and left to right.
  void _toolbar();
  void _mid_pane(const tk::Widget& mid);
  void _right_pane(const tk::Widget& right);
  void _request_maximised();
  // Nesting run: one message of the run handled, and the end of the busy state.
  void _handle(RunEvent event);
  void _idle();
  tk::TimerId _tick_timer = 0;

  // The job dialogs whose windows are open, by window path, and how many of each kind were made.
  std::map<std::string, std::shared_ptr<void>> _dialogs;
  std::map<std::string, int> _dialog_count;

  SettingsPanel settings_;
  PartsList parts_;
  std::unique_ptr<PartsPane> pane_;
  // The sheet label above the canvas, which the layout view writes; before the view.
  std::unique_ptr<CutLabel> sheet_label_;
  std::unique_ptr<LayoutView> view_;
  NestingRun run_;

  // The commands, bindings and timers of this window; last, so they go first.
  tk::Scope ui;
};

}  // namespace twk_app
