#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tk/word.hpp"

struct Tcl_Interp;

namespace tk {

// The words a registered command was called with, after the command's own name.
class Args {
 public:
  Args(int count, Tcl_Obj* const* objs) : count_(count), objs_(objs) {}

  std::size_t size() const { return static_cast<std::size_t>(count_); }
  Word word(std::size_t i) const;
  std::string text(std::size_t i) const;
  // Throws TclError when the word is not a whole number or not a number.
  long long integer(std::size_t i) const;
  double number(std::size_t i) const;

  // The value the command returns to Tcl (an empty text unless set).
  void set_result(Word value) const { result_ = std::move(value); }
  const Word& result() const { return result_; }

 private:
  int count_;
  Tcl_Obj* const* objs_;
  mutable Word result_{""};
};

// What Tk tells a binding about its event, read from the binding's %-fields. A field the event
// does not carry reads as 0 or as an empty text.
struct Event {
  std::vector<std::string> words;  // the fixed words the binding was made with
  std::string widget;              // %W
  int x = 0, y = 0;                // %x %y: pointer position in the widget
  int x_root = 0, y_root = 0;      // %X %Y: pointer position on the screen
  int delta = 0;                   // %D: mouse wheel
  std::string keysym;              // %K
  std::string chars;               // %A: the text a key press types
  unsigned state = 0;              // %s: modifier bits, Shift = 1, Control = 4
  int width = 0, height = 0;       // %w %h: new size of a <Configure>
  int button = 0;                  // %b
};

// A Tcl command that runs C++ code. Its name is the word to give as a -command option, a
// -postcommand or a window manager protocol.
struct Command {
  std::string name;
  operator Word() const { return Word(name); }
};

using TimerId = std::uint64_t;

namespace detail {
struct PostChannel;
}

// A copyable, thread-safe handle through which other threads hand work to the UI thread.
class Poster {
 public:
  Poster() = default;
  // Queues `fn` to run on the UI thread, guarded like every callback. Returns false, and drops
  // `fn`, when the interpreter no longer exists.
  bool post(std::function<void()> fn) const;

 private:
  friend class Interpreter;
  explicit Poster(std::shared_ptr<detail::PostChannel> channel) : channel_(std::move(channel)) {}
  std::shared_ptr<detail::PostChannel> channel_;
};

// One Tcl interpreter with Tk, owned by the thread that made it (the UI thread); every other
// thread reaches it only through a Poster. Commands are passed as lists of words, one Tcl value
// per word, so names, paths and messages never get parsed as script text.
//
// C++ code called back from Tcl (commands, bindings, timers, posted work) runs inside a guard:
// an exception it throws goes to the error handler, and the event loop goes on.
class Interpreter {
 public:
  Interpreter();
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Loads Tk and creates the root window "."; `app_name` names the program to the window
  // system. Throws TclError when there is no display. Also closes the doors a desktop program
  // does not want open: other X clients cannot `send` scripts here, the Tcl `exit` command only
  // destroys the root window (so the program's own shutdown runs), and errors of Tcl code run
  // by the event loop reach the error handler.
  void load_tk(std::string_view app_name = {});
  bool has_tk() const { return tk_loaded_; }
  // Tk is loaded and the root window has not been destroyed, nor is it being destroyed.
  bool root_exists() const;

  // Runs one command given as its words and returns the result. Throws TclError with the
  // interpreter's message when the command fails.
  std::string call(std::initializer_list<Word> words) { return call_word(words).text(); }
  std::string call(const Words& words) { return call_word(words).text(); }
  Word call_word(const Words& words);
  std::vector<std::string> call_list(const Words& words) { return split_list(call_word(words)); }
  long long call_int(const Words& words);

  // Registers a new command that runs `fn`. It lives until forget() or the interpreter's end.
  Command command(std::function<void()> fn);
  Command command(std::function<void(const Args&)> fn);
  // A command for bindings: made into a script by binding(), it hands `fn` the event.
  Command event_command(std::function<void(const Event&)> fn);
  // The script of a binding that calls `cmd` with the fixed words and then the event's fields.
  // It holds nothing but the command's name, the words as list elements and %-fields, which Tk
  // substitutes as list elements too.
  static Word binding(const Command& cmd, const Words& fixed = {});
  // `bind target sequence`: runs `fn` for every such event on the widget, class or tag.
  Command bind(const Word& target, std::string_view sequence, std::function<void(const Event&)> fn);
  // Removes a command. A command may forget itself while it runs.
  void forget(const Command& cmd);

  // Runs `fn` once after `ms` milliseconds, unless cancelled first.
  TimerId after(int ms, std::function<void()> fn);
  // Cancels a timer that has not fired; unknown and fired timers are ignored.
  void cancel(TimerId id);

  // Receives every failure of a guarded callback. Returns the handler it replaces. Without a
  // handler failures are written to standard error.
  using ErrorHandler = std::function<void(std::exception_ptr)>;
  ErrorHandler set_error_handler(ErrorHandler handler);
  // Hands a failure to the error handler; a failure of the handler itself is written to
  // standard error.
  void report(std::exception_ptr failure) noexcept;
  // Runs `fn` inside the guard.
  void guarded(const std::function<void()>& fn) noexcept;

  Poster poster() const { return Poster(channel_); }

  // Handles one event, waiting for one when `wait` is set. Returns whether an event was handled.
  bool do_one_event(bool wait = true);
  // Handles events until the root window has been destroyed.
  void main_loop();

  Tcl_Interp* raw() const { return interp_; }

 private:
  struct CommandRecord;
  struct TimerRecord;
  static int run_command(void* data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static void drop_command(void* data);
  static void fire_timer(void* data);
  void check_thread() const;
  std::string next_name(std::string_view kind);

  Tcl_Interp* interp_ = nullptr;
  bool tk_loaded_ = false;
  std::thread::id owner_;
  std::uint64_t counter_ = 0;
  ErrorHandler on_error_;
  std::map<TimerId, std::unique_ptr<TimerRecord>> timers_;
  std::shared_ptr<detail::PostChannel> channel_;
};

}  // namespace tk
