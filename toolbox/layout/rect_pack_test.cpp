/*
 * Checks the packer against hand-worked placements, against its own single pass, and against
 * geometric rules on random items. The table cases fix exact positions; the FOUR items show when a
 * perturbed order replaces the area order and when it does not. expect_feasible tests random
 * packings by coordinates alone, without using the free lists. The last test calls detail::split
 * directly.
 */
#include "toolbox/layout/rect_pack.hpp"

#include <cmath>
#include <limits>

#include "common/random.hpp"
#include "common/test_support.hpp"

namespace kd_tools {

// Leaves out the words for flags that are not set, so a plain placement prints as its sheet and
// corner.
void PrintTo(const PackPlacement& p, std::ostream* os) {
  *os << "(sheet " << p.sheet << ", " << p.x << ", " << p.y << (p.rotated ? ", turned" : "")
      << (p.forced ? ", forced" : "") << ")";
}

namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

PackPlacement at(long long sheet, double x, double y, bool rotated = false, bool forced = false) {
  return {sheet, x, y, rotated, forced};
}

// In the three-item roll case the widened items are 32 x 22 on a width of 52. The second goes
// above the first at y = 22, because that free rectangle starts at x = 0; only 8 then remain above
// it, so the third moves on to x = 32 and `used` is 32 + 30 = 62.
TEST(RectPack, PlacesItemsAsTheMaximalRectanglesRuleSays) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    std::vector<ItemSize> sizes;
    double sheet_len;  // on a sheet_w of 50 unless given
    RectPackOptions options;
    PackResult expected;
    // Stands last so that the cases can leave it out. The one case with -5 gives a free height of
    // -5 + 2 = -3, in which nothing fits, so each item is forced onto a sheet of its own.
    double sheet_w = 50;
  } cases[] = {
      {"two items touch the edges, gap apart",
       {{49, 50}, {49, 50}},
       100,
       {},
       {{at(0, 0, 0), at(0, 51, 0)}, 1, 100}},
      {"a third one opens a sheet",
       {{49, 50}, {49, 50}, {49, 50}},
       100,
       {},
       {{at(0, 0, 0), at(0, 51, 0), at(1, 0, 0)}, 2, 100}},
      {"roll: leftmost free rectangle first",
       {{30, 20}, {30, 20}, {30, 20}},
       0,
       {.rotate = false},
       {{at(0, 0, 0), at(0, 0, 22), at(0, 32, 0)}, 1, 62}},
      {"too big both ways: forced, sheet 0 keeps no room",
       {{120, 60}, {10, 10}},
       100,
       {},
       {{at(0, 0, 0, false, true), at(1, 0, 0)}, 2, 120}},
      {"only too long: forced, the strip above stays free",
       {{120, 20}, {30, 20}},
       100,
       {},
       {{at(0, 0, 0, false, true), at(0, 0, 22)}, 1, 120}},
      {"turned to fit", {{40, 70}}, 100, {}, {{at(0, 0, 0, true)}, 1, 70}},
      {"not allowed to turn: forced",
       {{40, 70}},
       100,
       {.rotate = false},
       {{at(0, 0, 0, false, true)}, 1, 40}},
      {"a square lies unturned", {{50, 50}}, 100, {}, {{at(0, 0, 0)}, 1, 50}},
      {"too long by less than the tolerance",
       {{100 + 5e-10, 10}},
       100,
       {},
       {{at(0, 0, 0)}, 1, 100 + 5e-10}},
      {"res in the order of the sizes",
       {{10, 10}, {40, 40}},
       100,
       {.gap = 0},
       {{at(0, 0, 40), at(0, 0, 0)}, 1, 40}},
      {"roll: a forced first item lies on sheet 0",
       {{10, 60}, {10, 10}},
       -1,
       {.rotate = false},
       {{at(0, 0, 0, false, true), at(0, 12, 0)}, 1, 22}},
      {"roll: a later forced item opens a section",
       {{30, 30}, {1, 60}},
       0,
       {.gap = 0, .rotate = false},
       {{at(0, 0, 0), at(1, 0, 0, false, true)}, 2, 30}},
      {"no room across: a sheet per item",
       {{1, 1}, {1, 1}},
       100,
       {},
       {{at(0, 0, 0, false, true), at(1, 0, 0, false, true)}, 2, 1},
       -5},
      {"no items", {}, 100, {.passes = inf}, {{}, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PackResult r = rect_pack(c.sizes, c.sheet_len, c.sheet_w, c.options);
    EXPECT_THAT(r.res, ElementsAreArray(c.expected.res));
    EXPECT_EQ(r.sheets, c.expected.sheets);
    // Exact comparison works here: the coordinates are sums of whole numbers, and in the tolerance
    // case `used` is 0 plus the item's own width.
    EXPECT_EQ(r.used, c.expected.used);
  }
}

// Four items on a 100 x 50 sheet without gap: the area order needs two sheets, the order
// (2, 0, 1, 3) one. With n = 4 a perturbed pass makes one exchange of two draws below 4; from
// a generator seeded with 1 the draws are 1, 0 (giving 0, 1, 2, 3) and then 2, 0.
const std::vector<ItemSize> FOUR{{90, 10}, {60, 30}, {20, 40}, {70, 10}};
// Turning is off so that the packing order alone decides how many sheets are needed.
const RectPackOptions FOUR_OPTIONS{.gap = 0.0, .rotate = false};

TEST(RectPack, PerturbedPassesKeepTheStrictlyBetterResult) {
  PackResult area = rect_pack(FOUR, 100, 50, FOUR_OPTIONS);
  // The area order is 1, 0, 2, 3. Once the 60 x 30 item lies at (0, 0) and the 90 x 10 item at (0,
  // 30), no free rectangle is both 20 wide and 40 high, so the 20 x 40 item opens a second sheet.
  EXPECT_EQ(area.sheets, 2);
  EXPECT_EQ(area, _rect_pack_once(FOUR, 100, 50, 0.0, false, std::nullopt));

  PackResult better = _rect_pack_once(FOUR, 100, 50, 0.0, false, Order{2, 0, 1, 3});
  ASSERT_EQ(better.sheets, 1);
  // Placed first, the 20 x 40 item leaves a strip 10 high above it for the 90 x 10 item. The 60 x
  // 30 item then goes to its right, and the 70 x 10 item fits between the two at y = 30.
  EXPECT_THAT(better.res, ElementsAre(at(0, 0, 40), at(0, 20, 0), at(0, 0, 0), at(0, 20, 30)));

  struct Case {
    double passes;
    const PackResult& expected;
  } cases[] = {
      {1, area}, {0, area}, {-3, area}, {2.9, area}, {3, better}, {50, better}, {5000, better},
  };
  for (const Case& c : cases) {
    RectPackOptions options = FOUR_OPTIONS;
    options.passes = c.passes;
    EXPECT_EQ(rect_pack(FOUR, 100, 50, options), c.expected) << c.passes;
  }
}

TEST(RectPack, ATieKeepsTheAreaOrderResult) {
  // Every pass of a single item, and every pass of two equal items, packs alike.
  for (const auto& sizes :
       {std::vector<ItemSize>{{40, 20}}, std::vector<ItemSize>{{30, 50}, {30, 50}}}) {
    PackResult first = _rect_pack_once(sizes, 100, 50, 2.0, true, std::nullopt);
    // Exchanging two equal items swaps their entries in `res` while `sheets` and `used` stay the
    // same, so this equality depends on a tie not replacing the first result.
    EXPECT_EQ(rect_pack(sizes, 100, 50, {.passes = 40}), first);
  }
}

TEST(RectPack, RefusesOrdersThatAreNoPermutationAndSizesThatAreNotFinite) {
  // The orders are too short, repeat an index, hold an index out of range, or are empty. The empty
  // one is still a given order, so it is refused and not replaced by the area order.
  for (const Order& order : {Order{0, 1, 2}, Order{0, 1, 1, 3}, Order{0, 1, 2, 4}, Order{}}) {
    EXPECT_THROW(_rect_pack_once(FOUR, 100, 50, 0, false, order), std::invalid_argument);
  }
  EXPECT_THROW(rect_pack({{std::nan(""), 10}}, 100, 50), std::invalid_argument);
  // The size is valid here, so the first pass succeeds and the error comes from converting
  // `passes`.
  EXPECT_THROW(rect_pack({{10, 10}}, 100, 50, {.passes = std::nan("")}), std::domain_error);
}

// Checked apart from the packer: items of one sheet lie within it and at least `gap` apart.
void expect_feasible(const std::vector<ItemSize>& sizes, const PackResult& r, double len,
                     double width, double gap) {
  // The bare item without its gap, with its sides already exchanged if it lies turned.
  struct Box {
    long long sheet;
    double x0, y0, x1, y1;
  };
  std::vector<Box> boxes;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const PackPlacement& p = r.res[i];
    // A forced item may run over the edges, so it is held neither to the sheet's bounds nor to the
    // distance from others.
    if (p.forced) continue;
    double w = p.rotated ? sizes[i].h : sizes[i].w;
    double h = p.rotated ? sizes[i].w : sizes[i].h;
    EXPECT_GE(p.x, 0.0);
    EXPECT_GE(p.y, 0.0);
    // The slack equals the packer's own fit tolerance; a tighter bound could reject a placement
    // the packer allows.
    EXPECT_LE(p.x + w, len + 1e-9) << i;
    EXPECT_LE(p.y + h, width + 1e-9) << i;
    boxes.push_back({p.sheet, p.x, p.y, p.x + w, p.y + h});
  }
  for (std::size_t a = 0; a < boxes.size(); ++a)
    for (std::size_t b = a + 1; b < boxes.size(); ++b) {
      const Box& p = boxes[a];
      const Box& q = boxes[b];
      if (p.sheet != q.sheet) continue;
      // Being `gap` apart along one axis is enough, so items may share the same range of x or y.
      bool apart = p.x1 + gap <= q.x0 + 1e-9 || q.x1 + gap <= p.x0 + 1e-9 ||
                   p.y1 + gap <= q.y0 + 1e-9 || q.y1 + gap <= p.y0 + 1e-9;
      EXPECT_TRUE(apart) << "items overlap on sheet " << p.sheet;
    }
}

