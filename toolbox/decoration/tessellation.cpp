/*
 * Fills a region's bounds with cells of a chosen pattern and turns those cells into the openings
 * of a lattice. tessellate shrinks each part by its border, asks _tess_cells for cells over what
 * remains, then insets, clips, optionally rounds and filters each one. The lattice builders
 * overrun the bounds or stop at them without looking at the region's shape, so clipping is left to
 * tessellate. Each builder checks its expected cell count before it starts looping.
 */
#include "toolbox/decoration/tessellation.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/numbers.hpp"
#include "common/random.hpp"
#include "geometry/prepared.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

void check_cell(double cell) {
  // Written as a negated comparison so that NaN is refused too.
  if (!(cell > 0.0) || !std::isfinite(cell))
    throw std::invalid_argument("tessellation cell must be a positive number, not " +
                                common::repr_float(cell));
}

// Refuses a lattice whose steps would not move its coordinates (a cell far below their
// precision) or that would make more than MAX_ITEMS cells. Steps never take a coordinate more
// than two cells beyond the bounds.
void check_lattice(const Bounds& b, double cell, double cells) {
  double far =
      std::max({std::abs(b.x0), std::abs(b.x1), std::abs(b.y0), std::abs(b.y1)}) + 2.0 * cell;
  // Without this the loops could run forever: near 100, adding a cell of 1e-15 gives 100 again.
  // Both signs are tried because the lattice may lie on either side of zero.
  if (!(far + cell > far) || !(-far + cell > -far))
    throw std::invalid_argument("tessellation cell " + common::repr_float(cell) +
                                " is too small for coordinates near " + common::repr_float(far));
  check_count(cells, "tessellation cells");
}

GeometryList squares(const Bounds& b, double cell) {
  // An upper estimate: bounds of 100 by 50 with cell 30 give about 11.6, while the loops make 4 ·
  // 2 = 8 cells.
  check_lattice(b, cell, ((b.x1 - b.x0) / cell + 1.0) * ((b.y1 - b.y0) / cell + 1.0));
  GeometryList cells;
  for (double y = b.y0; y < b.y1; y += cell)
    for (double x = b.x0; x < b.x1; x += cell)
      cells.push_back(geo::box(x, y, x + cell, y + cell));
  return cells;
}

GeometryList triangles(const Bounds& b, double cell) {
  const double h = cell * std::sqrt(3.0) / 2.0;
  check_lattice(b, cell, 2.0 * ((b.x1 - b.x0) / cell + 3.0) * ((b.y1 - b.y0) / h + 3.0));
  GeometryList cells;
  long long row = 0;
  for (double y = b.y0 - h; y < b.y1 + h; y += h, ++row) {
    // Row 0 lies one row below the bounds, so the first row inside them is an odd, shifted one.
    double off = row % 2 == 1 ? cell / 2.0 : 0.0;
    for (double x = b.x0 - cell + off; x < b.x1 + cell; x += cell) {
      cells.push_back(geo::polygon({{x, y}, {x + cell, y}, {x + cell / 2.0, y + h}}));
      cells.push_back(
          geo::polygon({{x + cell / 2.0, y + h}, {x + 1.5 * cell, y + h}, {x + cell, y}}));
    }
  }
  return cells;
}

GeometryList hexagons(const Bounds& b, double cell) {
  // The distance from centre to corner: a cell of 30 gives about 17.32, and columns about 25.98
  // apart.
  const double r = cell / std::sqrt(3.0);
  const double dx = 1.5 * r;
  const double dy = cell;
  check_lattice(b, cell, ((b.x1 - b.x0) / dx + 3.0) * ((b.y1 - b.y0) / dy + 3.0));
  GeometryList cells;
  long long col = 0;
  for (double x = b.x0 - r; x < b.x1 + r; x += dx, ++col) {
    double yo = col % 2 == 1 ? dy / 2.0 : 0.0;
    for (double y = b.y0 - dy + yo; y < b.y1 + dy; y += dy) {
      geo::Coords ring;
      for (int k = 0; k < 6; ++k) {
        double t = _radians(60.0 * k);
        ring.push_back({x + r * std::cos(t), y + r * std::sin(t)});
      }
      cells.push_back(geo::polygon(ring));
    }
  }
  return cells;
}

