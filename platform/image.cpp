#include "platform/image.hpp"

#include <stb_image.h>

#include <algorithm>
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

// What one target sample covers along one axis: the source samples from `first` on, each with
// the length of it that lies inside the target (partial samples at the edges count in part).
struct Cover {
  int first = 0;
  std::vector<double> weights;
};

// A target sample t covers [t · scale, (t + 1) · scale) of the source, scale = src / dst.
std::vector<Cover> covers(int src_len, int dst_len) {
  const double scale = static_cast<double>(src_len) / dst_len;
  std::vector<Cover> out(static_cast<std::size_t>(dst_len));
  for (int t = 0; t < dst_len; ++t) {
    const double lo = t * scale;
    const double hi = t + 1 == dst_len ? src_len : (t + 1) * scale;
    Cover& c = out[static_cast<std::size_t>(t)];
    c.first = std::min(static_cast<int>(lo), src_len - 1);
    for (int s = c.first; s < src_len && s < hi; ++s)
      c.weights.push_back(std::min<double>(hi, s + 1) - std::max<double>(lo, s));
  }
  return out;
}

// One pass along one axis: every target sample is the area-weighted mean of the source samples
// it covers. `sample_step` steps between the samples of one line, `line_step` between lines;
// the target is laid out likewise with its own steps.
template <class From>
std::vector<double> box_pass(const std::vector<From>& src, int src_len, int dst_len, int lines,
                             std::size_t sample_step, std::size_t line_step,
                             std::size_t dst_sample_step, std::size_t dst_line_step) {
  std::vector<double> dst(static_cast<std::size_t>(dst_len) * static_cast<std::size_t>(lines));
  const std::vector<Cover> cover = covers(src_len, dst_len);
  for (int t = 0; t < dst_len; ++t) {
    const Cover& c = cover[static_cast<std::size_t>(t)];
    double total = 0.0;
    for (double w : c.weights)
      total += w;
    for (int line = 0; line < lines; ++line) {
      const std::size_t base = static_cast<std::size_t>(line) * line_step;
      double sum = 0.0;
      for (std::size_t k = 0; k < c.weights.size(); ++k)
        sum += c.weights[k] * src[base + (static_cast<std::size_t>(c.first) + k) * sample_step];
      dst[static_cast<std::size_t>(line) * dst_line_step +
          static_cast<std::size_t>(t) * dst_sample_step] = sum / total;
    }
  }
  return dst;
}

}  // namespace

namespace {

// Decodes to `wanted` channels (0: the picture's own), after checking the size of the data and
// of the picture its header announces. `file_channels` is what the header says the file holds.
ChannelImage decode_checked(std::string_view bytes, const ImageLimits& limits, int wanted,
                            int& file_channels) {
  if (bytes.size() > limits.max_bytes)
    throw ImageError(common::strprintf("image data larger than %ju bytes", limits.max_bytes));
  if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) throw ImageError("image data too large");
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int size = static_cast<int>(bytes.size());

  int w = 0, h = 0;
  // stb's failure reasons are unreliable, so the messages here are our own.
  if (!stbi_info_from_memory(data, size, &w, &h, &file_channels) || w <= 0 || h <= 0)
    throw ImageError("not a picture that can be decoded");
  const std::uint64_t pixels = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
  if (pixels > limits.max_pixels)
    throw ImageError(common::strprintf("picture of %d x %d pixels is too large", w, h));

  int dw = 0, dh = 0, dc = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_memory(data, size, &dw, &dh, &dc, wanted), stbi_image_free);
  const int kept = wanted != 0 ? wanted : dc;
  if (!decoded || dw != w || dh != h || kept < 1 || kept > 4)
    throw ImageError("picture could not be decoded");
  const std::size_t n = static_cast<std::size_t>(pixels) * static_cast<std::size_t>(kept);
  return {w, h, kept, std::vector<std::uint8_t>(decoded.get(), decoded.get() + n)};
}

}  // namespace

DecodedImage decode_image(std::string_view bytes, const ImageLimits& limits) {
  int channels = 0;
  const ChannelImage both = decode_checked(bytes, limits, 2, channels);
  const auto pixels = static_cast<std::size_t>(both.width) * static_cast<std::size_t>(both.height);
  DecodedImage out;
  // Grey+alpha and RGBA files have alpha; stb reports a palette with transparency as RGBA.
  out.has_alpha = channels == 2 || channels == 4;
  out.grey = {both.width, both.height, std::vector<std::uint8_t>(pixels)};
  out.alpha = {both.width, both.height, std::vector<std::uint8_t>(pixels)};
  for (std::size_t i = 0; i < pixels; ++i) {
    out.grey.pixels[i] = both.samples[2 * i];
    out.alpha.pixels[i] = both.samples[2 * i + 1];
  }
  return out;
}

DecodedImage load_image(const std::filesystem::path& path, const ImageLimits& limits) {
  return decode_image(read_regular_file(path, limits), limits);
}

ChannelImage decode_image_channels(std::string_view bytes, const ImageLimits& limits) {
  int channels = 0;
  return decode_checked(bytes, limits, 0, channels);
}

ChannelImage load_image_channels(const std::filesystem::path& path, const ImageLimits& limits) {
  return decode_image_channels(read_regular_file(path, limits), limits);
}

GreyImage resize_box(const GreyImage& image, int width, int height) {
  if (width < 1 || height < 1 || image.width < 1 || image.height < 1)
    throw std::invalid_argument("resize_box needs sizes of at least 1");
  const auto w = static_cast<std::size_t>(width);
  const auto sw = static_cast<std::size_t>(image.width);
  // Rows first, then columns: the filter is separable. Means are rounded only at the end.
  std::vector<double> rows = box_pass(image.pixels, image.width, width, image.height, 1, sw, 1, w);
  std::vector<double> both = box_pass(rows, image.height, height, width, w, 1, w, 1);
  GreyImage out{width, height, std::vector<std::uint8_t>(both.size())};
  for (std::size_t i = 0; i < both.size(); ++i)
    out.pixels[i] = static_cast<std::uint8_t>(std::clamp(std::floor(both[i] + 0.5), 0.0, 255.0));
  return out;
}

}  // namespace platform
