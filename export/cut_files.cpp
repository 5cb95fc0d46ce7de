#include "export/cut_files.hpp"

#include <cmath>
#include <numeric>

#include "common/numbers.hpp"
#include "dxf/writer.hpp"
#include "export/arcs.hpp"
#include "export/cut_order.hpp"
#include "toolbox/cut/cut_planning.hpp"

namespace twk_export {

namespace {

const std::string SHEET_LAYER = "SHEET";
const std::string CUT_LAYER = "CUT";

std::vector<dxf::LwVertex> lw(const twk_arcs::Vertices& verts) {
  std::vector<dxf::LwVertex> out;
  out.reserve(verts.size());
  for (const twk_arcs::Vertex& v : verts)
    out.push_back({v.x, v.y, v.bulge});
  return out;
}

twk_arcs::Vertices straight(const geo::Coords& points) {
  twk_arcs::Vertices out;
  out.reserve(points.size());
  for (const geo::Point& p : points)
    out.push_back({p.x, p.y, 0.0});
  return out;
}

// Vertices closer than this (mm) count as one: the interpolated end of a tab stroke can land
// on the vertex before it or a rounding error away from it, and machine controllers refuse the
// zero-length segment between them.
constexpr double SAME_POINT = 1e-9;

bool same_point(const twk_arcs::Vertex& a, const twk_arcs::Vertex& b) {
  return std::hypot(a.x - b.x, a.y - b.y) < SAME_POINT;
}

// Drops each vertex that lies on the one kept before it (and, in a closed list, a last vertex
// on the first): a valid ring may repeat a corner too. The segment leaving a run of such
// vertices keeps the bulge of the run's last one.
void drop_repeats(twk_arcs::Vertices& verts, bool closed) {
  twk_arcs::Vertices kept;
  kept.reserve(verts.size());
  for (const twk_arcs::Vertex& v : verts) {
    if (!kept.empty() && same_point(kept.back(), v))
      kept.back().bulge = v.bulge;
    else
      kept.push_back(v);
  }
  if (closed && kept.size() > 1 && same_point(kept.back(), kept.front())) kept.pop_back();
  verts = std::move(kept);
}

// The contours of one part as entities, holes first.
std::vector<twk_arcs::Shape> part_entities(const geo::Geometry& g, const std::optional<Tabs>& tabs,
                                           bool arcs) {
  std::vector<twk_arcs::Shape> shapes;
  if (tabs) {
    for (const geo::Coords& stroke : _tab_strokes(g, tabs->length, tabs->spacing)) {
      if (stroke.size() < 2) continue;
      twk_arcs::Shape s{"open", {}, arcs ? twk_arcs::fit_open(stroke) : straight(stroke)};
      drop_repeats(s.vertices, false);
      if (s.vertices.size() >= 2) shapes.push_back(std::move(s));
    }
    return shapes;
  }
  for (geo::Coords ring : _rings_holes_first(g)) {
    if (arcs) {
      shapes.push_back(twk_arcs::fit_ring(ring));
    } else {
      ring.pop_back();
      shapes.push_back({"poly", {}, straight(ring)});
    }
    drop_repeats(shapes.back().vertices, true);
  }
  return shapes;
}

void add_shapes(dxf::Layout& target, const std::vector<twk_arcs::Shape>& shapes) {
  for (const twk_arcs::Shape& s : shapes) {
    if (s.kind == "circle")
      target.add_circle(s.circle.cx, s.circle.cy, s.circle.r, CUT_LAYER);
    else
      target.add_lwpolyline(lw(s.vertices), s.kind == "poly", CUT_LAYER);
  }
}

dxf::Drawing sheet_drawing(const twk_core::Result& result, const twk_core::Sheet& sheet,
                           const std::optional<Tabs>& tabs, bool order, bool arcs) {
  dxf::Drawing d;
  d.set_units(4);
  d.set_measurement(1);
  d.add_layer(SHEET_LAYER, 8);
  d.add_layer(CUT_LAYER, 1);

  const twk_core::Settings& s = result.settings;
  double len = s.sheet_length > 0.0 ? s.sheet_length : sheet.used_length;
  double w = s.sheet_width;
  d.modelspace().add_lwpolyline({{0, 0}, {len, 0}, {len, w}, {0, w}}, true, SHEET_LAYER);

  geo::GeometryList geoms;
  for (const twk_core::Placed& p : sheet.placed)
    geoms.push_back(p.geom);
  std::vector<int> sequence(geoms.size());
  if (order)
    sequence = cut_order(geoms);
  else
    std::iota(sequence.begin(), sequence.end(), 0);

  for (std::size_t pos = 0; pos < sequence.size(); ++pos) {
    std::vector<twk_arcs::Shape> shapes =
        part_entities(geoms[static_cast<std::size_t>(sequence[pos])], tabs, arcs);
    if (shapes.size() <= 1) {
      add_shapes(d.modelspace(), shapes);
      continue;
    }
    // Numbered by the position in the cut order, so a part written straight into model space
    // leaves a gap in the numbers.
    std::string name = common::strprintf("PART%03zu", pos + 1);
    add_shapes(d.new_block(name), shapes);
    d.modelspace().add_insert(name, 0, 0, CUT_LAYER);
  }
  return d;
}

}  // namespace

std::vector<geo::Coords> _rings_holes_first(const geo::Geometry& g) {
  std::vector<geo::Coords> rings;
  for (const geo::Geometry& hole : g.interior_rings())
    rings.push_back(hole.coords());
  rings.push_back(g.exterior_ring().coords());
  return rings;
}

std::vector<geo::Coords> _tab_strokes(const geo::Geometry& g, double tab_len, double tab_every) {
  std::vector<geo::Coords> strokes;
  for (const geo::Coords& ring : _rings_holes_first(g)) {
    geo::GeometryList answer =
        kd_tools::bridge({geo::polygon(ring)}, {.bridge_len = tab_len,
                                                .by_distance = true,
                                                .distance = tab_every,
                                                .min_path_len = tab_every * 0.5});
    // No stroke (an empty answer or an absent entry): the ring is cut whole rather than lost.
    if (answer.empty() || answer.front().is_null() || answer.front().is_empty()) {
      strokes.push_back(ring);
      continue;
    }
    const geo::Geometry& lines = answer.front();
    if (lines.kind() == geo::Kind::line_string) {
      strokes.push_back(lines.coords());
      continue;
    }
    for (const geo::Geometry& line : lines.members())
      strokes.push_back(line.coords());
  }
  return strokes;
}

std::vector<std::filesystem::path> write_dxf(const twk_core::Result& result,
                                             const std::filesystem::path& out_dir,
                                             const std::string& base, std::optional<Tabs> tabs,
                                             bool order, bool arcs) {
  std::vector<std::filesystem::path> paths;
  const std::size_t count = result.sheets.size();
  for (std::size_t k = 0; k < count; ++k) {
    std::string name = count == 1 ? common::strprintf("%s.dxf", base.c_str())
                                  : common::strprintf("%s_sheet%02zu.dxf", base.c_str(), k + 1);
    std::filesystem::path path = out_dir / name;
    sheet_drawing(result, result.sheets[k], tabs, order, arcs).save(path);
    paths.push_back(path);
  }
  return paths;
}

}  // namespace twk_export
