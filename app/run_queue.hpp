#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>

#include "engine/records.hpp"

namespace twk_app {

// One message of a nesting run to the UI thread: "progress" with a text, "done" with the
// result, "error" with the failure's message; `generation` is the run generation it belongs to.
struct RunMessage {
  std::string kind;
  std::variant<std::string, twk_core::Result> value;
  int generation = 0;
};

// The hand-over from the nesting worker to the UI thread: the worker only puts, the UI thread
// only takes, without waiting.
class RunQueue {
 public:
  void put(RunMessage message) {
    std::lock_guard lock(mutex_);
    items_.push_back(std::move(message));
  }
  std::optional<RunMessage> try_take() {
    std::lock_guard lock(mutex_);
    if (items_.empty()) return std::nullopt;
    RunMessage m = std::move(items_.front());
    items_.pop_front();
    return m;
  }

 private:
  std::mutex mutex_;
  std::deque<RunMessage> items_;
};

// The thread of one nesting run. Its body gets a stop token and should give up soon once a stop
// is requested; whoever ends the program waits for that only a bounded time (wait_for), so a
// run never holds the program open.
class Worker {
 public:
  Worker() = default;
  // Requests a stop and joins.
  ~Worker() = default;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // Starts `body` on a new thread, after the previous body (if any) has ended.
  void start(std::function<void(std::stop_token)> body);
  void request_stop() { thread_.request_stop(); }
  // Waits until the body has returned or `limit` has passed; true when it has returned (or
  // none was started).
  bool wait_for(std::chrono::milliseconds limit);
  bool running() const;

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = true;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
  std::jthread thread_;
};

}  // namespace twk_app
