// Window commands whose work is not built yet: the job dialogs. Each is wired to its button
// already and does nothing visible.
#include "app/app.hpp"

namespace twk_app {

void App::stock_dialog() {}
void App::quote_dialog() {}
void App::report_dialog() {}

}  // namespace twk_app
