#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/layout_view.hpp"
#include "app/nesting_run.hpp"
#include "app/parts_list.hpp"
#include "app/settings_panel.hpp"
#include "engine/records.hpp"
#include "service/report.hpp"
#include "stock/stock.hpp"
#include "tk/dialogs.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/vars.hpp"
#include "tk/widget.hpp"

namespace twk_app {

// Shows a folder in the file manager ("Open log folder").
using OpenFolder = std::function<void(const std::filesystem::path&)>;
// Posts a problem report; called on a sender thread of its own.
using SendReport = std::function<twk_service::Outcome(const twk_service::ProblemReport&)>;

// The job as the window shows it, which the job actions and their dialogs read: the parts list
// with its drawings, the shown layout, and the status line that says what became of an action.
struct ShownJob {
  const PartsList& parts;
  const LayoutView& view;
  const tk::StringVar& status;

  // The layout shown now, none when there is none.
  const std::shared_ptr<twk_core::Result>& layout() const { return view.result(); }
  // The base name of the job's output files: the name of its one drawing, else "nest".
  std::string _base() const;
  // The refusal to show when one of `outputs` is one of the job's drawings, as a file, however
  // its path is written ("./part.dxf", a link to it); nothing when none is. A save never
  // writes over, nor removes, a drawing it was made from.
  std::optional<std::string> _overwrites_drawing(
      const std::vector<std::filesystem::path>& outputs) const;
  // Whether `layout`, which an action asked a question about, is still the one shown. A
  // question or file dialog waits in an event loop of its own, in which a run may end and
  // replace the result, or a change of the parts list drop it; then the action must not go on,
  // and the status line says why and what did not happen (`outcome`: "nothing was saved").
  bool _still_shown(const std::shared_ptr<twk_core::Result>& layout,
                    const std::string& outcome) const;
};

// The toolbar buttons that follow what the job actions may do now.
struct JobButtons {
  tk::Widget dxf, pdf, book, stock;
};

// What the window does with a layout once it is shown: saving the DXF cutting files and the PDF
// report, booking its sheets out of stock, and the stock editor, the quote and the problem report
// in windows of their own. UI thread only.
class JobActions {
 public:
  JobActions(tk::Interpreter& root, tk::Dialogs& dialogs, twk_stock::Stock& stock,
             SettingsPanel& settings, const NestingRun& run, ShownJob job, JobButtons buttons,
             OpenFolder open_folder, SendReport send_report);
  JobActions(const JobActions&) = delete;
  JobActions& operator=(const JobActions&) = delete;

  void save_dxf();
  void save_pdf();
  void book();
  void stock_dialog();
  void quote_dialog();
  void report_dialog();

  // A run's result is shown, nested for the stock sheet `sid` (none: a size typed by hand). A
  // better layout of the same job found by Improve keeps its booking; any other is unbooked.
  void nested(std::optional<long long> sid, bool improve);
  std::optional<long long> result_sid() const { return result_sid_; }
  bool booked() const { return booked_; }

  // Save DXF, Save PDF report and Book as the shown result and the run allow: the first two
  // for a result with sheets, Book also only for an unbooked result nested for a stock sheet;
  // none of them while a run is busy.
  void _output_buttons();
  // What the stock has to say about its file (entries it could not read, a file it cannot
  // read), once: signalled as a note and written to the log. The stock editor and booking are
  // offered only while the file can be changed.
  void _stock_note();

  const ShownJob& job() const { return job_; }
  std::string _base() const { return job_._base(); }

  // A note for the notes box.
  std::function<void(const std::string&)> noted;

 private:
  // The window path for a new dialog of `kind`: ".stock1", ".stock2", ...
  std::string _dialog_path(const std::string& kind);
  // Keeps a dialog object alive until its window `top` has been destroyed.
  void _keep_dialog(const tk::Widget& top, std::shared_ptr<void> dialog);

  tk::Interpreter& root;
  tk::Dialogs& dialogs;
  twk_stock::Stock& stock;
  SettingsPanel& settings;
  const NestingRun& run;
  ShownJob job_;
  JobButtons buttons_;
  OpenFolder open_folder;
  SendReport send_report;

  std::optional<long long> result_sid_;
  bool booked_ = false;

  // The dialogs whose windows are open, by window path, and how many of each kind were made.
  std::map<std::string, std::shared_ptr<void>> _dialogs;
  std::map<std::string, int> _dialog_count;

  tk::Scope ui;  // last, so its commands go first
};

}  // namespace twk_app
