/*
 * Builds the main window and wires the parts list, layout view, settings panel, nesting run and
 * job actions together, then handles its status line, failures and closing. The constructor's
 * order matters: `_ui` comes before `jobs_`, which is built from the view and the buttons, and
 * settings and drawings load last, since that can call back into these. A changed parts list
 * returns through `_refresh`, which resets run, view and status.
 */
#include "app/app.hpp"

#include <algorithm>

#include "app/failure.hpp"

#include "common/numbers.hpp"
#include "platform/desktop.hpp"
#include "service/log.hpp"
#include "service/ping.hpp"
#include "service/traceback.hpp"

namespace twk_app {

namespace {

constexpr const char* START_STATUS = "Add DXF or SVG files to start.";

// Dialogs passed in stay the caller's and must outlive the window; otherwise `own` keeps the ones
// made here alive behind the returned reference.
tk::Dialogs& chosen_dialogs(tk::Interpreter& root, const AppOptions& options,
                            std::unique_ptr<tk::Dialogs>& own) {
  if (options.dialogs) return *options.dialogs;
  own = std::make_unique<tk::TkDialogs>(root);
  return *own;
}

}  // namespace

App::App(tk::Interpreter& root_, std::vector<std::string> paths, AppOptions options)
    : root(root_),
      dialogs(chosen_dialogs(root_, options, own_dialogs_)),
      settings_(root_, stock_),
      run_(std::move(options.engine)),
      ui(root_) {
  twk_service::setup_log(VERSION);
  ui.set_error_handler([this](std::exception_ptr e) { _tk_error(e); });
  root.call({"wm", "title", ".", APP});
  int sw = static_cast<int>(root.call_int({"winfo", "screenwidth", "."}));
  int sh = static_cast<int>(root.call_int({"winfo", "screenheight", "."}));
  root.call({"wm", "geometry", ".", window_geometry(sw, sh)});
  root.call({"wm", "minsize", ".", 900, 520});
  _request_maximised();
  _vars();
  // `_refresh` uses the pane, the view and `jobs_`, so nothing may change the parts list until
  // `jobs_` exists.
  parts_.changed = [this] { _refresh(); };
  _ui();
  jobs_ = std::make_unique<JobActions>(
      root, dialogs, stock_, settings_, run_, ShownJob{parts_, *view_, v_status},
      JobButtons{b_dxf, b_pdf, b_book, tk::Widget(root, ".bar.stock")},
      options.open_folder ? options.open_folder : platform::open_folder,
      options.send_report ? options.send_report : [](const twk_service::ProblemReport& body) {
        return twk_service::send_report(body);
      });
  jobs_->noted = [this](const std::string& note) { pane_->add_note(note); };
  settings_.stock_read = [this] { jobs_->_stock_note(); };
  settings_._load_cfg();
  if (!paths.empty()) pane_->add_files(paths);
  // After the drawings, so that the stock's note follows theirs in the notes box.
  jobs_->_stock_note();
  ui.after(100, [this] { _poll(); });
  root.call({"wm", "protocol", ".", "WM_DELETE_WINDOW", ui.command([this] { _close(); })});
  if (options.ping) twk_service::background(VERSION);
}

void App::_request_maximised() {
  try {
    root.call({"wm", "state", ".", "zoomed"});
  } catch (const tk::TclError&) {
    // X11 has no "zoomed" state; the window manager's maximised hint stands in for it.
    try {
      root.call({"wm", "attributes", ".", "-zoomed", 1});
    } catch (const tk::TclError&) {
    }
  }
}

void App::_vars() {
  v_status = tk::StringVar(root, "v_status", START_STATUS);
}

void App::_refresh() {
  run_.invalidate();
  // The rows first: the parts overview marks the rows selected again.
  pane_->_rows();
  // `_status` looks at the view's result, so the old layout goes first; otherwise the line would
  // show its summary again.
  view_->show(nullptr);
  jobs_->_output_buttons();
  _status();
}

// A file that gave no parts still counts as a start: with an empty list but one file read, the
// counts show instead of the opening hint.
void App::_status() {
  if (view_->result()) {
    view_->_summary();
  } else if (parts_.empty() && parts_.files().empty()) {
    v_status.set(START_STATUS);
  } else {
    v_status.set(pane_->counts() + ".");
  }
}

void App::_tk_error(std::exception_ptr failure) {
  twk_service::LOG.error("window error:\n%s", twk_service::traceback_text(failure).c_str());
  // While the main window is being taken down there is nothing left to show a box on.
  if (!root.root_exists()) return;
  try {
    dialogs.error(APP, common::strprintf("Something went wrong: %s\n\nIt has been written to the "
                                         "log. Use \u201cReport a problem\u2026\u201d to send it "
                                         "to us.",
                                         message_of(failure).c_str()));
  } catch (const tk::TclError&) {
  }
}

void App::_close() {
  if (run_.busy()) twk_service::LOG.warning("the window was closed while nesting; the run was stopped");
  // Before the destroy, while the Tk variables behind the settings fields can still be read.
  settings_._save_cfg();
  root.call({"destroy", "."});
}

}  // namespace twk_app
