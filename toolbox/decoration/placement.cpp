/*
 * Computes the matrices that lay artwork onto targets, along a rail or at random spots. Each tool
 * reduces a geometry to the centre of its bounds, chooses a scale, a turn and a destination for
 * that centre, and packs them into one matrix. Random choices come from a generator seeded inside
 * each call, so equal input and seed repeat the result as long as the order of draws is kept.
 * Scattering also remembers the grown outlines of accepted copies, because later tries are tested
 * against them.
 */
#include "toolbox/decoration/placement.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/numbers.hpp"
#include "common/random.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

Coord centre_of(const Bounds& b) {
  return {(b.x0 + b.x1) / 2.0, (b.y0 + b.y1) / 2.0};
}

// Bounds of an entry that must have some; `what` names it in the error.
Bounds bounds_of(const Geometry& g, const std::string& what) {
  if (g.is_null() || g.is_empty()) throw std::invalid_argument(what + " is empty");
  return g.bounds();
}

// Closed comparisons let boxes that share only an edge pass. Strict ones would drop touching
// outlines before the exact test, which counts them as meeting.
bool boxes_meet(const Bounds& a, const Bounds& b) {
  return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

}  // namespace

AffineMatrix _rot_move(double cx, double cy, double ang, double k, double px, double py) {
  const double a = _radians(ang);
  const double c = std::cos(a) * k;
  const double s = std::sin(a) * k;
  // The offsets are the target less the turned and scaled centre. Centre (10, 5), 90 degrees, k =
  // 2 and target (100, 50) give c = 0 and s = 2, so 100 + 10 = 110 and 50 - 20 = 30.
  return {c, -s, s, c, px - (c * cx - s * cy), py - (s * cx + c * cy)};
}

// ---- Plan replacement -------------------------------------------------------------------------

std::vector<AffineMatrix> replace_plan(const Geometry& master, const GeometryList& targets,
                                       const ReplacePlanOptions& o) {
  common::Random rnd(o.seed);
  const Bounds mb = bounds_of(master, "replace_plan: the master");
  // The floor keeps a master that is a straight line from dividing by zero. A flat one 10 wide
  // fitted to 40 by 20 gets the ratios 4 and 2e10, and the smaller one wins.
  const double mw = std::max(mb.x1 - mb.x0, 1e-09);
  const double mh = std::max(mb.y1 - mb.y0, 1e-09);
  const Coord mc = centre_of(mb);

  std::vector<AffineMatrix> out;
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Bounds tb = bounds_of(targets[i], "replace_plan: target " + std::to_string(i));
    const double tw = tb.x1 - tb.x0;
    const double th = tb.y1 - tb.y0;
    const Coord tc = centre_of(tb);
    double sx = 1.0, sy = 1.0;
    if (o.size == "fit") {
      sx = sy = std::min(tw / mw, th / mh);
    } else if (o.size == "stretch") {
      sx = tw / mw;
      sy = th / mh;
    }
    // One draw per target whatever the mode, so target i always gets the i-th angle.
    const double r = rnd.uniform(0.0, 360.0);
    const double a = o.angle_mode == "set" ? o.angle : o.angle_mode == "random" ? r : 0.0;
    const double c = std::cos(_radians(a));
    const double sn = std::sin(_radians(a));
    // Each scale multiplies a whole column, so stretching acts along the master's own axes before
    // the turn. Scaling the rows instead would skew a turned master.
    AffineMatrix m{c * sx, (-sn) * sy, sn * sx, c * sy, 0.0, 0.0};
    m.xoff = tc.x - (m.a * mc.x + m.b * mc.y);
    m.yoff = tc.y - (m.d * mc.x + m.e * mc.y);
    if (a != 0.0) {
      // A turned master's bounds are no longer centred on its old centre.
      const Coord turned = centre_of(geo::affine_transform(master, m).bounds());
      // Only the offsets change, so turn and scale stay as chosen. The triangle (0, 0), (10, 0),
      // (0, 20) turned by 45 degrees has its bounds' centre about 3.54 too low, and this lifts it
      // by that much.
      m.xoff += tc.x - turned.x;
      m.yoff += tc.y - turned.y;
    }
    out.push_back(m);
  }
  return out;
}

