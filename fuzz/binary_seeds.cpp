// Turns text DXF files into binary ones (two-byte group codes), as seeds of the binary target:
//   twk_fuzz_binary_seeds OUT_DIR FILE...

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dxf/tags.hpp"

namespace {

// Writes the lowest `bytes` bytes of v, low byte first whatever the host's byte order: 258 in two
// bytes gives 02 01.
void put_le(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::string to_binary(const std::string& text) {
  // The explicit length keeps the closing zero byte, at which a plain C string would end.
  std::string out("AutoCAD Binary DXF\r\n\x1a\0", 22);
  for (const dxf::Tag& t : dxf::tokenize(text).tags) {
    put_le(out, static_cast<std::uint16_t>(t.code), 2);
    // An unreadable or oversized integer is written as 0.
    const bool fits = std::fabs(t.number) < 9.2e18;
    // Going through the signed type keeps negatives in two's complement: -1 becomes FF FF when cut
    // to two bytes.
    const auto whole = fits ? static_cast<std::uint64_t>(static_cast<std::int64_t>(t.number)) : 0;
    // Values carry no type mark in the output, so each must have the width its group code implies
    // or the following tags are misread.
    switch (dxf::binary_kind(t.code)) {
      case dxf::Binary::Double: {
        std::uint64_t bits;
        std::memcpy(&bits, &t.number, sizeof bits);
        put_le(out, bits, 8);
        break;
      }
      case dxf::Binary::Int16:
        put_le(out, whole, 2);
        break;
      case dxf::Binary::Int32:
        put_le(out, whole, 4);
        break;
      case dxf::Binary::Int64:
        put_le(out, whole, 8);
        break;
      case dxf::Binary::Bool:
        put_le(out, whole != 0, 1);
        break;
      case dxf::Binary::Chunk:  // hex text in ASCII files; the seeds carry none
        put_le(out, 0, 1);
        break;
      case dxf::Binary::Text:
        out += std::string(t.value);
        out += '\0';
        break;
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " OUT_DIR FILE...\n";
    return 2;
  }
  const std::filesystem::path out_dir = argv[1];
  std::filesystem::create_directories(out_dir);
  for (int i = 2; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    // Only the file name is kept, so of two inputs with the same name the later one replaces the
    // earlier.
    std::ofstream(out_dir / std::filesystem::path(argv[i]).filename(), std::ios::binary)
        << to_binary(ss.str());
  }
  return 0;
}
