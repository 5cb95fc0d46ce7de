#pragma once

// The image field: a grey-level picture laid over a rectangle of the drawing, read as a hole-size
// factor between `low` (black) and 1 (white).

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct VentImageFieldOptions {
  double low = 0.2;       // the value on black (on white when inverted)
  bool invert = false;    // dark areas give the large values
  double contrast = 1.0;  // grey levels stretched about mid-grey by this factor
  double blur = 0.0;      // Gaussian blur in mm (its standard deviation); 0 or less: none
};

// A field made by vent_image_field: f(x, y) reads the picture at the drawing point (x, y)
// bilinearly between pixel centres and gives lo + (1 - lo)·b, b the grey level over 255
// (1 - b when inverted, then, with contrast c ≠ 1, 0.5 + (b - 0.5)·c held to [0, 1]). Points
// beyond the picture read its border pixels; coordinates that are not numbers land on a
// border pixel too. Copies share one immutable grey raster, so a field may be read from any
// thread.
class ImageField {
 public:
  double operator()(double x, double y) const;

  int width() const;  // pixels
  int height() const;
  double scale() const { return sc_; }  // pixels per mm
  double ox() const { return ox_; }     // the pixel position of the rectangle's top-left corner
  double oy() const { return oy_; }

 private:
  friend ImageField vent_image_field(const std::filesystem::path& path, const Bounds& bounds,
                                     const VentImageFieldOptions& options);
  struct Raster {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> grey;  // rows from the top
  };
  ImageField() = default;

  std::shared_ptr<const Raster> raster_;
  double x0_ = 0.0;
  double y1_ = 0.0;
  double sc_ = 1.0;
  double ox_ = 0.0;
  double oy_ = 0.0;
  double lo_ = 0.2;
  bool invert_ = false;
  double contrast_ = 1.0;
};

// Reads the picture at `path` and lays it over bounds (x0, y0, x1, y1): scaled by one factor
// sc = min(iw / W, ih / H) pixels per mm (W, H the rectangle's sides, at least 1e-6) so that it
// covers the rectangle, centred on it, its top row towards y1. Pictures with alpha are laid
// over white first; colour becomes grey as 0.299·R + 0.587·G + 0.114·B rounded to the nearest
// level; blur > 0 blurs with a standard deviation of blur·sc pixels, edges repeated. Only
// regular files are opened; a missing or unreadable file, one above 64 MiB, a picture above 50
// million pixels (told from its header) or one that cannot be decoded throws
// platform::ImageError and makes no field.
ImageField vent_image_field(const std::filesystem::path& path, const Bounds& bounds,
                            const VentImageFieldOptions& options = {});

}  // namespace kd_tools
