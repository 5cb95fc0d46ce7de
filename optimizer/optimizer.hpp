#pragma once

// Strip packing of polygons: every item is placed, possibly turned, inside a strip of fixed height
// so that no two items overlap (or keep a given distance), and the used length of the strip is
// kept short. The engine makes every layout through `StripPackingInstance::solve`.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

namespace optimizer {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// A refused instance or configuration (non-finite numbers, no area, demand below 1, ...).
class InvalidInput : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Item {
  std::string id;
  // One ring, closed (first point repeated) or not, in either direction.
  std::vector<Point> shape;
  int demand = 1;
  // Angles in degrees, counter-clockwise; none means any angle.
  std::optional<std::vector<double>> allowed_orientations = std::nullopt;
};

struct StripPackingConfig {
  // Time limit in seconds. 0 returns the first complete layout without searching further; it is
  // prepared within the time a limit of 1 s would give it.
  int total_computation_time = 1;
  // Least distance between two placed items; none lets items touch.
  std::optional<double> min_items_separation = std::nullopt;
  std::int64_t seed = 0;
  // When given, each search thread stops after this many improvement iterations and the time
  // limit is not used: the result then depends only on the instance, the seed and `workers`.
  std::optional<std::int64_t> max_iterations = std::nullopt;
  // Search threads; 0 picks one per hardware thread (at most 16).
  int workers = 0;
};

struct PlacedItem {
  std::string id;
  double rotation = 0.0;  // degrees, counter-clockwise about (0, 0) of the item's shape
  Point translation;      // applied after the rotation
};

struct StripPackingSolution {
  std::vector<PlacedItem> placed_items;
  double width = 0.0;    // largest x reached by any placed shape
  double density = 0.0;  // placed item area / (strip height * width), 0 when nothing is placed
};

struct StripPackingInstance {
  std::string name;
  double strip_height = 0.0;
  std::vector<Item> items;

  // Packs the items. Throws InvalidInput for malformed input. An item that fits the strip height
  // at none of its orientations is left out. A stop request ends the search early and returns
  // the best layout found so far (always a complete, feasible one).
  StripPackingSolution solve(const StripPackingConfig& config, std::stop_token stop = {}) const;
};

// The rotation used for placed items: cosine and sine below 2.5e-16 in magnitude count as 0, so
// quarter turns map coordinates exactly.
Point rotate(Point p, double degrees);

}  // namespace optimizer
