#pragma once

// A small fork-join pool: `run` spreads the tasks 0..count-1 over the pool's helper threads and
// the calling thread, and returns when all are done. The preparation of the items and the
// constructive phase use it; no result depends on the number of threads.
//
// Helpers claim tasks one at a time from a ticket that carries the round number, so a helper
// that wakes late for a round finds nothing left. Between rounds the helpers watch the ticket
// for a short while before they sleep: the constructive phase runs one short round per piece.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace optimizer::detail {

class TaskPool {
 public:
  using Task = std::function<void(std::size_t)>;

  // `threads` counts the calling thread; 1 or less runs every task on the caller.
  explicit TaskPool(int threads) {
    // A thread that cannot be started leaves fewer helpers; the tasks still all run.
    for (int k = 1; k < threads; ++k) {
      try {
        helpers_.emplace_back([this] { serve(); });
      } catch (const std::exception&) {
        break;
      }
    }
  }
  ~TaskPool() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_)
      t.join();
  }
  TaskPool(const TaskPool&) = delete;
  TaskPool& operator=(const TaskPool&) = delete;

  int threads() const { return static_cast<int>(helpers_.size()) + 1; }

  // `alone`: the caller runs every task itself, as for rounds too short to share.
  void run(std::size_t count, const Task& task, bool alone = false) {
    if (helpers_.empty() || count <= 1 || alone) {
      for (std::size_t k = 0; k < count; ++k)
        task(k);
      return;
    }
    std::uint64_t round;
    {
      const std::lock_guard lock(mutex_);
      round = ++round_;
      task_.store(&task);
      count_.store(count);
      error_ = nullptr;
      finished_.store(0);
      ticket_.store(round << 32);
    }
    wake_.notify_all();
    work(round, task, count);
    for (int spin = 0; finished_.load() < count && spin < SPINS; ++spin)
      pause();
    for (std::size_t f = finished_.load(); f < count; f = finished_.load())
      finished_.wait(f);
    const std::lock_guard lock(mutex_);
    task_.store(nullptr);
    if (error_) std::rethrow_exception(error_);
  }

 private:
  // Runs tasks of `round` until none is left to claim.
  void work(std::uint64_t round, const Task& task, std::size_t count) {
    for (;;) {
      std::uint64_t t = ticket_.load();
      if ((t >> 32) != round || (t & 0xffffffffu) >= count) return;
      if (!ticket_.compare_exchange_weak(t, t + 1)) continue;
      try {
        task(static_cast<std::size_t>(t & 0xffffffffu));
      } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!error_) error_ = std::current_exception();
      }
      if (finished_.fetch_add(1) + 1 == count) finished_.notify_all();
    }
  }

  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
  }

  void serve() {
    std::uint64_t seen = 0;
    for (;;) {
      // The round is read before the task, which the caller publishes before the round: a
      // task of a later round fails the claim, as its ticket carries another round.
      std::uint64_t round = ticket_.load() >> 32;
      for (int spin = 0; round == seen && spin < SPINS; ++spin) {
        pause();
        round = ticket_.load() >> 32;
      }
      if (round == seen) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return closing_ || round_ != seen; });
        if (closing_) return;
        round = round_;
      }
      seen = round;
      const Task* task = task_.load();
      if (task) work(round, *task, count_.load());
    }
  }

  // About a tenth of a millisecond of watching.
  static constexpr int SPINS = 4000;

  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::atomic<const Task*> task_{nullptr};
  std::atomic<std::size_t> count_{0};
  std::uint64_t round_ = 0;  // under the mutex; the ticket carries it too
  std::atomic<std::uint64_t> ticket_{0};
  std::atomic<std::size_t> finished_{0};
  bool closing_ = false;
  std::exception_ptr error_;
};

}  // namespace optimizer::detail
