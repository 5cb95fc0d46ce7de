#include "toolbox/perforation/rail_lines.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "toolbox/perforation/support.hpp"

namespace kd_tools {

namespace {

// The point `reach` beyond `end`, onwards along the segment from `from` to `end`; a segment of
// length 0 leaves it on `end`.
Coord prolong(Coord from, Coord end, double reach) {
  double len = std::hypot(end.x - from.x, end.y - from.y);
  if (len == 0.0) len = 1.0;
  return {end.x + (end.x - from.x) / len * reach, end.y + (end.y - from.y) / len * reach};
}

// The non-empty pieces of an offset, of length above 0.
void add_pieces(const Geometry& off, GeometryList& out) {
  GeometryList pieces{off};
  const bool multi =
      off.kind() == geo::Kind::multi_line_string || off.kind() == geo::Kind::geometry_collection;
  if (multi && off.num_geometries() > 0) pieces = off.members();
  for (const Geometry& piece : pieces)
    if (!piece.is_empty() && piece.length() > 0.0) out.push_back(piece);
}

}  // namespace

GeometryList _vent_lines_cover(const Geometry& region, const Geometry& rail, double pitch) {
  const Bounds b = region.bounds();
  geo::Coords c = rail.coords();
  if (c.size() < 2)
    throw std::invalid_argument("a rail needs at least two vertices, not " +
                                std::to_string(c.size()));
  // Its lines would all be single points, which no layout can walk along.
  if (std::all_of(c.begin(), c.end(), [&](const Coord& p) { return p == c.front(); }))
    throw std::invalid_argument("a rail needs a length above 0, not all its vertices on one point");
  const double reach = std::hypot(b.x1 - b.x0, b.y1 - b.y0) + 2.0 * pitch;
  const std::size_t m = c.size() - 1;
  // S lies reach before P0, backwards along the first segment.
  c.insert(c.begin(), prolong(c[1], c[0], reach));
  c.push_back(prolong(c[m], c[m + 1], reach));
  const Geometry base = geo::line_string(c);

  double far = 0.0;
  for (Coord corner : {Coord{b.x0, b.y0}, Coord{b.x1, b.y1}, Coord{b.x0, b.y1}, Coord{b.x1, b.y0}})
    far = std::max(far, geo::distance(geo::point(corner), base));
  const long long n = trunc_int(checked_div(far, pitch)) + 1;
  check_count(2.0 * static_cast<double>(n) + 1.0, "rail offset lines");

  GeometryList out{base};
  for (long long k = 1; k <= n; ++k) {
    for (double sign : {1.0, -1.0}) {
      try {
        add_pieces(
            geo::offset_curve(base, sign * static_cast<double>(k) * pitch,
                              {.quad_segs = 16, .join = geo::Join::round, .mitre_limit = 5.0}),
            out);
      } catch (const geo::GeosError&) {
        // An offset GEOS cannot make leaves that side out; the others still count.
      }
    }
  }
  return out;
}

}  // namespace kd_tools
