#include "import/svg_read.hpp"
#include "import/svg_readers.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "geometry/crossings.hpp"
#include "platform/svg_units.hpp"

namespace kd_geom {

namespace {

std::string local_name(const std::string& tag) {
  const std::size_t brace = tag.rfind('}');
  return brace == std::string::npos ? tag : tag.substr(brace + 1);
}

bool all_finite(const std::vector<Contour>& contours) {
  for (const Contour& c : contours)
    for (const Point& p : c)
      if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
  return true;
}

// Coordinates that overflow once scaled would spread into the geometry as infinities.
void check_finite(const std::vector<Contour>& contours, const platform::XmlElement& el) {
  if (!all_finite(contours))
    throw std::runtime_error("coordinates out of range in a '" + local_name(el.tag()) +
                             "' element");
}

bool is_shape(const std::string& tag) {
  return std::find(detail::SHAPE_TAGS.begin(), detail::SHAPE_TAGS.end(), tag) !=
         detail::SHAPE_TAGS.end();
}

// The contour as a polygon, closed implicitly; none when it is too short to enclose anything
// (three points whose last is the first).
std::optional<geo::Geometry> contour_polygon(const Contour& c) {
  if (c.size() < 3 || (c.size() == 3 && c.front() == c.back())) return std::nullopt;
  return geo::polygon(c);
}

geo::Geometry repaired(const geo::Geometry& g) {
  return g.is_valid() ? g : geo::buffer(g, 0.0);
}

// Walks one child of the layer: its images with the transforms that place them. The images
// below an element whose transform, taken with those around it, overflows, and an image placed
// beyond the range of doubles, are left out and counted.
class ImageWalk {
 public:
  ImageWalk(double sc, std::filesystem::path folder, std::size_t& left_out)
      : sc_(sc), folder_(std::move(folder)), left_out_(left_out) {}

  std::vector<Contour> operator()(const platform::XmlElement& el, AffineMatrix chain) const {
    const bool image = el.tag() == SVG + "image";
    try {
      std::optional<std::string_view> t = el.get("transform");
      if (t && !t->empty()) chain = chain * _parse_transform(*t);
      if (!geo::is_finite(chain)) throw TransformOverflow();
      if (image) {
        std::vector<Contour> out = _image_contours(el, sc_, folder_, chain);
        if (!all_finite(out)) throw TransformOverflow();
        return out;
      }
    } catch (const TransformOverflow&) {
      return leave_out(el);
    }
    std::vector<Contour> out;
    for (const platform::XmlElement& c : el.children()) {
      std::vector<Contour> more = (*this)(c, chain);
      out.insert(out.end(), more.begin(), more.end());
    }
    return out;
  }

 private:
  std::vector<Contour> leave_out(const platform::XmlElement& el) const {
    for (const platform::XmlElement& e : el.iter())
      left_out_ += e.tag() == SVG + "image";
    return {};
  }

  double sc_;
  std::filesystem::path folder_;
  std::size_t& left_out_;
};

// Whether `el` is a <polyline> whose last point is not its first: it is read closed, as a
// polygon is, and the drawing's notes say so.
bool open_polyline(const platform::XmlElement& el, double sc) {
  if (el.tag() != SVG + "polyline") return false;
  Contour pts = _poly_points(el, sc);
  return pts.size() >= 3 && pts.front() != pts.back();
}

std::vector<Contour> shape_contours(const platform::XmlElement& el, double sc) {
  std::vector<Contour> out = _el_contours(el, sc);
  check_finite(out, el);
  return out;
}

// The traced areas of images, repaired and united; images add area, they never cut holes.
geo::Geometry image_area(const std::vector<Contour>& pics) {
  geo::GeometryList polys;
  for (const Contour& c : pics)
    if (std::optional<geo::Geometry> p = contour_polygon(c)) polys.push_back(geo::buffer(*p, 0.0));
  return geo::unary_union(polys);
}

}  // namespace

std::optional<geo::Geometry> _part_from_contours(const std::vector<Contour>& contours,
                                                 std::size_t* left_out, geo::RepairBudget* budget) {
  geo::RepairBudget own;
  if (budget == nullptr) budget = &own;
  std::set<ContourKey> seen;
  struct Sized {
    geo::Geometry poly;
    double area;
  };
  std::vector<Sized> polys;
  for (const Contour& c : contours) {
    if (c.size() < 3) continue;
    if (!seen.insert(contour_key(c)).second) continue;
    std::optional<geo::Geometry> p = contour_polygon(c);
    if (!p) continue;
    if (!p->is_valid() && !budget->admit(geo::self_crossings(c, geo::MAX_SELF_CROSSINGS))) {
      if (left_out) ++*left_out;
      continue;
    }
    geo::Geometry g = repaired(*p);
    if (!g.is_empty()) polys.push_back({g, g.area()});
  }
  if (polys.empty()) return std::nullopt;
  std::stable_sort(polys.begin(), polys.end(),
                   [](const Sized& a, const Sized& b) { return a.area > b.area; });
  // The symmetric difference of all, largest first. It is taken pairwise, neighbours in that
  // order first, which gives the same area as folding them one by one but keeps each step
  // small: folding a plate with thousands of holes redrew the whole plate once per hole.
  geo::GeometryList level;
  for (const Sized& p : polys)
    level.push_back(p.poly);
  while (level.size() > 1) {
    geo::GeometryList next;
    for (std::size_t i = 0; i + 1 < level.size(); i += 2)
      next.push_back(geo::sym_difference(level[i], level[i + 1]));
    if (level.size() % 2) next.push_back(level.back());
    level = std::move(next);
  }
  return repaired(level.front());
}

SvgShapes parse_svg(const std::string& path) {
  const platform::XmlElement root = platform::read_xml(path);
  SvgShapes out;
  out.sc = platform::svg_scale(root);
  const double sc = out.sc;
  const ImageWalk imgs(sc, std::filesystem::absolute(path).parent_path(), out.images_left_out);
  geo::RepairBudget budget;
  const platform::XmlElement layer = root.find(SVG + "g").value_or(root);
  for (const platform::XmlElement& ch : layer.children()) {
    const std::string& tag = ch.tag();
    const bool group = tag == SVG + "g";
    const bool image = tag == SVG + "image";
    std::vector<Contour> contours;
    if (group) {
      for (const platform::XmlElement& el : ch.iter()) {
        if (!is_shape(el.tag())) continue;
        out.open_closed += open_polyline(el, sc);
        std::vector<Contour> more = shape_contours(el, sc);
        contours.insert(contours.end(), more.begin(), more.end());
      }
    } else if (is_shape(tag)) {
      out.open_closed += open_polyline(ch, sc);
      contours = shape_contours(ch, sc);
    } else if (!image) {
      continue;
    }
    const std::vector<Contour> pics =
        group || image ? imgs(ch, AffineMatrix{}) : std::vector<Contour>{};
    std::optional<geo::Geometry> g = _part_from_contours(contours, &out.left_out, &budget);
    if (!pics.empty()) {
      geo::Geometry pg = image_area(pics);
      g = !g || g->is_empty() ? pg : geo::unary_union(geo::GeometryList{*g, pg});
    }
    if (g && !g->is_empty()) out.shapes.push_back(*g);
  }
  return out;
}

}  // namespace kd_geom
