#include "toolbox/layout/marks.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <queue>
#include <vector>

#include "geometry/prepared.hpp"
#include "toolbox/layout/support.hpp"

namespace kd_tools {

using detail::has_bounds;

// ---- Registration mark bars ---------------------------------------------------------------------

namespace {

// How many bar groups of spacing S fit along a frame side of length B: the last one stays at
// least (S - 1) / 2 before the far frame line.
long long group_count(double B, double S) {
  return std::max(0LL, trunc_int(((B + 1) + S - (S + 1) / 2.0) / S - 1));
}

}  // namespace

std::vector<Bounds> aas_marks(const GeometryList& parts, const AasMarksOptions& options) {
  const double L = std::min(25.0, std::max(5.0, options.length));
  const double W = std::min(2.0, std::max(1.0, options.thick));
  const double h = W / 2.0;
  const double M = std::max(0.0, options.margin);
  const Bounds b = _overall_bounds(parts);
  const double X1 = b.x0 - (L + M);
  const double Y1 = b.y0 - (L + M);
  const double X2 = b.x1 + (L + M);
  const double Y2 = b.y1 + (L + M);
  const double xt = (b.x1 + M) + h;
  const double yt = (b.y1 + M) + h;

  const double Sx = std::max(50.0, std::min(600.0, options.seg_x));
  const double Sy = std::max(200.0, std::min(600.0, options.seg_y));
  const long long nx = options.seg_x > 0.0 ? group_count(X2 - X1, Sx) : 0;
  const long long ny = options.seg_y > 0.0 ? group_count(Y2 - Y1, Sy) : 0;
  check_items(nx, "aas_marks");
  check_items(ny, "aas_marks");
  check_items(12 + 4 * nx + 4 * ny, "aas_marks");

  std::vector<Bounds> R{
      {X1 - h, Y1, X1 + h, Y1 + L},     {X2 - h, Y1, X2 + h, Y1 + L},
      {xt - h, Y1, xt + h, Y1 + L - 1}, {X1 - h, Y2 - L, X1 + h, Y2},
      {X2 - h, Y2 - L, X2 + h, Y2},     {X1, Y1 - h, X1 + L, Y1 + h},
      {X1, yt - h, X1 + L - 1, yt + h}, {X1, Y2 - h, X1 + L, Y2 + h},
      {X2 - L, Y1 - h, X2, Y1 + h},     {X2 - L, Y2 - h, X2, Y2 + h},
      {X1 - h, Y1 - 3.0, X1 + h, Y1},   {X1 - 3.0, Y1 - h, X1, Y1 + h},
  };
  for (long long i = 1; i <= nx; ++i) {
    const double x = X1 + Sx * static_cast<double>(i);
    R.push_back({x - h, Y1, x + h, Y1 + L});
    R.push_back({x - L, Y1 - h, x + L, Y1 + h});
    R.push_back({x - h, Y2 - L, x + h, Y2});
    R.push_back({x - L, Y2 - h, x + L, Y2 + h});
  }
  for (long long i = 1; i <= ny; ++i) {
    const double y = Y1 + Sy * static_cast<double>(i);
    R.push_back({X1, y - h, X1 + L, y + h});
    R.push_back({X1 - h, y - L, X1 + h, y + L});
    R.push_back({X2 - L, y - h, X2, y + h});
    R.push_back({X2 - h, y - L, X2 + h, y + L});
  }
  for (Bounds& r : R)
    r = {std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1)};
  return R;
}

// ---- Crop marks -------------------------------------------------------------------------------

CropMarks cropmarks(const GeometryList& parts, const CropmarksOptions& options) {
  const Bounds b = _overall_bounds(parts);
  const double size = options.size;
  const double gap = options.gap;
  const std::string& shape = options.shape;
  CropMarks result;
  if (shape == "aas") {
    for (const Bounds& bar : aas_marks(parts, {.length = size, .thick = 1.0, .margin = gap}))
      result.marks.push_back(geo::box(bar));
    return result;
  }

  const double X0 = b.x0 - gap;
  const double Y0 = b.y0 - gap;
  const double X1 = b.x1 + gap;
  const double Y1 = b.y1 + gap;
  // Each corner point with the directions towards the artwork along x and along y.
  struct Corner {
    double cx, cy, dx, dy;
  };
  const Corner corners[] = {{X0, Y0, 1, 1}, {X1, Y0, -1, 1}, {X1, Y1, -1, -1}, {X0, Y1, 1, -1}};
  for (const auto& [cx, cy, dx, dy] : corners) {
    if (shape == "L") {
      result.lines.push_back(
          geo::line_string({{cx, cy - dy * size}, {cx, cy}, {cx - dx * size, cy}}));
    } else if (shape == "cross") {
      result.lines.push_back(geo::line_string({{cx - size / 2, cy}, {cx + size / 2, cy}}));
      result.lines.push_back(geo::line_string({{cx, cy - size / 2}, {cx, cy + size / 2}}));
    } else if (shape == "square") {
      result.marks.push_back(geo::polygon({{cx, cy},
                                           {cx + dx * size, cy},
                                           {cx + dx * size, cy + dy * size},
                                           {cx, cy + dy * size}}));
    } else if (shape == "circle") {
      result.marks.push_back(geo::buffer(geo::point(cx, cy), size / 2));
    }
  }
  return result;
}

// ---- Number spots -------------------------------------------------------------------------------

