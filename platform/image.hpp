#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

// Image decoding over stb_image, for pictures that come from outside (drawings, image fields).
// Sizes are checked before anything is decoded.
namespace platform {

// A picture that cannot be had: not a regular file, too large, not an image we can decode.
class ImageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ImageLimits {
  std::uintmax_t max_bytes = 64ull * 1024 * 1024;  // encoded size (file or memory)
  std::uint64_t max_pixels = 50'000'000;           // width × height from the header
};

// One 8-bit channel, rows from the top, `width` samples per row.
struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;

  std::uint8_t at(int column, int row) const {
    return pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(column)];
  }
};

// A decoded picture as grey level and alpha. Colour is reduced to luminance; `alpha` is
// straight (not premultiplied) and all 255 when the picture has none (has_alpha false). A
// palette picture counts as having alpha when it carries a transparency table.
struct DecodedImage {
  GreyImage grey;
  GreyImage alpha;
  bool has_alpha = false;
};

// A decoded picture with the channels its file holds: 1 grey, 2 grey and alpha, 3 RGB or 4 RGBA
// (a palette picture counts as RGB, or as RGBA when it carries a transparency table), 8 bits
// each, interleaved, rows from the top, alpha straight. 16-bit pictures come down to 8 bits.
struct ChannelImage {
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<std::uint8_t> samples;
};

// Decodes an encoded picture held in memory (PNG, JPEG, GIF, BMP, TGA, PSD, PNM ...). Throws
// ImageError when it is larger than the limits or cannot be decoded, and when its data end
// before the picture does ("the picture is cut short").
DecodedImage decode_image(std::string_view bytes, const ImageLimits& limits = {});

// Reads and decodes a picture file. Only regular files are opened: devices, pipes and sockets
// are refused without being opened, and so are network paths ("\\host\share\a.png",
// "//host/share/a.png"). Throws ImageError for a refusal, a missing or unreadable file and a
// picture that cannot be decoded.
DecodedImage load_image(const std::filesystem::path& path, const ImageLimits& limits = {});

// decode_image and load_image with the picture's own channels, for callers that weigh the
// colours themselves.
ChannelImage decode_image_channels(std::string_view bytes, const ImageLimits& limits = {});
ChannelImage load_image_channels(const std::filesystem::path& path, const ImageLimits& limits = {});

// Resamples to width × height (each at least 1) with a box filter: every target sample is the
// mean of the source samples it covers, each weighted by the area of it that the target covers
// (samples at the target's edges count in part), rounded to the nearest value.
GreyImage resize_box(const GreyImage& image, int width, int height);

}  // namespace platform
