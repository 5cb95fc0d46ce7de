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

// Hands the encoded bytes to stb and notes whether its decoder wanted bytes past their end.
// Several of stb's decoders do not check for that themselves: a picture cut short came back
// "decoded", the missing pixels whatever memory held. No format needs bytes past its end.
class Source {
 public:
  explicit Source(std::string_view bytes) : bytes_(bytes) {}

  bool ran_out() const { return ran_out_; }

  static int read(void* user, char* out, int size) {
    Source& s = *static_cast<Source*>(user);
    // stb's first read fills its own look-ahead buffer, and so does every later refill.
    if (s.lookahead_ == nullptr) s.lookahead_ = out;
    const std::size_t wanted = size > 0 ? static_cast<std::size_t>(size) : 0;
    const std::size_t n = std::min(wanted, s.bytes_.size() - s.at_);
    std::copy_n(s.bytes_.data() + s.at_, n, out);
    s.at_ += n;
    // A refill may come back short at the end of the data, since stb reads ahead; one that
    // finds nothing, or a short read straight into a picture, means bytes are missing.
    if (n < wanted && (n == 0 || out != s.lookahead_)) s.ran_out_ = true;
    return static_cast<int>(n);
  }

  static void skip(void* user, int n) {
    Source& s = *static_cast<Source*>(user);
    if (n < 0)
      s.at_ -= std::min(s.at_, static_cast<std::size_t>(-static_cast<long long>(n)));
    else
      s.at_ += std::min(static_cast<std::size_t>(n), s.bytes_.size() - s.at_);
  }

  // Some decoders ask whether the data are spent and stop there without a word. Answering yes
  // only once a read has found nothing makes them try that read first, so a picture cut short
  // is found out the same way in every format; a whole picture never gets that far.
  static int at_end(void* user) { return static_cast<Source*>(user)->ran_out_ ? 1 : 0; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  const char* lookahead_ = nullptr;
  bool ran_out_ = false;
};

// Softimage PIC pictures, by their first four bytes.
bool is_pic(std::string_view bytes) {
  return bytes.substr(0, 4) == std::string_view("\x53\x80\xf6\x34", 4);
}

// Decodes with the channels the picture holds, after checking the size of the data and of the
// picture its header announces. stb is not asked for other channels: for 16-bit pictures its
// conversion reads past the end of its own buffer. PIC pictures are the exception: stb decodes
// them as RGBA and, when that fails, converts the missing result to any other channel count.
ChannelImage decode_checked(std::string_view bytes, const ImageLimits& limits) {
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
  const int asked = is_pic(bytes) ? 4 : 0;
  Source source(bytes);
  const stbi_io_callbacks io{&Source::read, &Source::skip, &Source::at_end};
  std::unique_ptr<stbi_uc, void (*)(void*)> decoded(
      stbi_load_from_callbacks(&io, &source, &dw, &dh, &dc, asked), stbi_image_free);
  if (source.ran_out()) throw ImageError("the picture is cut short");
  if (!decoded || dw != w || dh != h || dc < 1 || dc > 4 || (asked != 0 && dc < 3))
    throw ImageError("picture could not be decoded");
  const int got = asked != 0 ? asked : dc;
  ChannelImage out{
      w, h, dc,
      std::vector<std::uint8_t>(static_cast<std::size_t>(pixels) * static_cast<std::size_t>(dc))};
  // Without alpha in the file, a PIC picture's fourth channel is dropped.
  for (std::size_t i = 0; i < static_cast<std::size_t>(pixels); ++i)
    std::copy_n(decoded.get() + i * static_cast<std::size_t>(got), dc,
                out.samples.data() + i * static_cast<std::size_t>(dc));
  return out;
}

// Luminance of a colour, with stb's weights.
std::uint8_t luminance(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((r * 77 + g * 150 + b * 29) >> 8);
}

}  // namespace

DecodedImage decode_image(std::string_view bytes, const ImageLimits& limits) {
  const ChannelImage own = decode_checked(bytes, limits);
  const auto pixels = static_cast<std::size_t>(own.width) * static_cast<std::size_t>(own.height);
  const auto c = static_cast<std::size_t>(own.channels);
  DecodedImage out;
  // Grey+alpha and RGBA files have alpha; stb reports a palette with transparency as RGBA.
  out.has_alpha = c == 2 || c == 4;
  out.grey = {own.width, own.height, std::vector<std::uint8_t>(pixels)};
  out.alpha = {own.width, own.height, std::vector<std::uint8_t>(pixels, 255)};
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = own.samples.data() + i * c;
    out.grey.pixels[i] = c < 3 ? p[0] : luminance(p[0], p[1], p[2]);
    if (out.has_alpha) out.alpha.pixels[i] = p[c - 1];
  }
  return out;
}

DecodedImage load_image(const std::filesystem::path& path, const ImageLimits& limits) {
  return decode_image(read_regular_file(path, limits), limits);
}

ChannelImage decode_image_channels(std::string_view bytes, const ImageLimits& limits) {
  return decode_checked(bytes, limits);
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
