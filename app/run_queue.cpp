/*
 * Runs one body at a time on a thread of its own and records its end in a State shared with that
 * thread; start() makes a new one for each run, and wait_for() and running() read it under its
 * mutex.
 */
#include "app/run_queue.hpp"

#include "service/log.hpp"

namespace twk_app {

void Worker::start(std::function<void(std::stop_token)> body) {
  // Blocks until the previous body returns; no stop is requested here.
  if (thread_.joinable()) thread_.join();
  auto state = std::make_shared<State>();
  state->done = false;
  state_ = state;
  thread_ = std::jthread([state, body = std::move(body)](std::stop_token stop) {
    // An exception leaving the body is logged and ends this thread alone.
    twk_service::guarded([&] { body(stop); })();
    std::lock_guard lock(state->mutex);
    state->done = true;
    state->cv.notify_all();
  });
}

bool Worker::wait_for(std::chrono::milliseconds limit) {
  std::shared_ptr<State> state = state_;
  std::unique_lock lock(state->mutex);
  return state->cv.wait_for(lock, limit, [&] { return state->done; });
}

bool Worker::running() const {
  std::lock_guard lock(state_->mutex);
  return !state_->done;
}

}  // namespace twk_app
