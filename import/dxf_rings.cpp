#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/text.hpp"
#include "dxf/path.hpp"
#include "import/dxf_rings.hpp"

namespace twk_dxf {

const std::set<std::string, std::less<>> SKIP = {
    "3DFACE", "ATTDEF",    "ATTRIB",   "DIMENSION", "HATCH", "IMAGE",
    "LEADER", "MLEADER",   "MTEXT",    "POINT",     "RAY",   "SOLID",
    "TEXT",   "TOLERANCE", "VIEWPORT", "WIPEOUT",   "XLINE"};

const std::map<int, double> UNITS = {{0, 1.0},    {1, 25.4},   {2, 304.8},    {4, 1.0},
                                     {5, 10.0},   {6, 1000.0}, {8, 2.54e-05}, {9, 0.0254},
                                     {10, 914.4}, {14, 100.0}};

namespace {

// The $INSUNITS code; 0 when missing, empty or unreadable.
long long units_code(const dxf::Document& doc) {
  const std::vector<dxf::Tag>* values = doc.header("$INSUNITS");
  if (!values || values->empty()) return 0;
  const dxf::Tag& t = values->front();
  if (dxf::value_kind(t.code) != dxf::ValueKind::Text) {
    double n = std::trunc(t.number);
    return std::abs(n) < 1e15 ? static_cast<long long>(n) : -1;  // -1: no such unit
  }
  // A text that is no whole number counts as no units at all, as a missing variable does.
  std::string_view text = common::strip(t.value);
  if (text.empty()) return 0;
  try {
    return common::parse_int(text);
  } catch (const std::logic_error&) {
    return 0;
  }
}

double distance(Point a, Point b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

DxfRings _rings_from_dxf(const std::string& path, const std::vector<std::string>& skip_layers,
                         const RingOptions& options) {
  const std::size_t max_points = options.max_points;
  DxfRings out;
  dxf::Document doc = _read_doc(path, &out.damaged);
  auto declared = UNITS.find(static_cast<int>(std::clamp<long long>(units_code(doc), -1, 1000)));
  out.header_k = declared == UNITS.end() ? 1.0 : declared->second;
  out.k = options.unit.value_or(out.header_k);
  const double k = out.k;
  const double bound = FLAT_TOL / std::max(k, 1e-9);
  std::size_t points = 0;
  std::set<std::string> skip;
  for (const std::string& name : skip_layers)
    skip.insert(common::lower(name));

  auto take = [&](const dxf::Entity& e, const std::string& layer) {
    const std::string& type = e.type();
    if (common::lower(layer) == SHEET_LAYER) {
      ++out.skipped["sheet outline"];
      return;
    }
    if (SKIP.count(type)) {
      ++out.skipped[type];
      return;
    }
    dxf::Path path;
    try {
      path = dxf::to_path(e);
    } catch (const std::exception&) {
      ++out.skipped[type];
      return;
    }
    for (const dxf::SubPath& piece : path.pieces) {
      std::vector<dxf::Vec3> vertices = piece.flatten(bound, max_points, points);
      points += vertices.size();
      if (vertices.size() < 2) continue;
      Ring ring;
      ring.reserve(vertices.size());
      for (const dxf::Vec3& v : vertices)
        ring.push_back({v.x * k, v.y * k});
      if (piece.closed() || distance(ring.front(), ring.back()) <= JOIN_TOL) {
        if (ring.size() >= 3) out.closed.push_back(std::move(ring));
      } else {
        out.open_.push_back(std::move(ring));
      }
    }
  };
  _flat(doc.modelspace(), take, skip);
  return out;
}

}  // namespace twk_dxf
