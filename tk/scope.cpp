#include "tk/scope.hpp"

namespace tk {

Scope::~Scope() {
  for (TimerId id : timers_)
    tcl.cancel(id);
  for (const std::string& name : commands_)
    tcl.forget(Command{name});
  if (previous_handler_) tcl.set_error_handler(std::move(*previous_handler_));
}

Command Scope::keep(Command cmd) {
  commands_.insert(cmd.name);
  return cmd;
}

void Scope::forget(const Command& cmd) {
  commands_.erase(cmd.name);
  tcl.forget(cmd);
}

TimerId Scope::after(int ms, std::function<void()> fn) {
  // The timer's id is known only once it is armed; the slot lets the timer strike itself off.
  auto slot = std::make_shared<TimerId>(0);
  TimerId id = tcl.after(ms, [this, slot, fn = std::move(fn)] {
    timers_.erase(*slot);
    fn();
  });
  *slot = id;
  timers_.insert(id);
  return id;
}

void Scope::cancel(TimerId id) {
  timers_.erase(id);
  tcl.cancel(id);
}

void Scope::set_error_handler(Interpreter::ErrorHandler handler) {
  Interpreter::ErrorHandler previous = tcl.set_error_handler(std::move(handler));
  if (!previous_handler_) previous_handler_ = std::move(previous);
}

}  // namespace tk
