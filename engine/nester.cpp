#include "engine/nester.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <exception>
#include <limits>
#include <stdexcept>
#include <utility>

#include "common/numbers.hpp"
#include "engine/outline.hpp"
#include "optimizer/failure.hpp"

namespace twk_core {

namespace {

Angles angles_for(const std::string& mode) {
  auto it = ROTATIONS.find(mode);
  return it != ROTATIONS.end() ? it->second : ROTATIONS.at("90");
}

std::vector<geo::Geometry> outlines(const std::vector<twk_core::Part>& parts) {
  std::vector<geo::Geometry> out;
  out.reserve(parts.size());
  for (const twk_core::Part& p : parts)
    out.push_back(outline(p.geom));
  return out;
}

Progress or_ignore(Progress progress) {
  if (progress) return progress;
  return [](const std::string&) {};
}

// Whole seconds, at least 1, whatever the caller passed.
int time_limit(double seconds) {
  if (!(seconds >= 1.0)) return 1;
  if (seconds >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(seconds);
}

geo::AffineMatrix placement_matrix(double rot, geo::Point tr) {
  geo::AffineMatrix m = geo::rotation_matrix(rot, {0.0, 0.0});
  m.xoff += tr.x;
  m.yoff += tr.y;
  return m;
}

}  // namespace

optimizer::StripPackingSolution default_solver(const optimizer::StripPackingInstance& instance,
                                               const optimizer::StripPackingConfig& config,
                                               std::stop_token stop) {
  return instance.solve(config, std::move(stop));
}

double steady_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

Nester::Nester(std::vector<twk_core::Part> parts_, Settings settings, Progress progress_,
               NesterOptions options)
    : parts(std::move(parts_)),
      S(std::move(settings)),
      rots(angles_for(S.rotation)),
      outl(outlines(parts)),
      progress(or_ignore(std::move(progress_))),
      W(S.sheet_width - 2.0 * S.margin),
      L(S.sheet_length > 0.0 ? S.sheet_length - 2.0 * S.margin : 0.0),
      solver_(std::move(options.solver)),
      clock_(std::move(options.clock)),
      stop_(std::move(options.stop)),
      workers_(options.workers) {
  rings_.reserve(outl.size());
  areas_.reserve(outl.size());
  least_.reserve(outl.size());
  for (const geo::Geometry& o : outl) {
    rings_.push_back(o.exterior_ring().coords());
    areas_.push_back(o.area());
    least_.push_back(W > 0.0 ? least_length(o, W, rots) : 0.0);
  }
}

Solved Nester::_solve(const Counts& counts, double seconds) const {
  optimizer::StripPackingInstance instance{.name = "twk", .strip_height = W};
  for (const auto& [i, n] : counts) {
    if (n <= 0) continue;
    optimizer::Item item{.id = std::to_string(i), .demand = n, .allowed_orientations = rots};
    for (geo::Point p : rings_.at(static_cast<std::size_t>(i)))
      item.shape.push_back({p.x, p.y});
    instance.items.push_back(std::move(item));
  }
  optimizer::StripPackingConfig config{
      .total_computation_time = time_limit(seconds), .seed = S.seed, .workers = workers_};
  if (S.gap > 0.0) config.min_items_separation = S.gap;

  optimizer::StripPackingSolution solution;
  try {
    solution = solver_(instance, config, stop_);
  } catch (const std::exception& e) {
    throw std::runtime_error(optimizer::failure_message(e.what()));
  }

  Solved out;
  out.placements.reserve(solution.placed_items.size());
  for (const optimizer::PlacedItem& p : solution.placed_items)
    out.placements.push_back({static_cast<int>(common::parse_int(p.id)),
                              p.rotation,
                              {p.translation.x, p.translation.y}});
  out.length = solution.width;
  return out;
}

geo::Geometry Nester::_place(int i, double rot, geo::Point tr) const {
  const geo::Geometry& g = parts.at(static_cast<std::size_t>(i)).geom;
  return geo::affine_transform(g, placement_matrix(rot, {tr.x + S.margin, tr.y + S.margin}));
}

double Nester::_xmax(int i, double rot, geo::Point tr) const {
  geo::AffineMatrix m = placement_matrix(rot, {0.0, 0.0});
  double right = -std::numeric_limits<double>::infinity();
  for (geo::Point p : rings_.at(static_cast<std::size_t>(i)))
    right = std::max(right, geo::transform(m, p).x);
  return right + tr.x;
}

}  // namespace twk_core
