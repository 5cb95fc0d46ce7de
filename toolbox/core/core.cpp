/*
 * Gives the geometry tools their shared groundwork: conversions to integers that throw instead of
 * wrapping, limits on counts, flattening of nested geometries, simple measures and the points of a
 * rectangular eyelet frame. Flooring, truncating and ceiling all end in fit_integer, and both
 * limit checks end in refuse. The three collectors share one recursive walk steered by a Collect
 * value. _eyelet_frame needs counts of at least 2, which _eyelet_count guarantees.
 */
#include "toolbox/core/core.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "common/numbers.hpp"

namespace kd_tools {

using geo::Kind;

// ---- Checked numbers --------------------------------------------------------------------------

namespace {

// `whole` is x already made integral (floor, trunc, ...).
long long fit_integer(double whole, double x) {
  // NaN has to be caught before the range test, where both comparisons would be false and let it
  // through to an undefined cast.
  if (std::isnan(x)) throw std::domain_error("cannot convert float NaN to integer");
  if (std::isinf(x)) throw std::domain_error("cannot convert float infinity to integer");
  // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
  if (whole >= 9223372036854775808.0 || whole < -9223372036854775808.0)
    throw std::out_of_range("integer does not fit: " + common::repr_float(x));
  return static_cast<long long>(whole);
}

}  // namespace

// Plain floating division would quietly return infinity or NaN. A divisor of -0.0 equals 0.0 and
// throws too.
double checked_div(double x, double y) {
  if (y == 0.0) throw std::domain_error("division by zero");
  return x / y;
}

long long round_int(double x) {
  return common::round_to_int(x);
}
long long trunc_int(double x) {
  return fit_integer(std::trunc(x), x);
}
// Rounds downward, so -2.5 gives -3 where trunc_int gives -2.
long long floor_int(double x) {
  return fit_integer(std::floor(x), x);
}
// For example, 3.0000000001 gives 3, while 3.001 still gives 4.
long long ceil_count(double x) {
  // The allowance keeps a count that is whole but for the last bits of a division from
  // gaining one.
  return fit_integer(std::ceil(x - 1e-9), x);
}

namespace {

// A count as text: whole numbers without a fraction, others as Python writes them.
std::string count_text(double n) {
  // The size bound also keeps the cast defined: infinity and NaN fail this test and go to
  // repr_float.
  if (std::trunc(n) == n && std::abs(n) < 9007199254740992.0)  // 2^53: every integer exact
    return std::to_string(static_cast<long long>(n));
  return common::repr_float(n);
}

// Takes the count as text so that check_items can pass an exact integer and check_count a
// formatted double.
[[noreturn]] void refuse(const std::string& n, std::string_view what, double most,
                         std::string_view things) {
  throw std::invalid_argument(std::string(what) + ": " + n + " " + std::string(things) +
                              " is more than " + count_text(most));
}

}  // namespace

void check_count(double n, std::string_view what, double most, std::string_view things) {
  // The negated <= refuses NaN as well, which n > most would let through.
  if (!(n <= most)) refuse(count_text(n), what, most, things);
}

void check_items(long long n, std::string_view what) {
  // Written from the integer itself: far above 2^53 a double would round it.
  if (n > MAX_ITEMS) refuse(std::to_string(n), what, static_cast<double>(MAX_ITEMS), "entries");
}

// ---- Collectors -------------------------------------------------------------------------------

namespace {

enum class Collect { rings, lines, polys };

// One walk for the three collectors: which kinds are taken and which are opened up differ.
void collect(const Geometry& g, Collect what, GeometryList& out) {
  // Runs for nested members too, so an empty polygon inside a collection adds nothing.
  if (g.is_null() || g.is_empty()) return;
  // Passes on the same `what` and `out`, so results arrive depth first, in member order.
  auto members = [&] {
    for (const Geometry& m : g.members())
      collect(m, what, out);
  };
  switch (g.kind()) {
    case Kind::polygon:
      if (what == Collect::polys) {
        out.push_back(g);
      } else if (what == Collect::rings) {
        // The exterior comes first, then the holes: a polygon with two holes adds three entries in
        // a row, with no mark where the next polygon starts.
        out.push_back(g.exterior_ring());
        for (Geometry& hole : g.interior_rings())
          out.push_back(std::move(hole));
      }
      return;
    case Kind::multi_polygon:
      // Its members are polygons, which never yield lines, so that walk can skip them.
      if (what != Collect::lines) members();
      return;
    case Kind::geometry_collection:
      members();
      return;
    case Kind::multi_line_string:
      if (what == Collect::lines) members();
      return;
    case Kind::line_string:
      if (what == Collect::lines) out.push_back(g);
      return;
    default:  // points and bare rings
      return;
  }
}

GeometryList collected(const Geometry& g, Collect what) {
  GeometryList out;
  collect(g, what, out);
  return out;
}

}  // namespace

GeometryList _rings(const Geometry& g) {
  return collected(g, Collect::rings);
}
GeometryList _as_lines(const Geometry& geom) {
  return collected(geom, Collect::lines);
}
GeometryList _as_polys(const Geometry& g) {
  return collected(g, Collect::polys);
}

// ---- Measures -----------------------------------------------------------------------------------

Bounds _overall_bounds(const GeometryList& parts) {
  bool any = false;
  Bounds all;
  for (const Geometry& g : parts) {
    if (g.is_null() || g.is_empty()) continue;
    Bounds b = g.bounds();
    // Taking the first box whole keeps the result independent of what a default Bounds holds.
    if (!any) {
      all = b;
      any = true;
      continue;
    }
    all.x0 = std::min(all.x0, b.x0);
    all.y0 = std::min(all.y0, b.y0);
    all.x1 = std::max(all.x1, b.x1);
    all.y1 = std::max(all.y1, b.y1);
  }
  if (!any) throw std::invalid_argument("overall bounds of a list without geometries");
  return all;
}

// Points and lines have zero area and drop out, so they cannot turn the union into a mixed
// collection.
Geometry _area_union(const GeometryList& parts) {
  GeometryList areas;
  for (const Geometry& g : parts)
    if (!g.is_null() && g.area() > 0.0) areas.push_back(g);
  return geo::unary_union(areas);
}

double _dist(Coord a, Coord b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

double _radians(double degrees) {
  return degrees * (std::numbers::pi / 180.0);
}

double _degrees(double radians) {
  return radians * (180.0 / std::numbers::pi);
}

// The unsigned change of heading at b: 0 is straight on, 180 a full reversal. Headings of 170 and
// -170 degrees differ by 340, which folds back to 20. Coinciding points give a heading of 0, since
// atan2(0, 0) is 0.
double _turn_deg(Coord a, Coord b, Coord c) {
  double first = std::atan2(b.y - a.y, b.x - a.x);
  double second = std::atan2(c.y - b.y, c.x - b.x);
  double t = std::abs(_degrees(second - first));
  return t > 180.0 ? 360.0 - t : t;
}

// Treats pts as a closed loop, which must not be empty. Adding n before subtracting 1 keeps the
// unsigned index from wrapping: with n = 4, point 0 has neighbours 3 and 1.
double _turn_at(const std::vector<Coord>& pts, std::size_t i) {
  const std::size_t n = pts.size();
  return _turn_deg(pts[(i + n - 1) % n], pts[i], pts[(i + 1) % n]);
}

// Any other name, misspelt ones included, falls through to the corner (x0, y0).
Coord corner_point(const Bounds& b, std::string_view start_corner) {
  if (start_corner == "left-top") return {b.x0, b.y1};
  if (start_corner == "right-top") return {b.x1, b.y1};
  if (start_corner == "right-bottom") return {b.x1, b.y0};
  return {b.x0, b.y0};
}

// ---- Eyelet frames ----------------------------------------------------------------------------

long long _eyelet_count(double length, double step, double fixed, bool corners_only) {
  if (corners_only) return 2;
  // Both ends count: length 100 at step 25 has 4 gaps and 5 eyelets. The 1e-9 keeps a quotient
  // just under a whole number from losing one. The minimum of 2 keeps the divisors in
  // _eyelet_frame above zero.
  return std::max(2LL, step > 0.0 ? floor_int(length / step + 1e-9) + 1 : trunc_int(fixed));
}

std::vector<Coord> _eyelet_frame(const Bounds& frame, long long nh, long long nv,
                                 std::string_view what) {
  // Capping each count first keeps the doubled sum in the third check from overflowing.
  check_items(nh, what);
  check_items(nv, what);
  check_items(2 * nh + 2 * (nv - 2), what);
  const auto [x0, y0, x1, y1] = frame;
  std::vector<Coord> pts;
  const double sx = (x1 - x0) / static_cast<double>(nh - 1);
  // Points come in pairs on the y0 and y1 sides, corners included, not in order around the frame.
  for (long long i = 0; i < nh; ++i) {
    const double x = x0 + static_cast<double>(i) * sx;
    pts.push_back({x, y0});
    pts.push_back({x, y1});
  }
  const double sy = (y1 - y0) / static_cast<double>(nv - 1);
  // Skips both ends because the corners are already placed: nh = 3 and nv = 4 give 6 + 4 = 10
  // points, the total checked above.
  for (long long j = 1; j < nv - 1; ++j) {
    const double y = y0 + static_cast<double>(j) * sy;
    pts.push_back({x0, y});
    pts.push_back({x1, y});
  }
  return pts;
}

geo::Join join_style(std::string_view name, geo::Join fallback) {
  // An unknown name is not an error; the caller's fallback stands in for it.
  for (const JoinName& entry : detail::JOIN)
    if (entry.name == name) return entry.code;
  return fallback;
}

}  // namespace kd_tools
