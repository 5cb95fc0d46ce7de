/*
 * Checks the picture field from file to value: helpers write small pictures into a temporary
 * directory, vent_image_field reads them, and the results are compared with numbers worked out by
 * hand. Flat pictures test the tone formula apart from position, a black band tests the placement,
 * and ramps one pixel wide or high test the edges. The blur is compared with the platform's own
 * blur at the expected deviation, and files that cannot be used must throw.
 */
#include "toolbox/perforation/image_field.hpp"

#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <string>

#include "common/test_support.hpp"
#include "platform/image.hpp"
#include "platform/image_blur.hpp"

namespace kd_tools {
namespace {

// Writes a binary PGM (channels 1) or PPM (channels 3) picture.
std::filesystem::path write_pnm(const std::filesystem::path& path, int w, int h, int channels,
                                const std::vector<std::uint8_t>& samples) {
  // Binary mode keeps sample bytes equal to a newline from being translated on platforms that do
  // so.
  std::ofstream out(path, std::ios::binary);
  out << (channels == 1 ? "P5\n" : "P6\n") << w << ' ' << h << "\n255\n";
  // The raw samples start right after the header's last newline, and the caller must supply w · h
  // · channels of them.
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size()));
  return path;
}

std::filesystem::path flat_grey(const std::filesystem::path& path, std::uint8_t level) {
  return write_pnm(path, 4, 4, 1, std::vector<std::uint8_t>(16, level));
}

// A 4 × 4 RGBA PNG of one colour, straight alpha.
std::filesystem::path rgba_png(const std::filesystem::path& path, double r, double g, double b,
                               double a) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
  cairo_t* cr = cairo_create(s);
  // SOURCE stores colour and alpha as given instead of blending them with what the surface holds,
  // so clear and half-clear pixels keep their alpha.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, r, g, b, a);
  cairo_paint(cr);
  cairo_destroy(cr);
  // An EXPECT is used because an ASSERT returns without a value, which a function returning a path
  // does not allow.
  EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
  return path;
}

// A 4 × 4 picture over this square has 0.4 pixels per mm and no overhang.
const Bounds BOX{0, 0, 10, 10};

TEST(VentImageField, GreyLevelsBecomeFactorsBetweenLowAndOne) {
  common::TempDir dir;
  const auto white = flat_grey(dir / "white.pgm", 255);
  const auto black = flat_grey(dir / "black.pgm", 0);
  // With contrast 2 these two levels run past the ends: 60 / 255 = 0.235 becomes -0.03, held at 0,
  // and 200 / 255 = 0.784 becomes 1.07, held at 1.
  const auto quarter = flat_grey(dir / "quarter.pgm", 60);
  const auto three_quarters = flat_grey(dir / "three.pgm", 200);
  // 51 is exactly a fifth of 255, which gives the 0.2 and, inverted, the 0.8 in the expected
  // values.
  const auto mid = flat_grey(dir / "mid.pgm", 51);
  struct Case {
    std::filesystem::path path;
    VentImageFieldOptions options;
    double value;
  } cases[] = {
      {white, {}, 1.0},
      {black, {}, 0.2},
      {white, {.invert = true}, 0.2},
      {black, {.invert = true}, 1.0},
      {black, {.low = 0.5}, 0.5},
      {mid, {}, 0.2 + 0.8 * 0.2},
      {mid, {.invert = true}, 0.2 + 0.8 * 0.8},
      {black, {.contrast = 0.0}, 0.6},
      {white, {.contrast = 0.0}, 0.6},
      {quarter, {.contrast = 2.0}, 0.2},
      {three_quarters, {.contrast = 2.0}, 1.0},
      // Inverted first, then stretched: 1 - 0.2 = 0.8 becomes 1.1, held at 1.
      {mid, {.invert = true, .contrast = 2.0}, 1.0},
      {white, {.blur = -1.0}, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string() + " " + std::to_string(c.value));
    const ImageField f = vent_image_field(c.path, BOX, c.options);
    // The middle, a corner and a point far outside must agree, since a flat picture has the same
    // level at its border.
    for (auto [x, y] : {std::pair{5.0, 5.0}, {0.0, 0.0}, {-100.0, 300.0}})
      EXPECT_NEAR(f(x, y), c.value, 1e-12);
  }
}

TEST(VentImageField, ColourAndAlphaAreLaidOverWhiteAndWeighed) {
  common::TempDir dir;
  struct Case {
    std::filesystem::path path;
    // The grey level after rounding, so the comparison below can be tight although the exact
    // weighted sums are not whole.
    double level;
  } cases[] = {
      {rgba_png(dir / "clear.png", 0, 0, 0, 0), 255},
      {rgba_png(dir / "half.png", 0, 0, 0, 128 / 255.0), 127},    // (127·255 + 127) / 255
      {rgba_png(dir / "red.png", 1, 0, 0, 1), 76},                // 0.299 · 255 = 76.2
      {write_pnm(dir / "green.ppm", 1, 1, 3, {0, 255, 0}), 150},  // 0.587 · 255 = 149.7
      {write_pnm(dir / "blue.ppm", 1, 1, 3, {0, 0, 255}), 29},    // 0.114 · 255 = 29.1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path.filename().string());
    EXPECT_NEAR(vent_image_field(c.path, BOX)(5, 5), 0.2 + 0.8 * c.level / 255.0, 1e-12);
  }
  // Inversion comes after the laying over white: the clear picture counts as 255, not as its
  // stored black, and so gives low.
  EXPECT_NEAR(vent_image_field(dir / "clear.png", BOX, {.invert = true})(5, 5), 0.2, 1e-12);
}

