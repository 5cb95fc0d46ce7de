// The DXF import as the window calls it: reading, rings, chaining, units, parts with holes,
// with a smaller point budget than the program's so that one input stays quick.

#include <exception>

#include "fuzz/fuzz_support.hpp"
#include "import/load.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::input_file(data, size, "drawing.dxf");
  try {
    twk_dxf::Loaded got = twk_dxf::detail::load(path, "auto", {}, 200'000);
    for (const twk_dxf::Part& p : got.parts)
      if (p.geom.is_null() || p.geom.is_empty()) fuzz::fail("a part without geometry");
  } catch (const std::exception&) {
  }
  try {
    (void)twk_dxf::layers(path);
  } catch (const std::exception&) {
  }
  return 0;
}
