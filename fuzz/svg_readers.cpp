// The SVG drawing readers: the import's reader and the parts it gives, the line reader and the
// objects reader.

#include <exception>

#include "fuzz/fuzz_support.hpp"
#include "import/load.hpp"
#include "import/svg_read.hpp"
#include "import/svg_readers.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = fuzz::input_file(data, size, "drawing.svg");
  try {
    (void)kd_geom::parse_svg(path);
  } catch (const std::exception&) {
  }
  try {
    (void)kd_geom::parse_svg_lines(path);
  } catch (const std::exception&) {
  }
  try {
    (void)kd_geom::parse_svg_objects(path);
  } catch (const std::exception&) {
  }
  try {
    twk_dxf::Loaded got = twk_dxf::detail::load(path, "auto", {}, 200'000);
    for (const twk_dxf::Part& p : got.parts)
      if (p.geom.is_null() || p.geom.is_empty()) fuzz::fail("a part without geometry");
  } catch (const std::exception&) {
  }
  return 0;
}
