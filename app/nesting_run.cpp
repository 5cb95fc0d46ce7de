// One engine run on the worker thread, and the queue through which it talks back to the UI
// thread.
#include "app/nesting_run.hpp"

#include <algorithm>

#include "app/failure.hpp"
#include "engine/nester.hpp"
#include "service/log.hpp"

namespace twk_app {

namespace {

// Longest search an Improve asks for on its own; doubling without end would overflow the
// seconds after a few dozen rounds.
constexpr long long MAX_IMPROVE_SECONDS = 3600;

}  // namespace

twk_core::Result run_nester(std::vector<twk_core::Part> parts, twk_core::Settings settings,
                            Progress progress, std::stop_token stop) {
  twk_core::Nester nester(std::move(parts), std::move(settings), std::move(progress),
                          {.stop = stop});
  return nester.run();
}

twk_core::Settings NestingRun::improved(const twk_core::Settings& settings) {
  twk_core::Settings S = settings;
  // 2LL makes the product 64-bit, so doubling cannot overflow an int. 40 s gives 80 and 2000 s
  // gives 3600; for 5000 s the cap yields 3600, and the max below keeps 5000.
  long long doubled = std::min(2LL * S.seconds, MAX_IMPROVE_SECONDS);
  S.seconds = static_cast<int>(std::max<long long>(S.seconds, doubled));
  S.seed = S.seed + 1;
  return S;
}

double NestingRun::elapsed() const {
  return std::max(0.0, twk_core::steady_seconds() - t0_);
}

void NestingRun::start(std::vector<twk_core::Part> parts, twk_core::Settings S, RunKind kind) {
  improve_ = kind.improve;
  busy_ = true;
  t0_ = twk_core::steady_seconds();
  long long pieces = 0;
  for (const twk_core::Part& p : parts)
    pieces += p.qty;
  // Must come before the worker's lambda is built, which moves parts and S away.
  twk_service::LOG.info(
      "%s: %zu type(s), %lld piece(s); sheet %g x %g, margin %g, gap %g, "
      "rotation %s, %d s",
      kind.improve ? "improve" : "nest", parts.size(), pieces, S.sheet_length, S.sheet_width,
      S.margin, S.gap, S.rotation.c_str(), S.seconds);
  if (!kind.improve) ++gen_;
  run_sid_ = kind.sid;
  // The worker gets a copy of the number: gen_ belongs to the UI thread, and invalidate() may
  // raise it during the run.
  int generation = gen_;
  // Captures no `this`, only copies and the queue's address, which stays valid because worker_ is
  // destroyed before q_. `mutable` lets the body move parts and S on into the engine.
  worker_.start([parts = std::move(parts), S = std::move(S), generation, run = engine_,
                 queue = &q_](std::stop_token stop) mutable {
    auto progress = [queue, generation](const std::string& text) {
      queue->put({"progress", text, generation});
    };
    // Every run ends with exactly one "done" or "error".
    try {
      // If run throws, nothing has been queued yet, so the handler's "error" is the only end
      // message.
      queue->put({"done", run(std::move(parts), std::move(S), progress, stop), generation});
    } catch (...) {
      twk_service::log_error("nesting failed");
      queue->put({"error", message_of(std::current_exception()), generation});
    }
  });
}

std::optional<RunEvent> NestingRun::poll() {
  while (std::optional<RunMessage> m = q_.try_take()) {
    // A run started at generation 3 and invalidated to 4 still sends 3. Its progress is skipped,
    // and its "done" or "error" frees the busy state while the layout or message is dropped.
    if (m->generation != gen_) {
      if (m->kind == "progress") continue;
      busy_ = false;
      return RunFailed{.stale = true};
    }
    if (m->kind == "progress") return RunProgress{std::get<std::string>(m->value)};
    if (m->kind == "done") {
      busy_ = false;
      // improve_ and run_sid_ hold what the latest start() set, so they describe this result only
      // while runs do not overlap.
      return RunDone{std::get<twk_core::Result>(std::move(m->value)), improve_, run_sid_};
    }
    if (m->kind == "error") {
      busy_ = false;
      return RunFailed{std::get<std::string>(m->value)};
    }
  }
  return std::nullopt;
}

}  // namespace twk_app
