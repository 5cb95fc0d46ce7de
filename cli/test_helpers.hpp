#pragma once

// Shared by the tests of this folder.

#include <ostream>
#include <string>

#include "cli/gen_parts.hpp"
#include "cli/parts_svg.hpp"
#include "cli/raster.hpp"

namespace geo {

inline void PrintTo(const Point& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ")";
}

}  // namespace geo

namespace tw_raster {

// A drawing of `count` small triangles, each a part of its own, then `tail` inside the layer.
inline std::string many_parts(std::size_t count, const std::string& tail = "") {
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100mm\" viewBox=\"0 0 100 100\"><g>";
  for (std::size_t k = 0; k < count; ++k)
    text += "<polygon points=\"0,0 1,0 1,1\"/>";
  return text + tail + "</g></svg>";
}

inline void PrintTo(const Cell& c, std::ostream* os) {
  *os << "(" << c.cx << ", " << c.cy << ")";
}

}  // namespace tw_raster
