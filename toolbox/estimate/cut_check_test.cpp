#include "toolbox/estimate/cut_check.hpp"

#include <cmath>
#include <limits>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

struct Mark {
  double x;
  double y;
  std::string kind;
  friend bool operator==(const Mark&, const Mark&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Mark& m) {
    return os << "(" << m.x << ", " << m.y << ", " << m.kind << ")";
  }
};

std::vector<Mark> marks_of(const ToolReport& r) {
  std::vector<Mark> out;
  for (const ReportValue& m : r.list("marks")) {
    const ReportValue::List& t = m.as_list();
    out.push_back({t.at(0).as_real(), t.at(1).as_real(), t.at(2).as_text()});
  }
  return out;
}

// The six counters in their order: open, almost_closed, self_cross, cross, duplicate, tiny.
std::vector<long long> counts_of(const ToolReport& r) {
  std::vector<long long> out;
  for (const auto& [kind, n] : r.record("counts"))
    out.push_back(n.as_integer());
  return out;
}

PointContour closed(geo::Coords pts) {
  return {std::move(pts), true};
}
PointContour open(geo::Coords pts) {
  return {std::move(pts), false};
}
PointContour square(double x, double y, double size) {
  return closed({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

TEST(CutCheck, NothingToCheck) {
  ToolReport r = cut_check({});
  EXPECT_EQ(r.keys(), (std::vector<std::string>{"counts", "marks", "objects", "contours"}));
  EXPECT_EQ(r.record("counts").keys(),
            (std::vector<std::string>{"open", "almost_closed", "self_cross", "cross", "duplicate",
                                      "tiny"}));
  EXPECT_THAT(counts_of(r), ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_THAT(marks_of(r), IsEmpty());
  EXPECT_EQ(r.integer("objects"), 0);
  EXPECT_EQ(r.integer("contours"), 0);

  // An object without contours, and one whose only contour has one point (extent 0: tiny).
  r = cut_check({{}, {open({{3, 4}})}});
  EXPECT_THAT(counts_of(r), ElementsAre(0, 0, 0, 0, 0, 1));
  EXPECT_THAT(marks_of(r), ElementsAre(Mark{3, 4, "tiny"}));
  EXPECT_EQ(r.integer("objects"), 2);
  EXPECT_EQ(r.integer("contours"), 0);
}

TEST(CutCheck, OpenEnds) {
  struct Case {
    const char* name;
    PointContour contour;
    CutCheckOptions options;
    std::vector<Mark> marks;
    long long cut_lines;
  } cases[] = {
      {"short segment",
       open({{0, 0}, {0.4, 0}}),
       {.min_size = 0},
       {{0, 0, "almost_closed"}, {0.4, 0, "almost_closed"}},
       1},
      {"gap of close_tol",
       open({{0, 0}, {10, 0}, {10, 10}, {0, 0.5}}),
       {},
       {{0, 0, "almost_closed"}, {0, 0.5, "almost_closed"}},
       1},
      {"long segment", open({{0, 0}, {10, 0}}), {}, {{0, 0, "open"}, {10, 0, "open"}}, 1},
      {"negative close_tol",
       open({{0, 0}, {0.4, 0}}),
       {.close_tol = -1, .min_size = 0},
       {{0, 0, "open"}, {0.4, 0, "open"}},
       1},
      // Ends within 1e-6: closed whatever the flag says, no end marks.
      {"closed by its ends", open({{0, 0}, {10, 0}, {10, 10}, {0, 1e-7}}), {}, {}, 1},
      {"closed two points", closed({{0, 0}, {10, 0}}), {}, {}, 1},
      {"closed one spot", closed({{5, 5}, {5, 5}}), {.min_size = 0}, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ToolReport r = cut_check({{c.contour}}, c.options);
    EXPECT_THAT(marks_of(r), ::testing::ElementsAreArray(c.marks));
    EXPECT_EQ(r.integer("contours"), c.cut_lines);
  }
}

TEST(CutCheck, SelfCrossingRings) {
  // A figure eight crosses itself at (5, 5).
  ToolReport eight = cut_check({{closed({{0, 0}, {10, 10}, {10, 0}, {0, 10}})}});
  EXPECT_THAT(counts_of(eight), ElementsAre(0, 0, 1, 0, 0, 0));
  EXPECT_THAT(marks_of(eight), ElementsAre(Mark{5, 5, "self_cross"}));
  EXPECT_EQ(eight.integer("contours"), 1);

  // Off the grid the place is read to the precision GEOS prints it with, exponents included.
  struct Case {
    geo::Coords ring;
    Coord at;
  } cases[] = {
      {{{0, 0}, {1, 2}, {1, 0}, {0, 1}}, {1.0 / 3, 2.0 / 3}},
      {{{-1, -1}, {1 + 2e-5, 1}, {1 + 2e-5, -1}, {-1, 1}}, {1e-5, 0}},  // "[1e-05 0]"
      {{{-1e6, 0}, {-1e6 + 1, 2}, {-1e6 + 1, 0}, {-1e6, 1}}, {-1e6 + 1.0 / 3, 2.0 / 3}},
  };
  for (const Case& c : cases) {
    std::vector<Mark> m = marks_of(cut_check({{closed(c.ring)}}, {.min_size = 0}));
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].kind, "self_cross");
    EXPECT_NEAR(m[0].x, c.at.x, 1e-14 * std::max(1.0, std::abs(c.at.x)));
    EXPECT_NEAR(m[0].y, c.at.y, 1e-14 * std::max(1.0, std::abs(c.at.y)));
  }

  // A ring invalid for another reason (too few distinct points) is not reported.
  ToolReport flat = cut_check({{closed({{0, 0}, {10, 0}, {10, 0}})}});
  EXPECT_THAT(counts_of(flat), ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(flat.integer("contours"), 1);

  // A stroke out and back whose last point repeats the first: no ring to test, but a cut line.
  ToolReport stroke = cut_check({{open({{0, 0}, {10, 0}, {0, 0}})}});
  EXPECT_THAT(counts_of(stroke), ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(stroke.integer("contours"), 1);
}

TEST(CutCheck, RepeatedClosingPointsAreDropped) {
  // Repeats of the first point (and a point within 0.001 of it) are dropped before the ring
  // test; otherwise the closing edge would look like it crosses back over the ring.
  ToolReport r =
      cut_check({{closed({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}, {0.0005, 0}, {0, 0}})}});
  EXPECT_THAT(counts_of(r), ElementsAre(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(r.integer("contours"), 1);
}

TEST(CutCheck, Duplicates) {
  DrawingObject letter{square(0, 0, 10), square(3, 3, 4)};
  // Two equal objects: the second is the duplicate, and the two do not also count as
  // crossing. Its mark is the centroid of its contours as open lines: without their closing
  // edges on the left, the six edges of 10 and 4 mm balance at (268 / 42, 5).
  ToolReport two = cut_check({letter, letter});
  EXPECT_THAT(counts_of(two), ElementsAre(0, 0, 0, 0, 1, 0));
  std::vector<Mark> m = marks_of(two);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].kind, "duplicate");
  EXPECT_NEAR(m[0].x, 268.0 / 42.0, 1e-12);
  EXPECT_NEAR(m[0].y, 5.0, 1e-12);
  EXPECT_EQ(two.integer("contours"), 4);

  // Three copies: the first finds both others; a copy drawn the other way round still counts.
  DrawingObject reversed{closed({{0, 10}, {10, 10}, {10, 0}, {0, 0}}),
                         closed({{3, 7}, {7, 7}, {7, 3}, {3, 3}})};
  ToolReport three = cut_check({letter, reversed, letter});
  EXPECT_THAT(counts_of(three), ElementsAre(0, 0, 0, 0, 2, 0));

  // Within dup_tol: a duplicate; bounds apart by more than dup_tol: not, and then they cross.
  DrawingObject near{square(0.04, 0, 10), square(3.04, 3, 4)};
  EXPECT_THAT(counts_of(cut_check({letter, near})), ElementsAre(0, 0, 0, 0, 1, 0));
  DrawingObject apart{square(0.06, 0, 10), square(3, 3, 4)};
  EXPECT_THAT(counts_of(cut_check({letter, apart})), ElementsAre(0, 0, 0, 2, 0, 0));
  EXPECT_THAT(counts_of(cut_check({letter, letter}, {.dup_tol = -1})),
              ElementsAre(0, 0, 0, 2, 0, 0));

  // A duplicate's contours cross nothing, also an object after it: the open line crosses the
  // first square only.
  EXPECT_THAT(counts_of(cut_check({{square(-5, 5, 10)}, {square(-5, 5, 10)},
                                   {open({{0, 0}, {0, 10}})}})),
              ElementsAre(1, 0, 0, 1, 1, 0));

  // Two equal contours in one object cross each other: duplicates are whole objects.
  ToolReport inside = cut_check({{square(0, 0, 10), square(0, 0, 10)}});
  EXPECT_THAT(counts_of(inside), ElementsAre(0, 0, 0, 1, 0, 0));
}

TEST(CutCheck, CrossingsAndTouches) {
  // Two squares that touch at one corner, each pair counted once at a point they share.
  ToolReport corner = cut_check({{square(0, 0, 10)}, {square(10, 10, 10)}});
  EXPECT_THAT(counts_of(corner), ElementsAre(0, 0, 0, 1, 0, 0));
  EXPECT_THAT(marks_of(corner), ElementsAre(Mark{10, 10, "cross"}));

  // A hole touching its outer contour, within one object.
  ToolReport hole = cut_check({{square(0, 0, 10), closed({{0, 5}, {5, 3}, {5, 7}})}});
  EXPECT_THAT(marks_of(hole), ElementsAre(Mark{0, 5, "cross"}));

  // Overlapping squares share two points: still one crossing, marked on one of them.
  ToolReport overlap = cut_check({{square(0, 0, 10)}, {square(5, 5, 10)}});
  EXPECT_THAT(counts_of(overlap), ElementsAre(0, 0, 0, 1, 0, 0));
  std::vector<Mark> m = marks_of(overlap);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_TRUE((m[0] == Mark{10, 5, "cross"}) || (m[0] == Mark{5, 10, "cross"})) << m[0];

  // Apart, nothing.
  EXPECT_THAT(counts_of(cut_check({{square(0, 0, 10)}, {square(20, 0, 10)}})),
              ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST(CutCheck, TinyObjectsAreStillChecked) {
  ToolReport r = cut_check({{open({{0, 0}, {0.4, 0.2}})}});
  EXPECT_THAT(marks_of(r), ElementsAre(Mark{0.2, 0.1, "tiny"}, Mark{0, 0, "almost_closed"},
                                       Mark{0.4, 0.2, "almost_closed"}));
  EXPECT_THAT(counts_of(cut_check({{open({{0, 0}, {0.4, 0.2}})}}, {.min_size = 0})),
              ElementsAre(0, 1, 0, 0, 0, 0));
  // Exactly min_size across is not tiny.
  EXPECT_THAT(counts_of(cut_check({{square(0, 0, 1)}})), ElementsAre(0, 0, 0, 0, 0, 0));
}

TEST(CutCheck, MarksComeByObjectThenDuplicatesThenCrossings) {
  ToolReport r = cut_check({
      {open({{0, 0}, {0, 10}})},  // open, and crosses the square below once
      {square(-5, 5, 10)},
      {square(-5, 5, 10)},
      {square(20, 20, 0.5)},
  });
  std::vector<Mark> m = marks_of(r);
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[3].kind, "duplicate");  // the centroid of the open square (5/3, 10)
  m[3].x = std::round(m[3].x * 3);
  EXPECT_THAT(m, ElementsAre(Mark{0, 0, "open"}, Mark{0, 10, "open"}, Mark{20.25, 20.25, "tiny"},
                             Mark{5, 10, "duplicate"}, Mark{0, 5, "cross"}));
  EXPECT_THAT(counts_of(r), ElementsAre(1, 0, 0, 1, 1, 1));
}

TEST(CutCheck, RefusesCoordinatesThatAreNotNumbers) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_THROW_MSG(cut_check({{square(0, 0, 10)}, {open({{nan, 0}})}}), std::invalid_argument,
                   "cut_check: object 1 has a coordinate that is not a finite number");
  EXPECT_THROW(cut_check({{open({{0, 0}, {INFINITY, 0}})}}), std::invalid_argument);
}

}  // namespace
}  // namespace kd_tools
