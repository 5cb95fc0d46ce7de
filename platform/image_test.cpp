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
  EXPECT_EQ(row, (std::vector<std::uint8_t>{255, 0, 0, 255, 255, 0, 0, 255, 0, 255, 0, 128, 0, 255,
                                            0, 128}));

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

// ---- Small pictures in the formats stb reads, written byte by byte --------------------------

// A picture of grey levels, rows from the top.
struct Grey {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  std::uint8_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

class Bytes {
 public:
  Bytes& u8(unsigned v) {
    s_ += static_cast<char>(v & 0xff);
    return *this;
  }
  Bytes& le16(unsigned v) { return u8(v).u8(v >> 8); }
  Bytes& le32(unsigned v) { return le16(v).le16(v >> 16); }
  Bytes& be16(unsigned v) { return u8(v >> 8).u8(v); }
  Bytes& be32(unsigned v) { return be16(v >> 16).be16(v); }
  Bytes& text(std::string_view t) {
    s_ += t;
    return *this;
  }
  Bytes& zeros(std::size_t n) {
    s_.append(n, '\0');
    return *this;
  }
  std::size_t size() const { return s_.size(); }
  const std::string& str() const { return s_; }

 private:
  std::string s_;
};

// Runs of equal values along a row, each at most `longest` long.
std::vector<std::pair<int, std::uint8_t>> runs(const Grey& g, int y, int longest) {
  std::vector<std::pair<int, std::uint8_t>> out;
  for (int x = 0; x < g.width; ++x) {
    if (!out.empty() && out.back().second == g.at(x, y) && out.back().first < longest)
      ++out.back().first;
    else
      out.push_back({1, g.at(x, y)});
  }
  return out;
}

// A picture file and where its pixel data start.
struct Encoded {
  std::string bytes;
  std::size_t data_start = 0;
  std::size_t trailer = 0;  // bytes at the end that the decoder has no need of
};

Encoded pnm(const Grey& g, int channels, bool wide) {
  Bytes b;
  b.text(channels == 1 ? "P5\n" : "P6\n")
      .text(std::to_string(g.width) + " " + std::to_string(g.height) + "\n")
      .text(wide ? "65535\n" : "255\n");
  const std::size_t start = b.size();
  for (std::uint8_t v : g.pixels)
    for (int c = 0; c < channels; ++c)
      wide ? b.be16(v * 257u) : b.u8(v);
  return {b.str(), start};
}

// Grey (type 3) or, run-length encoded, true colour (type 10); rows from the top.
Encoded tga(const Grey& g, bool rle) {
  Bytes b;
  b.u8(0).u8(0).u8(rle ? 10 : 3).zeros(5).le16(0).le16(0).le16(static_cast<unsigned>(g.width));
  b.le16(static_cast<unsigned>(g.height)).u8(rle ? 24 : 8).u8(0x20);
  const std::size_t start = b.size();
  for (int y = 0; y < g.height; ++y) {
    if (!rle) {
      for (int x = 0; x < g.width; ++x)
        b.u8(g.at(x, y));
      continue;
    }
    for (auto [count, v] : runs(g, y, 128))
      b.u8(count > 1 ? 0x80u | static_cast<unsigned>(count - 1) : 0u).u8(v).u8(v).u8(v);
  }
  return {b.str(), start};
}

// 24-bit colour, or 8-bit indices into a grey palette; rows from the bottom, each padded to
// four bytes.
Encoded bmp(const Grey& g, int bits) {
  const unsigned row = (static_cast<unsigned>(g.width * bits / 8) + 3) / 4 * 4;
  const unsigned offset = 54 + (bits == 8 ? 1024 : 0);
  const unsigned size = offset + row * static_cast<unsigned>(g.height);
  Bytes b;
  b.text("BM").le32(size).le32(0).le32(offset);
  b.le32(40).le32(static_cast<unsigned>(g.width)).le32(static_cast<unsigned>(g.height)).le16(1);
  b.le16(static_cast<unsigned>(bits)).le32(0).le32(row * static_cast<unsigned>(g.height));
  b.le32(2835).le32(2835).le32(0).le32(0);
  if (bits == 8)
    for (unsigned i = 0; i < 256; ++i)
      b.u8(i).u8(i).u8(i).u8(0);
  for (int y = g.height - 1; y >= 0; --y) {
    const std::size_t before = b.size();
    for (int x = 0; x < g.width; ++x)
      for (int c = 0; c < bits / 8; ++c)
        b.u8(g.at(x, y));
    b.zeros(row - (b.size() - before));
  }
  return {b.str(), offset};
}

// RGB, planar, raw or in runs (a run of n: 257 - n and the value; one value: 0 and the value).
Encoded psd(const Grey& g, bool rle) {
  Bytes b;
  b.text("8BPS").be16(1).zeros(6).be16(3).be32(static_cast<unsigned>(g.height));
  b.be32(static_cast<unsigned>(g.width)).be16(8).be16(3).be32(0).be32(0).be32(0);
  b.be16(rle ? 1 : 0);
  const std::size_t start = b.size();
  if (!rle) {
    for (int c = 0; c < 3; ++c)
      for (std::uint8_t v : g.pixels)
        b.u8(v);
    return {b.str(), start};
  }
  Bytes rows;
  for (int c = 0; c < 3; ++c) {
    for (int y = 0; y < g.height; ++y) {
      const std::size_t before = rows.size();
      for (auto [count, v] : runs(g, y, 128))
        (count > 1 ? rows.u8(257u - static_cast<unsigned>(count)) : rows.u8(0)).u8(v);
      b.be16(static_cast<unsigned>(rows.size() - before));
    }
  }
  return {b.str() + rows.str(), start};
}

// Black and white only: (0, 0, 0, 0) is black, (128, 128, 128, 129) is 1.0, white. Pictures
// narrower than 8 are flat; wider ones have each row's four components in literal runs.
Encoded hdr(const Grey& g) {
  Bytes b;
  b.text("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(g.height) + " +X " +
         std::to_string(g.width) + "\n");
  const std::size_t start = b.size();
  auto rgbe = [](std::uint8_t v, int c) { return v == 0 ? 0u : c < 3 ? 128u : 129u; };
  for (int y = 0; y < g.height; ++y) {
    if (g.width < 8) {
      for (int x = 0; x < g.width; ++x)
        for (int c = 0; c < 4; ++c)
          b.u8(rgbe(g.at(x, y), c));
      continue;
    }
    b.u8(2).u8(2).be16(static_cast<unsigned>(g.width));
    for (int c = 0; c < 4; ++c) {
      b.u8(static_cast<unsigned>(g.width));
      for (int x = 0; x < g.width; ++x)
        b.u8(rgbe(g.at(x, y), c));
    }
  }
  return {b.str(), start};
}

// One packet of red, green and blue: raw (type 0) or mixed runs (type 2: 127 + n and the value
// for a run of n, n - 1 and the values for n single values).
Encoded pic(const Grey& g, bool rle) {
  Bytes b;
  b.u8(0x53).u8(0x80).u8(0xf6).u8(0x34).zeros(84).text("PICT");
  b.be16(static_cast<unsigned>(g.width)).be16(static_cast<unsigned>(g.height)).zeros(8);
  b.u8(0).u8(8).u8(rle ? 2 : 0).u8(0xe0);
  const std::size_t start = b.size();
  for (int y = 0; y < g.height; ++y) {
    if (!rle) {
      for (int x = 0; x < g.width; ++x)
        b.u8(g.at(x, y)).u8(g.at(x, y)).u8(g.at(x, y));
      continue;
    }
    for (auto [count, v] : runs(g, y, 127))
      (count > 1 ? b.u8(127u + static_cast<unsigned>(count)) : b.u8(0)).u8(v).u8(v).u8(v);
  }
  return {b.str(), start};
}

// An 8 × 8 grey JPEG whose one block has nothing but a DC of 0: every pixel 128.
Encoded flat_jpeg() {
  Bytes b;
  b.u8(0xff).u8(0xd8);
  b.u8(0xff).u8(0xdb).be16(67).u8(0);
  for (int i = 0; i < 64; ++i)
    b.u8(1);
  b.u8(0xff).u8(0xc0).be16(11).u8(8).be16(8).be16(8).u8(1).u8(1).u8(0x11).u8(0);
  // One code of one bit for symbol 0, for the DC and the AC table alike.
  for (unsigned table : {0x00u, 0x10u})
    b.u8(0xff).u8(0xc4).be16(20).u8(table).u8(1).zeros(15).u8(0);
  b.u8(0xff).u8(0xda).be16(8).u8(1).u8(1).u8(0).u8(0).u8(63).u8(0);
  const std::size_t start = b.size();
  b.u8(0x3f);  // DC difference 0, end of block, padding
  b.u8(0xff).u8(0xd9);
  return {b.str(), start};
}

// A 2 × 1 GIF of colour 0 (grey 127) from a palette of two. The trailer after the picture is
// never read.
Encoded flat_gif() {
  Bytes b;
  b.text("GIF89a").le16(2).le16(1).u8(0x80).u8(0).u8(0);
  b.u8(127).u8(127).u8(127).u8(0).u8(0).u8(0);
  b.u8(0x2c).le16(0).le16(0).le16(2).le16(1).u8(0);
  const std::size_t start = b.size();
  b.u8(2).u8(2).u8(0x04).u8(0x0a).u8(0);  // clear, 0, 0, end in codes of three bits
  b.u8(0x3b);
  return {b.str(), start, 1};
}

TEST(Image, RefusesAPictureCutShortInEveryFormat) {
  // Runs of two and three along the rows for the formats that encode runs.
  const Grey levels{4, 2, {10, 10, 10, 200, 60, 90, 90, 250}};
  const Grey black_white{4, 2, {0, 0, 255, 255, 255, 0, 0, 255}};
  const Grey wide_black_white{8, 2, {0, 0, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 0, 0, 0, 0}};
  struct Case {
    const char* name;
    Grey picture;
    Encoded file;
  };
  const Case cases[] = {
      {"PGM", levels, pnm(levels, 1, false)},
      {"PPM", levels, pnm(levels, 3, false)},
      {"PGM of 16 bits", levels, pnm(levels, 1, true)},
      {"TGA grey", levels, tga(levels, false)},
      {"TGA colour in runs", levels, tga(levels, true)},
      {"BMP of 24 bits", levels, bmp(levels, 24)},
      {"BMP with a palette", levels, bmp(levels, 8)},
      {"PSD", levels, psd(levels, false)},
      {"PSD in runs", levels, psd(levels, true)},
      {"HDR flat", black_white, hdr(black_white)},
      {"HDR in runs", wide_black_white, hdr(wide_black_white)},
      {"PIC", levels, pic(levels, false)},
      {"PIC in runs", levels, pic(levels, true)},
      {"JPEG", Grey{8, 8, std::vector<std::uint8_t>(64, 128)}, flat_jpeg()},
      {"GIF", Grey{2, 1, {127, 127}}, flat_gif()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string& whole = c.file.bytes;
    DecodedImage img = decode_image(whole);
    ASSERT_EQ(img.grey.width, c.picture.width);
    ASSERT_EQ(img.grey.height, c.picture.height);
    EXPECT_EQ(img.grey.pixels, c.picture.pixels);
    const std::size_t end = whole.size() - c.file.trailer;
    EXPECT_EQ(decode_image(whole.substr(0, end)).grey.pixels, c.picture.pixels);
    // Cut inside the pixels: just after they start, half way, one byte before their end.
    const std::size_t start = c.file.data_start;
    for (std::size_t cut : {start + 1, (start + end) / 2, end - 1}) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + std::to_string(whole.size()));
      EXPECT_THROW_MSG(decode_image(whole.substr(0, cut)), ImageError, "the picture is cut short");
      EXPECT_THROW_MSG(decode_image_channels(whole.substr(0, cut)), ImageError,
                       "the picture is cut short");
    }
    // Cut before the pixels, in or just after the header: refused one way or the other.
    EXPECT_THROW(decode_image(whole.substr(0, start)), ImageError);
    EXPECT_THROW(decode_image(whole.substr(0, start / 2)), ImageError);
  }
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
  auto check = [](const char* name, const GreyImage& image, int width, int height,
                  const std::vector<std::uint8_t>& pixels) {
    SCOPED_TRACE(name);
    GreyImage got = resize_box(image, width, height);
    EXPECT_EQ(got.width, width);
    EXPECT_EQ(got.height, height);
    EXPECT_EQ(got.pixels, pixels);
  };
  // 5 → 2: each target covers 2.5 samples, the middle one half in each.
  // (0 + 10 + 20 / 2) / 2.5 = 8 and (20 / 2 + 31 + 200) / 2.5 = 96.4.
  check("a row at a ratio that is no whole number", {5, 1, {0, 10, 20, 31, 200}}, 2, 1, {8, 96});
  check("a square to one sample", {2, 2, {0, 100, 200, 100}}, 1, 1, {100});
  // 3 × 3 → 2 × 2: the target's corner sample covers one whole sample, two halves and a
  // quarter: (255 · 1 + 0) / 2.25 = 113.3.
  check("a bright corner of a 3 × 3", {3, 3, {255, 0, 0, 0, 0, 0, 0, 0, 0}}, 2, 2, {113, 0, 0, 0});
  // An opaque half stays exactly half, as traced images need.
  check("the left half", {4, 1, {255, 255, 0, 0}}, 2, 1, {255, 0});
  check("one sample enlarged", {1, 1, {7}}, 3, 2, std::vector<std::uint8_t>(6, 7));
  // 2 → 3: the middle target lies half on each sample.
  check("a row enlarged", {2, 1, {0, 90}}, 3, 1, {0, 45, 90});
  EXPECT_THROW(resize_box(GreyImage{1, 1, {7}}, 0, 1), std::invalid_argument);
}

}  // namespace
}  // namespace platform
