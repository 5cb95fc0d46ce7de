#include "toolbox/perforation/drawing_controls.hpp"

#include <cmath>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

Geometry disc(double x, double y, double r) {
  return geo::buffer(geo::point(x, y), r);
}

// A 200 × 100 panel with round cut-outs of radius 10 and 30.
Geometry panel() {
  return geo::polygon(geo::box(0, 0, 200, 100).exterior_ring(),
                      {disc(40, 50, 10).exterior_ring(), disc(130, 50, 30).exterior_ring()});
}

TEST(VentCutoutCtrls, OneFilledZonePerCutOutReachingItsDiameter) {
  const VentControls cs = vent_cutout_ctrls({panel()});
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].range(), 40.0);  // the floor: its own diameter is 20
  EXPECT_GT(cs[1].range(), 59.9);  // the polygon is a little smaller than its circle
  EXPECT_LT(cs[1].range(), 60.0);
  for (const VentControl& c : cs) {
    EXPECT_EQ(c.kind(), CtrlKind::zone);
    EXPECT_TRUE(c.fill());
    EXPECT_EQ(c.size(), 0.2);
    EXPECT_EQ(c.spacing(), 1.0);
    EXPECT_EQ(c.curve(), "smooth");
  }
  // The inside of a cut-out is on its anchor.
  EXPECT_EQ(_ctrl_anchor(cs[0], 42, 51)->d, 0.0);

  for (double rng : {0.0, -3.0})
    EXPECT_EQ(vent_cutout_ctrls({panel()}, {.rng = rng})[0].range(), 40.0);
  const VentControls fixed =
      vent_cutout_ctrls({panel()}, {.size = 0.5, .rng = 5.0, .hard = true, .curve = "linear"});
  for (const VentControl& c : fixed) {
    EXPECT_EQ(c.range(), 5.0);
    EXPECT_EQ(c.size(), 0.5);
    EXPECT_TRUE(c.hard());
    EXPECT_EQ(c.curve(), "linear");
  }
}

TEST(VentEdgeCtrls, OneUnfilledZonePerOutline) {
  const VentControls cs = vent_edge_ctrls({panel()});
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].range(), 60.0);
  EXPECT_FALSE(cs[0].fill());
  EXPECT_EQ(cs[0].geom().num_interior_rings(), 0u);
  // Inside and outside alike are measured to the outline, whatever the cut-outs.
  EXPECT_NEAR(_ctrl_anchor(cs[0], 130, 90)->d, 10.0, 1e-12);
  EXPECT_NEAR(_ctrl_anchor(cs[0], 130, 110)->d, 10.0, 1e-12);

  for (double rng : {0.0, 0.05})
    EXPECT_EQ(vent_edge_ctrls({panel()}, {.rng = rng})[0].range(), 0.1);

  // Members in order; lines, points and null entries give nothing.
  const Geometry three =
      geo::multi_polygon({geo::box(0, 0, 1, 1), geo::box(5, 0, 6, 1), geo::box(9, 0, 10, 1)});
  const VentControls members =
      vent_edge_ctrls({geo::line_string({{0, 0}, {1, 1}}), three, Geometry(), geo::point(3, 3)});
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[1].geom().bounds().x0, 5.0);
  EXPECT_TRUE(vent_cutout_ctrls({three, geo::line_string({{0, 0}, {1, 1}}), Geometry()}).empty());
  EXPECT_TRUE(vent_edge_ctrls({}).empty());
}

}  // namespace
}  // namespace kd_tools
