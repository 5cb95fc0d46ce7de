#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/base64.hpp"
#include "common/numbers.hpp"
#include "import/svg_geom.hpp"
#include "platform/image.hpp"

namespace kd_geom {

namespace {

// x, y, width and height of an image: an absent or empty attribute is 0.
double box_number(const platform::XmlElement& el, std::string_view key) {
  std::optional<std::string_view> text = el.get(key);
  return text && !text->empty() ? common::parse_float(*text) : 0.0;
}

std::string link_of(const platform::XmlElement& el) {
  for (const std::string& key : {XLINK + "href", std::string("href")}) {
    std::optional<std::string_view> v = el.get(key);
    if (v && !v->empty()) return std::string(*v);
  }
  return {};
}

// The picture of a link: a data URI's base64 payload, or a local file. Links are not
// URI-decoded; separators are left to the file system, so a link written with forward
// slashes works everywhere. Throws when the picture cannot be had.
platform::DecodedImage picture(const std::string& link, const std::filesystem::path& base_dir) {
  if (link.empty()) throw std::invalid_argument("image without a link");
  if (link.starts_with("data:")) {
    std::size_t comma = link.find(',');
    if (comma == std::string::npos) throw std::invalid_argument("data URI without data");
    return platform::decode_image(common::base64_decode(std::string_view(link).substr(comma + 1)));
  }
  std::filesystem::path path(link);
  if (path.is_relative()) path = base_dir / path;
  return platform::load_image(path);
}

// The opaque cells of an alpha image on a grid of at most IMAGE_GRID cells along its longer
// side, united and simplified, in cell units (column, row from the top).
struct Silhouette {
  geo::Geometry shape;
  int columns = 0;
  int rows = 0;
};

Silhouette silhouette(const platform::GreyImage& alpha_image) {
  const int W = alpha_image.width, H = alpha_image.height;
  const double k = std::min(1.0, static_cast<double>(IMAGE_GRID) / std::max(W, H));
  const int gw = static_cast<int>(std::max(1LL, common::round_to_int(W * k)));
  const int gh = static_cast<int>(std::max(1LL, common::round_to_int(H * k)));
  const platform::GreyImage cells =
      k < 1.0 ? platform::resize_box(alpha_image, gw, gh) : alpha_image;

  // One rectangle per horizontal run of opaque cells keeps the union small.
  geo::GeometryList runs;
  for (int j = 0; j < cells.height; ++j) {
    int i = 0;
    while (i < cells.width) {
      if (cells.at(i, j) <= IMAGE_ALPHA_CUT) {
        ++i;
        continue;
      }
      const int i0 = i;
      while (i < cells.width && cells.at(i, j) > IMAGE_ALPHA_CUT)
        ++i;
      runs.push_back(geo::box(i0, j, i, j + 1));
    }
  }
  if (runs.empty()) return {geo::empty(geo::Kind::polygon), gw, gh};
  // Half a cell takes away most of the grid's staircase.
  return {geo::simplify_preserve_topology(geo::unary_union(runs), 0.5), gw, gh};
}

// The traced shape stretched over the box, or nullopt when the picture has no alpha.
std::optional<geo::Geometry> trace(const std::string& link, const std::filesystem::path& base_dir,
                                   double x, double y, double w, double h) {
  platform::DecodedImage img = picture(link, base_dir);
  if (!img.has_alpha) return std::nullopt;
  Silhouette s = silhouette(img.alpha);
  if (s.shape.is_empty()) return s.shape;
  // The grid fills the box whatever the picture's aspect ratio.
  return geo::affine_transform(s.shape,
                               {.a = w / s.columns, .e = h / s.rows, .xoff = x, .yoff = y});
}

}  // namespace

std::vector<Contour> _image_contours(const platform::XmlElement& el, double sc,
                                     const std::filesystem::path& base_dir,
                                     const std::optional<AffineMatrix>& chain) {
  const double x = box_number(el, "x"), y = box_number(el, "y");
  const double w = box_number(el, "width"), h = box_number(el, "height");
  if (w <= 0 || h <= 0) return {};

  geo::Geometry shape = geo::box(x, y, x + w, y + h);
  const AffineMatrix m = chain.value_or(AffineMatrix{});
  // The picture lies inside its box, so a box placed within range keeps all of it in range.
  for (Point corner : {Point{x, y}, Point{x + w, y}, Point{x, y + h}, Point{x + w, y + h}}) {
    const Point placed = geo::transform(m, corner);
    if (!std::isfinite(placed.x * sc) || !std::isfinite(placed.y * sc)) throw TransformOverflow();
  }
  try {
    if (std::optional<geo::Geometry> traced = trace(link_of(el), base_dir, x, y, w, h))
      shape = *traced;
  } catch (const std::exception&) {
    // A picture that cannot be read or traced counts as its whole box, without a message.
  }
  if (shape.is_empty()) return {};

  shape = geo::affine_transform(shape, m);
  shape = geo::affine_transform(shape, {.a = sc, .e = sc});

  geo::GeometryList polygons;
  if (shape.kind() == geo::Kind::polygon) {
    polygons.push_back(shape);
  } else if (shape.kind() == geo::Kind::multi_polygon ||
             shape.kind() == geo::Kind::geometry_collection) {
    for (const geo::Geometry& g : shape.members())
      if (g.kind() == geo::Kind::polygon) polygons.push_back(g);
  }
  std::vector<Contour> out;
  for (const geo::Geometry& p : polygons) {
    if (!(p.area() > 0)) continue;
    geo::Coords ring = p.exterior_ring().coords();
    ring.pop_back();  // the closing point
    out.push_back(std::move(ring));
  }
  return out;
}

}  // namespace kd_geom
