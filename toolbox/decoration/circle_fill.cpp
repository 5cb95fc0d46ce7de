#include "toolbox/decoration/circle_fill.hpp"

#include <algorithm>
#include <cmath>

#include "common/random.hpp"
#include "geometry/prepared.hpp"
#include "toolbox/core/arrays.hpp"
#include "toolbox/decoration/cell_grid.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

// The diameters, largest first.
std::vector<double> circle_sizes(double min_size, double max_size, double steps_arg) {
  long long steps = std::max(1LL, trunc_int(steps_arg));
  check_items(steps, "fill_circles sizes");
  double lo = std::max(0.01, min_size);
  double hi = std::max(0.01, max_size);
  if (hi < lo) std::swap(lo, hi);
  if (steps == 1 || hi == lo) return {hi};
  std::vector<double> sizes;
  for (long long i = 0; i < steps; ++i)
    sizes.push_back(hi - ((hi - lo) * static_cast<double>(i)) / static_cast<double>(steps - 1));
  return sizes;
}

class CircleFill {
 public:
  CircleFill(const Geometry& shape, const FillCirclesOptions& o, double hi)
      : shape_(shape), o_(o), nrnd_(array_random(o.seed)), grid_(hi + o.gap) {}

  // Candidate circles of diameter d, in draw order.
  std::vector<Disc> candidates(double d) {
    const double r = d / 2.0;
    const Geometry region = o_.ignore_edges ? shape_ : geo::buffer(shape_, -(r + o_.gap));
    if (region.is_empty()) return {};
    const Bounds b = region.bounds();
    const double wanted = std::min(80000.0, (30.0 * region.area()) / std::max(r * r, 1e-06));
    const auto tries = static_cast<std::size_t>(trunc_int(wanted) + 50);
    // Every diameter draws its own candidates: the cap is on all of them together.
    tried_ += static_cast<double>(tries);
    check_candidates(tried_, "fill_circles");
    const Array xs = uniform_array(nrnd_, b.x0, b.x1, tries);
    const Array ys = uniform_array(nrnd_, b.y0, b.y1, tries);
    const geo::PreparedGeometry inside(region);
    std::vector<Disc> out;
    for (std::size_t k = 0; k < tries; ++k)
      if (inside.contains(Coord{xs[k], ys[k]})) out.push_back({xs[k], ys[k], r});
    return out;
  }

  void place(const std::vector<Disc>& cands) {
    for (const Disc& c : cands) {
      if (full()) return;
      if (!free(c)) continue;
      placed_.push_back(c);
      grid_.add(c.x, c.y, c);
    }
  }

  // max_count circles stand: no candidate can be placed any more.
  bool full() const { return static_cast<long long>(placed_.size()) >= o_.max_count; }

  const std::vector<Disc>& placed() const { return placed_; }

 private:
  // No placed circle within the sum of the radii and the gap; the cells are at least that
  // wide, so the 3 x 3 block around the centre holds every possible conflict.
  bool free(const Disc& c) const {
    return grid_.all_near(c.x, c.y, [&](const Disc& p) {
      double reach = p.r + c.r + o_.gap;
      return !((p.x - c.x) * (p.x - c.x) + (p.y - c.y) * (p.y - c.y) < reach * reach);
    });
  }

  const Geometry& shape_;
  const FillCirclesOptions& o_;
  common::Random nrnd_;
  CellGrid<Disc> grid_;
  std::vector<Disc> placed_;
  double tried_ = 0.0;  // candidates drawn so far
};

}  // namespace

FilledCircles fill_circles(const GeometryList& parts, const FillCirclesOptions& o) {
  common::Random rnd(o.seed);
  const std::vector<double> sizes = circle_sizes(o.min_size, o.max_size, o.steps);
  const Geometry shape = _area_union(parts);
  if (shape.is_empty()) return {};

  CircleFill fill(shape, o, sizes.front());
  if (fill.full()) return {};
  if (o.always_random) {
    std::vector<Disc> all;
    for (double d : sizes) {
      std::vector<Disc> some = fill.candidates(d);
      all.insert(all.end(), some.begin(), some.end());
    }
    rnd.shuffle(all);
    fill.place(all);
  } else {
    for (double d : sizes) {
      if (fill.full()) break;
      fill.place(fill.candidates(d));
    }
  }

  if (o.centers) return {{}, fill.placed()};
  return {disc_polygons(fill.placed(), 24), {}};
}

}  // namespace kd_tools
