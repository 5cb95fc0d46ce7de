#include "import/load.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "import/parts.hpp"
#include "import/svg_read.hpp"

namespace twk_dxf {

const common::OrderedMap<std::string, std::optional<double>> UNIT_NAMES = {
    {"auto", std::nullopt}, {"mm", 1.0}, {"cm", 10.0}, {"m", 1000.0}, {"in", 25.4}};

namespace {

Ring ring_of(const geo::Geometry& ring) {
  Ring out;
  for (const geo::Point& p : ring.coords())
    out.push_back({p.x, p.y});
  return out;
}

double widest(const std::vector<Ring>& rings) {
  double w = 0.0;
  for (const Ring& r : rings) {
    if (r.empty()) continue;
    auto [lo, hi] =
        std::minmax_element(r.begin(), r.end(), [](Point a, Point b) { return a.x < b.x; });
    w = std::max(w, hi->x - lo->x);
  }
  return w;
}

void rescale(std::vector<Ring>& rings, double k, double factor) {
  for (Ring& r : rings)
    for (Point& p : r)
      p = {p.x / k * factor, p.y / k * factor};
}

std::string ignored_note(const common::OrderedMap<std::string, int>& skipped) {
  std::vector<std::pair<std::string, int>> entries(skipped.begin(), skipped.end());
  std::sort(entries.begin(), entries.end());
  std::string note = "Ignored: ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i) note += ", ";
    note += std::to_string(entries[i].second) + " " + entries[i].first;
  }
  return note;
}

}  // namespace

DxfRings _rings_from_svg(const std::string& path) {
  DxfRings out;
  for (const geo::Geometry& shape : kd_geom::parse_svg(path).shapes) {
    const geo::GeometryList members =
        shape.kind() == geo::Kind::polygon ? geo::GeometryList{shape} : shape.members();
    for (const geo::Geometry& m : members) {
      if (m.kind() != geo::Kind::polygon || m.is_empty()) continue;
      out.closed.push_back(ring_of(m.exterior_ring()));
      for (const geo::Geometry& hole : m.interior_rings())
        out.closed.push_back(ring_of(hole));
    }
  }
  return out;
}

Loaded load(const std::string& path, const std::string& units,
            const std::vector<std::string>& skip_layers) {
  const std::string ext = common::lower(common::split_ext(path).ext);
  const bool dxf = ext == ".dxf";
  if (!dxf && ext != ".svg")
    throw std::runtime_error(
        common::strprintf("Unsupported file type: %s (use DXF or SVG)", ext.c_str()));
  DxfRings read = dxf ? _rings_from_dxf(path, skip_layers) : _rings_from_svg(path);
  Chained chained = _chain(read.open_);

  std::vector<Ring> rings = std::move(read.closed);
  rings.insert(rings.end(), chained.closed.begin(), chained.closed.end());
  Loaded out;
  const std::string file_name = common::basename(path);
  if (read.damaged)
    out.notes.push_back(file_name +
                        ": the drawing is damaged; only what could be recovered was read — "
                        "check the parts");

  const double wide = widest(rings);
  auto chosen = UNIT_NAMES.find(units);
  if (dxf && chosen != UNIT_NAMES.end() && chosen->second) {
    rescale(rings, read.k, *chosen->second);
    out.notes.push_back(common::strprintf("Units: %s (set by you)", units.c_str()));
  } else if (read.k > 1.0 && wide > MAX_PART) {
    // A part tens of metres wide is far likelier a drawing whose header names the wrong unit.
    rescale(rings, read.k, 1.0);
    out.notes.push_back(common::strprintf(
        "Units in the file give a %.0f m part — read as millimetres instead", wide / 1000));
  }

  geo::GeometryList polys = build_parts(rings);
  if (!chained.still_open.empty())
    out.notes.push_back(common::strprintf("%d open path(s) could not be closed and were skipped",
                                          static_cast<int>(chained.still_open.size())));
  if (!read.skipped.empty()) out.notes.push_back(ignored_note(read.skipped));
  if (polys.empty()) out.notes.push_back("No closed shapes found");

  const std::string stem = common::split_ext(file_name).root;
  std::vector<std::pair<geo::Bounds, geo::Geometry>> placed;
  for (const geo::Geometry& p : polys)
    placed.emplace_back(p.bounds(), p);
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first.y0, a.first.x0) < std::pair(b.first.y0, b.first.x0);
  });
  for (std::size_t i = 0; i < placed.size(); ++i) {
    const auto& [box, poly] = placed[i];
    std::string name = placed.size() == 1
                           ? stem
                           : common::strprintf("%s-%d", stem.c_str(), static_cast<int>(i + 1));
    out.parts.push_back(
        {.name = std::move(name), .geom = geo::translate(poly, -box.x0, -box.y0), .source = path});
  }
  return out;
}

common::OrderedMap<std::string, LayerCount> layers(const std::string& path) {
  common::OrderedMap<std::string, LayerCount> out;
  if (!common::ends_with_ci(path, ".dxf")) return out;
  const dxf::Document doc = _read_doc(path);
  _flat(doc.modelspace(), [&](const dxf::Entity& e, const std::string& layer) {
    LayerCount& c = out[layer];
    ++(SKIP.count(e.type()) ? c.ignored : c.usable);
  });
  return out;
}

}  // namespace twk_dxf
