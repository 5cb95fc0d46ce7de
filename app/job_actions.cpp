// The job actions' common state: which of them the toolbar offers, the booking state of the
// shown layout, the stock's notes, and the dialog windows kept while they are open.
#include "app/job_actions.hpp"

#include "service/log.hpp"

namespace twk_app {

JobActions::JobActions(tk::Interpreter& root_, tk::Dialogs& dialogs_, twk_stock::Stock& stock_,
                       SettingsPanel& settings_, const NestingRun& run_, ShownJob job,
                       JobButtons buttons, OpenFolder open_folder_, SendReport send_report_)
    : root(root_),
      dialogs(dialogs_),
      stock(stock_),
      settings(settings_),
      run(run_),
      job_(job),
      buttons_(std::move(buttons)),
      open_folder(std::move(open_folder_)),
      send_report(std::move(send_report_)),
      ui(root_) {}

void JobActions::nested(std::optional<long long> sid, bool improve) {
  if (!improve) booked_ = false;
  result_sid_ = sid;
}

void JobActions::_output_buttons() {
  // A run replaces the result when it ends; what these commands would write or book could be
  // gone by the time their question is answered.
  const std::shared_ptr<twk_core::Result>& result = job_.layout();
  bool ok = !run.busy() && result && !result->sheets.empty();
  for (const tk::Widget& b : {buttons_.dxf, buttons_.pdf})
    b.configure({"-state", ok ? "normal" : "disabled"});
  buttons_.book.configure(
      {"-state", ok && result_sid_ && !booked_ && stock.usable() ? "normal" : "disabled"});
}

void JobActions::_stock_note() {
  if (std::optional<std::string> note = stock.take_note()) {
    twk_service::LOG.warning("stock: %s", note->c_str());
    if (noted) noted(*note);
  }
  // A stock file that cannot be changed offers neither its editor nor booking.
  buttons_.stock.configure({"-state", stock.usable() ? "normal" : "disabled"});
  _output_buttons();
}

std::string JobActions::_dialog_path(const std::string& kind) {
  return "." + kind + std::to_string(++_dialog_count[kind]);
}

void JobActions::_keep_dialog(const tk::Widget& top, std::shared_ptr<void> dialog) {
  std::string path = top.path();
  _dialogs[path] = std::move(dialog);
  // The object goes once its window has gone, but not from inside the binding: the destruction
  // may have started in one of the object's own commands, which is still running.
  auto binding = std::make_shared<tk::Command>();
  *binding = ui.bind(top, "<Destroy>", [this, path, binding](const tk::Event& e) {
    if (e.widget != path) return;  // the widgets inside a toplevel report through it too
    ui.after(0, [this, path] { _dialogs.erase(path); });
    ui.forget(*binding);
  });
}

bool ShownJob::_still_shown(const std::shared_ptr<twk_core::Result>& layout,
                            const std::string& outcome) const {
  if (layout && view.result() == layout) return true;
  std::string text = "The layout changed while the question was open; " + outcome + ".";
  twk_service::LOG.info("%s", text.c_str());
  status.set(text);
  return false;
}

}  // namespace twk_app
