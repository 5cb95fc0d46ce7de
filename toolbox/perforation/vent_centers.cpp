/*
 * Makes candidate hole centres, each with a direction in degrees, for a layout chosen by name.
 * _vent_centers checks the pitch, measures the region into a Frame and hands over to one
 * generator. Lattices, darts, sunflower, spiral and rings spread over the bounds or round the
 * centroid; outline and path first build lines and then walk them with LineWalk. The generators do
 * not test centres against the region, so some may lie outside it. They all append through add,
 * which holds the total to MAX_ITEMS.
 */
#include "toolbox/perforation/vent_centers.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <unordered_map>

#include "common/numbers.hpp"
#include "common/random.hpp"
#include "toolbox/perforation/rail_lines.hpp"
#include "toolbox/perforation/support.hpp"

namespace kd_tools {

namespace {

constexpr double PI = std::numbers::pi;
using Centres = std::vector<VentCenter>;

// Adds centres and refuses the one beyond MAX_ITEMS.
void add(Centres& out, double x, double y, double tang) {
  if (out.size() >= static_cast<std::size_t>(MAX_ITEMS))
    check_items(static_cast<long long>(out.size()) + 1, "vent centres");
  out.push_back({x, y, tang});
}

// What every layout reads of the region.
struct Frame {
  Bounds b;
  double cx = 0.0;
  double cy = 0.0;
  double reach = 0.0;  // R: half the diagonal of the bounds plus a pitch
};

// Only these layouts make use of fit_w and the phase.
bool is_lattice(std::string_view layout) {
  return layout == "grid" || layout == "staggered";
}

// Rows pitch·√3/2 apart and shifted by pitch/2 put neighbours in adjacent rows a full pitch apart,
// as √(0.25 + 0.75) = 1.
double row_step(std::string_view layout, double pitch) {
  return layout == "staggered" ? pitch * std::sqrt(3.0) / 2.0 : pitch;
}

// Widens the steps so that a whole number of them fills the bounds, the outer centres fit_w/2 +
// 0.01 inside each side. With a width of 100, fit_w 9.98 and pitch 20, sx is 90, nx is 4 and px is
// 22.5, so the centres run from x0 + 5 to x0 + 95.
Centres fitted_lattice(const Frame& f, std::string_view layout, double pitch, double fit_w,
                       double angle) {
  const double sx = (f.b.x1 - f.b.x0) - fit_w - 0.02;
  const double sy = (f.b.y1 - f.b.y0) - fit_w - 0.02;
  // The 1e-9 saves a step when rounding leaves the quotient just under a whole number; the 0
  // covers bounds narrower than fit_w, which get a single column on the centroid.
  const long long nx = std::max(0LL, trunc_int(sx / pitch + 1e-9));
  const long long ny = std::max(0LL, trunc_int(sy / row_step(layout, pitch) + 1e-9));
  check_count((static_cast<double>(nx) + 1.0) * (static_cast<double>(ny) + 1.0), "vent centres");
  const double px = nx > 0 ? sx / static_cast<double>(nx) : 0.0;
  const double dy = ny > 0 ? sy / static_cast<double>(ny) : 0.0;
  const double bx = nx > 0 ? f.b.x0 + fit_w / 2 + 0.01 : f.cx;
  const double by = ny > 0 ? f.b.y0 + fit_w / 2 + 0.01 : f.cy;
  Centres out;
  for (long long j = 0; j <= ny; ++j) {
    const bool odd = layout == "staggered" && j % 2 == 1;
    // An odd row sits in the gaps of its neighbours, so it has one centre fewer and stays within
    // the same margins.
    const long long count = odd ? nx : nx + 1;
    for (long long i = 0; i < count; ++i)
      add(out, bx + static_cast<double>(i) * px + (odd ? px / 2 : 0.0),
          by + static_cast<double>(j) * dy, angle);
  }
  return out;
}

// Lays the lattice out in its own axes u and v, then turns it by angle about the centroid. The
// pitch is kept as given, unlike in fitted_lattice.
Centres turned_lattice(const Frame& f, std::string_view layout, double pitch, double angle,
                       VentPhase phase) {
  const double dy = row_step(layout, pitch);
  const double ca = std::cos(_radians(angle));
  const double sa = std::sin(_radians(angle));
  // Truncating and adding 2 carries the lattice more than a step past reach each way: reach 50 and
  // pitch 20 give m = 4, or 80.
  const long long n = trunc_int(f.reach / dy) + 2;
  const long long m = trunc_int(f.reach / pitch) + 2;
  check_count((2.0 * static_cast<double>(n) + 1.0) * (2.0 * static_cast<double>(m) + 1.0),
              "vent centres");
  Centres out;
  for (long long j = -n; j <= n; ++j) {
    // j runs through negative rows, where j % 2 is -1, so the test is against 0 and not 1.
    const double off = layout == "staggered" && j % 2 != 0 ? pitch / 2 : 0.0;
    for (long long i = -m; i <= m; ++i) {
      const double u = static_cast<double>(i) * pitch + off + phase.fx * pitch;
      // The phase counts in double rows here because a staggered lattice repeats only every second
      // row.
      const double v = static_cast<double>(j) * dy + phase.fy * dy * 2.0;
      add(out, f.cx + u * ca - v * sa, f.cy + u * sa + v * ca, angle);
    }
  }
  return out;
}

struct CellKey {
  long long gx;
  long long gy;
  friend bool operator==(const CellKey&, const CellKey&) = default;
};
// Multiplying one index first keeps cells with gx = gy from all cancelling to the same hash.
struct CellHash {
  std::size_t operator()(const CellKey& k) const {
    return std::hash<long long>()(k.gx) * 1000003u ^ std::hash<long long>()(k.gy);
  }
};

// Dart throwing: a point is kept when no kept point lies closer than pitch. Cells of pitch/√2
// hold at most one point each, so a try looks at the 5 × 5 cells round its own.
Centres random_points(const Geometry& region, const Frame& f, double pitch, long long seed) {
  common::Random rnd(seed);
  const double cell = pitch / std::sqrt(2.0);
  // This sets the number of tries, not the number of points kept: an area of 10000 at pitch 10
  // gives 130 + 10 = 140, hence 5600 tries, all of them made.
  const long long target = trunc_int(std::max(region.area(), 1.0) / (pitch * pitch) * 1.3) + 10;
  check_items(target, "random vent centres");
  std::unordered_map<CellKey, Coord, CellHash> kept;
  Centres out;
  for (long long attempt = 0; attempt < 40 * target; ++attempt) {
    const double x = rnd.uniform(f.b.x0, f.b.x1);
    const double y = rnd.uniform(f.b.y0, f.b.y1);
    const long long gx = trunc_int((x - f.b.x0) / cell);
    const long long gy = trunc_int((y - f.b.y0) / cell);
    bool crowded = false;
    // A point three cells away is at least two cell widths off, 1.41 · pitch, so it cannot crowd
    // this one.
    for (long long a = gx - 2; a <= gx + 2 && !crowded; ++a) {
      for (long long b = gy - 2; b <= gy + 2 && !crowded; ++b) {
        auto it = kept.find({a, b});
        if (it == kept.end()) continue;
        const double ddx = it->second.x - x;
        const double ddy = it->second.y - y;
        crowded = ddx * ddx + ddy * ddy < pitch * pitch;
      }
    }
    if (crowded) continue;
    kept[{gx, gy}] = {x, y};
    // The direction is drawn only for kept points; changing the order or number of draws changes
    // the pattern a seed gives.
    add(out, x, y, rnd.uniform(0.0, 360.0));
  }
  return out;
}

// The factor c gives each point the area π·c² = pitch²·√3/2, the same as in a staggered lattice,
// and each point turns by the golden angle, about 137.5°, from the last.
Centres sunflower(const Frame& f, double pitch, double angle) {
  const double c = pitch * std::sqrt(std::sqrt(3.0) / (2 * PI));
  const double ga = PI * (3 - std::sqrt(5.0));
  Centres out;
  for (long long k = 0; c * std::sqrt(0.5 + static_cast<double>(k)) <= f.reach; ++k) {
    const double r = c * std::sqrt(0.5 + static_cast<double>(k));
    const double t = static_cast<double>(k) * ga + _radians(angle);
    add(out, f.cx + r * std::cos(t), f.cy + r * std::sin(t), _degrees(t));
  }
  return out;
}

Centres spiral(const Frame& f, double pitch, double angle) {
  const double b = pitch / (2 * PI);
  Centres out;
  for (double t = 0.0; b * t <= f.reach;) {
    const double r = b * t;
    const double a = t + _radians(angle);
    add(out, f.cx + r * std::cos(a), f.cy + r * std::sin(a), _degrees(a) + 90);
    // Dividing the pitch by hypot(r, b), the arc length per radian, spaces the centres about a
    // pitch apart along the curve. At the centre that would be a whole turn, so the floor of
    // pitch/2 limits a step to 2 radians.
    t += pitch / std::max(std::hypot(r, b), pitch * 0.5);
  }
  return out;
}

Centres rings(const Frame& f, double pitch, double angle) {
  Centres out;
  add(out, f.cx, f.cy, angle);
  for (long long k = 1; static_cast<double>(k) * pitch <= f.reach; ++k) {
    const double r = static_cast<double>(k) * pitch;
    // Truncating keeps the arc between neighbours at a pitch or more: rings 1, 2 and 3 get 6, 12
    // and 18 centres.
    const long long n = std::max(6LL, trunc_int(2 * PI * r / pitch));
    check_count(static_cast<double>(out.size()) + static_cast<double>(n), "vent centres");
    // Odd rings turn by half a step, 30° on the first.
    const double half = k % 2 == 1 ? PI / static_cast<double>(n) : 0.0;
    for (long long i = 0; i < n; ++i) {
      const double t =
          2 * PI * static_cast<double>(i) / static_cast<double>(n) + _radians(angle) + half;
      add(out, f.cx + r * std::cos(t), f.cy + r * std::sin(t), _degrees(t) + 90);
    }
  }
  return out;
}

// The rings of the region's inward offsets, outside inwards, as lines.
GeometryList offset_rings(const Geometry& region, double pitch) {
  GeometryList lines;
  for (int k = 0; k < 2000; ++k) {
    // Offsets lie at half a pitch and then every pitch, so 5, 15, 25 for pitch 10, until nothing
    // of the region is left or 2000 have been made.
    const Geometry off = geo::buffer(region, -(pitch / 2 + k * pitch), {.quad_segs = 16});
    if (off.is_empty()) break;
    for (const Geometry& poly : _as_polys(off)) {
      lines.push_back(poly.exterior_ring());
      for (const Geometry& hole : poly.interior_rings())
        lines.push_back(hole);
    }
  }
  return lines;
}

// Centres spread evenly along each line from its start, every other line shifted by half a
// step, each with the line's direction there.
Centres along_lines(const GeometryList& lines, double pitch) {
  Centres out;
  for (std::size_t row = 0; row < lines.size(); ++row) {
    const double len = lines[row].length();
    // Rounding fits whole steps to the line, at least one: length 96 at pitch 10 gives 10 steps of
    // 9.6. The end itself gets no centre, which on a closed ring would repeat the start.
    const long long n = std::max(1LL, round_int(len / pitch));
    check_count(static_cast<double>(out.size()) + static_cast<double>(n), "vent centres");
    const double st = len / static_cast<double>(n);
    const double shift = row % 2 == 1 ? st / 2 : 0.0;
    const LineWalk walk(lines[row]);
    for (long long i = 0; i < n; ++i) {
      const double d = common::floor_mod(static_cast<double>(i) * st + shift, len);
      const Coord m = walk.at(d);
      add(out, m.x, m.y, _degrees(walk.heading(d, len)));
    }
  }
  return out;
}

// Every layout steps by the pitch: 0 fails as the division it is, the rest as a bad argument.
void check_pitch(double pitch) {
  if (pitch == 0.0) checked_div(1.0, pitch);
  if (!(pitch > 0.0) || !std::isfinite(pitch))
    throw std::invalid_argument("vent centres: pitch must be a positive number, not " +
                                common::repr_float(pitch));
}

}  // namespace

std::vector<VentCenter> _vent_centers(const Geometry& region, std::string_view layout, double pitch,
                                      double angle, long long seed,
                                      const std::optional<Geometry>& rail,
                                      std::optional<double> fit_w, VentPhase phase) {
  check_pitch(pitch);
  if (region.is_empty()) return {};
  // A quarter turn is fitted by swapping x and y, solving at angle 0 and swapping the centres
  // back, so fitted_lattice needs to handle upright rows only. The inner call's angle of 0 cannot
  // enter this branch again.
  if (is_lattice(layout) && fit_w && common::floor_mod(std::abs(angle - 90), 180.0) < 1e-9) {
    Centres swapped;
    for (const VentCenter& c :
         _vent_centers(affine_transform_xy(region), layout, pitch, 0.0, seed, rail, fit_w))
      swapped.push_back({c.y, c.x, angle});
    return swapped;
  }
  Frame f{.b = region.bounds()};
  const Coord centroid = geo::centroid(region).xy();
  f.cx = centroid.x;
  f.cy = centroid.y;
  f.reach = std::hypot(f.b.x1 - f.b.x0, f.b.y1 - f.b.y0) / 2 + pitch;

  if (is_lattice(layout)) {
    // Any angle that is not a multiple of 90° falls through to the turned lattice, even when fit_w
    // is given.
    if (fit_w && common::floor_mod(std::abs(angle), 180.0) < 1e-9)
      return fitted_lattice(f, layout, pitch, *fit_w, angle);
    return turned_lattice(f, layout, pitch, angle, phase);
  }
  if (layout == "random") return random_points(region, f, pitch, seed);
  if (layout == "sunflower") return sunflower(f, pitch, angle);
  if (layout == "spiral") return spiral(f, pitch, angle);
  if (layout == "rings") return rings(f, pitch, angle);
  if (layout == "outline") return along_lines(offset_rings(region, pitch), pitch);
  if (layout == "path")
    return rail ? along_lines(_vent_lines_cover(region, *rail, pitch), pitch) : Centres{};
  return {};
}

// Swaps the axes, so (3, 7) becomes (7, 3); applying it twice gives the shape back.
Geometry affine_transform_xy(const Geometry& g) {
  return geo::affine_transform(g, {.a = 0.0, .b = 1.0, .d = 1.0, .e = 0.0});
}

}  // namespace kd_tools
