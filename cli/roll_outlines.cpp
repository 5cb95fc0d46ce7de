#include "cli/roll_outlines.hpp"

#include <optional>
#include <stdexcept>

#include "cli/roll_nest.hpp"
#include "common/numbers.hpp"
#include "geometry/crossings.hpp"
#include "geometry/geometry.hpp"

namespace tw_nest {
namespace {

std::invalid_argument crossing(std::size_t part) {
  return std::invalid_argument(common::strprintf("part %zu: its outline crosses itself", part));
}

// The outer ring of the largest polygon of the outline made valid, without its closing point;
// none when the repair leaves no area at all. Throws for a repair that cuts off too much.
std::optional<Contour> repaired(const Contour& outline, std::size_t part) {
  if (geo::crosses_itself_too_often(outline)) throw crossing(part);
  // The structure method takes what the outline's loops enclose (a stretch that doubles back
  // over the part stays part of it) and keeps to about n log n: the line-work method took
  // minutes on an outline of a million points with one hairline crossing.
  const geo::Geometry valid =
      geo::make_valid(geo::polygon(outline), geo::MakeValidMethod::structure);
  const std::optional<geo::Geometry> largest = geo::largest_polygon(valid);
  if (!largest) return std::nullopt;
  const double whole = valid.area();
  if (whole - largest->area() > MAX_REPAIR_LOSS * whole) throw crossing(part);
  // A repair may leave a hole where the outline looped round itself; the packing fills it.
  Contour ring = largest->exterior_ring().coords();
  ring.pop_back();
  return ring;
}

}  // namespace

OutlineCheck check_outlines(Parts& parts) {
  OutlineCheck check;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Contour& outline = parts[i][static_cast<std::size_t>(&outer(parts[i]) - parts[i].data())];
    if (geo::crosses_itself(outline)) {
      std::optional<Contour> ring = repaired(outline, i);
      if (!ring) {
        check.no_area.push_back(i);
        continue;
      }
      outline = std::move(*ring);
      ++check.repaired;
    } else if (!(_area(outline) > 0.0)) {
      check.no_area.push_back(i);
    }
  }
  return check;
}

}  // namespace tw_nest
