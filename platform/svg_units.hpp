#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/xml.hpp"

// Numbers and lengths as SVG drawings write them, and the size of a drawing's user unit. Every
// SVG reader of the program takes its scale from here, so that one drawing comes in at one size
// whichever reader takes it.
namespace platform {

// Length of the number that starts exactly at `pos`: an optional sign, digits with an optional
// fraction or a fraction alone ("5." and ".5" are numbers, "." is not), and an exponent when
// digits follow it ("1e" is the number 1 and a stray "e"). 0 when no number starts there.
std::size_t svg_number_length(std::string_view text, std::size_t pos);

// The whole text read as one such number; nullopt when it is anything else or beyond the range of
// a double.
std::optional<double> svg_number(std::string_view text);

// Millimetres of an SVG length: a number, then one of the absolute units mm, cm, in, pt, pc or
// px (a 96th of an inch) in any case, or none (millimetres); blanks around either are allowed.
// Throws std::runtime_error for anything else, a percentage included.
double svg_length_mm(std::string_view text);

// Millimetres per user unit of a drawing: its root's width in millimetres over the third item
// of its viewBox split at white space. Neither the height nor the viewBox origin is read.
// Throws std::runtime_error naming the fault when either attribute is missing or unusable, a
// width is not above 0, or the scale overflows or vanishes.
double svg_scale(const XmlElement& root);

}  // namespace platform
