// The DXF document reader on binary input: the input follows the binary sentinel (added when
// the input does not start with it), then goes through both reads as the text target does.

#include "fuzz/dxf_walk.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string SENTINEL("AutoCAD Binary DXF\r\n\x1a\0", 22);
  std::string bytes(fuzz::text(data, size));
  if (bytes.compare(0, SENTINEL.size(), SENTINEL) != 0) bytes.insert(0, SENTINEL);
  fuzz::read_and_walk(bytes);
  return 0;
}
