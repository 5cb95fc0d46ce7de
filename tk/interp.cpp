#include "tk/interp.hpp"

#include <tcl.h>
#include <tk.h>

#include <charconv>
#include <cstdio>
#include <mutex>

namespace tk {

namespace detail {

// What a Poster shares with its interpreter: whether it still takes work, and where to send it.
struct PostChannel {
  std::mutex mutex;
  bool open = true;
  Tcl_ThreadId thread = nullptr;
  Interpreter* owner = nullptr;
};

}  // namespace detail

namespace {

// The %-fields every binding script passes, in the order Event lists them.
constexpr const char* EVENT_FIELDS[] = {"%W", "%x", "%y", "%X", "%Y", "%D",
                                        "%K", "%A", "%s", "%w", "%h", "%b"};
constexpr std::size_t EVENT_FIELD_COUNT = std::size(EVENT_FIELDS);

std::string result_text(Tcl_Interp* interp) {
  return Tcl_GetStringResult(interp);
}

// Fields an event does not carry come as "??"; they read as 0.
int field_int(const std::string& text) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

Event parse_event(const Args& args) {
  Event e;
  std::size_t fixed = args.size() >= EVENT_FIELD_COUNT ? args.size() - EVENT_FIELD_COUNT : 0;
  for (std::size_t i = 0; i < fixed; ++i)
    e.words.push_back(args.text(i));
  std::vector<std::string> f;
  for (std::size_t i = fixed; i < args.size(); ++i)
    f.push_back(args.text(i));
  f.resize(EVENT_FIELD_COUNT);
  e.widget = f[0];
  e.x = field_int(f[1]);
  e.y = field_int(f[2]);
  e.x_root = field_int(f[3]);
  e.y_root = field_int(f[4]);
  e.delta = field_int(f[5]);
  e.keysym = f[6] == "??" ? "" : f[6];
  e.chars = f[7] == "??" ? "" : f[7];
  e.state = static_cast<unsigned>(field_int(f[8]));
  e.width = field_int(f[9]);
  e.height = field_int(f[10]);
  e.button = field_int(f[11]);
  return e;
}

// A piece of work handed over by another thread, queued as a Tcl event for the UI thread.
struct Posted {
  std::shared_ptr<detail::PostChannel> channel;
  std::function<void()> fn;
};

struct PostedEvent {
  Tcl_Event header;  // must come first: Tcl sees only this part
  Posted* job;
};

int run_posted(Tcl_Event* event, int) {
  std::unique_ptr<Posted> job(reinterpret_cast<PostedEvent*>(event)->job);
  Interpreter* owner = nullptr;
  {
    std::lock_guard lock(job->channel->mutex);
    if (job->channel->open) owner = job->channel->owner;
  }
  if (owner) owner->guarded(job->fn);
  return 1;  // Tcl frees the event itself
}

// Drops the work still queued for a channel that closes.
int drop_posted(Tcl_Event* event, void* channel) {
  if (event->proc != run_posted) return 0;
  auto* posted = reinterpret_cast<PostedEvent*>(event);
  if (posted->job->channel.get() != channel) return 0;
  delete posted->job;
  return 1;
}

int exit_command(void* data, Tcl_Interp*, int, Tcl_Obj* const[]) {
  auto* tcl = static_cast<Interpreter*>(data);
  if (tcl->root_exists()) {
    try {
      tcl->call({"destroy", "."});
    } catch (const TclError&) {
    }
  }
  return TCL_OK;
}

}  // namespace

Word Args::word(std::size_t i) const {
  if (i >= size()) throw TclError("missing argument " + std::to_string(i + 1));
  return Word(objs_[i]);
}

std::string Args::text(std::size_t i) const {
  return word(i).text();
}

long long Args::integer(std::size_t i) const {
  Tcl_WideInt value = 0;
  if (Tcl_GetWideIntFromObj(nullptr, word(i).obj(), &value) != TCL_OK)
    throw TclError("expected a whole number but got \"" + text(i) + "\"");
  return value;
}

double Args::number(std::size_t i) const {
  double value = 0;
  if (Tcl_GetDoubleFromObj(nullptr, word(i).obj(), &value) != TCL_OK)
    throw TclError("expected a number but got \"" + text(i) + "\"");
  return value;
}

bool Poster::post(std::function<void()> fn) const {
  if (!channel_) return false;
  std::lock_guard lock(channel_->mutex);
  if (!channel_->open) return false;
  auto* event = reinterpret_cast<PostedEvent*>(Tcl_Alloc(sizeof(PostedEvent)));
  event->header.proc = run_posted;
  event->header.nextPtr = nullptr;
  event->job = new Posted{channel_, std::move(fn)};
  Tcl_ThreadQueueEvent(channel_->thread, &event->header, TCL_QUEUE_TAIL);
  Tcl_ThreadAlert(channel_->thread);
  return true;
}

struct Interpreter::CommandRecord {
  Interpreter* owner;
  // Shared so that a command that forgets itself keeps its code alive until it returns.
  std::shared_ptr<const std::function<void(const Args&)>> fn;
};

struct Interpreter::TimerRecord {
  Interpreter* owner;
  TimerId id;
  Tcl_TimerToken token = nullptr;
  std::function<void()> fn;
};

Interpreter::Interpreter() : owner_(std::this_thread::get_id()) {
  detail::start_tcl();
  interp_ = Tcl_CreateInterp();
  if (Tcl_Init(interp_) != TCL_OK) {
    std::string message = result_text(interp_);
    Tcl_DeleteInterp(interp_);
    interp_ = nullptr;
    throw TclError(message);
  }
  Tcl_CreateNamespace(interp_, "::twk", nullptr, nullptr);
  channel_ = std::make_shared<detail::PostChannel>();
  channel_->thread = Tcl_GetCurrentThread();
  channel_->owner = this;
}

Interpreter::~Interpreter() {
  {
    std::lock_guard lock(channel_->mutex);
    channel_->open = false;
  }
  Tcl_DeleteEvents(drop_posted, channel_.get());
  for (auto& [id, timer] : timers_)
    Tcl_DeleteTimerHandler(timer->token);
  timers_.clear();
  if (root_exists()) {
    // Tear the widget tree down while the interpreter is still whole.
    try {
      call({"destroy", "."});
    } catch (const TclError&) {
    }
  }
  Tcl_DeleteInterp(interp_);
}

void Interpreter::check_thread() const {
  if (std::this_thread::get_id() != owner_)
    throw std::logic_error("the Tcl interpreter was used outside the UI thread");
}

void Interpreter::load_tk(std::string_view app_name) {
  check_thread();
  if (tk_loaded_) return;
  if (!app_name.empty())
    Tcl_SetVar2Ex(interp_, "argv0", nullptr, Word(app_name).obj(), TCL_GLOBAL_ONLY);
  // Tk reads its options from argv; it gets none.
  Tcl_SetVar2Ex(interp_, "argv", nullptr, Tcl_NewListObj(0, nullptr), TCL_GLOBAL_ONLY);
  Tcl_SetVar2Ex(interp_, "argc", nullptr, Tcl_NewIntObj(0), TCL_GLOBAL_ONLY);
  if (Tk_Init(interp_) != TCL_OK) throw TclError(result_text(interp_));
  tk_loaded_ = true;
  // Any client of the X server could otherwise run scripts here; without the command Tk also
  // stops answering incoming sends.
  call({"rename", "send", ""});
  Tcl_CreateObjCommand(interp_, "exit", exit_command, this, nullptr);
  Command bgerror = command([this](const Args& args) {
    report(std::make_exception_ptr(TclError(args.size() > 0 ? args.text(0) : "Tcl error")));
  });
  call({"interp", "bgerror", "", bgerror});
}

bool Interpreter::root_exists() const {
  if (!tk_loaded_) return false;
  if (Tk_MainWindow(interp_) == nullptr) {
    Tcl_ResetResult(interp_);
    return false;
  }
  // While "." is being destroyed it is still found, but no longer counts as existing.
  Tcl_Obj* words[] = {Tcl_NewStringObj("winfo", -1), Tcl_NewStringObj("exists", -1),
                      Tcl_NewStringObj(".", -1)};
  for (Tcl_Obj* w : words)
    Tcl_IncrRefCount(w);
  int rc = Tcl_EvalObjv(interp_, 3, words, TCL_EVAL_GLOBAL);
  for (Tcl_Obj* w : words)
    Tcl_DecrRefCount(w);
  int alive = 0;
  bool ok =
      rc == TCL_OK && Tcl_GetBooleanFromObj(nullptr, Tcl_GetObjResult(interp_), &alive) == TCL_OK;
  Tcl_ResetResult(interp_);
  return ok && alive;
}

Word Interpreter::call_word(const Words& words) {
  check_thread();
  std::vector<Tcl_Obj*> objs;
  objs.reserve(words.size());
  for (const Word& w : words)
    objs.push_back(w.obj());
  int rc = Tcl_EvalObjv(interp_, static_cast<int>(objs.size()), objs.data(), TCL_EVAL_GLOBAL);
  Word result(Tcl_GetObjResult(interp_));
  if (rc != TCL_OK) throw TclError(result.text());
  return result;
}

long long Interpreter::call_int(const Words& words) {
  Word result = call_word(words);
  Tcl_WideInt value = 0;
  if (Tcl_GetWideIntFromObj(nullptr, result.obj(), &value) != TCL_OK)
    throw TclError("expected a whole number but got \"" + result.text() + "\"");
  return value;
}

std::string Interpreter::next_name(std::string_view kind) {
  return "::twk::" + std::string(kind) + std::to_string(++counter_);
}

int Interpreter::run_command(void* data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* record = static_cast<CommandRecord*>(data);
  auto fn = record->fn;  // survives a forget() from inside fn
  Interpreter* owner = record->owner;
  Args args(objc - 1, objv + 1);
  Tcl_ResetResult(interp);
  owner->guarded([&] { (*fn)(args); });
  Tcl_SetObjResult(interp, args.result().obj());
  return TCL_OK;
}

void Interpreter::drop_command(void* data) {
  delete static_cast<CommandRecord*>(data);
}

Command Interpreter::command(std::function<void(const Args&)> fn) {
  check_thread();
  Command cmd{next_name("cmd")};
  auto* record = new CommandRecord{
      this, std::make_shared<const std::function<void(const Args&)>>(std::move(fn))};
  Tcl_CreateObjCommand(interp_, cmd.name.c_str(), run_command, record, drop_command);
  return cmd;
}

Command Interpreter::command(std::function<void()> fn) {
  return command([fn = std::move(fn)](const Args&) { fn(); });
}

Command Interpreter::event_command(std::function<void(const Event&)> fn) {
  return command([fn = std::move(fn)](const Args& args) { fn(parse_event(args)); });
}

Word Interpreter::binding(const Command& cmd, const Words& fixed) {
  Words words{cmd};
  words.insert(words.end(), fixed.begin(), fixed.end());
  // A list's text is a script of exactly those words. Tk substitutes every %-sequence of the
  // script, so the fixed words keep a "%" of theirs only as "%%".
  std::string script;
  for (char c : list(words).text())
    script += c == '%' ? std::string("%%") : std::string(1, c);
  // The fields are replaced by their values quoted as list elements, so a value cannot add
  // words or run commands.
  for (const char* field : EVENT_FIELDS)
    script += std::string(" ") + field;
  return Word(script);
}

Command Interpreter::bind(const Word& target, std::string_view sequence,
                          std::function<void(const Event&)> fn) {
  Command cmd = event_command(std::move(fn));
  call({"bind", target, sequence, binding(cmd)});
  return cmd;
}

void Interpreter::forget(const Command& cmd) {
  check_thread();
  Tcl_DeleteCommand(interp_, cmd.name.c_str());
}

void Interpreter::fire_timer(void* data) {
  auto* record = static_cast<TimerRecord*>(data);
  Interpreter* owner = record->owner;
  auto it = owner->timers_.find(record->id);
  std::function<void()> fn = std::move(it->second->fn);
  owner->timers_.erase(it);
  owner->guarded(fn);
}

TimerId Interpreter::after(int ms, std::function<void()> fn) {
  check_thread();
  TimerId id = ++counter_;
  auto record = std::make_unique<TimerRecord>(TimerRecord{this, id, nullptr, std::move(fn)});
  record->token = Tcl_CreateTimerHandler(ms < 0 ? 0 : ms, fire_timer, record.get());
  timers_.emplace(id, std::move(record));
  return id;
}

void Interpreter::cancel(TimerId id) {
  check_thread();
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  Tcl_DeleteTimerHandler(it->second->token);
  timers_.erase(it);
}

Interpreter::ErrorHandler Interpreter::set_error_handler(ErrorHandler handler) {
  std::swap(on_error_, handler);
  return handler;
}

void Interpreter::report(std::exception_ptr failure) noexcept {
  try {
    ErrorHandler handler = on_error_;  // the handler may replace itself
    if (handler) {
      handler(failure);
      return;
    }
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window callback failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "window callback failed\n");
  }
}

void Interpreter::guarded(const std::function<void()>& fn) noexcept {
  try {
    fn();
  } catch (...) {
    report(std::current_exception());
  }
}

bool Interpreter::do_one_event(bool wait) {
  check_thread();
  return Tcl_DoOneEvent(wait ? TCL_ALL_EVENTS : TCL_ALL_EVENTS | TCL_DONT_WAIT) != 0;
}

void Interpreter::main_loop() {
  while (root_exists())
    do_one_event(true);
}

}  // namespace tk
