/*
 * Turns a picture into a function of drawing coordinates. vent_image_field loads the picture,
 * reduces it to one grey byte per pixel, blurs it if asked and moves it into a shared constant
 * raster, with the scale, offsets and tone settings stored beside it. Each read maps its point to
 * pixels, blends the neighbouring levels, and only then inverts, stretches and lifts the result
 * onto the range that starts at low.
 */
#include "toolbox/perforation/image_field.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "platform/image.hpp"
#include "platform/image_blur.hpp"

namespace kd_tools {

namespace {

// A colour channel laid over white by its alpha, rounded to the nearest level.
unsigned over_white(unsigned c, unsigned a) {
  return (a * c + (255 - a) * 255 + 127) / 255;
}

unsigned luma(unsigned r, unsigned g, unsigned b) {
  // The weights add up to 1000, so white stays at 255 and the result fits a byte; the 500 rounds
  // to nearest.
  return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

// One grey level per pixel, pictures with alpha laid over white first.
platform::GreyImage grey_of(const platform::ChannelImage& img) {
  const auto pixels = static_cast<std::size_t>(img.width) * static_cast<std::size_t>(img.height);
  platform::GreyImage out{img.width, img.height, std::vector<std::uint8_t>(pixels)};
  const auto n = static_cast<std::size_t>(img.channels);
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t* p = &img.samples[i * n];
    unsigned level = p[0];
    switch (img.channels) {
      case 2:
        level = over_white(p[0], p[1]);
        break;
      case 3:
        level = luma(p[0], p[1], p[2]);
        break;
      case 4:
        level = luma(over_white(p[0], p[3]), over_white(p[1], p[3]), over_white(p[2], p[3]));
        break;
      default:
        break;
    }
    out.pixels[i] = static_cast<std::uint8_t>(level);
  }
  return out;
}

}  // namespace

ImageField vent_image_field(const std::filesystem::path& path, const Bounds& bounds,
                            const VentImageFieldOptions& o) {
  platform::GreyImage grey = grey_of(platform::load_image_channels(path));
  const double w = std::max(1e-06, bounds.x1 - bounds.x0);
  const double h = std::max(1e-06, bounds.y1 - bounds.y0);
  const double iw = grey.width;
  const double ih = grey.height;
  ImageField f;
  // The smaller ratio makes the picture overhang on one axis instead of leaving a gap: 100 × 100
  // pixels over 200 × 100 mm give min(0.5, 1) = 0.5.
  f.sc_ = std::min(iw / w, ih / h);
  // This must follow the scale, which turns mm into pixels, and precede the move of the pixels
  // into the raster.
  if (o.blur > 0) grey = platform::gaussian_blur(grey, o.blur * f.sc_);
  f.raster_ = std::make_shared<const ImageField::Raster>(
      ImageField::Raster{grey.width, grey.height, std::move(grey.pixels)});
  f.x0_ = bounds.x0;
  f.y1_ = bounds.y1;
  f.ox_ = (iw - w * f.sc_) / 2.0;
  f.oy_ = (ih - h * f.sc_) / 2.0;
  f.lo_ = o.low;
  f.invert_ = o.invert;
  f.contrast_ = o.contrast;
  return f;
}

int ImageField::width() const {
  return raster_->width;
}

int ImageField::height() const {
  return raster_->height;
}

double ImageField::operator()(double x, double y) const {
  const Raster& r = *raster_;
  // Pixel centres; the clamps come in this order so that NaN lands on 0.
  double u = ox_ + (x - x0_) * sc_;
  double v = oy_ + (y1_ - y) * sc_;
  // The upper limit keeps a right-hand neighbour in reach: at width 20, u stops at 18.999, so
  // column 19 gets weight 0.999.
  u = std::min(r.width - 1.001, std::max(0.0, u - 0.5));
  v = std::min(r.height - 1.001, std::max(0.0, v - 0.5));
  // A picture one pixel wide or high leaves u or v just below 0: the single column or row.
  const int i = std::max(0, static_cast<int>(u));
  const int j = std::max(0, static_cast<int>(v));
  // At width 1, fu is -0.001, but both columns are 0 and the weights still add up to 1.
  const double fu = u - i;
  const double fv = v - j;
  const int i1 = std::min(i + 1, r.width - 1);
  const int j1 = std::min(j + 1, r.height - 1);
  auto g = [&](int col, int row) -> double {
    return r.grey[static_cast<std::size_t>(row) * static_cast<std::size_t>(r.width) +
                  static_cast<std::size_t>(col)];
  };
  double b = ((g(i, j) * (1 - fu) + g(i1, j) * fu) * (1 - fv) +
              (g(i, j1) * (1 - fu) + g(i1, j1) * fu) * fv) /
             255.0;
  if (invert_) b = 1.0 - b;
  if (contrast_ != 1.0) b = std::min(1.0, std::max(0.0, 0.5 + (b - 0.5) * contrast_));
  return lo_ + (1.0 - lo_) * b;
}

}  // namespace kd_tools
