#pragma once

// Bent sheet metal: the developed length of a bend, outlines unfolded into flat strips with
// bend marks, and the flanges of an edge roll around a panel.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

// The flat length of one bend: the neutral arc |radius ± kfactor · thickness / 2| · |angle|
// (in radians), outside the given radius, or inside it with `outer`. kfactor is a fraction of
// half the thickness.
double bend_allowance(double thickness, double radius, double kfactor, double angle_deg,
                      bool outer = false);

struct UnfoldOptions {
  double thickness = 1.0;
  double radius = 2.0;
  double kfactor = 0.4;
  double min_angle = 10.0;  // a vertex is a bend when the outline turns there by more
  bool outer = false;
};

// One developed strip.
struct StripInfo {
  long long bends = 0;       // corners treated as bends
  double flat_length = 0.0;  // edge lengths plus bend allowances, mm
  long long left = 0;        // bends turning counter-clockwise (signed turn 0 or more)
  long long right = 0;       // bends turning clockwise
};

struct Unfolded {
  GeometryList flats;           // one strip along the x axis per polygon
  GeometryList bends;           // bend marks of every strip, each from its own x = 0
  std::vector<StripInfo> info;  // parallel to flats
};

// Develops the exterior of every polygon (_as_polys order; holes, lines and points give
// nothing) into a straight strip on the x axis. The walk starts at the ring's first vertex,
// the seam, and goes round its stored direction over every edge, the closing one included,
// back to the seam, so a closed outline gives the same length wherever its ring starts and
// whichever way it runs. Every vertex but the seam that turns by more than min_angle is a
// bend: its allowance for that turn is added after the edge that leads to it, and a mark
// 2 · thickness long stands at the start of the bend zone. The strip has a vertex at the end
// of every edge and of every bend zone. Exteriors of fewer than two vertices are skipped.
Unfolded unfold(const GeometryList& parts, const UnfoldOptions& options = {});

// The sides of a box given flanges: a list of side names ("bottom", "top", "left", "right"),
// or one text in which each side name is looked for as a part ("bottom and left").
class SideNames {
 public:
  SideNames(std::initializer_list<std::string> names) : names_(names) {}
  SideNames(std::vector<std::string> names) : names_(std::move(names)) {}
  SideNames(std::string text) : text_(std::move(text)), is_text_(true) {}
  SideNames(const char* text) : SideNames(std::string(text)) {}

  bool has(std::string_view side) const;

 private:
  std::vector<std::string> names_;
  std::string text_;
  bool is_text_ = false;
};

struct EdgerollOptions {
  double flange = 30.0;  // flange length before the bend allowance
  double thickness = 1.0;
  double radius = 2.0;
  double kfactor = 0.4;
  double angle = 90.0;  // bend angle of every flange
  bool outer = false;
  SideNames sides{"bottom", "top", "left", "right"};
};

struct EdgeRoll {
  GeometryList flanges;  // bottom, top, left, right as asked for
  GeometryList bends;    // the fold line of each flange, parallel to flanges
  double BA = 0.0;       // the bend allowance used
};

// Flat flanges around the overall bounds of the parts: per side asked for (in the order
// bottom, top, left, right, each at most once) a rectangle spanning that side of the box,
// flange + BA deep, and its fold line along the side. The corner squares stay empty.
// Parts without bounds throw std::invalid_argument.
EdgeRoll edgeroll(const GeometryList& parts, const EdgerollOptions& options = {});

}  // namespace kd_tools
