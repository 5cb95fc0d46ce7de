#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <variant>
#include <vector>

#include "app/run_queue.hpp"
#include "engine/part.hpp"
#include "engine/records.hpp"

namespace twk_app {

// Runs the nesting engine for one run on the worker thread: the run's own copy of the parts
// list, its settings, the progress callback and the worker's stop token. Tests put engines of
// their own in its place.
using Progress = std::function<void(const std::string&)>;
using Engine = std::function<twk_core::Result(std::vector<twk_core::Part>, twk_core::Settings,
                                              Progress, std::stop_token)>;

// The real engine: a Nester whose search gives up when a stop is requested.
twk_core::Result run_nester(std::vector<twk_core::Part> parts, twk_core::Settings settings,
                            Progress progress, std::stop_token stop);

// What a run told the UI thread, one message at a time.
struct RunProgress {
  std::string text;
};
// The run's layout, with what the run was started for: an Improve run, and the stock sheet its
// result is credited to.
struct RunDone {
  twk_core::Result result;
  bool improve = false;
  std::optional<long long> sid;
};
// The run ended without a layout to show: the engine failed (its message), or the parts list
// changed while it ran (stale), which drops whatever it brought.
struct RunFailed {
  std::string message;
  bool stale = false;
};
using RunEvent = std::variant<RunProgress, RunDone, RunFailed>;

// What a run is started for besides its parts and settings.
struct RunKind {
  bool improve = false;
  std::optional<long long> sid;  // the stock sheet the result is credited to
};

// One nesting run at a time on a worker thread of its own, and the generation that tells a run
// whose parts list has changed since it started. Everything here is for the UI thread; the
// worker reaches the UI thread only through the queue that poll() drains.
class NestingRun {
 public:
  explicit NestingRun(Engine engine) : engine_(std::move(engine)) {}
  NestingRun(const NestingRun&) = delete;
  NestingRun& operator=(const NestingRun&) = delete;

  // Starts a run of `parts` (copied, so that quantities edited meanwhile cannot reach it) with
  // `settings`. A NEST run starts a new generation; an Improve run keeps the current one.
  void start(std::vector<twk_core::Part> parts, twk_core::Settings settings, RunKind kind = {});
  // The next message of a run, none when the queue is empty. A progress text of an older
  // generation is passed over; its end comes as a stale failure. A run's end ends the busy state.
  std::optional<RunEvent> poll();
  // The parts list changed: whatever the running run brings is stale.
  void invalidate() { ++gen_; }
  // Ends the busy state whatever the run does; for a failure while showing what a run brought.
  void abandon() { busy_ = false; }

  // The settings an Improve run of a layout nested with `settings` gets: twice the search time,
  // at most an hour (a run already searching longer keeps its time), and the next seed.
  static twk_core::Settings improved(const twk_core::Settings& settings);

  bool busy() const { return busy_; }
  int generation() const { return gen_; }
  // Seconds since the running (or last) run started.
  double elapsed() const;

  // The worker thread, for the end of the program: asked to stop and waited for a bounded time.
  bool running() const { return worker_.running(); }
  void request_stop() { worker_.request_stop(); }
  bool wait_for(std::chrono::milliseconds limit) { return worker_.wait_for(limit); }

 private:
  Engine engine_;
  RunQueue q_;
  int gen_ = 0;
  bool busy_ = false;
  bool improve_ = false;
  std::optional<long long> run_sid_;
  double t0_ = 0.0;
  Worker worker_;  // last, so that it stops and joins before the queue goes
};

}  // namespace twk_app
