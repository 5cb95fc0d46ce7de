#include "export/cut_order.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace twk_export {

namespace {

using Clock = std::chrono::steady_clock;

double dist(const geo::Point& a, const geo::Point& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

double dist2(const geo::Point& a, const geo::Point& b) {
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

// A step that finds no distance below infinity (a degenerate part whose point is not a number
// or lies out of reach) takes the lowest free index, so the order stays a permutation.
std::vector<int> nearest_neighbour(geo::Point current, const geo::Coords& pts) {
  std::vector<int> order;
  std::vector<bool> taken(pts.size(), false);
  for (std::size_t step = 0; step < pts.size(); ++step) {
    std::size_t best = pts.size();
    double best_d = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < pts.size(); ++k) {
      if (taken[k]) continue;
      double d = dist2(current, pts[k]);
      if (d < best_d) best_d = d, best = k;  // strict: the lower index wins ties
    }
    if (best == pts.size())
      best = static_cast<std::size_t>(std::find(taken.begin(), taken.end(), false) - taken.begin());
    taken[best] = true;
    order.push_back(static_cast<int>(best));
    current = pts[best];
  }
  return order;
}

// First-improvement 2-opt on the open path P (P[0] fixed), carrying the order along.
void two_opt(geo::Coords& P, std::vector<int>& order, double seconds) {
  const std::size_t n = order.size();
  const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(std::max(seconds, 0.0)));
  bool improved = true;
  while (improved && Clock::now() < deadline) {
    improved = false;
    for (std::size_t i = 1; i < n; ++i) {
      if (Clock::now() > deadline) break;
      for (std::size_t k = i + 1; k <= n; ++k) {
        // The path's end is free: a stretch that reaches it changes one edge only.
        double old_len = dist(P[i - 1], P[i]) + (k < n ? dist(P[k], P[k + 1]) : 0.0);
        double new_len = dist(P[i - 1], P[k]) + (k < n ? dist(P[i], P[k + 1]) : 0.0);
        if (new_len < old_len - 1e-9) {
          std::reverse(P.begin() + static_cast<std::ptrdiff_t>(i),
                       P.begin() + static_cast<std::ptrdiff_t>(k) + 1);
          std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i) - 1,
                       order.begin() + static_cast<std::ptrdiff_t>(k));
          improved = true;
        }
      }
    }
  }
}

}  // namespace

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

  std::vector<int> order = nearest_neighbour(start, pts);
  geo::Coords path{start};
  for (int k : order)
    path.push_back(pts[static_cast<std::size_t>(k)]);
  two_opt(path, order, seconds);
  return order;
}

}  // namespace twk_export
