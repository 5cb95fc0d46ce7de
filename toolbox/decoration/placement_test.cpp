#include "toolbox/decoration/placement.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using geo::box;

void expect_matrix(const AffineMatrix& got, const AffineMatrix& want, double tol = 0.0) {
  const double g[] = {got.a, got.b, got.d, got.e, got.xoff, got.yoff};
  const double w[] = {want.a, want.b, want.d, want.e, want.xoff, want.yoff};
  for (int i = 0; i < 6; ++i) {
    if (tol == 0.0) {
      EXPECT_EQ(g[i], w[i]) << "entry " << i;
      EXPECT_EQ(std::signbit(g[i]), std::signbit(w[i])) << "sign of entry " << i;
    } else {
      EXPECT_NEAR(g[i], w[i], tol) << "entry " << i;
    }
  }
}

TEST(RotMove, TurnsAndScalesAboutTheCentreAndMovesItOntoTheTarget) {
  AffineMatrix m = _rot_move(10.0, 5.0, 90.0, 2.0, 100.0, 50.0);
  expect_matrix(m, {1.2246467991473532e-16, -2.0, 2.0, 1.2246467991473532e-16, 110.0, 30.0});
  Coord p = geo::transform(m, {11, 5});
  EXPECT_NEAR(p.x, 100.0, 1e-12);
  EXPECT_NEAR(p.y, 52.0, 1e-12);
  // No turn: a pure move, its sine term a negative zero.
  expect_matrix(_rot_move(10.0, 5.0, 0.0, 1.0, 3.0, 4.0), {1.0, -0.0, 0.0, 1.0, -7.0, -1.0});
  // k = 0 collapses everything onto the target.
  Coord q = geo::transform(_rot_move(1, 2, 33, 0.0, 7, 8), {50, -50});
  EXPECT_EQ(q, (Coord{7, 8}));
}

TEST(ReplacePlan, KeepsFitsOrStretchesTheMasterOntoEachTarget) {
  const Geometry master = box(0, 0, 10, 20);
  const GeometryList target{box(100, 100, 140, 120)};
  expect_matrix(replace_plan(master, target)[0], {1.0, -0.0, 0.0, 1.0, 115.0, 100.0});
  expect_matrix(replace_plan(master, target, {.size = "fit"})[0],
                {1.0, -0.0, 0.0, 1.0, 115.0, 100.0});
  expect_matrix(replace_plan(master, target, {.size = "stretch"})[0],
                {4.0, -0.0, 0.0, 1.0, 100.0, 100.0});
  expect_matrix(replace_plan(master, target, {.size = "Stretch"})[0],
                replace_plan(master, target)[0]);
  expect_matrix(replace_plan(master, target, {.angle_mode = "set", .angle = 0.0})[0],
                replace_plan(master, target)[0]);

  // A target without width collapses the fitted master onto its centre; a master without
  // height is fitted by its width alone.
  AffineMatrix flat =
      replace_plan(master, {geo::line_string({{5, 0}, {5, 10}})}, {.size = "fit"})[0];
  EXPECT_EQ(flat.a, 0.0);
  EXPECT_EQ(flat.e, 0.0);
  AffineMatrix wide = replace_plan(geo::line_string({{0, 0}, {10, 0}}), target, {.size = "fit"})[0];
  EXPECT_EQ(wide.a, 4.0);

  EXPECT_TRUE(replace_plan(master, {}).empty());
}

