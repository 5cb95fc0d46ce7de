#include "import/load.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "dxf/path.hpp"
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

// The rings of one reading: closed ones, then those chained from its open paths.
struct Settled {
  DxfRings read;
  Chained chained;
  std::vector<Ring> rings;
};

Settled settle(DxfRings read) {
  Settled out{std::move(read), {}, {}};
  out.chained = _chain(out.read.open_);
  out.rings = std::move(out.read.closed);
  out.rings.insert(out.rings.end(), out.chained.closed.begin(), out.chained.closed.end());
  return out;
}

std::string misread_units_note(double wide) {
  return common::strprintf("Units in the file give a %.0f m part — read as millimetres instead",
                           wide / 1000);
}

// A DXF drawing in the units its header declares, unless a part tens of metres wide shows that
// the header names the wrong unit: the drawing is then read again as millimetres, so that its
// curves get the detail of millimetres too. A drawing that needs too many points only because
// of the finer bound of its declared unit is judged the same way before it is refused.
Settled dxf_in_own_units(const std::string& path, const std::vector<std::string>& skip_layers,
                         std::size_t max_points, std::optional<std::string>& note) {
  auto as_millimetres = [&] {
    return settle(_rings_from_dxf(path, skip_layers, {.unit = 1.0, .max_points = max_points}));
  };
  Settled first;
  try {
    first = settle(_rings_from_dxf(path, skip_layers, {.max_points = max_points}));
  } catch (const dxf::PointBudgetError&) {
    Settled mm = as_millimetres();
    const double wide = widest(mm.rings) * mm.read.header_k;
    if (!(mm.read.header_k > 1.0 && wide > MAX_PART)) throw;
    note = misread_units_note(wide);
    return mm;
  }
  const double wide = widest(first.rings);
  if (!(first.read.k > 1.0 && wide > MAX_PART)) return first;
  note = misread_units_note(wide);
  return as_millimetres();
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
  const kd_geom::SvgShapes svg = kd_geom::parse_svg(path);
  out.left_out = svg.left_out;
  out.images_left_out = svg.images_left_out;
  out.open_closed = svg.open_closed;
  for (const geo::Geometry& shape : svg.shapes) {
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
  return detail::load(path, units, skip_layers, MAX_POINTS);
}

Loaded detail::load(const std::string& path, const std::string& units,
                    const std::vector<std::string>& skip_layers, std::size_t max_points) {
  const std::string ext = common::lower(common::split_ext(path).ext);
  const bool dxf = ext == ".dxf";
  if (!dxf && ext != ".svg")
    throw std::runtime_error(
        common::strprintf("Unsupported file type: %s (use DXF or SVG)", ext.c_str()));
  std::optional<std::string> units_note;
  auto chosen = UNIT_NAMES.find(units);
  Settled settled;
  if (!dxf) {
    settled = settle(_rings_from_svg(path));
  } else if (chosen != UNIT_NAMES.end() && chosen->second) {
    settled = settle(
        _rings_from_dxf(path, skip_layers, {.unit = *chosen->second, .max_points = max_points}));
    units_note = common::strprintf("Units: %s (set by you)", units.c_str());
  } else {
    settled = dxf_in_own_units(path, skip_layers, max_points, units_note);
  }
  const DxfRings& read = settled.read;
  const Chained& chained = settled.chained;

  Loaded out;
  const std::string file_name = common::basename(path);
  if (read.damaged)
    out.notes.push_back(file_name +
                        ": the drawing is damaged; only what could be recovered was read — "
                        "check the parts");
  if (units_note) out.notes.push_back(*units_note);

  LeftOut left_out{.crossing_too_often = read.left_out};
  geo::GeometryList polys = build_parts(settled.rings, &left_out);
  if (left_out.crossing_too_often)
    out.notes.push_back(
        common::strprintf("%s: %d outline(s) crossing themselves too often to repair — left out",
                          file_name.c_str(), static_cast<int>(left_out.crossing_too_often)));
  if (left_out.only_slivers)
    out.notes.push_back(common::strprintf(
        "%s: %d outline(s) crossing themselves left only slivers once repaired — left out",
        file_name.c_str(), static_cast<int>(left_out.only_slivers)));
  if (read.images_left_out)
    out.notes.push_back(
        common::strprintf("%s: %d image(s) placed out of range by their transform — left out",
                          file_name.c_str(), static_cast<int>(read.images_left_out)));
  if (!chained.still_open.empty())
    out.notes.push_back(common::strprintf("%d open path(s) could not be closed and were skipped",
                                          static_cast<int>(chained.still_open.size())));
  if (read.open_closed)
    out.notes.push_back(read.open_closed == 1
                            ? std::string("1 open outline was closed")
                            : common::strprintf("%d open outlines were closed",
                                                static_cast<int>(read.open_closed)));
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
