#include <algorithm>
#include <stdexcept>
#include <string>

#include "common/files.hpp"
#include "common/json.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "import/svg_readers.hpp"
#include "platform/svg_units.hpp"

namespace kd_geom {

namespace {

// A line drawn as an object of its own; none when a coordinate is missing or not a plain
// number, or when the line has no length. Such lines are common leftovers of drawing programs
// and are passed over rather than refused.
std::optional<Object> line_object(const platform::XmlElement& el, double sc) {
  double v[4];
  const char* names[4] = {"x1", "y1", "x2", "y2"};
  for (int i = 0; i < 4; ++i) {
    std::optional<std::string_view> text = el.get(names[i]);
    std::optional<double> number = text ? common::try_parse_float(*text) : std::nullopt;
    if (!number) return std::nullopt;
    v[i] = *number * sc;
  }
  const Point a{v[0], v[1]}, b{v[2], v[3]};
  if (a == b) return std::nullopt;
  return Object{Piece{{a, b}, false}};
}

Object shape_object(const platform::XmlElement& el, const std::string& tag, double sc) {
  Object object;
  if (tag == SVG + "path") {
    if (std::optional<std::string_view> d = el.get("d"))
      object = _path_contours(*d, sc, with_closed);
  } else if (tag == SVG + "polyline") {
    Contour points = _poly_points(el, sc);
    if (points.size() >= 2) object.push_back({std::move(points), false});
  } else {
    for (Contour& contour : _el_contours(el, sc))
      object.push_back({std::move(contour), true});
  }
  return object;
}

// ---- Side-file reading ----------------------------------------------------------------------

[[noreturn]] void bad_shape(const std::string& file, const std::string& what) {
  throw std::runtime_error("objects file " + common::repr_str(file) + ": " + what);
}

Point point_of(const common::Json& item, const std::string& file) {
  if (!item.is_array() || item.size() != 2 || !item[0].is_number() || !item[1].is_number())
    bad_shape(file, "a point is not a pair of numbers");
  // The JSON reader refuses numbers beyond the range of a double, so these are finite.
  return {item[0].as_number(), item[1].as_number()};
}

Objects objects_of(const common::Json& doc, const std::string& file) {
  if (!doc.is_array()) bad_shape(file, "the objects are not a list");
  Objects objects;
  objects.reserve(doc.size());
  for (const common::Json& item : doc.items()) {
    if (!item.is_array()) bad_shape(file, "an object is not a list of contours");
    Object object;
    for (const common::Json& contour : item.items()) {
      if (!contour.is_array() || contour.size() != 2)
        bad_shape(file, "a contour is not a [points, closed] pair");
      if (!contour[0].is_array()) bad_shape(file, "the points of a contour are not a list");
      Piece piece;
      piece.points.reserve(contour[0].size());
      for (const common::Json& p : contour[0].items())
        piece.points.push_back(point_of(p, file));
      // Closed as the side-file's writers have always meant it: false, null, zero and empty
      // values are open, anything else closed.
      piece.closed = common::truth(contour[1]);
      object.push_back(std::move(piece));
    }
    objects.push_back(std::move(object));
  }
  return objects;
}

Objects read_objects_file(const std::string& file) {
  if (std::filesystem::file_size(file) > OBJECTS_FILE_MAX_BYTES)
    throw std::runtime_error("objects file " + common::repr_str(file) + " is too large");
  const std::string text = common::read_file(file);
  common::Json doc;
  try {
    // Its own depth is five: the list, an object, a contour, its points, a point.
    doc = common::parse_json(text);
  } catch (const common::JsonError& e) {
    throw std::runtime_error("objects file " + common::repr_str(file) +
                             " is not JSON: " + e.what());
  }
  return objects_of(doc, file);
}

}  // namespace

Objects parse_svg_objects(const std::filesystem::path& path) {
  const platform::XmlElement root = platform::read_xml(path);
  const double sc = platform::svg_scale(root);
  // The first top-level group is the drawing's layer; without one, the whole drawing is.
  const platform::XmlElement layer = root.find(SVG + "g").value_or(root);
  Objects objects;
  for (const platform::XmlElement& el : layer.iter()) {
    const std::string& tag = el.tag();
    if (tag == SVG + "line") {
      if (std::optional<Object> line = line_object(el, sc)) objects.push_back(std::move(*line));
      continue;
    }
    if (std::find(detail::SHAPE_TAGS.begin(), detail::SHAPE_TAGS.end(), tag) ==
        detail::SHAPE_TAGS.end())
      continue;
    Object object = shape_object(el, tag, sc);
    if (!object.empty()) objects.push_back(std::move(object));
  }
  return objects;
}

Objects load_objects(std::string_view svg_path) {
  const std::string side_file = _objects_file(svg_path);
  if (std::filesystem::exists(side_file)) {
    // The drawing's time is read only now: a side-file without its drawing is an error, not a
    // cache to fall back on.
    const auto svg_time = std::filesystem::last_write_time(std::filesystem::path(svg_path));
    if (std::filesystem::last_write_time(side_file) >= svg_time - OBJECTS_FILE_SLACK)
      return read_objects_file(side_file);
  }
  return parse_svg_objects(std::filesystem::path(svg_path));
}

}  // namespace kd_geom
