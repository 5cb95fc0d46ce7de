#pragma once

// kd_tools: the geometry toolbox. House rules for every tool of every area; a new tool
// follows them unless its own header says otherwise.
//
// Where things live. This folder is the core that every area links: this header (the shared
// types, checked numbers, collectors and measures), report.hpp (ToolReport) and arrays.hpp
// (dense arrays and their generator). Each area is a folder and a static library of its own
// beside it (cut, contours, layout, estimate, fabrication, decoration, perforation), split into
// files by group of tools, one header per file that states each tool's contract; the helpers
// an area's tools share sit in its support.hpp, and the tables and constants of a tool sit in
// its header. Include only the headers a file uses.
//
// Units. Lengths in mm, areas in mm², angles in degrees counter-clockwise with y up, times in
// seconds, speeds in mm/s. Measured values are handed back unrounded.
//
// Inputs. A tool takes its first input by const reference, most often a geo::GeometryList
// `parts` in document order (reported part indices count from 0 in that order), and never
// changes it. Geometry values are immutable and shared: a tool may hand back the very rings
// and members it was given. Rings are used with the direction and first point they are
// stored with.
//
// Absent entries. A null geo::Geometry (default-constructed, is_null()) is an absent entry.
// Collectors read it as nothing; a tool that answers per input geometry keeps one entry per
// input and puts a null one where that geometry gave nothing, so callers can index the
// answer like the input.
//
// Optional arguments. Required arguments are plain parameters. A public tool with optional
// arguments takes them all in one struct named after it, `<Tool>Options`, as its last
// parameter with `= {}`; the fields carry the argument names and defaults, and callers fill
// them with designated initialisers: bridge(parts, {.bridge_len = 2.0, .distance = 150.0}).
// A default taken from a table is written as that constant (AF_GAP_TOL, RH_SIZES). Internal
// routines (leading underscore) use ordinary default arguments. An argument that may be left
// out altogether is a std::optional; an optional list or Bounds counts as passed only when
// given() says so (present, and for a list not empty).
//
// Results. New values only. A fixed pair or triple is a small named struct (Route). Measuring
// and planning tools answer with a ToolReport: keys in the tool's fixed order, a unit suffix
// on keys of physical quantities ("_mm", "_mm2", "_m", "_m2", "_cm3", "_g", "_s"), counts
// and indices stored as integers and measures as reals, never one for the other.
//
// Modes. Mode, style, shape and corner names are texts compared exactly, letter case
// included; an unknown text takes the tool's default branch and is never an error. Join
// names go through join_style.
//
// Numbers. User numbers become integers only through round_int (halves to even), trunc_int
// (toward zero), floor_int or ceil_count (a count rounded up: the smallest whole number not
// below the value minus 1e-9), and a division whose divisor may be zero goes through
// checked_div, so nothing turns silently into an infinity or an undefined conversion. A count
// taken from user numbers that would make more than MAX_ITEMS entries (holes, copies,
// samples, grid cells) is refused through check_items before anything is built.
//
// Randomness. A tool with a random element takes `seed` (default 1) and makes its own
// common::Random from it inside the call. A tool that also draws whole arrays of numbers makes
// its second, independent generator with array_random(seed) (arrays.hpp). No static or shared
// generator, so equal arguments give equal results on any thread.
//
// Dense arrays. Candidate points and their values are plain std::vector<double> (Array in
// arrays.hpp), worked on by the few operations there and by ordinary loops, not Eigen arrays:
// the tools need element-wise steps and selections over one array at a time, which loops say
// as plainly, and Eigen's headers would slow every area's build for no gain in speed.
//
// Failures are exceptions of standard types:
//   std::invalid_argument  an argument value a tool refuses, an empty list where a least
//                          value is needed, a count above MAX_ITEMS;
//   std::out_of_range      an index or report key that is not there, a number too large to
//                          become an integer;
//   std::domain_error      division by zero, NaN or infinity where an integer is needed;
//   geo::GeosError         a failure inside GEOS, passed on unchanged (geo raises
//                          std::invalid_argument itself for null or unsuitable geometries).
// A guard that lets a tool go on without a failed geometry step catches geo::GeosError (and
// geo's std::invalid_argument where the tool's contract says so), never everything;
// detail::unless_geometry_fails below is the one that catches both.
//
// State and threads. The tables are compile-time constants. Two pieces of state outlive a
// call: the vent hole profiles (perforation/vent_profiles.hpp, one cache per process behind a
// mutex) and the stone spacing index (decoration/stone_spacing.hpp), which owns the centres
// it indexes and belongs to the caller that fills it. The toolbox starts no threads; tools
// may run at the same time on different arguments.

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "geometry/geometry.hpp"