TEST(ReplacePlan, TurnedCopiesAreCentredByTheirOwnBounds) {
  // A right triangle turned by 90 degrees: its bounds' centre must land on the target's.
  const Geometry master = geo::polygon({{0, 0}, {10, 0}, {0, 20}});
  const GeometryList targets{box(100, 100, 140, 120), box(-50, 0, -30, 40)};
  auto turned = replace_plan(master, targets, {.angle_mode = "set", .angle = 90.0});
  for (std::size_t i = 0; i < targets.size(); ++i) {
    EXPECT_NEAR(turned[i].a, 6.123233995736766e-17, 1e-30);
    Bounds b = geo::affine_transform(master, turned[i]).bounds();
    Bounds t = targets[i].bounds();
    EXPECT_NEAR((b.x0 + b.x1) / 2, (t.x0 + t.x1) / 2, 1e-9);
    EXPECT_NEAR((b.y0 + b.y1) / 2, (t.y0 + t.y1) / 2, 1e-9);
  }
  // Random angles: target i takes the i-th draw, so a target added at the end changes nothing
  // before it, and "keep" draws the same numbers without using them.
  auto two = replace_plan(master, targets, {.angle_mode = "random", .seed = 5});
  GeometryList more = targets;
  more.push_back(box(0, 0, 1, 1));
  auto three = replace_plan(master, more, {.angle_mode = "random", .seed = 5});
  expect_matrix(three[0], two[0]);
  expect_matrix(three[1], two[1]);
  EXPECT_NE(two[0].a, two[1].a);
  EXPECT_NE(replace_plan(master, targets, {.angle_mode = "random", .seed = 6})[0].a, two[0].a);
}

TEST(ReplacePlan, EmptyGeometriesAreRefusedByName) {
  const Geometry master = box(0, 0, 10, 20);
  EXPECT_THROW_MSG(replace_plan(geo::empty(geo::Kind::polygon), {box(0, 0, 1, 1)}),
                   std::invalid_argument, "replace_plan: the master is empty");
  EXPECT_THROW_MSG(replace_plan(master, {box(0, 0, 1, 1), geo::empty(geo::Kind::polygon)}),
                   std::invalid_argument, "replace_plan: target 1 is empty");
  EXPECT_THROW_MSG(replace_plan(master, {Geometry()}), std::invalid_argument,
                   "replace_plan: target 0 is empty");
}

// Items 10 wide centred on x = 5, 55 and 95, so their rail order is their list order.
GeometryList three_items() {
  return {box(0, -5, 10, 5), box(50, -5, 60, 5), box(90, -5, 100, 5)};
}

std::vector<double> placed_x(const PathPlacement& p, const GeometryList& items) {
  std::vector<double> xs;
  for (std::size_t i = 0; i < items.size(); ++i) {
    Bounds b = items[i].bounds();
    xs.push_back(geo::transform(p.mats[i], {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}).x);
  }
  return xs;
}

TEST(AlongPath, SpacesItemsByCentreOrByGap) {
  const Geometry rail = geo::line_string({{0, 0}, {100, 0}});
  const GeometryList items = three_items();
  struct Case {
    AlongPathOptions options;
    std::vector<double> xs;
    bool fits;
  } cases[] = {
      {{}, {0, 50, 100}, true},
      {{.spacing = "gap"}, {5, 50, 95}, true},
      {{.spacing = "gap", .step = 5}, {5, 20, 35}, true},
      {{.step = 40}, {0, 40, 80}, true},
      {{.step = 60}, {0, 60, 100}, false},  // the third stops at the rail's end
      {{.spacing = "Gap"}, {0, 50, 100}, true},
  };
  for (const auto& c : cases) {
    PathPlacement p = along_path(items, rail, c.options);
    std::vector<double> xs = placed_x(p, items);
    for (std::size_t i = 0; i < 3; ++i)
      EXPECT_NEAR(xs[i], c.xs[i], 1e-9) << c.options.spacing << " " << c.options.step << " " << i;
    EXPECT_EQ(p.report, (ToolReport{{"placed", 3}, {"fits", c.fits}, {"length", 100.0}}));
  }
  // Two items together longer than the rail overlap under a computed gap, and still fit.
  GeometryList long_items{box(0, 0, 60, 1), box(40, 0, 100, 1)};
  PathPlacement o = along_path(long_items, rail, {.spacing = "gap"});
  EXPECT_EQ(placed_x(o, long_items), (std::vector<double>{30, 70}));
  EXPECT_TRUE(o.report.flag("fits"));
  // One item: its centre at the start, or half its width in with "gap".
  EXPECT_EQ(placed_x(along_path({items[1]}, rail), {items[1]})[0], 0.0);
  EXPECT_EQ(placed_x(along_path({items[1]}, rail, {.spacing = "gap"}), {items[1]})[0], 5.0);
}

