#include "platform/image.hpp"

#include <cairo.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "common/files.hpp"
#include "common/test_support.hpp"

namespace platform {
namespace {

// A 4 × 2 picture: left half opaque red, right half half-transparent green.
std::string write_png(const std::filesystem::path& path, cairo_format_t format) {
  cairo_surface_t* s = cairo_image_surface_create(format, 4, 2);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgba(cr, 1, 0, 0, 1);
  cairo_rectangle(cr, 0, 0, 2, 2);
  cairo_fill(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 1, 0, 0.5);
  cairo_rectangle(cr, 2, 0, 2, 2);
  cairo_fill(cr);
  cairo_destroy(cr);
  EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  return common::read_file(path);
}

// Signature and header chunk of a PNG; stb reads the size from these alone.
std::string png_header(unsigned width, unsigned height) {
  std::string s("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
  for (unsigned v : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      s += static_cast<char>((v >> shift) & 0xff);
  s += std::string("\x08\x06\0\0\0", 5);
  s += std::string(4, '\0');  // CRC, which stb does not check
  return s;
}

TEST(Image, DecodesGreyAndStraightAlpha) {
  common::TempDir dir;
  write_png(dir / "rgba.png", CAIRO_FORMAT_ARGB32);
  DecodedImage img = load_image(dir / "rgba.png");
  EXPECT_TRUE(img.has_alpha);
  ASSERT_EQ(img.alpha.width, 4);
  ASSERT_EQ(img.alpha.height, 2);
  EXPECT_EQ(img.alpha.at(0, 1), 255);
  EXPECT_EQ(img.alpha.at(3, 1), 128);
  // Luminance of pure red and pure green, not darkened by the transparency.
  EXPECT_EQ(img.grey.at(1, 0), 76);
  EXPECT_EQ(img.grey.at(2, 0), 149);

  DecodedImage rgb = decode_image(write_png(dir / "rgb.png", CAIRO_FORMAT_RGB24));
  EXPECT_FALSE(rgb.has_alpha);
  EXPECT_EQ(rgb.alpha.at(3, 1), 255);
}

TEST(Image, KeepsTheChannelsOfTheFile) {
  common::TempDir dir;
  write_png(dir / "rgba.png", CAIRO_FORMAT_ARGB32);
  ChannelImage rgba = load_image_channels(dir / "rgba.png");
  ASSERT_EQ(rgba.channels, 4);
  ASSERT_EQ(rgba.samples.size(), 4u * 2u * 4u);
  // Row 1: red, red, then green at half alpha, straight.
  const std::vector<std::uint8_t> row(rgba.samples.begin() + 16, rgba.samples.end());
  EXPECT_EQ(row, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 128, 0,
                                            255, 0, 128}));

  ChannelImage rgb = decode_image_channels(write_png(dir / "rgb.png", CAIRO_FORMAT_RGB24));
  EXPECT_EQ(rgb.channels, 3);
  EXPECT_EQ(rgb.samples.size(), 3u * 2u * 4u);
  EXPECT_THROW(decode_image_channels(png_header(8000, 8000)), ImageError);
  EXPECT_THROW(load_image_channels(dir.path()), ImageError);
}

TEST(Image, PaletteWithTransparencyHasAlpha) {
  // 2 × 1 palette picture: index 1 opaque red, index 0 fully transparent.
  const unsigned char png[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x03, 0x00, 0x00, 0x00, 0xc3,
      0xfc, 0x8f, 0xb8, 0x00, 0x00, 0x00, 0x06, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0xff,
      0x00, 0x00, 0xff, 0x3b, 0x26, 0xee, 0x00, 0x00, 0x00, 0x01, 0x74, 0x52, 0x4e, 0x53, 0x00,
      0x40, 0xe6, 0xd8, 0x66, 0x00, 0x00, 0x00, 0x0b, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63,
      0x60, 0x64, 0x00, 0x00, 0x00, 0x05, 0x00, 0x02, 0x49, 0x1e, 0x9d, 0xdc, 0x00, 0x00, 0x00,
      0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  DecodedImage img = decode_image(std::string_view(reinterpret_cast<const char*>(png), sizeof png));
  EXPECT_TRUE(img.has_alpha);
  EXPECT_EQ(img.alpha.pixels, (std::vector<std::uint8_t>{255, 0}));
  ChannelImage colours =
      decode_image_channels(std::string_view(reinterpret_cast<const char*>(png), sizeof png));
  EXPECT_EQ(colours.channels, 4);
  EXPECT_EQ(colours.samples, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 0}));
}

TEST(Image, RefusesOversizeAndNonPictures) {
  common::TempDir dir;
  std::string png = write_png(dir / "a.png", CAIRO_FORMAT_ARGB32);
  // 8000 × 8000 is above the 50 million pixel cap; only the header is needed to tell.
  EXPECT_THROW_MSG(decode_image(png_header(8000, 8000)), ImageError,
                   "picture of 8000 x 8000 pixels is too large");
  EXPECT_THROW(decode_image(png, {.max_pixels = 7}), ImageError);
  EXPECT_NO_THROW(decode_image(png, {.max_pixels = 8}));
  EXPECT_THROW(decode_image(png, {.max_bytes = png.size() - 1}), ImageError);
  EXPECT_THROW(load_image(dir / "a.png", {.max_bytes = png.size() - 1}), ImageError);
  EXPECT_THROW_MSG(decode_image("not a picture"), ImageError, "not a picture that can be decoded");
  EXPECT_THROW(decode_image(png.substr(0, png.size() / 2)), ImageError);
}

TEST(Image, OpensOnlyRegularLocalFiles) {
  common::TempDir dir;
  write_png(dir / "a.png", CAIRO_FORMAT_ARGB32);
  std::filesystem::create_symlink(dir / "a.png", dir / "link.png");
  EXPECT_TRUE(load_image(dir / "link.png").has_alpha);

  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  // A pipe with no writer would block a plain open; it must be refused at once.
  EXPECT_THROW_MSG(load_image(dir / "pipe.png"), ImageError,
                   "cannot read " + (dir / "pipe.png").string() + ": not a regular file");
  EXPECT_THROW(load_image("/dev/zero"), ImageError);
  EXPECT_THROW(load_image(dir.path()), ImageError);
  EXPECT_THROW(load_image(dir / "missing.png"), ImageError);
  EXPECT_THROW_MSG(load_image("//host/share/a.png"), ImageError,
                   "network paths are not opened: //host/share/a.png");
  EXPECT_THROW(load_image("\\\\host\\share\\a.png"), ImageError);
}

TEST(Image, BoxResizeWeighsSamplesByTheAreaCovered) {
  struct Case {
    const char* name;
    GreyImage image;
    int width, height;
    std::vector<std::uint8_t> pixels;
  };
  const Case cases[] = {
      // 5 → 2: each target covers 2.5 samples, the middle one half in each.
      // (0 + 10 + 20 / 2) / 2.5 = 8 and (20 / 2 + 31 + 200) / 2.5 = 96.4.
      {"a row at a ratio that is no whole number", {5, 1, {0, 10, 20, 31, 200}}, 2, 1, {8, 96}},
      {"a square to one sample", {2, 2, {0, 100, 200, 100}}, 1, 1, {100}},
      // 3 × 3 → 2 × 2: the target's corner sample covers one whole sample, two halves and a
      // quarter: (255 · 1 + 0) / 2.25 = 113.3.
      {"a bright corner of a 3 × 3", {3, 3, {255, 0, 0, 0, 0, 0, 0, 0, 0}}, 2, 2, {113, 0, 0, 0}},
      // An opaque half stays exactly half, as traced images need.
      {"the left half", {4, 1, {255, 255, 0, 0}}, 2, 1, {255, 0}},
      {"one sample enlarged", {1, 1, {7}}, 3, 2, std::vector<std::uint8_t>(6, 7)},
      // 2 → 3: the middle target lies half on each sample.
      {"a row enlarged", {2, 1, {0, 90}}, 3, 1, {0, 45, 90}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GreyImage got = resize_box(c.image, c.width, c.height);
    EXPECT_EQ(got.width, c.width);
    EXPECT_EQ(got.height, c.height);
    EXPECT_EQ(got.pixels, c.pixels);
  }
  EXPECT_THROW(resize_box(GreyImage{1, 1, {7}}, 0, 1), std::invalid_argument);
}

}  // namespace
}  // namespace platform
