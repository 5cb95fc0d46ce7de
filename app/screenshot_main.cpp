// Makes the README's picture of the main window: the window opens with the drawings named on the
// command line, as the program shows them at start, and is written to a PNG.
//   tarnwick_shot OUT.png [DRAWING...]
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/program.hpp"
#include "tk/testing.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: tarnwick_shot OUT.png [DRAWING...]\n");
    return 2;
  }
  try {
    tk::Interpreter root;
    root.load_tk("tarnwick_nest");
    twk_app::App app(root, twk_app::existing_files({argv + 2, argv + argc}), {.ping = false});
    tk::testing::Driver driver(root);
    driver.pump_for(300);
    tk::testing::screenshot(tk::Widget(root, "."), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnwick_shot: %s\n", e.what());
    return 1;
  }
  return 0;
}
