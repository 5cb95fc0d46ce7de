#include <cairo.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <numbers>

#include "common/files.hpp"
#include "import/svg_geom.hpp"
#include "import/svg_test_support.hpp"

namespace kd_geom {
namespace {

using testing::svg_element;

// Writes a PNG of w × h pixels drawn by `paint` on a transparent ground.
void write_png(const std::filesystem::path& path, int w, int h,
               const std::function<void(cairo_t*)>& paint,
               cairo_format_t format = CAIRO_FORMAT_ARGB32) {
  cairo_surface_t* s = cairo_image_surface_create(format, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  paint(cr);
  cairo_destroy(cr);
  ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(s);
}

// Fills the rectangle with black of the given alpha.
std::function<void(cairo_t*)> fill(double x, double y, double w, double h, double alpha = 1.0) {
  return [=](cairo_t* cr) {
    cairo_set_source_rgba(cr, 0, 0, 0, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
  };
}

std::string base64(const std::string& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += abc[(v >> 18) & 63];
    out += abc[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? abc[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? abc[v & 63] : '=';
  }
  return out;
}

std::string image(const std::string& attrs) {
  return "<image " + attrs + "/>";
}

std::vector<Contour> trace(const std::string& attrs, const std::filesystem::path& base,
                           double sc = 1.0, std::optional<AffineMatrix> chain = std::nullopt) {
  return _image_contours(svg_element(image(attrs)), sc, base, chain);
}

geo::Bounds bounds(const Contour& c) {
  return geo::polygon(c).bounds();
}
double area(const Contour& c) {
  return geo::polygon(c).area();
}

class ImageContours : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(dir / "pics");
    // An opaque ring of radii 40 and 20 about the middle of a 100 × 100 picture.
    write_png(dir / "pics" / "ring.png", 100, 100, [](cairo_t* cr) {
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      cairo_arc(cr, 50, 50, 40, 0, 2 * std::numbers::pi);
      cairo_new_sub_path(cr);
      cairo_arc(cr, 50, 50, 20, 0, 2 * std::numbers::pi);
      cairo_set_source_rgba(cr, 0, 0, 0, 1);
      cairo_fill(cr);
    });
    write_png(dir / "half.png", 640, 320, fill(0, 0, 320, 320));
    write_png(dir / "rgb.png", 10, 10, fill(0, 0, 5, 5), CAIRO_FORMAT_RGB24);
  }
  common::TempDir dir;
  const Contour box{{4, 2}, {4, 6}, {1, 6}, {1, 2}};  // x 1, y 2, width 3, height 4
};

TEST_F(ImageContours, RingTracesToItsOuterOutlineOnTheBox) {
  // A link with forward slashes, relative to the drawing's folder.
  std::vector<Contour> got =
      trace("x='10' y='20' width='200' height='100' href='pics/ring.png'", dir.path());
  ASSERT_EQ(got.size(), 1u);
  geo::Bounds b = bounds(got[0]);
  EXPECT_NEAR(b.x0, 30, 2.5);
  EXPECT_NEAR(b.x1, 190, 2.5);
  EXPECT_NEAR(b.y0, 30, 1.5);
  EXPECT_NEAR(b.y1, 110, 1.5);
  // The outer disc stretched twice along x; the hole is not returned.
  EXPECT_NEAR(area(got[0]), std::numbers::pi * 40 * 40 * 2, 0.02 * std::numbers::pi * 40 * 40 * 2);
  EXPECT_NE(got[0].front(), got[0].back());

  // The same picture as an absolute link, under a chain and a scale.
  std::vector<Contour> moved = trace("x='10' y='20' width='200' height='100' xlink:href='" +
                                         (dir / "pics" / "ring.png").string() + "'",
                                     "/nowhere", 0.5, AffineMatrix{.xoff = 100});
  ASSERT_EQ(moved.size(), 1u);
  ASSERT_EQ(moved[0].size(), got[0].size());
  for (std::size_t i = 0; i < got[0].size(); ++i)
    EXPECT_EQ(moved[0][i], (Point{(got[0][i].x + 100) * 0.5, got[0][i].y * 0.5}));
}

TEST_F(ImageContours, GridAndCut) {
  // 640 × 320 is reduced to a 320 × 160 grid; the opaque left half fills half the box.
  std::vector<Contour> half = trace("width='100' height='50' href='half.png'", dir.path());
  ASSERT_EQ(half.size(), 1u);
  EXPECT_DOUBLE_EQ(area(half[0]), 2500);
  EXPECT_EQ(bounds(half[0]), (geo::Bounds{0, 0, 50, 50}));

  // 1000 × 1 gives a grid of 320 × 1; the opaque first 500 pixels end exactly at cell 160.
  write_png(dir / "line.png", 1000, 1, fill(0, 0, 500, 1));
  std::vector<Contour> line = trace("width='1000' height='10' href='line.png'", dir.path());
  ASSERT_EQ(line.size(), 1u);
  EXPECT_EQ(bounds(line[0]), (geo::Bounds{0, 0, 500, 10}));

  // 800 × 1 gives cells of 2.5 pixels. Of the faint (alpha 40) first 401 pixels, cell 160 holds
  // one in its 2.5: a mean of 16, transparent, so the outline ends at cell 160. Whole pixels
  // taken by their centres would give (40 + 0) / 2 and one cell more.
  write_png(dir / "faint.png", 800, 1, fill(0, 0, 401, 1, 40 / 255.0));
  std::vector<Contour> faint = trace("width='320' height='1' href='faint.png'", dir.path());
  ASSERT_EQ(faint.size(), 1u);
  EXPECT_EQ(bounds(faint[0]), (geo::Bounds{0, 0, 160, 1}));

  // Alpha 16 is transparent, 17 solid.
  write_png(dir / "a16.png", 10, 10, fill(0, 0, 10, 10, 16 / 255.0));
  write_png(dir / "a17.png", 10, 10, fill(0, 0, 10, 10, 17 / 255.0));
  EXPECT_TRUE(trace("width='3' height='4' href='a16.png'", dir.path()).empty());
  std::vector<Contour> solid = trace("x='1' y='2' width='3' height='4' href='a17.png'", dir.path());
  ASSERT_EQ(solid.size(), 1u);
  EXPECT_EQ(bounds(solid[0]), (geo::Bounds{1, 2, 4, 6}));

  // Two blobs give two contours.
  write_png(dir / "two.png", 10, 10, [](cairo_t* cr) {
    fill(0, 0, 3, 3)(cr);
    fill(6, 6, 3, 3)(cr);
  });
  EXPECT_EQ(trace("width='10' height='10' href='two.png'", dir.path()).size(), 2u);
}

TEST_F(ImageContours, EmbeddedPictures) {
  std::string png = common::read_file(dir / "half.png");
  std::vector<Contour> got = trace(
      "width='100' height='50' xlink:href='data:image/png;base64," + base64(png) + "'", "/nowhere");
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(bounds(got[0]), (geo::Bounds{0, 0, 50, 50}));
  // Line breaks inside the payload are skipped.
  std::string wrapped = base64(png);
  for (std::size_t i = 76; i < wrapped.size(); i += 77)
    wrapped.insert(i, "\n");
  EXPECT_EQ(trace("width='100' height='50' href='data:;base64," + wrapped + "'", "/nowhere"), got);
}

TEST_F(ImageContours, UnusablePicturesGiveTheBox) {
  // A picture file claiming 8000 × 8000 pixels in its header: refused before decoding.
  std::string header(
      "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x1f\x40\0\0\x1f\x40\x08\x06\0\0\0\0\0\0\0", 33);
  std::ofstream(dir / "huge.png", std::ios::binary) << header;
  ASSERT_EQ(::mkfifo((dir / "pipe.png").c_str(), 0600), 0);
  std::ofstream(dir / "text.png") << "no picture";

  for (const std::string link :
       {"rgb.png", "missing.png", "/dev/zero", "pipe.png", "huge.png", "text.png", "pics", "",
        "//host/share/ring.png", "\\\\host\\share\\ring.png", "file:pics/ring.png",
        "pics%2Fring.png", "data:image/png;base64,@@@@", "data:image/png;base64",
        "data:,iVBORw0KGgo"}) {
    std::vector<Contour> got =
        trace("x='1' y='2' width='3' height='4' href='" + link + "'", dir.path());
    ASSERT_EQ(got.size(), 1u) << link;
    EXPECT_EQ(got[0], box) << link;
  }
  // The xlink link comes first; an empty one gives way to the plain one.
  EXPECT_EQ(
      trace("width='3' height='4' xlink:href='missing.png' href='half.png'", dir.path())[0].size(),
      4u);
  EXPECT_EQ(bounds(trace("width='100' height='50' xlink:href='' href='half.png'", dir.path())[0]),
            (geo::Bounds{0, 0, 50, 50}));

  // The box goes through the chain and the scale: scaling by 2 and then by 0.5 gives it back.
  EXPECT_EQ(trace("x='1' y='2' width='3' height='4' href='rgb.png'", dir.path(), 0.5,
                  AffineMatrix{.a = 2, .e = 2})[0],
            box);
  // A degenerate chain leaves no area.
  EXPECT_TRUE(trace("width='3' height='4'", dir.path(), 1.0,
                    AffineMatrix{.a = 0, .e = 0, .xoff = 5, .yoff = 5})
                  .empty());
}

TEST_F(ImageContours, BoxAttributes) {
  EXPECT_TRUE(trace("width='0' height='50' href='half.png'", dir.path()).empty());
  EXPECT_TRUE(trace("width='10' height='-1'", dir.path()).empty());
  EXPECT_TRUE(trace("height='5'", dir.path()).empty());
  EXPECT_EQ(trace("x='' y='' width='3' height='4'", dir.path())[0],
            (Contour{{3, 0}, {3, 4}, {0, 4}, {0, 0}}));
  EXPECT_THROW_MSG(trace("width='10mm' height='4'", dir.path()), std::invalid_argument,
                   "not a number: '10mm'");
  EXPECT_THROW(trace("x='50%' width='10' height='4'", dir.path()), std::invalid_argument);
}

}  // namespace
}  // namespace kd_geom
