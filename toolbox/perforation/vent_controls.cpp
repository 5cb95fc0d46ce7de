/*
 * Builds immutable field controls from geometry and evaluates their combined effect at a point.
 * Each evaluation goes through the same two steps per control: find the anchor and its distance,
 * then turn that distance into a fade between 0 (full effect) and 1 (none). The combiners differ
 * in how they merge the faded values: a clamped product, a sum or maximum, or a chain of moves.
 * The only state shared between copies of a control is the prepared polygon, guarded by its mutex.
 */
#include "toolbox/perforation/vent_controls.hpp"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <string>

#include "geometry/prepared.hpp"

namespace kd_tools {

// GEOS fills a prepared polygon's index during its first tests, so the tests of all copies of
// one control take turns.
struct VentControl::Zone {
  explicit Zone(const Geometry& polygon) : prep(polygon) {}
  geo::PreparedGeometry prep;
  // Mutable because controls hold the zone through a pointer to const, and containment tests must
  // still lock it.
  mutable std::mutex mutex;
};

namespace {

// The line with both ends moved 100000 mm on along their end segments.
Geometry prolonged(const Geometry& line) {
  geo::Coords p = line.coords();
  if (p.size() < 2)
    throw std::invalid_argument("an infinite line control needs at least two vertices, not " +
                                std::to_string(p.size()));
  auto beyond = [](Coord from, Coord end) {
    double len = std::hypot(end.x - from.x, end.y - from.y);
    if (len == 0.0) len = 1.0;
    return Coord{end.x + 100000.0 * (end.x - from.x) / len,
                 end.y + 100000.0 * (end.y - from.y) / len};
  };
  // Both new ends are computed before the insertion, which would shift the indices they read.
  const Coord s = beyond(p[1], p[0]);
  const Coord e = beyond(p[p.size() - 2], p.back());
  p.insert(p.begin(), s);
  p.push_back(e);
  return geo::line_string(p);
}

Coord nearest_on(const Geometry& line, double x, double y) {
  return geo::interpolate(line, geo::project(line, geo::point(x, y))).xy();
}

}  // namespace

VentControl vent_ctrl(const Geometry& geom, const VentCtrlOptions& o) {
  VentControl c;
  const geo::Kind kind = geom.kind();
  c.kind_ = kind == geo::Kind::polygon       ? CtrlKind::zone
            : kind == geo::Kind::line_string ? CtrlKind::line
                                             : CtrlKind::point;
  c.geom_ = geom;
  c.size_ = o.size;
  c.spacing_ = o.spacing;
  // The floor keeps the division by the range in _ctrl_ease away from zero.
  c.range_ = std::max(0.01, o.rng);
  c.hard_ = o.hard;
  c.side_ = trunc_int(o.side);
  c.infinite_ = o.infinite;
  c.fill_ = o.fill;
  c.curve_ = o.curve;
  c.angle_ = o.angle;
  c.morph_ = std::max(0.0, std::min(1.0, o.morph));
  if (c.kind_ == CtrlKind::line) c.line_ = o.infinite ? prolonged(geom) : geom;
  if (c.kind_ == CtrlKind::zone) {
    c.zone_ = std::make_shared<const VentControl::Zone>(geom);
    c.ring_ = geom.exterior_ring();
  }
  return c;
}

std::string_view VentControl::kind_name() const {
  switch (kind_) {
    case CtrlKind::zone:
      return "zone";
    case CtrlKind::line:
      return "line";
    case CtrlKind::point:
      break;
  }
  return "point";
}

double VentControl::field(CtrlField key) const {
  switch (key) {
    case CtrlField::size:
      return size_;
    case CtrlField::spacing:
      return spacing_;
    case CtrlField::angle:
      return angle_;
    case CtrlField::morph:
      break;
  }
  return morph_;
}

bool VentControl::prep_contains(Coord p) const {
  if (!zone_) throw std::invalid_argument("only a zone control has a prepared polygon");
  std::lock_guard lock(zone_->mutex);
  return zone_->prep.contains(p);
}

std::optional<CtrlAnchor> _ctrl_anchor(const VentControl& c, double x, double y) {
  Coord q;
  switch (c.kind()) {
    case CtrlKind::point:
      q = c.geom().xy();
      break;
    case CtrlKind::zone:
      // With fill off, or inside a hole, the point falls through and is measured to the exterior
      // ring.
      if (c.fill() && c.prep_contains({x, y})) return CtrlAnchor{{x, y}, 0.0};
      q = nearest_on(*c.ring(), x, y);
      break;
    case CtrlKind::line: {
      const Geometry& line = *c.line();
      const double s = geo::project(line, geo::point(x, y));
      q = geo::interpolate(line, s).xy();
      if (c.side() != 0) {
        // The clamps shorten the direction window at the line's ends. For a line from (0, 0) to
        // (10, 0) and the point (5, 2), cr = 0.1 · 2 = 0.2, so side 1 answers and side -1 does
        // not.
        const Coord a = geo::interpolate(line, std::max(0.0, s - 0.05)).xy();
        const Coord b = geo::interpolate(line, std::min(line.length(), s + 0.05)).xy();
        const double cr = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        if (cr * static_cast<double>(c.side()) < 0) return std::nullopt;
      }
      break;
    }
  }
  return CtrlAnchor{q, std::sqrt((x - q.x) * (x - q.x) + (y - q.y) * (y - q.y))};
}

double _ctrl_ease(const VentControl& c, double d) {
  if (c.hard()) return 0.0;
  double t = std::min(1.0, d / c.range());
  // Halfway out, t = 0.5 stays 0.5; at a quarter, 0.25 drops to about 0.104, so the effect holds
  // longer near the anchor.
  if (c.curve() == "smooth") t = t * t * t * (t * (6.0 * t - 15.0) + 10.0);
  return t;
}

namespace {

// The control's anchor distance at (x, y) when the point lies within its range.
std::optional<double> in_range(const VentControl& c, double x, double y) {
  const std::optional<CtrlAnchor> at = _ctrl_anchor(c, x, y);
  // This cut-off is what ends a hard control, whose fade is 0 at every distance.
  if (!at || at->d >= c.range()) return std::nullopt;
  return at->d;
}

}  // namespace

CtrlValue _ctrl_value(const VentControls& cs, CtrlField key, double x, double y) {
  double prod = 1.0;
  std::optional<double> tb;
  double lo = 1.0;
  double hi = 1.0;
  for (const VentControl& c : cs) {
    const double k = c.field(key);
    if (std::abs(k - 1.0) < 1e-09) continue;
    const std::optional<double> d = in_range(c, x, y);
    if (!d) continue;
    const double t = _ctrl_ease(c, *d);
    prod = prod * (k + (1.0 - k) * t);
    lo = std::min(lo, k);
    hi = std::max(hi, k);
    tb = tb ? std::min(*tb, t) : t;
  }
  // Overlapping controls cannot compound past the strongest one: two of 2 at full effect multiply
  // to 4 but give 2, while 2 and 0.5 give 1.
  return {std::min(hi, std::max(lo, prod)), tb};
}

double _ctrl_amount(const VentControls& cs, CtrlField key, double x, double y) {
  double tot = 0.0;
  for (const VentControl& c : cs) {
    const double k = c.field(key);
    if (std::abs(k) < 1e-09) continue;
    const std::optional<double> d = in_range(c, x, y);
    if (!d) continue;
    const double v = k * (1.0 - _ctrl_ease(c, *d));
    // Starting from 0, the maximum drops negative values, whereas angles may cancel out.
    tot = key == CtrlField::angle ? tot + v : std::max(tot, v);
  }
  return tot;
}

CtrlWarp _ctrl_warp(const VentControls& cs, double x, double y) {
  double lm = 1.0;
  for (const VentControl& c : cs) {
    const double s0 = c.spacing();
    if (std::abs(s0 - 1.0) < 1e-09) continue;
    const std::optional<CtrlAnchor> at = _ctrl_anchor(c, x, y);
    if (!at || at->d >= c.range() || at->d < 1e-09) {
      // Out-of-range points skip this. Points inside a filled zone have distance 0, so they stay
      // put yet still report the zone's spacing.
      if (at && at->d < c.range()) lm = std::min(lm, s0);
      continue;
    }
    const double d = at->d;
    const double m = s0 + (1.0 - s0) * _ctrl_ease(c, d);
    double deriv = s0;
    if (!c.hard()) {
      const double e = std::max(0.001, 0.001 * c.range());
      const double m2 = s0 + (1.0 - s0) * _ctrl_ease(c, std::min(c.range(), d + e));
      // With s0 = 0.5, a linear fade, range 50 and d = 25, m = 0.75 and m2 = 0.7505 at 25.05, so
      // deriv is about 1.0005 and lm takes 0.75.
      deriv = ((d + e) * m2 - d * m) / e;
    }
    // Overwriting x and y feeds the moved point to the next control, so the list's order matters.
    x = at->q.x + (x - at->q.x) * m;
    y = at->q.y + (y - at->q.y) * m;
    lm = std::min({lm, m, deriv});
  }
  return {x, y, lm};
}

}  // namespace kd_tools
