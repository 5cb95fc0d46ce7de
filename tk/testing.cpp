/*
 * Input is generated as Tk events aimed at a widget, and the event queue is drained before each
 * call returns, so a test sees the state its handlers left. key() relies on ensure_key() and
 * focus(), and type() sends its characters through key(); request_close() instead sends a message
 * through the X server. The recorder answers each kind of dialog from a first-in, first-out queue
 * of its own, while the callbacks that run during a dialog share one queue. screenshot() hands the
 * window's id to outside programs.
 */
#include "tk/testing.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tcl.h>
#include <tk.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <thread>

// Handed to the tools started below, so they inherit DISPLAY and reach the same X server.
extern char** environ;

namespace tk::testing {

namespace {

// Key names for the punctuation `type` can send; letters, digits and these are enough for the
// numbers and names tests type.
const std::map<char, std::string>& punctuation() {
  static const std::map<char, std::string> names{
      {' ', "space"},        {'.', "period"},     {',', "comma"},      {'-', "minus"},
      {'+', "plus"},         {'_', "underscore"}, {'$', "dollar"},     {'[', "bracketleft"},
      {']', "bracketright"}, {'{', "braceleft"},  {'}', "braceright"}, {';', "semicolon"},
      {':', "colon"},        {'/', "slash"},      {'\\', "backslash"}, {'"', "quotedbl"},
      {'\'', "apostrophe"},  {'#', "numbersign"}, {'%', "percent"},    {'*', "asterisk"},
  };
  return names;
}

// Runs a program with an argument vector (no shell) and waits for it.
void run(const std::vector<std::string>& argv) {
  // These pointers borrow the strings in `argv`, which stay alive until the child has ended.
  // `argv` must hold at least the program name, as args[0] is what is looked up on PATH, and the
  // array must end in a null pointer.
  std::vector<char*> args;
  for (const std::string& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0)
    throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  // Exit status 0 is the one success; a child ended by a signal fails WIFEXITED and throws as
  // well.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    throw std::runtime_error(argv[0] + " failed");
}

}  // namespace

void Driver::pump() {
  // `update` also waits for the X server to catch up, so sizes and mapping are current.
  tcl_.call({"update"});
  while (tcl_.do_one_event(false)) {
  }
}

void Driver::pump_for(int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // The last sleep can run past the deadline with a timer newly due, and this pump gives it its
  // turn. With `ms` 0 the loop is skipped and this is the only pump.
  pump();
}

bool Driver::pump_until(const std::function<bool()>& done, int ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The condition is tested before the clock, so one that the last pump made true still counts
  // after the deadline. If it holds at the start, no event is handled.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void Driver::click(const Widget& w, int x, int y, int button) {
  pump();
  // The pump above comes first because Tk reports a width of 1 until a widget is laid out. Each
  // negative coordinate is centred on its own axis: in a widget 75 wide, x becomes 37 and a given
  // y is kept.
  if (x < 0) x = static_cast<int>(tcl_.call_int({"winfo", "width", w})) / 2;
  if (y < 0) y = static_cast<int>(tcl_.call_int({"winfo", "height", w})) / 2;
  std::string b = std::to_string(button);
  // Classic Tk buttons note on <Enter> which widget the pointer is in, and a press and release
  // without it would not run their command.
  tcl_.call({"event", "generate", w, "<Enter>", "-x", x, "-y", y});
  tcl_.call({"event", "generate", w, "<ButtonPress-" + b + ">", "-x", x, "-y", y});
  tcl_.call({"event", "generate", w, "<ButtonRelease-" + b + ">", "-x", x, "-y", y});
  pump();
}

// Coordinates go out as given: unlike in click(), a negative one does not mean the centre.
void Driver::double_click(const Widget& w, int x, int y, int button) {
  std::string b = std::to_string(button);
  pump();
  for (int i = 0; i < 2; ++i) {
    tcl_.call({"event", "generate", w, "<ButtonPress-" + b + ">", "-x", x, "-y", y});
    tcl_.call({"event", "generate", w, "<ButtonRelease-" + b + ">", "-x", x, "-y", y});
  }
  pump();
}

void Driver::focus(const Widget& w) {
  // Plain `focus` waits until the application has the X focus; -force claims it at once, which
  // matters when no window manager hands it over.
  tcl_.call({"focus", "-force", w});
  pump();
}

void Driver::ensure_key(std::string_view keysym) {
  Tk_Window main = Tk_MainWindow(tcl_.raw());
  if (!main) throw TclError(Tcl_GetStringResult(tcl_.raw()));
  Display* display = Tk_Display(main);
  KeySym sym = XStringToKeysym(std::string(keysym).c_str());
  // A name X does not know is left alone, and so is a keysym that some key already carries.
  if (sym == NoSymbol || XKeysymToKeycode(display, sym) != 0) return;
  int lo = 0, hi = 0, per = 0;
  XDisplayKeycodes(display, &lo, &hi);
  KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(lo), hi - lo + 1, &per);
  // The map holds `per` keysyms for each code, starting at `lo`: with lo 8 and per 7, the row of
  // code 10 starts at 14. A code is free when its whole row is NoSymbol; if none is free, the map
  // stays unchanged.
  for (int code = hi; code >= lo; --code) {
    const KeySym* row = map + static_cast<std::ptrdiff_t>(code - lo) * per;
    if (std::any_of(row, row + per, [](KeySym k) { return k != NoSymbol; })) continue;
    // Both cases on one key, as a keyboard has them: Shift picks the capital.
    KeySym pair[2];
    // The lower case comes first, then the upper; a keysym without case fills both places.
    XConvertCase(sym, &pair[0], &pair[1]);
    XChangeKeyboardMapping(display, code, 2, pair, 1);
    break;
  }
  XFree(map);
  // Tk reads the new map when the server's MappingNotify arrives.
  XSync(display, False);
  pump();
}

