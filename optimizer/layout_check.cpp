/*
 * Checks a solution against its instance and gathers faults instead of stopping at the first. One
 * pass over the placed items looks up the id, counts copies, checks the rotation, rebuilds the
 * shape and holds it against the strip. The shapes that could be rebuilt then go into a tree,
 * which yields the near pairs whose distance and overlap are measured. Items with an unknown id or
 * a shape that cannot be rebuilt are reported and take no part in the later measurements.
 */
#include "optimizer/layout_check.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <optional>
#include <sstream>

#include "geometry/geometry.hpp"
#include "geometry/strtree.hpp"

namespace optimizer::check {

namespace {

std::string describe(const PlacedItem& p, std::size_t k) {
  std::ostringstream os;
  os << "#" << k << " (id " << p.id << ", rotation " << p.rotation << ", at " << p.translation.x
     << ", " << p.translation.y << ")";
  return os.str();
}

// The placed shape, rebuilt from the item's own ring: turned about (0, 0), then moved. The
// geometry layer refuses rings that are too short or not finite; that is a fault of the layout.
geo::Geometry placed_shape(const Item& item, const PlacedItem& p) {
  geo::Coords ring;
  for (const Point& q : item.shape)
    ring.push_back({q.x, q.y});
  // The turn is about the origin, so adding the translation to the offsets moves the shape after
  // it is turned, not before.
  geo::AffineMatrix m = geo::rotation_matrix(p.rotation, {0.0, 0.0});
  m.xoff += p.translation.x;
  m.yoff += p.translation.y;
  return geo::affine_transform(geo::polygon(ring), m);
}

}  // namespace

std::string Report::summary() const {
  std::ostringstream os;
  for (const std::string& f : faults)
    os << f << "\n";
  return os.str();
}

Report check_layout(const StripPackingInstance& instance, const StripPackingConfig& config,
                    const StripPackingSolution& solution) {
  Report rep;
  const double tol = 1e-6;
  const double H = instance.strip_height;

  // Points into instance.items, which outlives the map; of two items with the same id the later
  // one wins.
  std::map<std::string, const Item*> by_id;
  std::map<std::string, int> used;
  for (const Item& it : instance.items)
    by_id[it.id] = &it;

  // Shapes that could be rebuilt, with their place in the solution.
  geo::GeometryList shapes;
  // Maps a shape back to its place in the solution. If placed item 0 is skipped, shapes[0] is item
  // 1 and index[0] is 1. shapes, areas and index must grow together.
  std::vector<std::size_t> index;
  std::vector<double> areas;
  const auto& placed = solution.placed_items;
  for (std::size_t k = 0; k < placed.size(); ++k) {
    const PlacedItem& p = placed[k];
    auto found = by_id.find(p.id);
    if (found == by_id.end()) {
      rep.faults.push_back(describe(p, k) + ": unknown id");
      continue;
    }
    const Item& item = *found->second;
    // A surplus copy is reported but still measured, so its overlaps show up too.
    if (++used[p.id] > item.demand) rep.faults.push_back(describe(p, k) + ": more than the demand");
    if (item.allowed_orientations) {
      const auto& allowed = *item.allowed_orientations;
      // Rotations are compared exactly: 360 does not match an allowed 0.
      if (std::find(allowed.begin(), allowed.end(), p.rotation) == allowed.end())
        rep.faults.push_back(describe(p, k) + ": rotation not allowed");
    }
    geo::Geometry g;
    try {
      g = placed_shape(item, p);
    } catch (const std::exception& e) {
      rep.faults.push_back(describe(p, k) + ": its shape cannot be rebuilt: " + e.what());
      continue;
    }
    const geo::Bounds b = g.bounds();
    rep.max_x = std::max(rep.max_x, b.x1);
    if (b.x0 < -tol || b.y0 < -tol || b.y1 > H + tol) {
      std::ostringstream os;
      os << describe(p, k) << ": spans x " << b.x0 << " to " << b.x1 << ", y " << b.y0 << " to "
         << b.y1 << ", outside the strip";
      rep.faults.push_back(os.str());
    }
    const double area = g.area();
    rep.item_area += area;
    areas.push_back(area);
    shapes.push_back(std::move(g));
    index.push_back(k);
  }
  if (rep.max_x > solution.width + 1e-9) {
    std::ostringstream os;
    os << "width " << solution.width << " is below the largest x " << rep.max_x;
    rep.faults.push_back(os.str());
  }

  // Pairs near enough to matter are found by their boxes grown by the separation and a margin.
  const double sep = config.min_items_separation.value_or(0.0);
  // The extra 1 lets touching pairs be found with no separation set. Boxes are never further apart
  // than their shapes, so a pair closer than sep cannot be missed.
  const double reach = std::max(sep, 0.0) + 1.0;
  const geo::StrTree tree(shapes);
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    geo::Bounds box = shapes[i].bounds();
    box = {box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach};
    for (std::size_t j : tree.query(box)) {
      if (j <= i) continue;
      const PlacedItem& a = placed[index[i]];
      const PlacedItem& b = placed[index[j]];
      const double d = geo::distance(shapes[i], shapes[j]);
      // The start value of -1 gives way to the first measured distance; pairs the tree does not
      // return do not count.
      if (rep.min_distance < 0 || d < rep.min_distance) rep.min_distance = d;
      // Allows for rounding: at a separation of 2, a distance of 1.9995 passes and 1.998 is a
      // fault.
      if (sep > 0 && d < sep - 1e-3) {
        std::ostringstream os;
        os << describe(a, index[i]) << " and " << describe(b, index[j]) << " are " << d
           << " apart, less than " << sep;
        rep.faults.push_back(os.str());
      }
      // Distance 0 means touching or overlapping, and only the shared area tells them apart.
      if (d == 0) {
        std::ostringstream os;
        os << describe(a, index[i]) << " and " << describe(b, index[j]);
        try {
          const double overlap = geo::intersection(shapes[i], shapes[j]).area();
          // For two areas of 100 the relative part is 1e-7, so 1e-6 decides; the relative part
          // takes over once the smaller area exceeds 1000.
          if (overlap > std::max(1e-6, 1e-9 * std::min(areas[i], areas[j])))
            rep.faults.push_back(os.str() + " overlap by " + std::to_string(overlap));
        } catch (const geo::GeosError& e) {
          // A shape that crosses itself has no measurable overlap; the layout is not proven.
          rep.faults.push_back(os.str() +
                               " touch, and their overlap cannot be measured: " + e.what());
        }
      }
    }
  }
  return rep;
}

}  // namespace optimizer::check
