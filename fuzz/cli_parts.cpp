// The parts reader of the command-line nesters.

#include <exception>

#include "cli/parts_svg.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::input_file(data, size, "parts.svg");
  try {
    // A standard exception is an acceptable answer to bad input; a part that is returned must have
    // at least three points in each contour.
    for (const tw_raster::Part& part : tw_raster::parse_svg(path))
      for (const tw_raster::Contour& c : part)
        if (c.size() < 3) fuzz::fail("a contour of fewer than three points");
  } catch (const std::exception&) {
  }
  return 0;
}
