#include "export/cut_order.hpp"

#include <algorithm>
#include <chrono>
#include <limits>

#include "toolbox/cut/cut_planning.hpp"

namespace twk_export {

std::vector<int> cut_order(const geo::GeometryList& geoms, double seconds) {
  const std::size_t n = geoms.size();
  if (n < 2) return n == 1 ? std::vector<int>{0} : std::vector<int>{};

  geo::Coords pts;
  geo::Point start{std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  for (const geo::Geometry& g : geoms) {
    pts.push_back(geo::point_on_surface(g).xy());
    geo::Bounds b = g.bounds();
    start.x = std::min(start.x, b.x0);
    start.y = std::min(start.y, b.y0);
  }

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(seconds, 0.0)));
  const kd_tools::Order order =
      kd_tools::_two_opt(kd_tools::nearest_neighbour_order(pts, start), pts, start,
                         [&](int) { return Clock::now() < deadline; });
  return std::vector<int>(order.begin(), order.end());
}

}  // namespace twk_export
