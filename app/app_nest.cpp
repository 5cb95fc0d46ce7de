// NEST and Improve as the window starts them: the checks of the sheet numbers, the buttons and
// the status line while a run is busy, and what the run's messages do to the window, drained on
// the UI thread every 150 ms.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/app.hpp"
#include "app/failure.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"
#include "service/log.hpp"

namespace twk_app {

namespace {

constexpr const char* STALE = "The part list changed while nesting \u2014 press NEST again.";

}  // namespace

void App::nest() {
  if (run_.busy()) return;
  if (parts_.empty() || parts_._pcs() == 0) {
    _refuse("Add parts first.", false);
    return;
  }
  twk_core::Settings S;
  try {
    S = settings_._settings();
  } catch (const FieldError& e) {
    _refuse(std::string("Check the sheet numbers.\n\n") + e.what());
    return;
  }
  if (std::optional<std::string> refusal = SettingsPanel::refusal(S)) {
    _refuse(*refusal);
    return;
  }
  S.seconds = std::max(S.seconds, 1);
  _start(S);
}

void App::_refuse(const std::string& text, bool error) {
  twk_service::LOG.warning("NEST refused: %s", text.c_str());
  if (error)
    dialogs.error(APP, text);
  else
    dialogs.info(APP, text);
}

void App::_start(twk_core::Settings S, bool improve) {
  std::string status =
      improve ? common::strprintf("Looking for a better layout (%d s)\u2026", S.seconds)
              : common::strprintf("Nesting %lld pieces\u2026", parts_._pcs());
  // An Improve run's result stays with the stock sheet of the layout it improves.
  std::optional<long long> sid = improve ? jobs_->result_sid() : settings_._stock_for(S);
  run_.start(parts_.items(), std::move(S), {.improve = improve, .sid = sid});
  b_nest.configure({"-state", "disabled"});
  jobs_->_output_buttons();
  b_big.configure({"-state", "disabled", "-background", "#8fb9a0", "-disabledforeground", "white"});
  _filling.reset();
  ui.cancel(_tick_timer);  // one count of the seconds at a time
  _tick();
  v_status.set(status);
}

void App::_tick() {
  if (!run_.busy()) {
    b_big.configure({"-text", "NEST", "-state", "normal", "-background", "#1f9d55"});
    return;
  }
  auto seconds = static_cast<long long>(run_.elapsed());
  b_big.configure({"-text", _filling ? common::strprintf("Nesting sheet %d\u2026  %lld s",
                                                         *_filling, seconds)
                                     : common::strprintf("Nesting\u2026  %lld s", seconds)});
  _tick_timer = ui.after(500, [this] { _tick(); });
}

void App::_idle() {
  run_.abandon();
  b_nest.configure({"-state", "normal"});
  jobs_->_output_buttons();
}

void App::_poll() {
  // Armed first, so that no failure below can stop the polling.
  ui.after(150, [this] { _poll(); });
  while (std::optional<RunEvent> event = run_.poll()) {
    try {
      _handle(std::move(*event));
    } catch (...) {
      twk_service::log_error("showing the result");
      std::string what = message_of(std::current_exception());
      _idle();
      v_status.set("Error: " + what);
      return;  // the messages still waiting are handled next time
    }
  }
}

void App::_handle(RunEvent event) {
  if (const RunProgress* progress = std::get_if<RunProgress>(&event)) {
    v_status.set(progress->text);
    // "Sheet 2: nesting 40 parts…" names the sheet being filled; the button counts on with it.
    int sheet = 0;
    if (std::sscanf(progress->text.c_str(), "Sheet %d:", &sheet) == 1) _filling = sheet;
    return;
  }
  _idle();
  if (const RunFailed* failed = std::get_if<RunFailed>(&event)) {
    std::string text = failed->stale ? STALE : "Nesting failed: " + failed->message;
    twk_service::LOG.warning("%s", text.c_str());
    v_status.set(text);
    return;
  }
  RunDone& done = std::get<RunDone>(event);
  const std::shared_ptr<twk_core::Result>& shown = view_->result();
  if (done.improve && shown && twk_core::score(done.result) >= twk_core::score(*shown)) {
    view_->_summary();
    twk_service::LOG.info("Improve: no better layout found; the layout is kept");
    v_status.set("No better layout found \u2014 your layout is kept.   " + v_status.get());
    return;
  }
  jobs_->nested(done.sid, done.improve);
  view_->show(std::make_shared<twk_core::Result>(std::move(done.result)));
  _after_nest();
  if (done.improve) v_status.set("Better layout found.   " + v_status.get());
}

void App::improve() {
  if (run_.busy() || !view_->result()) return;
  const std::shared_ptr<twk_core::Result> layout = view_->result();
  if (view_->edited()) {
    if (!dialogs.ask_yes_no(APP,
                            "Improve starts a new search and drops your manual changes if it "
                            "finds a better layout. Continue?"))
      return;
    // The question was about this layout; a run may have started and ended meanwhile.
    if (!jobs_->job()._still_shown(layout, "Improve was not started") || run_.busy()) return;
  }
  _start(NestingRun::improved(layout->settings), true);
}

}  // namespace twk_app