TEST(AlongPath, AClosedRailWrapsPositionsRoundIt) {
  // A square ring 25 a side, starting at (0, 0) and running counter-clockwise.
  const Geometry rail = geo::linear_ring({{0, 0}, {25, 0}, {25, 25}, {0, 25}});
  GeometryList items;
  for (int i = 0; i < 4; ++i)
    items.push_back(box(0, 0, 10, 1));  // equal keys keep their list order
  auto where = [&](const AlongPathOptions& o) {
    PathPlacement p = along_path(items, rail, o);
    std::vector<Coord> out;
    for (const AffineMatrix& m : p.mats)
      out.push_back(geo::transform(m, {5, 0.5}));
    return std::pair{out, p.report};
  };
  auto [centre, r1] = where({});
  EXPECT_EQ(centre, (std::vector<Coord>{{0, 0}, {25, 0}, {25, 25}, {0, 25}}));
  auto [gap, r2] = where({.spacing = "gap"});  // gap 15: 5, 30, 55, 80 along the ring
  EXPECT_EQ(gap, (std::vector<Coord>{{5, 0}, {25, 5}, {20, 25}, {0, 20}}));
  auto [wrapped, r3] = where({.step = 40});  // 0, 40, 80, 120 -> the fourth at 20
  EXPECT_EQ(wrapped[3], (Coord{20, 0}));
  EXPECT_FALSE(r3.flag("fits"));
  EXPECT_EQ(r3.real("length"), 100.0);
}

TEST(AlongPath, TurnsItemsAlongTheRailOrAtRandom) {
  const Geometry up = geo::line_string({{0, 0}, {0, 100}});
  PathPlacement p = along_path(three_items(), up, {.rotate = "path"});
  for (const AffineMatrix& m : p.mats) {
    EXPECT_EQ(m.a, 6.123233995736766e-17);
    EXPECT_EQ(m.e, 6.123233995736766e-17);
    EXPECT_EQ(m.b, -1.0);
    EXPECT_EQ(m.d, 1.0);
  }
  // "none" and "path" draw nothing; "random" draws once per item in rail order, so the same
  // items given in reverse order get the same matrices at their own places.
  const Geometry rail = geo::line_string({{0, 0}, {100, 0}});
  GeometryList items = three_items();
  GeometryList reversed(items.rbegin(), items.rend());
  PathPlacement a = along_path(items, rail, {.rotate = "random", .seed = 9});
  PathPlacement b = along_path(reversed, rail, {.rotate = "random", .seed = 9});
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(a.mats[i], b.mats[2 - i]) << i;
  EXPECT_NE(a.mats[0], along_path(items, rail, {.rotate = "random", .seed = 10}).mats[0]);
  EXPECT_EQ(along_path(items, rail, {.rotate = "path", .seed = 1}).mats,
            along_path(items, rail, {.rotate = "path", .seed = 2}).mats);
}

TEST(AlongPath, NothingToPlaceGivesTheShortReport) {
  const ToolReport short_report{{"placed", 0}, {"fits", true}};
  PathPlacement none = along_path({}, geo::line_string({{0, 0}, {100, 0}}));
  EXPECT_TRUE(none.mats.empty());
  EXPECT_EQ(none.report, short_report);
  EXPECT_EQ(along_path(three_items(), geo::line_string({{5, 5}, {5, 5}})).report, short_report);
  EXPECT_THROW_MSG(along_path({box(0, 0, 1, 1), geo::empty(geo::Kind::polygon)},
                              geo::line_string({{0, 0}, {100, 0}})),
                   std::invalid_argument, "along_path: item 1 is empty");
}

TEST(RandomScatter, EveryTryIsACopyWithoutTheOverlapTest) {
  const GeometryList square{box(0, 0, 10, 10)};
  Scatter s = random_scatter(square, {.count = 20});
  ASSERT_EQ(s.mats.size(), 20u);
  ASSERT_EQ(s.copies.size(), 20u);
  for (std::size_t i = 0; i < 20; ++i) {
    EXPECT_TRUE(geo::equals_exact(s.copies[i], geo::affine_transform(square[0], s.mats[i]), 0.0));
    double k = std::hypot(s.mats[i].a, s.mats[i].d);
    EXPECT_GE(k, 0.5);
    EXPECT_LE(k, 1.5);
    Coord c = geo::transform(s.mats[i], {5, 5});
    EXPECT_LE(std::abs(c.x - 5), 500);
    EXPECT_LE(std::abs(c.y - 5), 500);
  }
  // Moved only: unit matrices.
  for (const AffineMatrix& m :
       random_scatter(square, {.count = 5, .rotate = false, .scale = false}).mats) {
    EXPECT_EQ(m.a, 1.0);
    EXPECT_EQ(m.d, 0.0);
  }
  EXPECT_TRUE(random_scatter(square, {.count = 0}).mats.empty());
  EXPECT_EQ(random_scatter(square, {.seed = 3}).mats, random_scatter(square, {.seed = 3}).mats);
}