TEST(RectPack, RandomItemsNeverOverlapAndStayOnTheirSheets) {
  // The fixed seed makes a failing trial repeatable.
  common::Random rng(5);
  for (int trial = 0; trial < 60; ++trial) {
    std::vector<ItemSize> sizes;
    const auto n = 5 + rng.randbelow(30);
    for (std::uint64_t i = 0; i < n; ++i)
      sizes.push_back({rng.uniform(5, 320), rng.uniform(5, 110)});
    // The three settings repeat every 12 trials. Turning is off when trial % 4 is 1, which is an
    // odd trial, so those trials run with gap 0.
    const bool roll = trial % 3 == 0;
    const bool rotate = trial % 4 != 1;
    const double gap = trial % 2 == 0 ? 2.0 : 0.0;
    const double len = roll ? 0.0 : 300.0;
    const RectPackOptions options{.gap = gap, .rotate = rotate, .passes = 3};
    PackResult r = rect_pack(sizes, len, 100, options);
    // A roll is passed to the packer as length 0, so its bound here has to be the 1e9 the packer
    // uses instead.
    expect_feasible(sizes, r, roll ? 1e9 : len, 100, gap);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      const double w = sizes[i].w;
      const double h = sizes[i].h;
      const bool upright = (roll || w <= len) && h <= 100;
      const bool turned = rotate && (roll || h <= len) && w <= 100;
      // Widths go up to 320 and heights up to 110, beyond the 300 x 100 sheet, so forced items can
      // occur. On a roll only the extent across it can rule out an orientation.
      EXPECT_EQ(r.res[i].forced, !upright && !turned) << i;
    }
    EXPECT_EQ(rect_pack(sizes, len, 100, options), r);
  }
}

