// The DXF document reader on text input: the strict read and the recovering read, and a walk
// over what they give (header, layers, blocks, model space with references expanded).

#include "fuzz/dxf_walk.hpp"
#include "fuzz/fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::read_and_walk(std::string(fuzz::text(data, size)));
  return 0;
}
