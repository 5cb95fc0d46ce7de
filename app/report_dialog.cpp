// The problem-report dialog: a few words from the user, an optional e-mail address and, unless
// unticked, the drawings opened in the window go to the support server with the program log.
// The report is posted on a thread of its own, so the window stays usable for as long as the
// server takes; the outcome comes back to the UI thread.
#include <system_error>

#include "app/constants.hpp"
#include "app/failure.hpp"
#include "app/job_actions.hpp"
#include "app/job_dialog.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "service/log.hpp"
#include "service/report.hpp"

namespace twk_app {

namespace {

class ReportDialog : public DialogWindow, public std::enable_shared_from_this<ReportDialog> {
 public:
  // `drawings` are the paths of the drawings opened in the window; those that are files when
  // the dialog opens may go with the report.
  ReportDialog(tk::Interpreter& root, tk::Dialogs& dialogs, const std::string& path,
               std::vector<std::string> drawings, SendReport sender, OpenFolder open_folder)
      : DialogWindow(root, dialogs, path, "Report a problem", "560x470"),
        drawings(std::move(drawings)),
        sender(std::move(sender)),
        open_folder(std::move(open_folder)) {}

  void build();

 private:
  void attach_box(const tk::Widget& frame);
  void button_row(const tk::Widget& frame);
  void send();
  void done(bool ok, const std::string& message);

  const std::vector<std::string> drawings;
  const SendReport sender;
  const OpenFolder open_folder;
  tk::Widget text, send_button;
  tk::StringVar email;
  tk::BoolVar attach;
  std::vector<std::string> attachable;  // fixed when the dialog opens
};

void ReportDialog::build() {
  email = tk::StringVar(root, "report_email");
  attach = tk::BoolVar(root, "report_attach");
  tk::Widget frame = make("ttk::frame", top.child("f"), {"-padding", 14});
  frame.pack({"-fill", "both", "-expand", 1});
  make("ttk::label", frame.child("what"), {"-text", "What went wrong? What did you expect?"})
      .pack({"-anchor", "w"});
  // The box takes the window's width; it asks for none of its own (-width 1), so the window
  // keeps its size instead of growing to 80 characters.
  text = make("text", frame.child("text"),
              {"-height", 9, "-width", 1, "-wrap", "word", "-font", tk::list({"Segoe UI", 10})});
  text.pack({"-fill", "both", "-expand", 1, "-pady", tk::list({2, 8})});
  make("ttk::label", frame.child("mail"), {"-text", "Your e-mail (so we can answer, optional):"})
      .pack({"-anchor", "w"});
  make("ttk::entry", frame.child("email"), {"-textvariable", email})
      .pack({"-fill", "x", "-pady", tk::list({2, 8})});
  attach_box(frame);
  make("ttk::label", frame.child("note"),
       {"-text",
        "The program log is sent as well: what you opened and pressed, settings and errors. It "
        "goes only to the Tarnwick team.",
        "-foreground", "#777", "-wraplength", 520, "-justify", "left"})
      .pack({"-anchor", "w", "-pady", tk::list({6, 0})});
  button_row(frame);
  root.call({"focus", text});
  fit_contents();
}

void ReportDialog::attach_box(const tk::Widget& frame) {
  for (const std::string& path : drawings) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) attachable.push_back(path);
  }
  attach.set(!attachable.empty());
  double mb = static_cast<double>(twk_service::files_size(attachable)) / 1024 / 1024;
  std::string label = attachable.empty()
                          ? std::string("Attach the drawings I opened (none open)")
                          : common::strprintf("Attach the drawings I opened (%zu file(s), %.1f MB)",
                                              attachable.size(), mb);
  make("ttk::checkbutton", frame.child("attach"),
       {"-text", label, "-variable", attach, "-state", attachable.empty() ? "disabled" : "normal"})
      .pack({"-anchor", "w"});
}

void ReportDialog::button_row(const tk::Widget& frame) {
  tk::Widget row = make("ttk::frame", frame.child("buttons"));
  row.pack({"-fill", "x", "-pady", tk::list({10, 0})});
  send_button = button(row.child("send"), "Send", [this] { send(); });
  send_button.pack({"-side", "right"});
  button(row.child("cancel"), "Cancel", [this] {
    root.call({"destroy", top});
  }).pack({"-side", "right", "-padx", 6});
  button(row.child("log"), "Open log folder", [this] {
    open_folder(twk_service::DIR());
  }).pack({"-side", "left"});
}

void ReportDialog::send() {
  std::string description(common::strip_unicode(text.call({"get", "1.0", "end-1c"})));
  if (description.empty()) {
    info("Please describe the problem in a few words.");
    return;
  }
  twk_service::ProblemReport body = twk_service::build_report(
      VERSION, description, email.get(), attach.get() ? attachable : std::vector<std::string>{});
  send_button.configure({"-state", "disabled", "-text", "Sending\u2026"});

  // The sender thread gets copies of all it needs and hands back only the outcome. It holds
  // the dialog weakly: a dialog closed meanwhile is gone, and its outcome is dropped.
  std::weak_ptr<ReportDialog> dialog = weak_from_this();
  twk_service::start_thread([sender = sender, body = std::move(body), poster = root.poster(),
                             dialog] {
    twk_service::Outcome outcome;
    try {
      outcome = sender(body);
    } catch (...) {
      outcome = twk_service::not_sent(message_of(std::current_exception()));
    }
    poster.post([dialog, outcome] {
      if (std::shared_ptr<ReportDialog> d = dialog.lock()) d->done(outcome.ok, outcome.message);
    });
  }).detach();
}

void ReportDialog::done(bool ok, const std::string& message) {
  if (!top.exists()) return;
  if (ok) {
    info(message);
    // The box waits for the user, who may have closed the dialog meanwhile.
    if (top.exists()) root.call({"destroy", top});
    return;
  }
  send_button.configure({"-state", "normal", "-text", "Send"});
  error(message);
}

}  // namespace

void JobActions::report_dialog() {
  std::vector<std::string> drawings;
  for (const auto& [path, record] : job_.parts.files())
    drawings.push_back(path);
  auto dialog = std::make_shared<ReportDialog>(root, dialogs, _dialog_path("report"),
                                               std::move(drawings), send_report, open_folder);
  _keep_dialog(dialog->top, dialog);
  dialog->build();
}

}  // namespace twk_app
