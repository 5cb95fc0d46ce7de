#pragma once

#include "platform/image.hpp"

namespace platform {

// A Gaussian blur of standard deviation `sigma` pixels, rounded to the nearest level. Three
// box filters in a row stand in for the Gaussian: their variances add up to about sigma², and
// the cost per pixel does not grow with sigma. Pixels beyond the edges repeat the edge pixel.
// sigma of 0 or less gives the picture unchanged, NaN throws std::invalid_argument, and a
// sigma beyond 1e9 pixels blurs as 1e9 (the picture is then all but one level anyway).
GreyImage gaussian_blur(const GreyImage& image, double sigma);

}  // namespace platform
