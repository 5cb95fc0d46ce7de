// Binary DXF files carry the same group codes as ASCII files, with numbers stored as
// little-endian binary values. Rewriting them as ASCII text lets one parser serve both.
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "dxf/tags.hpp"

namespace dxf {

namespace {

constexpr std::size_t SENTINEL_SIZE = 22;

class Bytes {
 public:
  explicit Bytes(std::string_view data) : data_(data) {}

  bool at_end() const { return pos_ >= data_.size(); }

  std::string_view take(std::size_t n) {
    if (data_.size() - pos_ < n) throw Error("The binary DXF file is cut off");
    std::string_view out = data_.substr(pos_, n);
    pos_ += n;
    return out;
  }

  template <class T>
  T read() {
    std::string_view raw = take(sizeof(T));
    // The file is little-endian whatever the machine is.
    std::uint64_t u = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
      u = (u << 8) | static_cast<unsigned char>(raw[i]);
    using U = std::conditional_t<
        sizeof(T) == 8, std::uint64_t,
        std::conditional_t<sizeof(T) == 4, std::uint32_t,
                           std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint8_t>>>;
    U bits = static_cast<U>(u);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
  }

  std::string_view c_string() {
    std::size_t end = data_.find('\0', pos_);
    if (end == std::string_view::npos) throw Error("The binary DXF file is cut off");
    std::string_view out = data_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return out;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

template <class T>
void append_number(std::string& out, T value) {
  std::array<char, 40> buf{};
  auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
  (void)ec;
  out.append(buf.data(), end);
}

}  // namespace

Binary binary_kind(int code) {
  auto in = [code](int lo, int hi) { return code >= lo && code <= hi; };
  if (in(10, 59) || in(110, 149) || in(210, 239) || in(460, 469) || in(1010, 1059))
    return Binary::Double;
  if (in(60, 79) || in(170, 179) || in(270, 289) || in(370, 389) || in(400, 409) || in(1060, 1070))
    return Binary::Int16;
  if (in(90, 99) || in(420, 429) || in(440, 459) || code == 1071) return Binary::Int32;
  if (in(160, 169)) return Binary::Int64;
  if (in(290, 299)) return Binary::Bool;
  if (in(310, 319) || code == 1004) return Binary::Chunk;
  return Binary::Text;
}

bool is_binary(std::string_view data) {
  // The sentinel is a product line naming the format, then CR LF, SUB and NUL.
  return data.size() >= SENTINEL_SIZE && data.substr(8, 10) == "Binary DXF" &&
         data.substr(18, 4) == std::string_view("\r\n\x1a\0", 4);
}

std::string binary_to_text(std::string_view data) {
  if (!is_binary(data)) throw Error("Not a binary DXF file");
  Bytes in(data.substr(SENTINEL_SIZE));
  // Releases up to R12 write one-byte group codes (255 announcing a two-byte one); later ones
  // always two bytes. The first pair is 0/SECTION either way, so the third byte tells them apart.
  bool wide_codes = data.size() > SENTINEL_SIZE + 1 && data[SENTINEL_SIZE + 1] == '\0';
  std::string out;
  out.reserve(data.size() * 2);
  static constexpr char HEX[] = "0123456789ABCDEF";
  bool at_eof = false;
  while (!in.at_end()) {
    int code = 0;
    if (wide_codes) {
      code = in.read<std::int16_t>();
    } else {
      code = static_cast<std::uint8_t>(in.read<std::uint8_t>());
      if (code == 255) code = in.read<std::int16_t>();
    }
    append_number(out, code);
    out += '\n';
    switch (binary_kind(code)) {
      case Binary::Double:
        append_number(out, in.read<double>());
        break;
      case Binary::Int16:
        append_number(out, in.read<std::int16_t>());
        break;
      case Binary::Int32:
        append_number(out, in.read<std::int32_t>());
        break;
      case Binary::Int64:
        append_number(out, in.read<std::int64_t>());
        break;
      case Binary::Bool:
        append_number(out, int(in.read<std::uint8_t>()));
        break;
      case Binary::Chunk: {
        std::size_t n = static_cast<std::uint8_t>(in.read<std::uint8_t>());
        for (char c : in.take(n)) {
          out += HEX[(static_cast<unsigned char>(c) >> 4) & 15];
          out += HEX[static_cast<unsigned char>(c) & 15];
        }
        break;
      }
      case Binary::Text: {
        std::string_view text = in.c_string();
        at_eof = code == 0 && text == "EOF";
        // A line break inside a value would split the ASCII pair in two.
        for (char c : text)
          out += (c == '\n' || c == '\r') ? ' ' : c;
        break;
      }
    }
    out += '\n';
    if (at_eof) break;
  }
  return out;
}

}  // namespace dxf