void Driver::key(const Widget& w, std::string_view keysym, unsigned state) {
  // Must precede the press, because `event generate` turns the keysym into a key code by the
  // current map.
  ensure_key(keysym);
  focus(w);
  tcl_.call({"event", "generate", w, "<KeyPress>", "-keysym", keysym, "-state", state});
  // The press may have closed the widget (Return in an editor); the release then goes nowhere.
  if (w.exists())
    tcl_.call({"event", "generate", w, "<KeyRelease>", "-keysym", keysym, "-state", state});
  pump();
}

void Driver::type(const Widget& w, std::string_view text) {
  for (char c : text) {
    // Letters and digits are their own keysym names, so 'a' goes out as "a" but '.' as "period".
    // The check is made per character: "ab!" types a and b before it throws.
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    auto it = punctuation().find(c);
    if (!alnum && it == punctuation().end())
      throw std::invalid_argument(std::string("no key for '") + c + "'");
    key(w, alnum ? std::string(1, c) : it->second);
  }
}

void Driver::request_close(const Widget& toplevel) {
  pump();
  Tk_Window main = Tk_MainWindow(tcl_.raw());
  if (!main) throw TclError(Tcl_GetStringResult(tcl_.raw()));
  Display* display = Tk_Display(main);
  // The window manager talks to the toplevel's wrapper, the window it frames.
  Window wrapper = std::strtoul(tcl_.call({"wm", "frame", toplevel}).c_str(), nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = wrapper;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the message to the client that created the
  // window.
  XSendEvent(display, wrapper, False, NoEventMask, &event);
  // Once the server has answered a later request, the message is in Tk's queue.
  XSync(display, False);
  pump();
}

bool Driver::enabled(const Widget& w) const {
  // A classic widget has no `instate` command, so the error selects the second test. A read-only
  // widget counts as enabled either way.
  try {
    return w.call({"instate", "disabled"}) == "0";  // a themed widget
  } catch (const TclError&) {
    return w.cget("-state") != "disabled";  // a classic one
  }
}

std::vector<std::string> Driver::tree_ids(const Widget& tree) const {
  return split_list(Word(tree.call({"children", ""})));
}

std::vector<std::string> Driver::tree_values(const Widget& tree, const std::string& id) const {
  return split_list(Word(tree.call({"item", id, "-values"})));
}

std::vector<std::string> Driver::tree_selection(const Widget& tree) const {
  return split_list(Word(tree.call({"selection"})));
}

std::string Driver::text_content(const Widget& text) const {
  return text.call({"get", "1.0", "end-1c"});
}

void DialogRecorder::open(Asked asked_for) {
  // Recorded before the callback runs, so a dialog opened meanwhile follows this one in `asked`.
  // Answers go the other way round: with "no" and "cancel" queued, a message box nested in another
  // takes "no" and the outer one gets "cancel".
  asked.push_back(std::move(asked_for));
  if (meanwhile_.empty()) return;
  // Taken off first: what runs meanwhile may open dialogs of its own.
  std::function<void()> meanwhile = std::move(meanwhile_.front());
  meanwhile_.pop_front();
  meanwhile();
}

std::string DialogRecorder::message(const MessageBox& box) {
  open({.kind = "message", .box = box});
  // A scripted button is returned as it stands, whether or not the box's type offers it.
  if (!buttons_.empty()) {
    std::string b = std::move(buttons_.front());
    buttons_.pop_front();
    return b;
  }
  if (box.type == "yesno" || box.type == "yesnocancel") return "yes";
  if (box.type == "retrycancel") return "retry";
  if (box.type == "abortretryignore") return "abort";
  return "ok";
}

std::vector<std::string> DialogRecorder::open_files(const FileDialog& dialog) {
  open({.kind = "open", .dialog = dialog});
  if (opened_.empty()) return {};
  std::vector<std::string> paths = std::move(opened_.front());
  opened_.pop_front();
  return paths;
}

std::string DialogRecorder::save_file(const FileDialog& dialog) {
  open({.kind = "save", .dialog = dialog});
  if (saved_.empty()) return "";
  std::string path = std::move(saved_.front());
  saved_.pop_front();
  return path;
}

std::vector<std::string> DialogRecorder::messages() const {
  std::vector<std::string> texts;
  for (const Asked& a : asked)
    if (a.kind == "message") texts.push_back(a.box.message);
  return texts;
}

void screenshot(const Widget& toplevel, const std::filesystem::path& png) {
  Interpreter& tcl = toplevel.tcl();
  tcl.call({"update"});
  std::string id = tcl.call({"wm", "frame", toplevel});
  // The dump lies beside the target, shot.png.xwd for shot.png, and is removed whether `convert`
  // succeeds or throws.
  std::filesystem::path dump = png;
  dump += ".xwd";
  run({"xwd", "-silent", "-id", id, "-out", dump.string()});
  try {
    run({"convert", dump.string(), png.string()});
  } catch (...) {
    std::filesystem::remove(dump);
    throw;
  }
  std::filesystem::remove(dump);
}

}  // namespace tk::testing
