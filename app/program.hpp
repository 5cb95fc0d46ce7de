#pragma once

#include <string>
#include <vector>

#include "app/app.hpp"

// The window program's entry and its end.
namespace twk_app {

// Exit status when the window cannot be opened, for lack of a display.
inline constexpr int NO_WINDOW = 2;

// The command-line arguments that name existing regular files, in their order; the others are
// dropped without a message.
std::vector<std::string> existing_files(const std::vector<std::string>& args);

// Opens the main window with the drawings named in `args` and runs it until it is closed, then
// ends the process through end_process. Returns only when the window could not be opened
// (NO_WINDOW, after one line on standard error) or could not be built (1).
int main_entry(const std::vector<std::string>& args);

// Ends the process after the main window has closed. A nesting run still busy is asked to stop
// and given two seconds; then the process leaves without destroying static objects, because
// threads that nothing waits for (the usage ping, a problem report on its way, a run that did
// not stop in time) may still be using them.
[[noreturn]] void end_process(App& app, int status);

}  // namespace twk_app