TEST(RandomScatter, NoOverlapKeepsCopiesClearOfEachOtherAndTheDesign) {
  const GeometryList square{box(0, 0, 10, 10)};
  Scatter s = random_scatter(
      square,
      {.count = 40, .width = 300, .height = 300, .no_overlap = true, .gap = 2.0, .seed = 4});
  ASSERT_GT(s.copies.size(), 10u);
  GeometryList all = s.copies;
  all.push_back(square[0]);
  // Outlines grown by 1 never meet; their round corners are facetted inside the true offset.
  for (std::size_t i = 0; i < all.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      EXPECT_GT(geo::distance(all[i], all[j]), 2.0 - 3e-3) << i << ", " << j;
  // The tries are those made without the test (40 copies allow 2400 tries): the accepted
  // copies are among them, in order.
  Scatter free = random_scatter(square, {.count = 2400, .width = 300, .height = 300, .seed = 4});
  std::size_t at = 0;
  for (const AffineMatrix& m : s.mats) {
    while (at < free.mats.size() && !(free.mats[at] == m))
      ++at;
    EXPECT_LT(at, free.mats.size());
  }

  // Every copy would sit on the design: all thrown away.
  Scatter none = random_scatter(square, {.width = 0, .height = 0, .no_overlap = true});
  EXPECT_TRUE(none.mats.empty());
  EXPECT_TRUE(none.copies.empty());
}

TEST(RandomScatter, NoOverlapTriesTwoHundredTimesOrSixtyPerCopy) {
  // Copies centred within 8.5 mm of the middle of a 10 mm square seldom clear it. The seeds put
  // the deciding clear try just inside or just outside the limit; where a try stands is read
  // from the same seed without the overlap test, which makes the same tries.
  const GeometryList square{box(0, 0, 10, 10)};
  auto scatter = [&](long long count, long long seed, bool no_overlap = true) {
    return random_scatter(
        square, {.count = count, .width = 17, .height = 17, .no_overlap = no_overlap, .seed = seed});
  };
  auto try_of = [&](const AffineMatrix& m, long long seed) {
    const std::vector<AffineMatrix> tries = scatter(300, seed, false).mats;
    return std::find(tries.begin(), tries.end(), m) - tries.begin();
  };
  // One copy: 200 tries. Seed 891 clears the square first at the 200th, seed 63 at the 201st.
  const Scatter one = scatter(1, 891);
  ASSERT_EQ(one.mats.size(), 1u);
  EXPECT_EQ(try_of(one.mats[0], 891), 199);
  EXPECT_TRUE(scatter(1, 63).mats.empty());
  EXPECT_EQ(try_of(scatter(4, 63).mats.at(0), 63), 200);
  // Four copies: 240 tries. The fourth copy is the 240th try for seed 231, the 241st for seed
  // 367, which five copies (300 tries) reach.
  const Scatter four = scatter(4, 231);
  ASSERT_EQ(four.mats.size(), 4u);
  EXPECT_EQ(try_of(four.mats[3], 231), 239);
  EXPECT_EQ(scatter(4, 367).mats.size(), 3u);
  EXPECT_EQ(try_of(scatter(5, 367).mats.at(3), 367), 240);
}

TEST(RandomScatter, AnEmptyDesignGivesNothing) {
  for (const GeometryList& parts :
       {GeometryList{}, GeometryList{geo::empty(geo::Kind::polygon)}, GeometryList{Geometry()}}) {
    Scatter s = random_scatter(parts);
    EXPECT_TRUE(s.mats.empty());
    EXPECT_TRUE(s.copies.empty());
  }
}

}  // namespace
}  // namespace kd_tools
