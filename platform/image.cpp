#include "platform/image.hpp"

#include <stb_image.h>

#include <cmath>
#include <memory>
#include <string>
#include <system_error>

#include "common/files.hpp"
#include "common/numbers.hpp"


namespace platform {

namespace {

bool is_separator(char c) {
  return c == '/' || c == '\\';
}

// Reads at most limits.max_bytes of a regular local file.
std::string read_regular_file(const std::filesystem::path& path, const ImageLimits& limits) {
  const std::string shown = path.string();
  if (shown.size() >= 2 && is_separator(shown[0]) && is_separator(shown[1]))
    throw ImageError("network paths are not opened: " + shown);
  try {
    return common::read_file(path, limits.max_bytes);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::file_too_large) throw ImageError("image file too large: " + shown);
    throw ImageError(e.what());
  }
}

// Averages `count` samples along one axis for every target position; `stride` steps between
// source samples of one line, `lines` lines of `line_step` apart.
std::vector<std::uint8_t> box_pass(const std::vector<std::uint8_t>& src, int src_len, int dst_len,
                                   int lines, std::size_t sample_step, std::size_t line_step,
                                   std::size_t dst_sample_step, std::size_t dst_line_step) {
  std::vector<std::uint8_t> dst(static_cast<std::size_t>(dst_len) *
                                static_cast<std::size_t>(lines));
  const double scale = static_cast<double>(src_len) / dst_len;
  for (int t = 0; t < dst_len; ++t) {
    // Source samples whose centre s + 0.5 lies in [t·scale, (t + 1)·scale).
    int first = static_cast<int>(std::ceil(t * scale - 0.5));
    int last = static_cast<int>(std::ceil((t + 1) * scale - 0.5));
    first = std::max(first, 0);
    last = std::min(last, src_len);
    if (first >= last) {
      first = std::min(static_cast<int>((t + 0.5) * scale), src_len - 1);
      last = first + 1;
    }
    const unsigned count = static_cast<unsigned>(last - first);
    for (int line = 0; line < lines; ++line) {
      unsigned sum = 0;
      for (int s = first; s < last; ++s)
        sum += src[static_cast<std::size_t>(line) * line_step +
                   static_cast<std::size_t>(s) * sample_step];
      dst[static_cast<std::size_t>(line) * dst_line_step +
          static_cast<std::size_t>(t) * dst_sample_step] =
          static_cast<std::uint8_t>((sum + count / 2) / count);
    }
  }
  return dst;
}

}  // namespace

DecodedImage decode_image(std::string_view bytes, const ImageLimits& limits) {
  if (bytes.size() > limits.max_bytes)
    throw ImageError(common::strprintf("image data larger than %ju bytes", limits.max_bytes));
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw ImageError("image data too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());

  int w = 0, h = 0, channels = 0;
  // stb's failure reasons are unreliable, so the messages here are our own.
  if (!stbi_info_from_memory(data, size, &w, &h, &channels) || w <= 0 || h <= 0)
    throw ImageError("not a picture that can be decoded");
  const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  if (pixels > limits.max_pixels)
    throw ImageError(common::strprintf("picture of %d x %d pixels is too large", w, h));

  int dw = 0, dh = 0, dc = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(data, size, &dw, &dh, &dc, 2), stbi_image_free);
  if (!decoded || dw != w || dh != h) throw ImageError("picture could not be decoded");

  DecodedImage out;
  // Grey+alpha and RGBA files have alpha; stb reports a palette with transparency as RGBA.
  out.has_alpha = channels == 2 || channels == 4;
  out.grey = {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(pixels))};
  out.alpha = {w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(pixels))};
  const stbi_uc* p = decoded.get();
  for (std::size_t i = 0; i < pixels; ++i) {
    out.grey.pixels[i] = p[2 * i];
    out.alpha.pixels[i] = p[2 * i + 1];
  }
  return out;
}

DecodedImage load_image(const std::filesystem::path& path, const ImageLimits& limits) {
  return decode_image(read_regular_file(path, limits), limits);
}

GreyImage resize_box(const GreyImage& image, int width, int height) {
  if (width < 1 || height < 1 || image.width < 1 || image.height < 1)
    throw std::invalid_argument("resize_box needs sizes of at least 1");
  const auto w = static_cast<std::size_t>(width);
  const auto sw = static_cast<std::size_t>(image.width);
  // Rows first, then columns: the filter is separable.
  std::vector<std::uint8_t> rows =
      box_pass(image.pixels, image.width, width, image.height, 1, sw, 1, w);
  std::vector<std::uint8_t> both = box_pass(rows, image.height, height, width, w, 1, w, 1);
  return {width, height, std::move(both)};
}

}  // namespace platform