GeometryList voronoi_cells(const Geometry& region, const Bounds& b, double cell, long long seed) {
  common::Random rnd(seed);
  const double area = region.area();
  const double cell2 = cell * cell;
  // A tiny cell can square to 0; this avoids dividing by it and hands the count check an infinite
  // count, or 0 for a region without area.
  const double wanted = cell2 > 0.0 ? area / cell2 : (area == 0.0 ? 0.0 : INFINITY);
  check_count(wanted, "voronoi seeds");
  const auto n = static_cast<std::size_t>(std::max(4LL, trunc_int(wanted)));

  std::vector<Coord> pts;
  const geo::PreparedGeometry inside(region);
  // The cap on draws ends the loop for a region that fills little of its bounds, so fewer than n
  // seeds may come out.
  for (std::size_t tries = 0; pts.size() < n && tries < n * 50; ++tries) {
    double px = rnd.uniform(b.x0, b.x1);
    double py = rnd.uniform(b.y0, b.y1);
    if (inside.contains(Coord{px, py})) pts.push_back({px, py});
  }
  if (pts.empty()) return {};

  const Geometry env = geo::box(b.x0 - cell, b.y0 - cell, b.x1 + cell, b.y1 + cell);
  auto diagram = [&] { return geo::voronoi_diagram(geo::multi_point(pts), env).members(); };
  for (int pass = 0; pass < 2; ++pass) {
    // Each seed moves to the centroid of its cell's share of the region.
    std::vector<Coord> moved;
    for (const Geometry& c : diagram()) {
      Geometry piece = geo::intersection(c, region);
      if (!piece.is_empty()) moved.push_back(geo::centroid(piece).xy());
    }
    // Clips that came out empty lose their seed, so the count can shrink; with fewer than 4 left
    // the earlier seeds stay.
    if (moved.size() >= 4) pts = std::move(moved);
  }
  return diagram();
}

}  // namespace

GeometryList _tess_cells(const Geometry& region, std::string_view pattern, double cell,
                         long long seed) {
  check_cell(cell);
  if (region.is_empty()) return {};
  const Bounds b = region.bounds();
  if (pattern == "square") return squares(b, cell);
  if (pattern == "triangle") return triangles(b, cell);
  if (pattern == "voronoi") return voronoi_cells(region, b, cell, seed);
  return hexagons(b, cell);
}

GeometryList tessellate(const GeometryList& parts, const TessellateOptions& o) {
  check_cell(o.cell);
  GeometryList out;
  for (const Geometry& g : parts) {
    if (g.is_null()) continue;
    const Geometry region = o.border > 0.0 ? geo::buffer(g, -o.border) : g;
    if (region.is_empty()) continue;
    std::optional<double> full;
    for (const Geometry& c : _tess_cells(region, o.pattern, o.cell, o.seed)) {
      // Taken before any cell is skipped, so the reference is a whole, uninset cell.
      if (!full) full = c.area();
      // Neighbours each give up half the web, so a web of 4 insets each by 2 and leaves 4 between
      // them. Mitre joins keep the corners sharp.
      Geometry hole = geo::buffer(c, -o.web / 2.0, {.join = geo::Join::mitre, .mitre_limit = 5.0});
      if (hole.is_empty()) continue;
      // Clipping after the inset means an opening cut by the border is not inset again along that
      // edge.
      hole = geo::intersection(hole, region);
      // Shrinking first also removes any part of the opening too narrow to hold a circle of this
      // radius.
      if (o.radius > 0.0 && !hole.is_empty())
        hole = geo::buffer(geo::buffer(hole, -o.radius), o.radius);
      const double ref = o.pattern == "voronoi" ? c.area() : *full;
      for (const Geometry& p : _as_polys(hole)) {
        double a = p.area();
        // A square cell of 30 has area 900, so with min_frac 0.2 a piece needs at least 180.
        if (a >= o.min_frac * ref && a > 1.0) out.push_back(p);
      }
    }
  }
  return out;
}

}  // namespace kd_tools