// ---- Placement along a path -------------------------------------------------------------------

namespace {

// A closed line that crosses itself, such as a figure eight, counts as open, so its positions stop
// at the end instead of wrapping.
bool is_ring(const Geometry& rail) {
  const geo::Kind k = rail.kind();
  return (k == geo::Kind::line_string || k == geo::Kind::linear_ring) && rail.is_closed() &&
         rail.is_simple();
}

// Distances along the rail of the centres, in rail order.
std::vector<double> rail_positions(const std::vector<double>& w, double len, bool closed,
                                   const AlongPathOptions& o) {
  const std::size_t n = w.size();
  const auto count = static_cast<double>(n);
  std::vector<double> pos(n, 0.0);
  if (o.spacing == "gap") {
    // The shared gap turns negative when the items are wider than the rail: two of 60 on 100 get
    // -20 and centres at 30 and 70. The floor of 1 spares a single item on an open rail a division
    // by zero.
    const double gap = o.step > 0.0 ? o.step
                                    : (len - common::neumaier_sum(w)) /
                                          (closed ? count : std::max(1.0, count - 1.0));
    pos[0] = w[0] / 2.0;
    for (std::size_t k = 1; k < n; ++k)
      pos[k] = pos[k - 1] + w[k - 1] / 2.0 + gap + w[k] / 2.0;
  } else if (o.step > 0.0) {
    for (std::size_t k = 0; k < n; ++k)
      pos[k] = static_cast<double>(k) * o.step;
  } else if (n > 1) {
    // On a closed rail the end is the start, so dividing by count - 1 would put the last centre on
    // the first. Length 100 gives 0, 25, 50, 75 for four items on a ring and 0, 50, 100 for three
    // on an open rail.
    for (std::size_t k = 0; k < n; ++k)
      pos[k] = static_cast<double>(k) * len / (closed ? count : count - 1.0);
  }
  return pos;
}

}  // namespace

PathPlacement along_path(const GeometryList& items, const Geometry& rail,
                         const AlongPathOptions& o) {
  common::Random rnd(o.seed);
  const double len = rail.length();
  const bool closed = is_ring(rail);
  const std::size_t n = items.size();
  // Leaving here also guarantees rail_positions at least one width, which its pos[0] and the
  // pos.back() below rely on. The negated test catches a NaN length too.
  if (n == 0 || !(len > 0.0)) return {{}, {{"placed", 0}, {"fits", true}}};

  std::vector<Bounds> bounds;
  std::vector<double> key;
  for (std::size_t i = 0; i < n; ++i) {
    bounds.push_back(bounds_of(items[i], "along_path: item " + std::to_string(i)));
    key.push_back(geo::project(rail, geo::centroid(items[i])));
  }
  // Maps the place along the rail to the input index. Widths and positions are held by place,
  // bounds and matrices by input index, so mixing the two would give items each other's
  // transforms.
  Order order(n);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return key[a] < key[b]; });

  std::vector<double> w;
  for (std::size_t i : order)
    w.push_back(bounds[i].x1 - bounds[i].x0);
  const std::vector<double> pos = rail_positions(w, len, closed, o);
  // Judged on the raw positions, since wrapping or clamping below would hide an overrun.
  const bool fits = pos.back() <= len + 1e-06;

  auto at = [&](double t) { return geo::interpolate(rail, t).xy(); };
  std::vector<AffineMatrix> mats(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double t = closed ? common::floor_mod(pos[k], len) : std::min(pos[k], len);
    const Coord p = at(t);
    double angle = 0.0;
    if (o.rotate == "path") {
      // The clamps shorten the chord at the rail's ends: at t = 0 it runs from 0 to 0.5 and still
      // has a direction.
      Coord a = at(std::max(0.0, t - 0.5));
      Coord b = at(std::min(len, t + 0.5));
      angle = _degrees(std::atan2(b.y - a.y, b.x - a.x));
    } else if (o.rotate == "random") {
      angle = rnd.uniform(0.0, 360.0);
    }
    const Coord c = centre_of(bounds[order[k]]);
    mats[order[k]] = _rot_move(c.x, c.y, angle, 1.0, p.x, p.y);
  }
  return {mats, {{"placed", n}, {"fits", fits}, {"length", len}}};
}