TEST(RectPack, SplitCutsTheHitRectangleAndDropsContainedPieces) {
  using detail::FreeRect;
  // An item in the middle of a free rectangle leaves its four maximal sides; a free rectangle
  // it does not reach (touching counts as not reaching) stays as it was, in its place.
  detail::FreeList free{{0, 0, 100, 50}, {100, 0, 20, 50}};
  // ElementsAre also pins the order of the pieces, which matters because place takes the first
  // free rectangle on ties.
  EXPECT_THAT(detail::split(free, 40, 10, 20, 20),
              ElementsAre(FreeRect{0, 0, 40, 50}, FreeRect{60, 0, 40, 50}, FreeRect{0, 0, 100, 10},
                          FreeRect{0, 30, 100, 20}, FreeRect{100, 0, 20, 50}));
  // Two equal pieces contain each other and both go; slivers of 1e-6 go too.
  EXPECT_THAT(detail::split({{0, 0, 10, 10}, {0, 0, 10, 10}}, 0, 0, 10, 5), ElementsAre());
  // The item fills the full height and leaves a strip of 1e-6 on its right, while a piece must be
  // wider than that to stay.
  EXPECT_THAT(detail::split({{0, 0, 10, 10}}, 0, 0, 10 - 1e-6, 10), ElementsAre());
}

}  // namespace
}  // namespace kd_tools