TEST(VentImageField, CoversTheBoundsCentredTopRowUp) {
  // 100 × 100 pixels over a 200 × 100 rectangle: 0.5 pixels per mm, the picture reaching 50 mm
  // past the rectangle above and below; rows 0-24 black.
  common::TempDir dir;
  std::vector<std::uint8_t> px(100 * 100, 255);
  std::fill(px.begin(), px.begin() + 25 * 100, 0);
  const ImageField f =
      vent_image_field(write_pnm(dir / "top.pgm", 100, 100, 1, px), {0, 0, 200, 100});
  // Exact comparison is fine here, as 0.5, 0 and 25 have exact binary values.
  EXPECT_EQ(f.scale(), 0.5);
  EXPECT_EQ(f.ox(), 0.0);
  EXPECT_EQ(f.oy(), 25.0);
  // The rectangle's top edge is at v = 25 + 0 - 0.5 = 24.5, half black and half white, so b = 0.5
  // and the value is 0.2 + 0.8 · 0.5.
  EXPECT_NEAR(f(100, 100), 0.6, 1e-12);  // between rows 24 and 25
  EXPECT_NEAR(f(100, 50), 1.0, 1e-12);
  EXPECT_NEAR(f(100, 500), 0.2, 1e-12);  // far above: the top row
  // Inputs that are no numbers land on a border pixel and never reach an integer.
  for (auto [x, y] :
       {std::pair{NAN, NAN}, {HUGE_VAL, -HUGE_VAL}, {-HUGE_VAL, HUGE_VAL}, {NAN, 50.0}}) {
    const double v = f(x, y);
    EXPECT_GE(v, 0.2);
    EXPECT_LE(v, 1.0);
  }
  // Landing on the black top row tells pixel (0, 0) from the white bottom row, which the range
  // check above would also accept.
  EXPECT_NEAR(f(NAN, NAN), 0.2, 1e-12);  // pixel (0, 0)
}

TEST(VentImageField, PicturesOnePixelWideOrHighReadTheirOneColumnOrRow) {
  common::TempDir dir;
  std::vector<std::uint8_t> levels;
  for (int j = 0; j < 20; ++j)
    levels.push_back(static_cast<std::uint8_t>(10 * j));
  // Both pictures have one pixel per mm, so pixel centres lie at half millimetres.
  const ImageField column =
      vent_image_field(write_pnm(dir / "col.pgm", 1, 20, 1, levels), {0, 0, 1, 20});
  const ImageField row =
      vent_image_field(write_pnm(dir / "row.pgm", 20, 1, 1, levels), {0, 0, 20, 1});
  for (int j = 0; j < 20; ++j) {
    // The last one is read 0.001 of the way from its neighbour, as every last row is.
    const double level = j < 19 ? 10.0 * j : 0.999 * 190 + 0.001 * 180;
    const double want = 0.2 + 0.8 * level / 255.0;
    // Row 0 is at the top, so y runs down from 19.5 as j grows, while x in the row picture runs up
    // with j.
    EXPECT_NEAR(column(0.5, 20 - (j + 0.5)), want, 1e-12) << j;
    EXPECT_NEAR(row(j + 0.5, 0.5), want, 1e-12) << j;
  }
  // Minus infinity in y clamps to the bottom row, the same 18.999 that y = 0.5 reaches.
  EXPECT_NEAR(column(HUGE_VAL, -HUGE_VAL), column(0.5, 0.5), 1e-15);
}

TEST(VentImageField, BlurIsMeasuredInMillimetres) {
  // 40 × 40 pixels over 10 × 10 mm: 4 pixels per mm, so 2 mm is a deviation of 8 pixels.
  common::TempDir dir;
  platform::GreyImage img{40, 40, std::vector<std::uint8_t>(1600, 255)};
  for (int j = 0; j < 40; ++j)
    std::fill_n(img.pixels.begin() + j * 40, 20, std::uint8_t{0});
  const auto path = write_pnm(dir / "edge.pgm", 40, 40, 1, img.pixels);
  const platform::GreyImage blurred = platform::gaussian_blur(img, 8.0);
  const ImageField f = vent_image_field(path, BOX, {.blur = 2.0});
  // The edge lies between columns 19 and 20; these columns sample both sides of it, near and far.
  for (int i : {10, 18, 20, 23, 30}) {
    const double x = (i + 0.5) / 4.0;  // the centre of column i
    // At y = 5.125, v = 4.875 · 4 - 0.5 = 19, so the read falls on row 19 with nothing blended in
    // from row 20.
    EXPECT_NEAR(f(x, 5.125), 0.2 + 0.8 * blurred.at(i, 19) / 255.0, 1e-12) << i;
  }
  EXPECT_NEAR(vent_image_field(path, BOX)(2.5, 5), 0.2, 1e-12);  // unblurred
}

TEST(VentImageField, RefusesWhatItCannotOpenOrDecode) {
  common::TempDir dir;
  // Opening a pipe that has no writer would block, so the refusal has to come before the open.
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  std::ofstream(dir / "text.png") << "not a picture";
  // The header alone announces 64 million pixels, above the limit of 50 million, and no samples
  // follow.
  std::ofstream(dir / "huge.pgm") << "P5\n8000 8000\n255\n";
  for (const auto& path :
       {dir / "missing.png", dir.path(), dir / "pipe.png", dir / "text.png", dir / "huge.pgm"})
    EXPECT_THROW(vent_image_field(path, BOX), platform::ImageError) << path;
  // The message shows that the size was the reason, since missing samples could raise the same
  // exception type.
  EXPECT_THROW_MSG(vent_image_field(dir / "huge.pgm", BOX), platform::ImageError,
                   "picture of 8000 x 8000 pixels is too large");
}

}  // namespace
}  // namespace kd_tools
