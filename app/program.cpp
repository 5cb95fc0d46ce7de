#include "app/program.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/http.hpp"

namespace twk_app {

std::vector<std::string> existing_files(const std::vector<std::string>& args) {
  std::vector<std::string> out;
  for (const std::string& a : args) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(a, ec)) out.push_back(a);
  }
  return out;
}

int main_entry(const std::vector<std::string>& args) {
  // libcurl is set up once, before any thread exists.
  platform::http_init();
  tk::Interpreter root;
  try {
    root.load_tk("tarnwick_nest");
  } catch (const tk::TclError& e) {
    std::fprintf(stderr, "%s cannot open its window: %s\n", APP, e.what());
    return NO_WINDOW;
  }
  // Not destroyed: the process ends through end_process.
  App* app = nullptr;
  try {
    app = new App(root, existing_files(args));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s could not start: %s\n", APP, e.what());
    return 1;
  }
  root.main_loop();
  end_process(*app, 0);
}

void end_process(App& app, int status) {
  app.run().request_stop();
  app.run().wait_for(std::chrono::seconds(2));
  // The log writes each record through at once; standard output is flushed by hand, since
  // quick_exit does not.
  std::fflush(stdout);
  std::fflush(stderr);
  std::quick_exit(status);
}

}  // namespace twk_app
