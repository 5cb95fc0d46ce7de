// The SVG path data and transform parsers. Path data never throws for bad data; the transform
// parser throws std::invalid_argument, or TransformOverflow when its product overflows, and
// never answers a matrix with an entry that is not finite.

#include <stdexcept>

#include "fuzz/fuzz_support.hpp"
#include "import/svg_geom.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::text(data, size);
  for (double sc : {1.0, 0.26458}) {
    (void)kd_geom::_path_contours(text, sc);
    (void)kd_geom::_path_contours(text, sc, kd_geom::with_closed);
  }
  try {
    if (!geo::is_finite(kd_geom::_parse_transform(text)))
      fuzz::fail("a transform entry that is not finite");
  } catch (const std::invalid_argument&) {
  } catch (const kd_geom::TransformOverflow&) {
  }
  return 0;
}
