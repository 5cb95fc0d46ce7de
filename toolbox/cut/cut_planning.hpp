#pragma once

// Cut planning: holding tabs, the order in which a cutter visits the parts, and estimates of
// the machine time a drawing takes.

#include <functional>
#include <string>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/core/report.hpp"

namespace kd_tools {

// ---- Holding tabs -----------------------------------------------------------------------------

// More sections than this on one ring is a mistake in the arguments, not a plan.
inline constexpr long long BRIDGE_MAX_SECTIONS = 1'000'000;

struct BridgeOptions {
  double bridge_len = 0.5;      // length of each tab (uncut stretch)
  bool by_distance = true;      // sections from the ring length and `distance`, else `count`
  double distance = 300.0;      // wanted spacing of tab starts; below 1e-6 counts as 1e-6
  long long count = 4;          // sections per ring when not by_distance; below 1 counts as 1
  double min_path_len = 100.0;  // rings shorter than this are cut whole
  double step = 1.0;            // accepted for callers that pass it; no effect
};

// Cuts the rings of every geometry (in _rings order) into strokes that leave a tab at the
// start of each of k equal sections, the first tab at the ring's first point. A ring shorter
// than min_path_len stays one closed stroke; the strokes of a section run in the ring's own
// direction. One entry per input geometry: the MultiLineString of its strokes, or null when
// it gave none (no rings, or tabs as long as the sections). Positions are clamped to the
// ring, so a negative tab length only lengthens the first stroke back to the ring's start.
// More than BRIDGE_MAX_SECTIONS sections on a ring throws std::invalid_argument.
GeometryList bridge(const GeometryList& parts, const BridgeOptions& options = {});

// ---- Cut routes -------------------------------------------------------------------------------

struct RouteOptions {
  std::string start_corner = "left-bottom";  // corner of all parts' bounds to start from
  bool holes_first = true;                   // a part's holes before its outline
  bool two_opt = true;                       // improve the order with 2-opt (4 parts or more)
};

struct Route {
  GeometryList boundaries;  // closed LineStrings, the rings of the polygonal parts in order
  Geometry travel;          // LineString: the start, then each part's point in visiting order
  Order order;              // visiting order, a permutation of the part indices
};

// Visits every part (each represented by its point on surface) nearest first from the start
// corner, ties to the lower index. A step that finds nothing nearer than 10^9 mm takes the
// lowest index not yet visited. An empty list throws std::invalid_argument, and so does a part
// without coordinates.
Route route(const GeometryList& parts, const RouteOptions& options = {});

// Length of the open tour from `start` through cents in `order` (no return leg). An empty
// order or an index outside cents throws std::out_of_range.
double _tour_len(const Order& order, const std::vector<Coord>& cents, Coord start);

// Visits every point nearest first from `start`, ties to the lower index. Distances count only
// below 10^9 mm: a step that finds nothing nearer (a point that is not a number or absurdly far)
// takes the lowest index not yet visited, so the order stays a permutation.
Order nearest_neighbour_order(const std::vector<Coord>& cents, Coord start);

// Whether a 2-opt goes on: asked before every row of moves with the number of the sweep under
// way (from 0). The default stops after 1000 sweeps.
using KeepGoing = std::function<bool(int sweep)>;

// First-improvement 2-opt on the open tour from `start` through cents in `order`: reverses
// stretches while that shortens the tour by more than 1e-9 mm, until a sweep finds nothing or
// `keep_going` says stop. Each move is judged by the two legs it changes; the tour's end is
// free. Returns a new order; an index outside cents throws std::out_of_range.
Order _two_opt(
    const Order& order, const std::vector<Coord>& cents, Coord start,
    const KeepGoing& keep_going = [](int sweep) { return sweep < 1000; });

// ---- Plot time ----------------------------------------------------------------------------------

struct PlotTimeOptions {
  double cut_speed = 100.0;                  // mm/s; 0 or less counts no cutting time
  double travel_speed = 300.0;               // mm/s with the tool up; 0 or less counts no time
  double pen_s = 0.1;                        // seconds for one lowering or one lifting
  std::string start_corner = "left-bottom";  // where travel starts
  bool two_opt = true;                       // handed to the route of the polygonal parts
};

// Estimates cutting, travel and tool up/down time. Every ring of a polygonal part is a path;
// members without rings give their lines of positive length as paths. The polygonal parts
// travel along their route (from the corner of their own bounds); the lines are chained from
// the corner of all parts' bounds by nearest free end, a closed line entered only at its first
// point. Report keys, in order: "cut_length_mm", "n_paths" (integer), "cut_time_s",
// "travel_mm", "travel_time_s", "pen_time_s", "total_s". An empty list gives zeros. A route
// that fails, for whatever reason, counts no travel and the estimate goes on.
ToolReport plot_time(const GeometryList& parts, const PlotTimeOptions& options = {});

namespace detail {
// The result of `measure`, or 0 when it throws any standard exception.
double zero_on_failure(const std::function<double()>& measure);
}  // namespace detail

// ---- Cut order and cut time ---------------------------------------------------------------------

// Groups of part indices, each cut as one block: an outermost part first, then the parts inside
// it (the form the clustering tool gives).
using Clusters = std::vector<std::vector<long long>>;

struct CutOrderOptions {
  std::string start_corner = "left-bottom";  // corner of all parts' bounds to start from
  bool holes_first = true;                   // a group's parts by ascending area
  bool two_opt = true;                       // improve the group order (4 groups or more)
  std::string start_mode = "keep";           // "nearest" moves each ring's start point
};

// Plans the order of the groups nearest first from the start corner, improves it with 2-opt
// and falls back to document order when the plan travels further. A ring is entered and left
// at its first point. Report keys, in order: "order" (part indices), "travel_before",
// "travel_after", "path_before", "path_after" (points), "start" (point), "starts" (pairs of
// part index and moved start point; empty unless "nearest" saves travel). An empty list or a
// null part throws std::invalid_argument; a group entry outside the parts throws
// std::out_of_range.
ToolReport cut_order(const GeometryList& parts, const Clusters& clusters,
                     const CutOrderOptions& options = {});

struct SeqTravel {
  double travel = 0.0;      // mm
  std::vector<Coord> path;  // the start, then the first point of every ring
};

// Head travel from `start` through the first points of the rings in order, no return leg. A
// ring without coordinates throws std::invalid_argument.
SeqTravel _seq_travel(const GeometryList& seq_rings, Coord start);

// Machine time of a job: the length of all rings over cut_speed, travel_mm over travel_speed
// (a speed of 0 or less adds nothing) and two pen moves of pen_s per ring. Lines are neither
// measured nor counted.
double cut_time(const GeometryList& parts, double travel_mm, double cut_speed, double travel_speed,
                double pen_s);

}  // namespace kd_tools
