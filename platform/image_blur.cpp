#include "platform/image_blur.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace platform {

namespace {

constexpr double MAX_SIGMA = 1e9;

// Radii of three boxes whose variances ((w² - 1) / 12 for a box of odd width w) add up to about
// sigma²: boxes of two neighbouring odd widths, as many of the narrower as brings the sum
// closest.
std::array<double, 3> box_radii(double sigma) {
  const double variance = sigma * sigma;
  double narrow = std::floor(std::sqrt(4.0 * variance + 1.0));
  if (std::fmod(narrow, 2.0) == 0.0) narrow -= 1.0;
  const double wide = narrow + 2.0;
  double n_narrow =
      std::round((3.0 * (wide * wide - 1.0) - 12.0 * variance) / (wide * wide - narrow * narrow));
  n_narrow = std::clamp(n_narrow, 0.0, 3.0);
  std::array<double, 3> radii{};
  for (int i = 0; i < 3; ++i)
    radii[static_cast<std::size_t>(i)] = ((i < n_narrow ? narrow : wide) - 1.0) / 2.0;
  return radii;
}

// One box filter of radius r over `line`, in place; `prefix` is scratch space. Positions
// before the first sample read the first one, positions after the last read the last one.
void box_line(std::vector<double>& line, double r, std::vector<double>& prefix) {
  const std::size_t n = line.size();
  if (n == 0 || r <= 0.0) return;
  prefix.assign(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    prefix[i + 1] = prefix[i] + line[i];
  const double last = static_cast<double>(n - 1);
  const double first_value = line.front();
  const double last_value = line.back();
  for (std::size_t i = 0; i < n; ++i) {
    // In doubles: r may be far larger than any index.
    double lo = static_cast<double>(i) - r;
    double hi = static_cast<double>(i) + r;
    double sum = 0.0;
    if (lo < 0.0) {
      sum += -lo * first_value;
      lo = 0.0;
    }
    if (hi > last) {
      sum += (hi - last) * last_value;
      hi = last;
    }
    sum += prefix[static_cast<std::size_t>(hi) + 1] - prefix[static_cast<std::size_t>(lo)];
    line[i] = sum / (2.0 * r + 1.0);
  }
}

}  // namespace

GreyImage gaussian_blur(const GreyImage& image, double sigma) {
  if (std::isnan(sigma)) throw std::invalid_argument("gaussian_blur: sigma is not a number");
  if (sigma <= 0.0 || image.width < 1 || image.height < 1) return image;
  const std::array<double, 3> radii = box_radii(std::min(sigma, MAX_SIGMA));
  const auto w = static_cast<std::size_t>(image.width);
  const auto h = static_cast<std::size_t>(image.height);

  // Rows first into a float picture (ample for 8-bit levels), then columns.
  std::vector<float> rows(w * h);
  std::vector<double> line;
  std::vector<double> prefix;
  for (std::size_t y = 0; y < h; ++y) {
    line.assign(image.pixels.begin() + static_cast<std::ptrdiff_t>(y * w),
                image.pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * w));
    for (double r : radii)
      box_line(line, r, prefix);
    for (std::size_t x = 0; x < w; ++x)
      rows[y * w + x] = static_cast<float>(line[x]);
  }
  GreyImage out{image.width, image.height, std::vector<std::uint8_t>(w * h)};
  line.resize(h);
  for (std::size_t x = 0; x < w; ++x) {
    for (std::size_t y = 0; y < h; ++y)
      line[y] = rows[y * w + x];
    for (double r : radii)
      box_line(line, r, prefix);
    for (std::size_t y = 0; y < h; ++y)
      out.pixels[y * w + x] =
          static_cast<std::uint8_t>(std::clamp(std::floor(line[y] + 0.5), 0.0, 255.0));
  }
  return out;
}

}  // namespace platform
