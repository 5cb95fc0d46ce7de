#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "tk/interp.hpp"

namespace tk {

// The commands, bindings, timers and error handler that one owner (the main window, a dialog)
// gives the interpreter. When the owner goes, its Scope removes the commands still registered,
// cancels the timers still pending and puts the previous error handler back, so nothing can call
// into an owner that no longer exists. Declare it as the owner's last member, so that it goes
// first.
class Scope {
 public:
  explicit Scope(Interpreter& tcl) : tcl(tcl) {}
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  Command command(std::function<void()> fn) { return keep(tcl.command(std::move(fn))); }
  Command command(std::function<void(const Args&)> fn) { return keep(tcl.command(std::move(fn))); }
  Command event_command(std::function<void(const Event&)> fn) {
    return keep(tcl.event_command(std::move(fn)));
  }
  Command bind(const Word& target, std::string_view sequence,
               std::function<void(const Event&)> fn) {
    return keep(tcl.bind(target, sequence, std::move(fn)));
  }
  void forget(const Command& cmd);

  TimerId after(int ms, std::function<void()> fn);
  void cancel(TimerId id);

  void set_error_handler(Interpreter::ErrorHandler handler);

  Interpreter& tcl;

 private:
  Command keep(Command cmd);

  std::set<std::string> commands_;
  std::set<TimerId> timers_;
  std::optional<Interpreter::ErrorHandler> previous_handler_;
};

}  // namespace tk
