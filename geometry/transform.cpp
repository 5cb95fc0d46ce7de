// Affine transforms through GEOS's per-coordinate callback (GEOS has no affine call).

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "geometry/geometry.hpp"
#include "geometry/geos_handle.hpp"

namespace geo {

namespace {

// Below this a sine or cosine is rounding noise of a quarter turn (sin(pi) is 1.2e-16,
// sin(2 pi) is -2.4e-16), so turns by multiples of 90 degrees map coordinates exactly.
constexpr double TRIG_ZERO = 2.5e-16;

struct CosSin {
  double c;
  double s;
};

CosSin cos_sin(double degrees) {
  // Whole quarter turns straight from a table: exact at any size of the angle, where the
  // radian conversion of e.g. 450 degrees leaves a cosine of 3e-16.
  double quarters = degrees / 90.0;
  if (std::isfinite(quarters) && quarters == std::floor(quarters) && std::fabs(quarters) < 1e15) {
    static constexpr CosSin table[4] = {{1.0, 0.0}, {0.0, 1.0}, {-1.0, 0.0}, {0.0, -1.0}};
    auto q = static_cast<long long>(quarters) % 4;
    return table[q < 0 ? q + 4 : q];
  }
  double rad = degrees * std::numbers::pi / 180.0;
  double c = std::cos(rad);
  double s = std::sin(rad);
  if (std::fabs(c) < TRIG_ZERO) c = 0.0;
  if (std::fabs(s) < TRIG_ZERO) s = 0.0;
  return {c, s};
}

int apply(double* x, double* y, void* data) {
  Point p = transform(*static_cast<const AffineMatrix*>(data), Point{*x, *y});
  *x = p.x;
  *y = p.y;
  return 1;
}

}  // namespace

AffineMatrix operator*(const AffineMatrix& p, const AffineMatrix& q) {
  return {.a = p.a * q.a + p.b * q.d,
          .b = p.a * q.b + p.b * q.e,
          .d = p.d * q.a + p.e * q.d,
          .e = p.d * q.b + p.e * q.e,
          .xoff = p.a * q.xoff + p.b * q.yoff + p.xoff,
          .yoff = p.d * q.xoff + p.e * q.yoff + p.yoff};
}

bool is_finite(const AffineMatrix& m) {
  for (double v : {m.a, m.b, m.d, m.e, m.xoff, m.yoff})
    if (!std::isfinite(v)) return false;
  return true;
}

AffineMatrix rotation_matrix(double degrees, Point origin) {
  if (!std::isfinite(degrees)) throw std::invalid_argument("rotation angle is not finite");
  auto [c, s] = cos_sin(degrees);
  return {.a = c,
          .b = -s,
          .d = s,
          .e = c,
          .xoff = origin.x - origin.x * c + origin.y * s,
          .yoff = origin.y - origin.x * s - origin.y * c};
}

Point transform(const AffineMatrix& m, Point p) {
  return {m.a * p.x + m.b * p.y + m.xoff, m.d * p.x + m.e * p.y + m.yoff};
}

Geometry affine_transform(const Geometry& g, const AffineMatrix& m) {
  if (!is_finite(m)) throw std::invalid_argument("affine matrix entry is not finite");
  AffineMatrix copy = m;
  return detail::take(GEOSGeom_transformXY_r(detail::ctx(), detail::get(g), &apply, &copy),
                      "affine_transform");
}

Geometry translate(const Geometry& g, double dx, double dy) {
  return affine_transform(g, {.xoff = dx, .yoff = dy});
}

Geometry scale(const Geometry& g, double sx, double sy, Point origin) {
  return affine_transform(
      g, {.a = sx, .e = sy, .xoff = origin.x - origin.x * sx, .yoff = origin.y - origin.y * sy});
}

Geometry rotate(const Geometry& g, double degrees, Point origin) {
  return affine_transform(g, rotation_matrix(degrees, origin));
}

}  // namespace geo
