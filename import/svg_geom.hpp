#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geometry/geometry.hpp"
#include "platform/xml.hpp"

// The SVG geometry reader's inner routines: path data, elliptical arcs, shape elements,
// transform attributes, traced raster images and the objects side-file. Everything is computed
// in the drawing's user units and multiplied by the document scale `sc` (mm per user unit) only
// when points are returned; y keeps the SVG direction (downwards), nothing here flips it.
namespace kd_geom {

// Tag prefixes as the XML layer writes them before local names: SVG + "g" is a group.
inline const std::string SVG = "{http://www.w3.org/2000/svg}";
inline const std::string XLINK = "{http://www.w3.org/1999/xlink}";

// Most grid cells along the longer side of a traced raster image.
inline constexpr int IMAGE_GRID = 320;
// A traced cell is solid when its alpha (0 to 255) is above this.
inline constexpr int IMAGE_ALPHA_CUT = 16;

using Point = geo::Point;
// Points in order, closed implicitly unless a flag says otherwise; the first point is not
// repeated at the end.
using Contour = std::vector<Point>;

// One contour with whether it is closed (ended by Z in path data).
struct Piece {
  Contour points;
  bool closed = false;
  friend bool operator==(const Piece&, const Piece&) = default;
};
// An object of a drawing is the list of its pieces; the objects side-file stores a list of them.
using Object = std::vector<Piece>;
using Objects = std::vector<Object>;

// The six numbers of an SVG matrix (a, b, c, d, e, f), which maps (x, y) to
// (a·x + c·y + e, b·x + d·y + f), are the matrix {.a = a, .b = c, .d = b, .e = d, .xoff = e,
// .yoff = f} of the geometry layer.
using AffineMatrix = geo::AffineMatrix;

namespace detail {

// The element tags read as shapes, in this order.
inline const std::array<std::string, 6> SHAPE_TAGS = {
    SVG + "polygon", SVG + "polyline", SVG + "path", SVG + "rect", SVG + "circle", SVG + "ellipse"};

struct PathToken {
  std::size_t pos = 0;
  std::size_t len = 0;
  bool letter = false;  // one of the twenty command letters, else a number
};

// Tokens of path data: one command letter (MLHVCSQTAZ in either case) or one number each;
// whatever stands between tokens is skipped.
struct PathTokenizer {
  // The first token that starts at or after `pos`.
  std::optional<PathToken> search(std::string_view text, std::size_t pos) const;
  // Every token, left to right.
  std::vector<std::string_view> findall(std::string_view text) const;
};
inline constexpr PathTokenizer TOK{};

}  // namespace detail

// Selects the flagged form of _path_contours.
struct WithClosed {};
inline constexpr WithClosed with_closed{};

// Contours of SVG path data, every coordinate multiplied by `sc`; curves add `steps` points per
// segment, arcs come from _arc_points. The plain form keeps the sub-paths of at least 3 points,
// open or closed; the flagged form keeps those of at least 2 points with whether Z ended them.
// Data that stops making sense (a missing or unreadable number, an arc flag that is not a
// single 0 or 1, a value beyond the range of a double) ends the reading there; what was read
// before is kept. Never throws for bad data.
std::vector<Contour> _path_contours(std::string_view d, double sc, int steps = 16);
std::vector<Piece> _path_contours(std::string_view d, double sc, int steps, WithClosed);
std::vector<Piece> _path_contours(std::string_view d, double sc, WithClosed);

// Points of an SVG elliptical arc after its start point, at most seg_deg degrees apart, the last
// exactly (x2, y2). Radii too small to span the chord are scaled up; none when the end points
// are equal; only (x2, y2) when a radius is below 1e-12. A flag counts as set when it is not 0.
// Throws std::domain_error when the values are not finite or the arc cannot be computed in
// doubles, std::invalid_argument for a step that is not positive.
Contour _arc_points(double x1, double y1, double rx, double ry, double phi, double fa, double fs,
                    double x2, double y2, double seg_deg = 7.5);

// The points of an element's "points" attribute, paired and multiplied by `sc`; a last unpaired
// number is dropped. Throws std::invalid_argument when the attribute is missing or an item is
// not a number.
Contour _poly_points(const platform::XmlElement& el, double sc);

// The contours of one shape element (tag with or without the SVG prefix): polygon and polyline
// points (at least 3), path sub-paths, a rect of 4 points or 52 with rounded corners, circles
// and ellipses of 48 points; other tags give none. No transform is applied. Throws
// std::invalid_argument when an attribute that is present is not a plain number.
std::vector<Contour> _el_contours(const platform::XmlElement& el, double sc);

// A transform whose matrix does not fit in doubles, as scale(1e200) scale(1e200) does not.
class TransformOverflow : public std::range_error {
 public:
  TransformOverflow() : std::range_error("transform out of range") {}
};

// The matrix of a transform attribute, items composed so that the first written acts last;
// skews and malformed matrices are skipped. Throws std::invalid_argument for a translate, scale
// or rotate without any number, or a number beyond the range of a double, and TransformOverflow
// when the product of the items overflows.
AffineMatrix _parse_transform(std::string_view t);

// Outer contours of an image element: the silhouette of its picture's alpha channel stretched
// over the element's box, or the box itself when the picture cannot be had or has no alpha;
// then `chain` (identity when none) and `sc` are applied. A linked picture is a local file:
// relative links are taken from `base_dir`. Throws std::invalid_argument when x, y, width or
// height is present but not a number, and TransformOverflow when `chain` and `sc` place the box
// beyond the range of doubles.
std::vector<Contour> _image_contours(const platform::XmlElement& el, double sc,
                                     const std::filesystem::path& base_dir,
                                     const std::optional<AffineMatrix>& chain = std::nullopt);

// The path of the objects side-file of an SVG: its last extension replaced by "_objects.json".
std::string _objects_file(std::string_view svg_path);

// Stores the objects as the side-file of the SVG, replacing any old one atomically; nullopt
// removes the side-file if there is one. File errors reach the caller.
void save_objects(std::string_view svg_path, const std::optional<Objects>& objs);

// The identity of a contour when a group's contours are combined: its points with each
// coordinate rounded to 3 decimals (ties to even), as a set. Order, direction, start point
// and repeated points do not change it.
using ContourKey = std::vector<std::pair<double, double>>;  // sorted, without repeats
ContourKey contour_key(const Contour& contour);

}  // namespace kd_geom
