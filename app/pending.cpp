// Window commands whose work is not built yet: the nesting run, editing the layout and the job
// dialogs. Each is wired to its button, key or event already and does nothing visible.
#include "app/app.hpp"

namespace twk_app {

void App::nest() {}
void App::improve() {}
// The run queue is drained here every 150 ms once runs exist; until then it only keeps time.
void App::_poll() {
  ui.after(150, [this] { _poll(); });
}

void App::_rotate(double) {}
void App::_down(const tk::Event&) {}
void App::_motion(const tk::Event&) {}
void App::_up(const tk::Event&) {}
void App::_key(const tk::Event&) {}
void App::_undo() {}

void App::stock_dialog() {}
void App::quote_dialog() {}
void App::report_dialog() {}

}  // namespace twk_app
