/*
 * Checks the part list reader through table cases and the row layout through exact coordinates.
 * Each table case gives parse_part_list one line and expects either one row or the line number in
 * `bad`; a further test reads several lines at once to pin the numbering. The layout tests compare
 * corner points first and whole placements later, then probe the cap on copies. The PrintTo
 * overloads make a failed match readable.
 */
#include "toolbox/layout/part_list.hpp"

#include <optional>

#include "common/test_support.hpp"

namespace kd_tools {

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PartListRow, outside the unnamed one below.
void PrintTo(const PartListRow& r, std::ostream* os) {
  *os << "(" << r.w << ", " << r.h << ", " << r.cnt << ", '" << r.cap << "')";
}

void PrintTo(const PartListPlacement& p, std::ostream* os) {
  *os << "(" << p.x << ", " << p.y << ", " << p.w << ", " << p.h << ", '" << p.cap << "')";
}

namespace {

using ::testing::ElementsAre;

// Where the extra numbers stand decides what the name is. "100 50 3 4 Door" stops reading at 3, so
// the name is "4 Door", while "100x50x3x4" is one token whose fourth number is dropped. As a
// circle, "50x50 2" gives diameter 50 and count 50, which leaves "2" as the name.
TEST(ParsePartList, ReadsOneLineAtATime) {
  struct Case {
    const char* line;
    std::optional<PartListRow> row;  // absent: the line is bad
    const char* shape = "rect";
  } cases[] = {
      {"100x50 3 Door", PartListRow{100, 50, 3, "Door"}},
      {"100 50 Door", PartListRow{100, 50, 1, "Door"}},
      {"100*50*2;Sign A", PartListRow{100, 50, 2, "Sign A"}},
      {"100 ; 50;;2 ;  Sign   A ", PartListRow{100, 50, 2, "Sign A"}},
      {"12,5 × 30 Label", PartListRow{12.5, 30, 1, "Label"}},
      {"100 50 3 4 Door", PartListRow{100, 50, 3, "4 Door"}},
      {"100x50x3x4 Door", PartListRow{100, 50, 3, "Door"}},
      {"100X50 2.9 Door", PartListRow{100, 50, 2, "Door"}},
      {"100 50 0 Door", PartListRow{100, 50, 1, "Door"}},
      {"100 50 -3 Door", PartListRow{100, 50, 1, "Door"}},
      {"100 50 XX", PartListRow{100, 50, 1, ""}},
      {".5 +2 1e3 x", PartListRow{0.5, 2, 1000, "x"}},
      {"\u00a0100\u2003x\u300050\u2028", PartListRow{100, 50, 1, ""}},  // white space of all kinds
      {"100 50 1000000", PartListRow{100, 50, 1000000, ""}},
      {"100 50 1000000.9", PartListRow{100, 50, 1000000, ""}},
      {"100 0 2 Strip", std::nullopt},
      {"-100 50", std::nullopt},
      {"Door 100 50", std::nullopt},
      {"1.000,5 2", std::nullopt},
      {"100", std::nullopt},
      {"100x", std::nullopt},
      {"nan 50", std::nullopt},  // words for numbers that are not finite are names
      {"inf 50", std::nullopt},
      {"100 1e400", std::nullopt},       // overflows: not finite either
      {"100 50 1e30", std::nullopt},     // a count above the cap
      {"100 50 1000001", std::nullopt},  // the first count above it
      {"80 5 Disc", PartListRow{80, 80, 5, "Disc"}, "circle"},
      {"80", PartListRow{80, 80, 1, ""}, "circle"},
      {"50x50 2", PartListRow{50, 50, 50, "2"}, "circle"},
      {"0 5", std::nullopt, "circle"},
      {"80 5 Disc", PartListRow{80, 5, 1, "Disc"}, "Circle"},  // other shapes are rectangles
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    PartList got = parse_part_list(c.line, {.shape = c.shape});
    if (c.row) {
      EXPECT_THAT(got.rows, ElementsAre(*c.row));
      EXPECT_TRUE(got.bad.empty());
    } else {
      EXPECT_TRUE(got.rows.empty());
      EXPECT_THAT(got.bad, ElementsAre(1));
    }
  }
}

TEST(ParsePartList, NumbersEveryLineAndSkipsBlankAndCommentLines) {
  PartList got = parse_part_list("# parts\n\n100 50\nabc");
  EXPECT_THAT(got.rows, ElementsAre(PartListRow{100, 50, 1, ""}));
  EXPECT_THAT(got.bad, ElementsAre(4));

  // Every kind of break starts a line; CR LF is one break, a final break opens none.
  got = parse_part_list(
      "x\r\n1 1\rx\vx\f \t# note\x1cx\x1d"
      "x\x1ex\u0085x\u2029\u20281 2 #3\n");
  EXPECT_THAT(got.rows, ElementsAre(PartListRow{1, 1, 1, ""}, PartListRow{1, 2, 1, "#3"}));
  EXPECT_THAT(got.bad, ElementsAre(1, 3, 4, 6, 7, 8, 9));

  EXPECT_EQ(parse_part_list(""), PartList{});
}

TEST(LayoutPartList, FillsRowsLeftToRightAndStacksThemUp) {
  auto xy = [](const std::vector<PartListPlacement>& out) {
    std::vector<std::pair<double, double>> pts;
    for (const PartListPlacement& p : out)
      pts.emplace_back(p.x, p.y);
    return pts;
  };
  using P = std::pair<double, double>;
  // The second copy spans 410 to 810. A third would end at 820 + 400 = 1220, so it opens a row at
  // y = 100 + 10.
  EXPECT_THAT(xy(layout_part_list({{400, 100, 3, "A"}})),
              ElementsAre(P{0, 0}, P{410, 0}, P{0, 110}));
  // 505 + 495 = 1000 fits; within 1e-6 still fits, beyond it does not.
  EXPECT_THAT(xy(layout_part_list({{495, 10, 3, ""}})), ElementsAre(P{0, 0}, P{505, 0}, P{0, 20}));
  EXPECT_THAT(xy(layout_part_list({{495, 10, 2, ""}}, {.row_width = 1000 - 5e-7})),
              ElementsAre(P{0, 0}, P{505, 0}));
  EXPECT_THAT(xy(layout_part_list({{495, 10, 2, ""}}, {.row_width = 1000 - 2e-6})),
              ElementsAre(P{0, 0}, P{0, 20}));
  // A copy wider than the row stands alone; the next row starts above the highest copy.
  EXPECT_THAT(xy(layout_part_list({{1200, 50, 1, ""}, {100, 80, 2, ""}, {100, 10, 1, ""}},
                                  {.row_width = 1000})),
              ElementsAre(P{0, 0}, P{0, 60}, P{110, 60}, P{220, 60}));
  // The first row holds heights 50 and 80, so the next one starts at 80 + 10 = 90, although its
  // first copy is not the higher.
  EXPECT_THAT(xy(layout_part_list({{600, 50, 1, ""}, {100, 80, 1, ""}, {500, 10, 1, ""}})),
              ElementsAre(P{0, 0}, P{610, 0}, P{0, 90}));

  std::vector<PartListPlacement> out = layout_part_list(
      {{10, 20, 0, "none"}, {10, 20, -1, "none"}, {30, 40, 2, "Sign"}}, {.origin = {20, 30}});
  // The rows with counts 0 and -1 use up no room, not even a gap: the first sign stands on the
  // origin, the second at 20 + 30 + 10 = 60.
  EXPECT_THAT(out, ElementsAre(PartListPlacement{20, 30, 30, 40, "Sign"},
                               PartListPlacement{60, 30, 30, 40, "Sign"}));
  EXPECT_TRUE(layout_part_list({}).empty());
}

TEST(LayoutPartList, RefusesMoreCopiesThanTheCapBeforePlacingAny) {
  EXPECT_EQ(layout_part_list({{1, 1, 600000, ""}, {1, 1, 400000, ""}}).size(), 1000000u);
  // Neither row exceeds the cap alone; the sum of 1000001 does.
  EXPECT_THROW(layout_part_list({{1, 1, 600000, ""}, {1, 1, 400001, ""}}), std::invalid_argument);
  // Two such counts do not fit into a long long when added, so the cap must hold without relying
  // on their plain sum.
  const long long huge = std::numeric_limits<long long>::max();
  EXPECT_THROW(layout_part_list({{1, 1, huge, ""}, {1, 1, huge, ""}}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
