#include "platform/image_blur.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace platform {
namespace {

// Black on the left of column `edge`, white from it on: a step across the rows.
GreyImage step(int width, int height, int edge) {
  GreyImage img{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height))};
  for (int y = 0; y < height; ++y)
    for (int x = edge; x < width; ++x)
      img.pixels[static_cast<std::size_t>(y * width + x)] = 255;
  return img;
}

GreyImage transposed(const GreyImage& img) {
  GreyImage out{img.height, img.width, std::vector<std::uint8_t>(img.pixels.size())};
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x)
      out.pixels[static_cast<std::size_t>(x * img.height + y)] = img.at(x, y);
  return out;
}

TEST(GaussianBlur, NoSigmaLeavesThePictureAndNaNIsRefused) {
  GreyImage img = step(6, 3, 3);
  EXPECT_EQ(gaussian_blur(img, 0.0).pixels, img.pixels);
  EXPECT_EQ(gaussian_blur(img, -2.0).pixels, img.pixels);
  EXPECT_THROW(gaussian_blur(img, std::nan("")), std::invalid_argument);
  GreyImage flat{5, 4, std::vector<std::uint8_t>(20, 77)};
  for (double sigma : {0.7, 8.0, 1e12, std::numeric_limits<double>::infinity()})
    EXPECT_EQ(gaussian_blur(flat, sigma).pixels, flat.pixels) << sigma;
}

// Across a step the blurred levels follow 255·Φ(d / sigma), d the distance from the edge, to
// within the box filters' approximation (a sigma 10 % off is 6 levels out at one sigma); rows and
// columns are blurred alike.
TEST(GaussianBlur, FollowsTheNormalCurveAcrossAStep) {
  const double sigma = 8.0;
  GreyImage blurred = gaussian_blur(step(200, 3, 100), sigma);
  for (int x = 60; x < 140; ++x) {
    double d = (x + 0.5 - 100.0) / sigma;  // pixel centres sit half a pixel into the step
    double expected = 255.0 * 0.5 * std::erfc(-d / std::sqrt(2.0));
    for (int y = 0; y < 3; ++y)
      EXPECT_NEAR(blurred.at(x, y), expected, 2.5) << x;
  }
  EXPECT_EQ(blurred.at(0, 1), 0);
  EXPECT_EQ(blurred.at(199, 1), 255);
  EXPECT_EQ(gaussian_blur(transposed(step(200, 3, 100)), sigma).pixels, transposed(blurred).pixels);
}

TEST(GaussianBlur, EdgesRepeatTheirPixels) {
  // A white first column stays white under a blur that reaches past the picture's edge; a
  // picture one pixel wide is blurred along its column only.
  GreyImage col = step(1, 20, 0);
  for (int y = 10; y < 20; ++y)
    col.pixels[static_cast<std::size_t>(y)] = 0;
  GreyImage blurred = gaussian_blur(col, 3.0);
  EXPECT_EQ(blurred.width, 1);
  EXPECT_EQ(blurred.at(0, 0), 255);
  EXPECT_EQ(blurred.at(0, 19), 0);
  EXPECT_GT(blurred.at(0, 9), blurred.at(0, 10));
  EXPECT_LT(blurred.at(0, 9), 255);

  // Far wider than the picture: every pixel becomes about the mean of the two edge levels.
  for (std::uint8_t level : gaussian_blur(step(10, 4, 5), 1e12).pixels)
    EXPECT_TRUE(level == 127 || level == 128) << int(level);
}

}  // namespace
}  // namespace platform
