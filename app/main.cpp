/*
 * Passes the arguments after the program name to main_entry, whose result becomes the exit code.
 */
#include <string>
#include <vector>

#include "app/program.hpp"

int main(int argc, char** argv) {
  return twk_app::main_entry(std::vector<std::string>(argv + 1, argv + argc));
}
