#include "toolbox/layout/marks.hpp"

#include <algorithm>

#include "toolbox/layout/detail.hpp"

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

// The centre of the largest circle inside the part's largest member, or the centre of its
// bounds where the geometry layer finds none (a line, a point).
Coord inside_point(const Geometry& g, const Bounds& b) {
  const Geometry poly = largest_member(g);
  const double tol = std::max(0.1, (b.x1 - b.x0) / 200.0);
  const std::optional<Coord> p = detail::unless_geometry_fails(
      [&] { return geo::maximum_inscribed_circle(poly, tol).centre; });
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
