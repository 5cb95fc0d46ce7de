/*
 * Finds points and headings along a line by distance from its start. The constructor adds up the
 * segment lengths once into walked_, which runs parallel to pts_ and never decreases. at searches
 * that table by halving and interpolates within one segment, and heading takes the direction
 * between two such points.
 */
#include "toolbox/perforation/support.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/numbers.hpp"

namespace kd_tools {

LineWalk::LineWalk(const Geometry& line) : LineWalk(line.coords()) {}

LineWalk::LineWalk(geo::Coords pts) : pts_(std::move(pts)) {
  if (pts_.empty()) throw std::invalid_argument("a line without points has no positions");
  walked_.reserve(pts_.size());
  double total = 0.0;
  walked_.push_back(total);
  for (std::size_t i = 1; i < pts_.size(); ++i) {
    const double dx = pts_[i].x - pts_[i - 1].x;
    const double dy = pts_[i].y - pts_[i - 1].y;
    total += std::sqrt(dx * dx + dy * dy);
    walked_.push_back(total);
  }
}

Coord LineWalk::at(double d) const {
  // The negated test also sends NaN to the first point.
  if (!(d > 0.0)) return pts_.front();
  // The first vertex beyond d ends the segment that holds it.
  auto it = std::upper_bound(walked_.begin(), walked_.end(), d);
  if (it == walked_.end()) return pts_.back();
  const auto i = static_cast<std::size_t>(it - walked_.begin());
  const Coord a = pts_[i - 1];
  const Coord b = pts_[i];
  // Here walked_[i - 1] <= d < walked_[i], so the divisor is above 0 and segments of length 0 are
  // passed over.
  const double f = (d - walked_[i - 1]) / (walked_[i] - walked_[i - 1]);
  if (f <= 0.0) return a;
  if (f >= 1.0) return b;
  return {(b.x - a.x) * f + a.x, (b.y - a.y) * f + a.y};
}

double LineWalk::heading(double d, double length) const {
  const Coord a = at(std::max(0.0, d - 0.05));
  const Coord b = at(std::min(length, d + 0.05));
  return std::atan2(b.y - a.y, b.x - a.x);
}

}  // namespace kd_tools