// ---- Random scatter ---------------------------------------------------------------------------

namespace {

// The outlines the copies must keep clear of, with their bounds for a quick first test.
class Occupied {
 public:
  bool meets(const Geometry& probe) const {
    if (probe.is_empty()) return false;
    const Bounds pb = probe.bounds();
    for (std::size_t i = 0; i < outlines_.size(); ++i)
      if (boxes_[i] && boxes_meet(*boxes_[i], pb) && geo::intersects(outlines_[i], probe))
        return true;
    return false;
  }
  void add(const Geometry& outline) {
    outlines_.push_back(outline);
    // An empty outline still takes a slot, which keeps both lists in step by index; meets skips
    // it.
    boxes_.push_back(outline.is_empty() ? std::nullopt : std::optional<Bounds>(outline.bounds()));
  }

 private:
  GeometryList outlines_;
  std::vector<std::optional<Bounds>> boxes_;
};

}  // namespace

Scatter random_scatter(const GeometryList& parts, const RandomScatterOptions& o) {
  common::Random rnd(o.seed);
  GeometryList present;
  for (const Geometry& g : parts)
    if (!g.is_null()) present.push_back(g);
  const Geometry unit = geo::unary_union(present);
  if (unit.is_empty()) return {};
  const Coord c = centre_of(unit.bounds());

  Occupied occupied;
  long long limit = o.count;
  if (o.no_overlap) {
    // Both outlines of a pair grow by half the gap, so they touch once the originals are a full
    // gap apart. Adding the design first keeps copies off it as well.
    occupied.add(geo::buffer(unit, o.gap / 2.0));
    // Comparing before multiplying keeps a huge count from overflowing. The integer quotient is
    // 333, so 333 copies allow 19980 tries and 334 allow 20000, while 4 allow 240.
    limit = std::max(200LL, o.count > 20000 / 60 ? 20000LL : o.count * 60);
  } else {
    check_items(o.count, "random_scatter copies");
  }

  Scatter out;
  for (long long tries = 0; static_cast<long long>(out.mats.size()) < o.count && tries < limit;
       ++tries) {
    // The draws stand in separate statements to fix their order, and all come before the overlap
    // test, so a rejected try uses as many numbers as an accepted one.
    const double k = o.scale ? rnd.uniform(o.min_scale, o.max_scale) : 1.0;
    const double ang = o.rotate ? rnd.uniform(0.0, 360.0) : 0.0;
    const double px = c.x + rnd.uniform(-o.width / 2.0, o.width / 2.0);
    const double py = c.y + rnd.uniform(-o.height / 2.0, o.height / 2.0);
    const AffineMatrix m = _rot_move(c.x, c.y, ang, k, px, py);
    Geometry g = geo::affine_transform(unit, m);
    if (o.no_overlap) {
      Geometry probe = geo::buffer(g, o.gap / 2.0);
      // A rejected try still counts towards the limit, which ends the loop when no room is left.
      if (occupied.meets(probe)) continue;
      occupied.add(probe);
    }
    out.mats.push_back(m);
    out.copies.push_back(std::move(g));
  }
  return out;
}

}  // namespace kd_tools
