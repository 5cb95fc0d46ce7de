#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "cli/parts_svg.hpp"
#include "common/files.hpp"

// Pieces of the nested drawings that both programs write. Numbers are fixed-point with two
// decimals and a point, whatever the locale.
namespace tw_raster {

// The XML declaration and the root start tag of a drawing `length` by `height` millimetres.
std::string svg_head(double length, double height);
// A red frame of a roll or sheet; `y` is written as given ("0" for the roll of tw_nest, the
// sheet's offset with two decimals for tw_raster).
std::string frame_line(const std::string& y, double length, double height);
// One contour as a black outline, its points in order with no closing point added.
std::string polygon_line(const Contour& contour);

// The file a program writes its drawing to, opened before it reads or nests anything, so that a
// path it cannot write (a missing folder, a read-only file, a pipe nobody reads) fails the run at
// once. Throws std::runtime_error "the output would overwrite the drawing it reads" when
// `output` names the file `input` names, however either is written (a link included).
common::OutputFile open_output(const std::filesystem::path& input,
                               const std::filesystem::path& output);

// The line that says how many polygons of the drawing had fewer than three points and were left
// out; empty for none.
std::string short_polygons_note(std::size_t count);

// A run that fails ends with the error's text and this status; a run that had to leave a part
// out or outside the material ends with it too.
inline constexpr int FAILURE_STATUS = 1;

}  // namespace tw_raster
