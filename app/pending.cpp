// Window commands whose work is not built yet: editing the layout and the job dialogs. Each is
// wired to its button, key or event already and does nothing visible.
#include "app/app.hpp"

namespace twk_app {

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
