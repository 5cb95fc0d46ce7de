/*
 * Places stone centres along rings shrunk inward from each polygon's outline. The stroke width
 * passed in fixes one list of insets, and each polygon with area is buffered by them from shallow
 * to deep. The first level spaces its stones without reference to others; a deeper level is
 * shifted to suit the stones the level before really received, so levels must run in order. One
 * spacing store outlives all levels and polygons, and in a conflict the earlier stone stays.
 */
#include "toolbox/decoration/concentric_stones.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "common/numbers.hpp"
#include "toolbox/decoration/cell_grid.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

ConcentricLevels _concentric_levels(double w, double size, double edge, double r, double pitch) {
  const double span = w - 2.0 * edge - size;
  // A span short of a whole number of pitches by less than 1e-9 counts as that number.
  long long n = span >= 0.0 ? std::max(1LL, _floordiv_int(span + 1e-09, pitch) + 1) : 1;
  // Levels yield rows in pairs, so an odd row is given up and the rest spread over the same span:
  // w = 16, size 2.8, edge 0 and pitch 3.3 give a span of 13.2 and 5 rows, cut to 4 that lie 13.2
  // / 3 = 4.4 apart.
  if (n > 2 && n % 2 == 1) n -= 1;
  ConcentricLevels levels;
  levels.s_row =
      n > 1 ? std::max((pitch * std::sqrt(3.0)) / 2.0, span / static_cast<double>(n - 1)) : pitch;
  if (n == 1) {
    // Buffering by exactly half the width would leave no band to place stones on, so the inset
    // stops just short: w = 5 and size 2.8 give 2.5 - 0.056 = 2.444.
    levels.insets = {std::max(edge + r, w / 2.0 - 0.02 * size)};
    return levels;
  }
  long long count = std::max(1LL, n / 2);
  check_items(count, "concentric rhinestone levels");
  for (long long q = 0; q < count; ++q)
    levels.insets.push_back(edge + r + static_cast<double>(q) * levels.s_row);
  return levels;
}

namespace {

// Stones of one ring as placed, with the ring they lie on.
struct RingStones {
  Geometry ring;
  std::vector<Coord> pts;
};

// The stones of the level before, found by cell: the distance from a point to its nearest
// stone, capped at `cap`, needs only the 3 x 3 cells of side cap around the point.
class NearestStone {
 public:
  NearestStone(const std::vector<Coord>& stones, double cap) : grid_(cap) {
    for (Coord c : stones)
      grid_.add(c.x, c.y, c);
  }

  double capped_distance(Coord p) const {
    double best = grid_.cell();
    grid_.all_near(p.x, p.y, [&](const Coord& c) {
      double dx = p.x - c.x;
      double dy = p.y - c.y;
      best = std::min(best, std::sqrt(dx * dx + dy * dy));
      return true;
    });
    return best;
  }

 private:
  CellGrid<Coord> grid_;
};

Coord point_along(const Geometry& ring, double distance) {
  return geo::interpolate(ring, distance).xy();
}

// Positions on a ring: n of them from the ring length, no more than the toolbox allows.
long long positions_on(double length, double pitch) {
  long long n = _floordiv_int(length, pitch);
  check_items(n, "concentric rhinestone positions on a ring");
  return n;
}

class ConcentricLayout {
 public:
  ConcentricLayout(double pitch, double s_row, bool auto_)
      : pitch_(pitch), s_row_(s_row), auto_(auto_) {}

  StoneSpacing& placed() { return placed_; }

  void first_level(const Geometry& ring, std::vector<Coord>& pts) {
    double len = ring.length();
    long long n = positions_on(len, pitch_);
    if (n < 2) {
      put(geo::centroid(ring).xy(), pts);
      return;
    }
    // Rounding n down makes len / n at least one pitch. A ring 10 long at pitch 3.3 takes 3
    // stones: 3.33 apart with auto_, else at 0, 3.3 and 6.6, leaving 3.4 back to the start.
    double step = auto_ ? len / static_cast<double>(n) : pitch_;
    for (long long i = 0; i < n; ++i)
      put(point_along(ring, static_cast<double>(i) * step), pts);
  }