namespace kd_tools {

// ---- Shared types -----------------------------------------------------------------------------

using geo::AffineMatrix;  // (a, b, d, e, xoff, yoff), the order GEOS uses
using geo::Bounds;        // (x0, y0, x1, y1)
using geo::Geometry;
using geo::GeometryList;
using Coord = geo::Point;                // a coordinate pair (x, y)
using Order = std::vector<std::size_t>;  // a visiting order: indices into `parts`

// Where a text goes, for the caller to draw: `anchor` names the side of the text that sits at
// (x, y): "c", "l", "r", "t" or "b". The value is a running number (integer) or a length
// (real); the caller formats it.
struct TextSpot {
  std::variant<long long, double> value;
  double x = 0.0;
  double y = 0.0;
  std::string anchor = "c";
  std::optional<double> angle;  // 0 or 90 when given
};

// Whether an optional argument counts as passed: present, and not empty when it is a list or
// a text. A Bounds that is present always counts.
template <class T>
bool given(const std::optional<T>& value) {
  if (!value) return false;
  if constexpr (requires { value->empty(); })
    return !value->empty();
  else
    return true;
}

// ---- Checked numbers --------------------------------------------------------------------------

// x / y; a zero divisor throws std::domain_error("division by zero").
double checked_div(double x, double y);
// Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
long long round_int(double x);
// Integer part, truncated toward zero (-2.7 -> -2).
long long trunc_int(double x);
// Largest integer not above x (-0.5 -> -1).
long long floor_int(double x);
// A count rounded up: the smallest integer not below x - 1e-9, so 3.0000000001 gives 3 and
// 3.01 gives 4.
long long ceil_count(double x);
// The four above throw std::domain_error for NaN and infinities and std::out_of_range when
// the integer does not fit a long long.

// The most entries a tool makes from user numbers in one call.
inline constexpr long long MAX_ITEMS = 1'000'000;

// The one count cap of the toolbox: throws std::invalid_argument naming `what` when n
// `things` would be more than `most` ("holes: 1000001 entries is more than 1000000"); call it
// with the count before building them. n is a real, so a count far beyond any integer, or one
// that is no number, is refused as well.
void check_count(double n, std::string_view what, double most = MAX_ITEMS,
                 std::string_view things = "entries");
// check_count of a whole count against MAX_ITEMS.
void check_items(long long n, std::string_view what);

// ---- Shared routines --------------------------------------------------------------------------

// Every ring of every polygon inside g: a polygon's exterior then its holes in stored order,
// the members of multi-polygons and collections in turn (depth first). Lines, bare rings,
// points, empty and null geometries give nothing.
GeometryList _rings(const Geometry& g);
// Every line string inside geom, members of multi-lines and collections in turn. Polygon
// rings and bare LinearRings are not lines here.
GeometryList _as_lines(const Geometry& geom);
// Every polygon inside g, members of multi-polygons and collections in turn.
GeometryList _as_polys(const Geometry& g);

// Bounds of all geometries of the list together. Entries without bounds (empty or null) are
// passed over; when none is left the list counts as empty and std::invalid_argument is
// thrown, as there is no least value of nothing.
Bounds _overall_bounds(const GeometryList& parts);

// The unary union of the entries of `parts` whose area is above 0 (lines, points, empty and
// null entries drop out); an empty collection when none is left.
Geometry _area_union(const GeometryList& parts);

// Euclidean distance, without overflow in between.
double _dist(Coord a, Coord b);

// Degrees to radians and back, as x·(π/180) and x·(180/π), so that 90 degrees is exactly the
// double nearest π/2.
double _radians(double degrees);
double _degrees(double radians);

// Unsigned change of direction at b on the way a -> b -> c, in [0, 180]: 0 straight on, 90 a
// right angle to either side, 180 a reversal. A leg of zero length points along +x.
double _turn_deg(Coord a, Coord b, Coord c);

// The turn at vertex i of a closed ring's vertices (its repeated last point left out), its
// neighbours taken round the ring: _turn_deg(pts[i − 1], pts[i], pts[i + 1]). The test by which
// the tools tell a ring's corners, each against its own threshold.
double _turn_at(const std::vector<Coord>& pts, std::size_t i);

// The corner of `b` a cut planner starts from: "left-bottom" (x0, y0), "left-top" (x0, y1),
// "right-top" (x1, y1), "right-bottom" (x1, y0); any other text gives (x0, y0).
Coord corner_point(const Bounds& b, std::string_view start_corner);

// ---- Eyelet frames ----------------------------------------------------------------------------

// Eyelets along one edge of a frame, both corners included: 2 with corners_only, else
// floor(length / step + 1e-9) + 1 when step is above 0 (one more for every whole step that
// fits), else `fixed` truncated toward zero; never fewer than 2.
long long _eyelet_count(double length, double step, double fixed, bool corners_only);

// The eyelets of a frame with nh on each horizontal edge and nv on each vertical one (both at
// least 2), evenly spaced: column by column from left to right (x, y0) then (x, y1), then the
// inner rows from bottom to top (x0, y) then (x1, y); 2·nh + 2·(nv − 2) positions, every
// corner once. More than MAX_ITEMS throw std::invalid_argument naming `what`.
std::vector<Coord> _eyelet_frame(const Bounds& frame, long long nh, long long nv,
                                 std::string_view what);

// ---- Guards -----------------------------------------------------------------------------------

namespace detail {
// op()'s result, or nothing when the geometry layer refuses the work: a failure inside GEOS
// (geo::GeosError) or the std::invalid_argument that geo raises for a null or unsuitable
// geometry or a number it cannot use. For the tools whose contract lets them go on without
// one geometry step; anything else, running out of memory included, reaches the caller.
// Keep our own checks (check_items, refused arguments) outside op: their
// std::invalid_argument would be taken for geo's.
template <class Op>
std::optional<std::invoke_result_t<Op>> unless_geometry_fails(Op&& op) {
  try {
    return op();
  } catch (const geo::GeosError&) {
    return std::nullopt;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}
}  // namespace detail

// ---- Join names -------------------------------------------------------------------------------

struct JoinName {
  std::string_view name;
  geo::Join code;
};
namespace detail {
// Join names of the offsetting tools; exactly these three, compared exactly.
inline constexpr std::array<JoinName, 3> JOIN{{
    {"round", geo::Join::round},
    {"mitre", geo::Join::mitre},
    {"bevel", geo::Join::bevel},
}};
}  // namespace detail
// The join of a name in JOIN, or `fallback` for any other text ("Round" included).
geo::Join join_style(std::string_view name, geo::Join fallback);

}  // namespace kd_tools
