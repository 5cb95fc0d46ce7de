#pragma once

// Preparing parts for nesting and cutting: the one hole-free outline a part is nested by, and
// groups of parts that lie inside other parts.

#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

struct NestOutlineOptions {
  double simplify = 0.2;  // simplification tolerance in mm; 0 switches simplifying off
};

// The outline a part is nested by. A polygon gives its exterior ring as a polygon. Anything
// else is closed with round buffers of +r then -r for r = 1, 2, 4, ... 64 mm, the first closing
// that is one polygon covering the part shrunk by 0.01 mm giving its exterior; when none does,
// the convex hull is the outline (a line's hull is a line). The outline is then simplified
// keeping topology; where the simplified outline no longer covers the shrunk part it is grown
// by `simplify` with mitre joins. Of several polygons the largest (first on ties) is kept, and
// the result is its exterior ring as a polygon. A null or empty geometry throws
// std::invalid_argument.
Geometry nest_outline(const Geometry& geom, const NestOutlineOptions& options = {});

struct ClusterPartsOptions {
  double tol = 0.5;  // containment tolerance in mm
};

struct PartClusters {
  // Each cluster is its outermost part, then the parts inside it by index; every part index
  // stands in exactly one cluster, clusters ordered by their smallest member.
  std::vector<std::vector<long long>> clusters;
  // Per cluster the union of its members' own geometries (null parts left out).
  GeometryList foots;
};

// Groups every outermost part with the parts nested in it. A part's footprint is the exterior
// ring of its largest polygon, holes dropped; its parent is the smallest part whose footprint
// is strictly larger in area and, grown by `tol`, contains its footprint (lowest index on ties).
// Parts without polygons form clusters of their own.
PartClusters cluster_parts(const GeometryList& parts, const ClusterPartsOptions& options = {});

namespace detail {
// The footprint of one part: its largest polygon (first among equal areas) without its holes;
// null for a part without polygons.
Geometry outer(const Geometry& g);
// The outermost ancestor of part i along `parent` (-1: none); a cycle stops the walk.
std::size_t root(const std::vector<long long>& parent, std::size_t i);
}  // namespace detail

}  // namespace kd_tools
