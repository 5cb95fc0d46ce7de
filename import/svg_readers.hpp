#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "geometry/geometry.hpp"
#include "import/svg_geom.hpp"
#include "platform/xml.hpp"

// Two further readings of an SVG drawing beside parse_svg: every outline as a line string, and
// the drawable elements of the layer as objects made of flagged contours, with the objects
// side-file as a cache. Neither applies a transform, flips y or subtracts the viewBox origin.
namespace kd_geom {

// A side-file this much older than its drawing still counts as current: copying a folder or
// saving both files in one go can leave the drawing's time a little ahead.
inline constexpr std::chrono::seconds OBJECTS_FILE_SLACK{5};
// Side-files larger than this are refused rather than read into memory.
inline constexpr std::uintmax_t OBJECTS_FILE_MAX_BYTES = 256ull * 1024 * 1024;

// Every path sub-path, polyline, polygon, line, rect, circle and ellipse of the whole document
// (inside groups, definitions and masks too; with or without the SVG namespace) as a line string
// in millimetres, in document order. A closed outline repeats its first point at the end.
// Throws platform::XmlError or std::system_error for a file that cannot be read,
// std::runtime_error for a root without a usable width or viewBox, and std::invalid_argument
// for a number of an element that is not a number.
geo::GeometryList parse_svg_lines(const std::filesystem::path& path);

// The objects of the drawing's layer (its first top-level SVG group, else the root), one per
// line, path, polyline, polygon, rect, circle or ellipse that yields a contour, in document
// order. A line without usable numbers or of zero length is skipped. Errors as parse_svg_lines.
Objects parse_svg_objects(const std::filesystem::path& path);

// The objects of a drawing: from its side-file when that is not older than the drawing by more
// than OBJECTS_FILE_SLACK, otherwise parsed from the drawing. Never writes the side-file. A
// current side-file that cannot be read or has the wrong shape throws (std::runtime_error or
// std::system_error); the drawing is not parsed in its place.
Objects load_objects(std::string_view svg_path);

}  // namespace kd_geom
