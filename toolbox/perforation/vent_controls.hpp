#pragma once

// Field controls: points, lines and zones of a drawing that, within their range, scale the hole
// size and the lattice spacing, turn the holes and morph their shape, strongest at the nearest
// point of their geometry (the anchor) and fading to nothing at the range.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"

namespace kd_tools {

enum class CtrlKind { point, line, zone };
// The four fields a control sets at its anchor.
enum class CtrlField { size, spacing, angle, morph };

class VentControl;

struct VentCtrlOptions {
  double size = 1.0;      // hole-size multiplier at the anchor
  double spacing = 1.0;   // lattice-spacing multiplier at the anchor
  double rng = 50.0;      // reach in mm; below 0.01 it is 0.01
  bool hard = false;      // full effect up to the range, no fade
  double side = 0.0;      // lines: 0 both sides, else the sign's side (truncated toward zero)
  bool infinite = false;  // lines: prolonged by 100000 mm at both ends
  bool fill = true;       // zones: inside points lie at distance 0
  std::string curve = "smooth";  // fade: "smooth" (smootherstep), any other text linear
  double angle = 0.0;            // degrees added to the hole angle at the anchor
  double morph = 0.0;            // morph amount at the anchor, held to [0, 1]
};

// A new control on geom: kind "zone" for a Polygon, "line" for a LineString, "point" for every
// other kind (which must be a single Point by the time it is evaluated). geom is shared, not
// copied. A line control keeps geom, or with `infinite` the line S, P0, ..., Pn, E whose new
// ends lie 100000 mm beyond P0 and Pn along the end segments (an end segment of length 0
// leaves that end in place); an infinite line of fewer than two vertices throws
// std::invalid_argument. A zone control keeps the prepared polygon and its exterior ring:
// holes count for containment, distances are measured to the exterior alone. A side that is
// not a number or too large for an integer throws through trunc_int.
VentControl vent_ctrl(const Geometry& geom, const VentCtrlOptions& options = {});

// A field control, as vent_ctrl makes it; it cannot change afterwards, so range ≥ 0.01, morph
// in [0, 1], and `line` (kind line) or `ring` and the prepared polygon (kind zone) are there.
// Copies share one prepared polygon, whose containment test runs under a lock: one control
// list may serve patterns on several threads.
class VentControl {
 public:
  CtrlKind kind() const { return kind_; }
  std::string_view kind_name() const;  // "point", "line" or "zone"
  const Geometry& geom() const { return geom_; }
  double size() const { return size_; }
  double spacing() const { return spacing_; }
  double range() const { return range_; }
  bool hard() const { return hard_; }
  long long side() const { return side_; }
  bool infinite() const { return infinite_; }
  bool fill() const { return fill_; }
  const std::string& curve() const { return curve_; }
  double angle() const { return angle_; }
  double morph() const { return morph_; }
  // The value of one of the four fields.
  double field(CtrlField key) const;

  // Kind line: the line distances are measured to. Absent for the other kinds.
  const std::optional<Geometry>& line() const { return line_; }
  // Kind zone: the polygon's exterior ring. Absent for the other kinds.
  const std::optional<Geometry>& ring() const { return ring_; }
  // Kind zone: whether the prepared polygon contains p (its edge and holes excluded). Other
  // kinds throw std::invalid_argument.
  bool has_prep() const { return zone_ != nullptr; }
  bool prep_contains(Coord p) const;

 private:
  friend VentControl vent_ctrl(const Geometry& geom, const VentCtrlOptions& options);
  struct Zone;
  VentControl() = default;

  CtrlKind kind_ = CtrlKind::point;
  Geometry geom_;
  double size_ = 1.0;
  double spacing_ = 1.0;
  double range_ = 50.0;
  bool hard_ = false;
  long long side_ = 0;
  bool infinite_ = false;
  bool fill_ = true;
  std::string curve_ = "smooth";
  double angle_ = 0.0;
  double morph_ = 0.0;
  std::optional<Geometry> line_;
  std::optional<Geometry> ring_;
  std::shared_ptr<const Zone> zone_;
};

using VentControls = std::vector<VentControl>;

struct CtrlAnchor {
  Coord q;         // the anchor: the control's point nearest to (x, y)
  double d = 0.0;  // its distance from (x, y)
};

// The anchor of (x, y) for c and its distance: a point control's own point; in a filled zone
// the point itself at distance 0, else the nearest point of the zone's exterior ring; the
// nearest point of a line. A sided line control answers nothing for a point on the other side
// (cr·side < 0, cr the cross product of the line's direction over ±0.05 mm and the point; a
// point on the line counts for both sides).
std::optional<CtrlAnchor> _ctrl_anchor(const VentControl& c, double x, double y);

// The fade of c at distance d: 0 full effect, 1 none. 0 when hard; else t = min(1, d / range),
// through smootherstep 6t⁵ - 15t⁴ + 10t³ for curve "smooth".
double _ctrl_ease(const VentControl& c, double d);

struct CtrlValue {
  double mult = 1.0;         // the combined multiplier
  std::optional<double> tb;  // the least fade among the controls in effect; absent when none
};

// The combined multiplier of `key` at (x, y): the product of k + (1 - k)·fade over the
// controls in effect (field not within 1e-9 of 1, an anchor closer than the range), held
// between the least and the greatest field value in effect and 1. No control in effect gives
// (1.0, none).
CtrlValue _ctrl_value(const VentControls& cs, CtrlField key, double x, double y);

// The combined amount of `key` at (x, y) over the controls in effect (field not within 1e-9 of
// 0, closer than the range), each worth k·(1 - fade): angles add up, any other key takes the
// greatest, never below 0.
double _ctrl_amount(const VentControls& cs, CtrlField key, double x, double y);

struct CtrlWarp {
  double x = 0.0;
  double y = 0.0;
  double lm = 1.0;  // the least local scale of the move
};

// (x, y) moved by each spacing control in turn (spacing not within 1e-9 of 1), the point as
// the earlier ones left it: its distance to the anchor scales by m = s + (1 - s)·fade, and lm
// is the least of m and the rate d·m grows at (a forward difference over max(0.001, 0.001 ·
// range), or s itself when hard). A point on the anchor stays but lowers lm to s.
CtrlWarp _ctrl_warp(const VentControls& cs, double x, double y);

}  // namespace kd_tools
