#pragma once

#include <string>
#include <vector>

#include "geometry/geometry.hpp"

namespace twk_core {

// Width and height of a part's bounding box, in mm.
struct Size {
  double width = 0.0;
  double height = 0.0;
};

// One part type read from a drawing: its outline with holes in mm and the number of pieces
// wanted. The import fills it, the window sets `qty`, everyone else only reads it.
struct Part {
  std::string name;
  geo::Geometry geom;  // one polygon with its holes
  int qty = 1;
  std::string source;  // the drawing's path as it was given to the import
  std::vector<std::string> notes;

  // The bounding box's width and height, computed from `geom` on every call.
  Size size() const;
};

}  // namespace twk_core
