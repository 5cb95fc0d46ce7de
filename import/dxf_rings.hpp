#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/ordered_map.hpp"
#include "dxf/document.hpp"
#include "geometry/point.hpp"

// DXF drawings read into rings and open paths in millimetres.
namespace twk_dxf {

// Two ends closer than or equal to this distance (mm) count as one point.
inline constexpr double JOIN_TOL = 0.05;
// Largest distance (mm) between a curve and the chords that replace it.
inline constexpr double FLAT_TOL = 0.02;
// Entities on this layer (compared in lower case) are sheet outlines, never parts.
inline constexpr std::string_view SHEET_LAYER = "sheet";
// Entity types that are never cut.
extern const std::set<std::string, std::less<>> SKIP;
// Millimetres per drawing unit by the $INSUNITS code; codes not listed read as millimetres.
extern const std::map<int, double> UNITS;

using geo::Point;

// A ring (last point on or within JOIN_TOL of the first) or an open path.
using Ring = std::vector<Point>;

// Opens a drawing: strict read, the recovering read when that fails, and a second read of
// release R12 text that holds LWPOLYLINE entities without saying its release. `damaged`, when
// given, tells whether the document is the recovering read's, so possibly missing parts of the
// drawing (a drawing that only needed the header repair is whole).
dxf::Document _read_doc(const std::string& path, bool* damaged = nullptr);

// One drawable entity with the layer it counts for.
struct FlatPair {
  dxf::Entity entity;
  std::string layer;
};

using FlatSink = std::function<void(const dxf::Entity& entity, const std::string& layer)>;

// Walks `entities` depth-first, handing each drawable entity to `sink` in drawing order with
// references (INSERT, MLINE) expanded in place down to 20 levels. Entities on "0" inside a
// reference take the reference's layer; entities whose layer, lower-cased, is in `skip` are
// left out together with everything inside them. A reference that cannot be expanded is left
// out silently; a drawing too complex to expand throws dxf::TooComplexError.
void _flat(const std::vector<dxf::Entity>& entities, const FlatSink& sink,
           const std::set<std::string>& skip = {}, const std::optional<std::string>& layer = {},
           int depth = 0);
// The same pairs gathered into a list.
std::vector<FlatPair> _flat(const std::vector<dxf::Entity>& entities,
                            const std::set<std::string>& skip = {},
                            const std::optional<std::string>& layer = {}, int depth = 0);

struct DxfRings {
  std::vector<Ring> closed;
  std::vector<Ring> open_;
  // Entities left out, by type name, and "sheet outline".
  common::OrderedMap<std::string, int> skipped;
  double k = 1.0;         // the unit factor applied, mm per drawing unit
  double header_k = 1.0;  // the unit factor the drawing's header declares
  bool damaged = false;  // read by the recovering read: parts of the drawing may be missing
  std::size_t left_out = 0;  // outlines the reader left out for crossing themselves too often
  std::size_t images_left_out = 0;  // SVG images left out for a transform out of range
  std::size_t open_closed = 0;      // open SVG outlines read as closed
};

// Points all rings of one drawing may hold together; beyond it the drawing is refused as too
// complex rather than exhausting memory.
inline constexpr std::size_t MAX_POINTS = 20'000'000;

struct RingOptions {
  std::optional<double> unit;  // mm per drawing unit in place of the header's
  std::size_t max_points = MAX_POINTS;
};

// Reads a drawing's model space into rings and open paths in millimetres. Layers named in
// `skip_layers` (any case) are left out. The unit factor is the header's unless the options
// give another one; curves are flattened to FLAT_TOL millimetres by the factor applied. Errors
// of reading the drawing reach the caller; dxf::PointBudgetError when the outlines need more
// than the options' points.
DxfRings _rings_from_dxf(const std::string& path, const std::vector<std::string>& skip_layers,
                         const RingOptions& options = {});

struct Chained {
  std::vector<Ring> closed;
  std::vector<Ring> still_open;
};

// Joins open paths end to end, greedily in list order, into rings; what does not close is
// returned as chains.
Chained _chain(const std::vector<Ring>& segments);

}  // namespace twk_dxf
