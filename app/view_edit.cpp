// Hand edits of the layout and the status line that sums the job up after each of them.
#include <string>

#include "app/app.hpp"
#include "export/summary.hpp"

namespace twk_app {

void App::_summary() {
  if (!result) return;
  std::string line;
  for (const twk_export::InfoLine& row : twk_export::summary(*result, parts).info) {
    if (!line.empty()) line += "   \u00b7   ";
    line += row.label + ": " + row.text;
  }
  v_status.set(line);
}

}  // namespace twk_app
