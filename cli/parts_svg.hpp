#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/point.hpp"
#include "platform/xml.hpp"

// Parts of an SVG drawing as both command-line nesters read them: the first top-level group is
// the layer, each of its child groups is one part, and every polygon inside a part is one of its
// contours. Coordinates keep the drawing's axes (y downwards) and are scaled to millimetres.
namespace tw_raster {

// The SVG namespace in the "{namespace}" form that element tags carry.
inline constexpr std::string_view SVG = "{http://www.w3.org/2000/svg}";

using geo::Point;

// Three or more points; closed implicitly, a repeated first point stays an ordinary point.
using Contour = std::vector<Point>;
// One or more contours, outline and holes not told apart.
using Part = std::vector<Contour>;
// A part's index in this list is how both programs name it.
using Parts = std::vector<Part>;

// Most parts one drawing may hold: the raster nester keeps cells for every part at every angle,
// the optimizer every piece, so a drawing of millions of parts would run until memory is gone.
inline constexpr std::size_t MAX_PARTS = 100000;

// The contours (three or more points) of every polygon in `el` and below it, in document order.
// Polygons of fewer points are left out and counted in `short_polygons` when it is given.
std::vector<Contour> polys(const platform::XmlElement& el, double sc,
                           std::size_t* short_polygons = nullptr);

// Reads the parts list of a drawing. Throws platform::XmlError for a file that is not
// well-formed, std::system_error for one that cannot be read and std::runtime_error naming the
// fault for attributes it cannot use or for more than MAX_PARTS parts (found before they are
// all read). Polygons of the layer with fewer than three points make no contour; they are
// counted in `short_polygons` when it is given, so that the programs can say so.
Parts parse_svg(const std::filesystem::path& path, std::size_t* short_polygons = nullptr);

}  // namespace tw_raster
