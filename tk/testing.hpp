#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tk/dialogs.hpp"
#include "tk/interp.hpp"
#include "tk/widget.hpp"

// Driving a Tk window the way a user does, for tests under a private X server (Xvfb) and for the
// README's screenshot.
namespace tk::testing {

// Feeds a window real Tk events and reads what it shows.
class Driver {
 public:
  explicit Driver(Interpreter& tcl) : tcl_(tcl) {}

  // Handles every pending event, idle redraws and window-system round trips included.
  void pump();
  // Keeps handling events for `ms` milliseconds, so that timers come due.
  void pump_for(int ms);
  // Handles events until `done` holds or `ms` milliseconds have passed; returns done().
  bool pump_until(const std::function<bool()>& done, int ms = 5000);

  // The pointer enters the widget and `button` goes down and up at (x, y) in it, by default at
  // its centre.
  void click(const Widget& w, int x = -1, int y = -1, int button = 1);
  // Two clicks in a row at the same place, which Tk reads as a double click.
  void double_click(const Widget& w, int x, int y, int button = 1);
  // Gives `w` the keyboard focus, as a click into it would.
  void focus(const Widget& w);
  // Presses and releases one key with the focus in `w`; `state` holds modifier bits (Shift 1,
  // Control 4).
  void key(const Widget& w, std::string_view keysym, unsigned state = 0);
  // Tk takes a key press from its key code, so a keysym that no key of the server's keyboard
  // carries (a test server has no Cyrillic letters) would arrive as "??": such a keysym, with
  // its other case, is put on a free key code first.
  void ensure_key(std::string_view keysym);
  // Types printable ASCII text into `w`, one key per character.
  void type(const Widget& w, std::string_view text);
  // The window manager's close request (WM_DELETE_WINDOW) sent to a toplevel through the X
  // server, as a click on the title bar's close button sends it.
  void request_close(const Widget& toplevel);

  std::string text(const Widget& w) const { return w.cget("-text"); }
  // Whether the widget takes input: not in the disabled state.
  bool enabled(const Widget& w) const;
  // The item ids of a tree view's top level, in order.
  std::vector<std::string> tree_ids(const Widget& tree) const;
  std::vector<std::string> tree_values(const Widget& tree, const std::string& id) const;
  std::vector<std::string> tree_selection(const Widget& tree) const;
  // The whole text of a text widget, without the final line break Tk keeps.
  std::string text_content(const Widget& text) const;

 private:
  Interpreter& tcl_;
};

// One dialog the program asked for.
struct Asked {
  std::string kind;  // "message", "open" or "save"
  MessageBox box;
  FileDialog dialog;
};

// Dialogs that answer from a script instead of asking anyone, and record what was asked.
class DialogRecorder : public Dialogs {
 public:
  // The button the next message box answers with. Unscripted boxes answer with their first
  // button ("ok", "yes", ...).
  void answer(std::string button) { buttons_.push_back(std::move(button)); }
  // The files the next open dialog returns; unscripted open dialogs are cancelled.
  void choose_files(std::vector<std::string> paths) { opened_.push_back(std::move(paths)); }
  // The file the next save dialog returns; unscripted save dialogs are cancelled.
  void choose_file(std::string path) { saved_.push_back(std::move(path)); }
  // Keeps the next dialog of any kind open while `meanwhile` runs, and only then answers it as
  // scripted. A real dialog waits for the user in an event loop of its own, where timers fire
  // and a nesting run can end; `meanwhile` does what the test lets happen there.
  void while_open(std::function<void()> meanwhile) { meanwhile_.push_back(std::move(meanwhile)); }

  std::string message(const MessageBox& box) override;
  std::vector<std::string> open_files(const FileDialog& dialog) override;
  std::string save_file(const FileDialog& dialog) override;

  // The texts of the message boxes shown, in order.
  std::vector<std::string> messages() const;

  std::vector<Asked> asked;

 private:
  std::deque<std::string> buttons_;
  std::deque<std::vector<std::string>> opened_;
  std::deque<std::string> saved_;
  std::deque<std::function<void()>> meanwhile_;

  // Records the dialog and runs what the test lets happen while it is open.
  void open(Asked asked_for);
};

// Writes a PNG of a toplevel window as the X server shows it: `xwd` dumps the window and
// ImageMagick's `convert` turns the dump into PNG. Throws std::runtime_error when a tool fails.
void screenshot(const Widget& toplevel, const std::filesystem::path& png);

}  // namespace tk::testing