  void matched_level(const Geometry& ring, const std::vector<RingStones>& prev,
                     std::vector<Coord>& pts) {
    double len = ring.length();
    long long n = std::max(1LL, positions_on(len, pitch_));
    double step = len / static_cast<double>(n);
    // Buffering can split or merge rings, so a ring has no single predecessor; the stones of the
    // whole level before are pooled.
    std::vector<Coord> prev_pts;
    for (const RingStones& rs : prev)
      prev_pts.insert(prev_pts.end(), rs.pts.begin(), rs.pts.end());

    double best_ph = 0.0;
    if (!prev_pts.empty()) {
      // A stone midway between two stones of a row s_row away lies `want` from both.
      const double want = std::hypot(s_row_, step / 2.0);
      // With the cap at twice want, a position far from all stones costs want, the same as one
      // lying right on a stone.
      const NearestStone nearest(prev_pts, 2.0 * want);
      std::optional<double> best_sc;
      for (int q = 0; q < 12; ++q) {
        double ph = (step * q) / 12.0;
        common::NeumaierSum sc;
        for (long long i = 0; i < n; ++i) {
          Coord p = point_along(ring, ph + static_cast<double>(i) * step);
          sc.add(std::abs(nearest.capped_distance(p) - want));
        }
        if (!best_sc || sc.value() < *best_sc) {
          best_ph = ph;
          best_sc = sc.value();
        }
      }
    }
    // The shift is at most 11/12 of a step, so the last position stays short of the ring's length
    // and needs no wrapping.
    for (long long i = 0; i < n; ++i)
      put(point_along(ring, best_ph + static_cast<double>(i) * step), pts);
  }

 private:
  // A refused position stays out of pts too, so it is neither counted nor used to align the next
  // level. Even evenly spaced positions need the test, because a bend brings them closer than
  // their distance along the ring.
  void put(Coord c, std::vector<Coord>& pts) {
    if (!placed_.far_enough(c.x, c.y, pitch_)) return;
    placed_.add(c);
    pts.push_back(c);
  }

  double pitch_;
  double s_row_;
  bool auto_;
  StoneSpacing placed_;
};

}  // namespace

StoneRows _concentric_stones(const Geometry& shape, double size, double edge, double r,
                             double pitch, long long rows, bool auto_, double w) {
  const ConcentricLevels levels = _concentric_levels(w, size, edge, r, pitch);
  ConcentricLayout layout(pitch, levels.s_row, auto_);
  StoneRows out;
  // Clamping before the cast keeps a negative rows from turning into a huge unsigned count.
  const std::size_t outline_levels = static_cast<std::size_t>(std::max(1LL, rows));
  for (const Geometry& poly : _parts_of(shape)) {
    if (!(poly.area() > 0.0)) continue;
    std::vector<RingStones> prev;
    for (std::size_t k = 0; k < levels.insets.size(); ++k) {
      const Geometry band = geo::buffer(poly, -levels.insets[k]);
      // Insets grow with k, so the deeper bands would be empty as well.
      if (band.is_empty()) break;
      std::vector<RingStones> cur;
      for (const Geometry& ring : _rings(band)) {
        RingStones rs{ring, {}};
        if (k == 0 || prev.empty())
          layout.first_level(ring, rs.pts);
        else
          layout.matched_level(ring, prev, rs.pts);
        auto placed = static_cast<long long>(rs.pts.size());
        (k < outline_levels ? out.n_out : out.n_fill) += placed;
        cur.push_back(std::move(rs));
      }
      // Handed over only after the whole level, so rings of one level do not align to each other
      // and meet only in the spacing test.
      prev = std::move(cur);
    }
  }
  // Polygons are finished one after another, so with several of them outline and fill centres can
  // alternate here, and n_out does not mark where fill begins.
  out.centers = layout.placed().centers();
  return out;
}

}  // namespace kd_tools
