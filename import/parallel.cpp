#include "import/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace twk_dxf {

namespace {

// Starting a thread costs about as much as a few small geometry calls: each thread gets this
// many calls at least.
constexpr std::size_t CALLS_PER_THREAD = 16;

}  // namespace

unsigned default_threads() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, 64u);
}

void for_each_index(std::size_t count, unsigned threads,
                    const std::function<void(std::size_t)>& work) {
  if (threads == 0) threads = default_threads();
  const std::size_t useful = (count + CALLS_PER_THREAD - 1) / CALLS_PER_THREAD;
  const std::size_t wanted = std::min<std::size_t>(threads, useful);
  if (wanted <= 1) {
    for (std::size_t i = 0; i < count; ++i)
      work(i);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::mutex failure;
  std::size_t failed_at = std::numeric_limits<std::size_t>::max();
  std::exception_ptr error;
  auto run = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(failure);
        if (i < failed_at) {
          failed_at = i;
          error = std::current_exception();
        }
      }
    }
  };
  {
    std::vector<std::jthread> helpers;
    helpers.reserve(wanted - 1);
    // A thread that cannot be started leaves fewer helpers; the calling thread still does all
    // that is left.
    try {
      for (std::size_t k = 1; k < wanted; ++k)
        helpers.emplace_back(run);
    } catch (const std::system_error&) {
    }
    run();
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace twk_dxf
