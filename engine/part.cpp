#include "engine/part.hpp"

namespace twk_core {

Size Part::size() const {
  geo::Bounds b = geom.bounds();
  return {b.x1 - b.x0, b.y1 - b.y0};
}

}  // namespace twk_core
