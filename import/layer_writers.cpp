#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "import/layer_writers.hpp"

namespace kd_geom {

namespace {

// The line break of a text file on the platform the program runs on.
#ifdef _WIN32
constexpr std::string_view NEWLINE = "\r\n";
#else
constexpr std::string_view NEWLINE = "\n";
#endif

std::string join_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) text += NEWLINE;
    text += lines[i];
  }
  return text;
}

void add_rings(const geo::Geometry& geom, Rings& out) {
  if (geom.is_null() || geom.is_empty()) return;
  switch (geom.kind()) {
    case geo::Kind::polygon:
      out.push_back(geom.exterior_ring().coords());
      for (const geo::Geometry& hole : geom.interior_rings())
        out.push_back(hole.coords());
      break;
    case geo::Kind::multi_polygon:
    case geo::Kind::geometry_collection:
      for (const geo::Geometry& member : geom.members())
        add_rings(member, out);
      break;
    case geo::Kind::line_string:
      out.push_back(geom.coords());
      break;
    case geo::Kind::multi_line_string:
      for (const geo::Geometry& line : geom.members())
        out.push_back(line.coords());
      break;
    default:
      break;
  }
}

void add_polyline(const Ring& ring, bool is_line, std::vector<std::string>& lines) {
  const bool closed = !is_line && ring.size() >= 3;
  std::size_t count = ring.size();
  // The closing edge is the flag's job; a repeated first point would be a zero-length edge.
  if (closed && ring.front() == ring.back()) --count;
  lines.insert(lines.end(),
               {"0", "LWPOLYLINE", "8", "0", "100", "AcDbEntity", "100", "AcDbPolyline", "90",
                std::to_string(count), "70", closed ? "1" : "0"});
  for (std::size_t i = 0; i < count; ++i) {
    lines.push_back("10");
    lines.push_back(common::strprintf("%.4f", ring[i].x));
    lines.push_back("20");
    lines.push_back(common::strprintf("%.4f", ring[i].y));
  }
}

}  // namespace

Rings _rings_of(const geo::Geometry& geom) {
  Rings rings;
  add_rings(geom, rings);
  return rings;
}

Rings _to_rings(const LayerItem& g) {
  if (const geo::Geometry* geom = std::get_if<geo::Geometry>(&g)) return _rings_of(*geom);
  return std::get<Rings>(g);
}

geo::Bounds bounds_of(const GeometryLayers& layers) {
  std::optional<geo::Bounds> all;
  for (const GeometryLayer& layer : layers)
    for (const LayerItem& item : layer.geoms)
      if (std::optional<geo::Bounds> b = geo::bounds_of(_to_rings(item)))
        all = all ? geo::united(*all, *b) : *b;
  // A drawing without any point still gets a frame of a sensible size.
  return all.value_or(geo::Bounds{0.0, 0.0, 100.0, 100.0});
}

std::string _points_text(const Ring& ring) {
  std::string text;
  for (const geo::Point& p : ring) {
    if (!text.empty()) text += ' ';
    text += common::strprintf("%.3f,%.3f", p.x, p.y);
  }
  return text;
}

void write_dxf(const GeometryLayers& layers, const std::filesystem::path& path, int insunits) {
  std::vector<std::string> lines = {
      "0", "SECTION", "2", "HEADER",  "9", "$INSUNITS", "70", std::to_string(insunits),
      "0", "ENDSEC",  "0", "SECTION", "2", "ENTITIES"};
  for (const GeometryLayer& layer : layers)
    for (const LayerItem& item : layer.geoms)
      for (const Ring& ring : _to_rings(item))
        add_polyline(ring, layer.is_line, lines);
  lines.insert(lines.end(), {"0", "ENDSEC", "0", "EOF"});
  common::atomic_write(path, join_lines(lines) + std::string(NEWLINE));
}

void write_svg(const GeometryLayers& layers, const std::filesystem::path& path, double pad) {
  const geo::Bounds b = bounds_of(layers);
  const double w = b.x1 - b.x0 + 2 * pad, h = b.y1 - b.y0 + 2 * pad;
  const double ox = b.x0 - pad, oy = b.y0 - pad;
  std::vector<std::string> lines = {
      R"(<?xml version="1.0" encoding="UTF-8"?>)",
      common::strprintf(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%.2fmm" height="%.2fmm" )"
                        R"(viewBox="%.2f %.2f %.2f %.2f">)",
                        w, h, ox, oy, w, h),
      R"(<g id="layer1">)"};
  for (const GeometryLayer& layer : layers) {
    const char* element = layer.is_line ? "polyline" : "polygon";
    for (const LayerItem& item : layer.geoms) {
      const Rings rings = _to_rings(item);
      if (rings.empty()) continue;
      if (!layer.is_line) lines.emplace_back("<g>");
      for (const Ring& ring : rings)
        lines.push_back(std::string("<") + element + " points=\"" + _points_text(ring) +
                        R"(" fill="none" stroke=")" + layer.color + R"(" stroke-width="0.3"/>)");
      if (!layer.is_line) lines.emplace_back("</g>");
    }
  }
  lines.emplace_back("</g>");
  lines.emplace_back("</svg>");
  common::atomic_write(path, join_lines(lines));
}

void write(const GeometryLayers& layers, const std::filesystem::path& path, double pad) {
  if (common::ends_with_ci(path.string(), ".dxf"))
    write_dxf(layers, path);
  else
    write_svg(layers, path, pad);
}

}  // namespace kd_geom
