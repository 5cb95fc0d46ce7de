// NEST and Improve: the checks of the sheet numbers, one engine run on the worker thread, and
// the queue through which the run talks back, drained on the UI thread every 150 ms.
#include <algorithm>
#include <cmath>

#include "app/app.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"
#include "engine/nester.hpp"
#include "service/log.hpp"

namespace twk_app {

namespace {

// Longest search an Improve asks for on its own; doubling without end would overflow the
// seconds after a few dozen rounds.
constexpr long long MAX_IMPROVE_SECONDS = 3600;

constexpr const char* STALE = "The part list changed while nesting \u2014 press NEST again.";

// Twice the time, at most an hour; a run already searching longer keeps its time.
int improved_seconds(int seconds) {
  long long doubled = std::min(2LL * seconds, MAX_IMPROVE_SECONDS);
  return static_cast<int>(std::max<long long>(seconds, doubled));
}

}  // namespace

twk_core::Result run_nester(std::vector<twk_core::Part> parts, twk_core::Settings settings,
                            Progress progress, std::stop_token stop) {
  twk_core::Nester nester(std::move(parts), std::move(settings), std::move(progress),
                          {.stop = stop});
  return nester.run();
}

void App::nest() {
  if (busy) return;
  if (parts.empty() || _pcs() == 0) {
    dialogs.info(APP, "Add parts first.");
    return;
  }
  twk_core::Settings S;
  try {
    S = _settings();
  } catch (const FieldError&) {
    dialogs.error(APP, "Check the sheet numbers.");
    return;
  }
  auto bad = [](double v) { return std::isnan(v) || v < 0; };
  if (bad(S.sheet_length) || bad(S.sheet_width) || bad(S.margin) || bad(S.gap) || S.seconds < 0) {
    dialogs.error(APP, "Sheet numbers can't be negative.");
    return;
  }
  if (S.sheet_width <= 2 * S.margin) {
    dialogs.error(APP, "The sheet width must be larger than twice the margin.");
    return;
  }
  if (S.sheet_length > 0 && S.sheet_length <= 2 * S.margin) {
    dialogs.error(APP, "The sheet length must be larger than twice the margin (or 0 for a roll).");
    return;
  }
  // No two parts could keep a wider gap on the sheet; numbers that large also cost the
  // optimizer its precision.
  if (S.gap > S.sheet_width) {
    dialogs.error(APP, "The gap between parts must not be larger than the sheet width.");
    return;
  }
  S.seconds = std::max(S.seconds, 1);
  _start(S);
}

void App::_start(twk_core::Settings S, bool improve) {
  _improve = improve;
  busy = true;
  b_nest.configure({"-state", "disabled"});
  _output_buttons();
  _t0 = twk_core::steady_seconds();
  b_big.configure({"-state", "disabled", "-background", "#8fb9a0", "-disabledforeground", "white"});
  ui.cancel(_tick_timer);  // one count of the seconds at a time
  _tick();
  v_status.set(improve ? common::strprintf("Looking for a better layout (%d s)\u2026", S.seconds)
                       : common::strprintf("Nesting %lld pieces\u2026", _pcs()));
  // The run gets copies of the records, so quantities edited meanwhile cannot reach it.
  std::vector<twk_core::Part> run_parts = parts;
  twk_service::LOG.info(
      "%s: %zu type(s), %lld piece(s); sheet %g x %g, margin %g, gap %g, "
      "rotation %s, %d s",
      improve ? "improve" : "nest", parts.size(), _pcs(), S.sheet_length, S.sheet_width, S.margin,
      S.gap, S.rotation.c_str(), S.seconds);
  if (improve) {
    _run_sid = result_sid;
  } else {
    ++gen;
    _run_sid = _stock_for(S);
  }
  int generation = gen;
  worker.start([run_parts = std::move(run_parts), S = std::move(S), generation, run = engine,
                queue = &q](std::stop_token stop) mutable {
    auto progress = [queue, generation](const std::string& text) {
      queue->put({"progress", text, generation});
    };
    // Every run ends with exactly one "done" or "error".
    try {
      queue->put({"done", run(std::move(run_parts), std::move(S), progress, stop), generation});
    } catch (const std::exception& e) {
      twk_service::log_error("nesting failed");
      queue->put({"error", std::string(e.what()), generation});
    } catch (...) {
      twk_service::log_error("nesting failed");
      queue->put({"error", std::string("unknown error"), generation});
    }
  });
}

void App::_tick() {
  if (!busy) {
    b_big.configure({"-text", "NEST", "-state", "normal", "-background", "#1f9d55"});
    return;
  }
  double elapsed = std::max(0.0, twk_core::steady_seconds() - _t0);
  b_big.configure(
      {"-text", common::strprintf("Nesting\u2026  %lld s", static_cast<long long>(elapsed))});
  _tick_timer = ui.after(500, [this] { _tick(); });
}

void App::_idle() {
  busy = false;
  b_nest.configure({"-state", "normal"});
  _output_buttons();
}

void App::_poll() {
  // Armed first, so that no failure below can stop the polling.
  ui.after(150, [this] { _poll(); });
  while (std::optional<RunMessage> m = q.try_take()) {
    try {
      _handle(std::move(*m));
    } catch (...) {
      twk_service::log_error("showing the result");
      std::string what = "unknown error";
      try {
        throw;
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      _idle();
      v_status.set("Error: " + what);
      return;  // the messages still waiting are handled next time
    }
  }
}

void App::_handle(RunMessage m) {
  if (m.generation != gen) {
    if (m.kind == "progress") return;
    _idle();
    v_status.set(STALE);
    return;
  }
  if (m.kind == "progress") {
    v_status.set(std::get<std::string>(m.value));
  } else if (m.kind == "done") {
    _idle();
    twk_core::Result& fresh = std::get<twk_core::Result>(m.value);
    if (_improve && result && twk_core::score(fresh) >= twk_core::score(*result)) {
      _summary();
      v_status.set("No better layout found \u2014 your layout is kept.   " + v_status.get());
      return;
    }
    if (!_improve) booked = false;
    result_sid = _run_sid;
    result = std::make_shared<twk_core::Result>(std::move(fresh));
    sheet_i = 0;
    _view_parts = false;
    sel.reset();
    undo.clear();
    edited = false;
    zoom = 1.0;
    pan = {0.0, 0.0};
    _after_nest();
    if (_improve) v_status.set("Better layout found.   " + v_status.get());
  } else if (m.kind == "error") {
    _idle();
    v_status.set("Nesting failed: " + std::get<std::string>(m.value));
  }
}

void App::improve() {
  if (busy || !result) return;
  const std::shared_ptr<twk_core::Result> layout = result;
  if (edited) {
    if (!dialogs.ask_yes_no(APP,
                            "Improve starts a new search and drops your manual changes if it "
                            "finds a better layout. Continue?"))
      return;
    // The question was about this layout; a run may have started and ended meanwhile.
    if (!_still_shown(layout, "Improve was not started") || busy) return;
  }
  twk_core::Settings S2 = layout->settings;
  S2.seconds = improved_seconds(S2.seconds);
  S2.seed = S2.seed + 1;
  _start(S2, true);
}

}  // namespace twk_app