namespace {

// The largest member of a multi-part geometry (the first among equal areas), else g itself.
Geometry largest_member(const Geometry& g) {
  if (g.kind() != geo::Kind::multi_polygon && g.kind() != geo::Kind::multi_line_string &&
      g.kind() != geo::Kind::multi_point && g.kind() != geo::Kind::geometry_collection)
    return g;
  Geometry best;
  for (const Geometry& m : g.members())
    if (best.is_null() || m.area() > best.area()) best = m;
  return best;
}

// GEOS 3.11 starts its search for the largest inscribed circle from a grid of squares as
// wide as the polygon's bounds are narrow: one square per unit of aspect ratio, ten million
// for a 10,000 × 0.001 mm part. Beyond this ratio the search below, which starts from one
// square over the bounds, finds the circle instead.
constexpr double GEOS_ASPECT_LIMIT = 1000.0;

// A square of the search: its centre, half its side, and the signed distance from its centre
// to the outline (negative outside).
struct Cell {
  Coord centre;
  double half = 0.0;
  double distance = 0.0;
};

// The centre of the largest circle inside `poly` to within tol, by squares: starting from a
// point inside it and one square over its bounds, each square is split in four while a circle
// centred in it could still beat the best centre found by more than tol. That bound is the
// centre's distance plus half the square's diagonal, never more than half the narrower side
// of the bounds, which no inscribed circle can exceed: a thin part is done at once, however
// long it is. The work follows the part's size over tol, not its aspect; should MAX_ITEMS
// squares not settle it, the best centre found so far is taken.
Coord pole_by_cells(const Geometry& poly, double tol) {
  const Bounds b = poly.bounds();
  const double cap = std::min(b.x1 - b.x0, b.y1 - b.y0) / 2.0;
  const geo::PreparedGeometry area(poly);
  const geo::PreparedGeometry outline(geo::boundary(poly));
  auto cell = [&](Coord c, double half) {
    const double d = outline.distance(geo::point(c));
    return Cell{c, half, area.contains(c) ? d : -d};
  };
  auto bound = [&](const Cell& c) { return std::min(c.distance + c.half * std::sqrt(2.0), cap); };
  auto lower = [&](const Cell& p, const Cell& q) { return bound(p) < bound(q); };
  std::priority_queue<Cell, std::vector<Cell>, decltype(lower)> queue(lower);
  Cell best = cell(geo::point_on_surface(poly).xy(), 0.0);
  queue.push(
      cell({(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0}, std::max(b.x1 - b.x0, b.y1 - b.y0) / 2.0));
  for (long long made = 1; !queue.empty() && made <= MAX_ITEMS; made += 4) {
    const Cell c = queue.top();
    queue.pop();
    if (c.distance > best.distance) best = c;
    if (bound(c) <= best.distance + tol) break;  // nothing left in the queue does better
    const double h = c.half / 2.0;
    for (const Coord& d : {Coord{-h, -h}, Coord{h, -h}, Coord{-h, h}, Coord{h, h}})
      queue.push(cell({c.centre.x + d.x, c.centre.y + d.y}, h));
  }
  return best.centre;
}

// The centre of the largest circle inside the part's largest member, or the centre of its
// bounds where the geometry layer finds none (a line, a point).
Coord inside_point(const Geometry& g, const Bounds& b) {
  const Geometry poly = largest_member(g);
  const double tol = std::max(0.1, (b.x1 - b.x0) / 200.0);
  const std::optional<Coord> p = detail::unless_geometry_fails([&] {
    if (poly.kind() == geo::Kind::polygon || poly.kind() == geo::Kind::multi_polygon) {
      const Bounds pb = poly.bounds();
      const double narrow = std::min(pb.x1 - pb.x0, pb.y1 - pb.y0);
      const double wide = std::max(pb.x1 - pb.x0, pb.y1 - pb.y0);
      if (narrow > 0.0 && wide / narrow > GEOS_ASPECT_LIMIT) return pole_by_cells(poly, tol);
    }
    return geo::maximum_inscribed_circle(poly, tol).centre;
  });
  return p ? *p : Coord{(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0};
}

}  // namespace

std::vector<TextSpot> number_spots(const GeometryList& parts, const NumberSpotsOptions& options) {
  std::vector<std::size_t> idx;
  std::vector<Bounds> bounds(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!has_bounds(parts[i])) continue;
    bounds[i] = parts[i].bounds();
    idx.push_back(i);
  }
  if (options.order == "rows" && !idx.empty()) {
    std::vector<double> hs;
    for (std::size_t i : idx)
      hs.push_back(bounds[i].y1 - bounds[i].y0);
    std::sort(hs.begin(), hs.end());
    const double tol = std::max(1.0, hs[hs.size() / 2] / 2.0);
    std::vector<long long> row(parts.size(), 0);
    for (std::size_t i : idx)
      row[i] = round_int(bounds[i].y1 / tol);
    // Highest row first, then by left edge.
    std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) {
      if (row[a] != row[b]) return row[a] > row[b];
      return bounds[a].x0 < bounds[b].x0;
    });
  }
  if (options.invert) std::reverse(idx.begin(), idx.end());

  const std::string& position = options.position;
  const double off = options.offset;
  std::vector<TextSpot> out;
  for (std::size_t i : idx) {
    const Bounds& b = bounds[i];
    const double cx = (b.x0 + b.x1) / 2.0;
    const double cy = (b.y0 + b.y1) / 2.0;
    TextSpot spot{static_cast<long long>(i), cx, cy, "c"};
    if (position == "inside") {
      const Coord p = inside_point(parts[i], b);
      spot.x = p.x;
      spot.y = p.y;
    } else if (position == "left") {
      spot = {spot.value, b.x0 - off, cy, "r"};
    } else if (position == "right") {
      spot = {spot.value, b.x1 + off, cy, "l"};
    } else if (position == "top") {
      spot = {spot.value, cx, b.y1 + off, "b"};
    } else if (position == "bottom") {
      spot = {spot.value, cx, b.y0 - off, "t"};
    }
    out.push_back(std::move(spot));
  }
  return out;
}

}  // namespace kd_tools
