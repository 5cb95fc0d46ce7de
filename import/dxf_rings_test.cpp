#include "import/dxf_rings.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "dxf/testing.hpp"

namespace twk_dxf {
namespace {

using dxf::testing::drawing;
using dxf::testing::Tags;
namespace t = dxf::testing;

// A drawing written to a file of its own for the length of a test.
class DrawingFile {
 public:
  explicit DrawingFile(const std::string& content) {
    static int counter = 0;
    path_ =
        (std::filesystem::temp_directory_path() /
         ("twk_dxf_test_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + ".dxf"))
            .string();
    std::ofstream(path_, std::ios::binary) << content;
  }
  ~DrawingFile() { std::filesystem::remove(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

std::string insunits(int code) {
  return Tags()(9, "$INSUNITS")(70, code);
}

std::vector<std::string> pair_text(const std::vector<FlatPair>& pairs) {
  std::vector<std::string> out;
  for (const FlatPair& p : pairs)
    out.push_back(p.entity.type() + "@" + p.layer);
  return out;
}

std::vector<FlatPair> flat_of(const std::string& text, const std::set<std::string>& skip = {}) {
  return _flat(dxf::read_text(text).modelspace(), skip);
}

double width(const Ring& r) {
  auto [lo, hi] =
      std::minmax_element(r.begin(), r.end(), [](Point a, Point b) { return a.x < b.x; });
  return hi->x - lo->x;
}

// ---- _read_doc

// An R12 drawing as some programs write it: LWPOLYLINE entities and no $ACADVER.
std::string r12_with_lwpolyline(std::string_view layer = "CUT", std::string_view eol = "\n") {
  std::string text = drawing(t::square(0, 0, 10, layer), {}, insunits(4));
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += eol;
    else
      out += c;
  }
  return out;
}

TEST(ReadDoc, RereadsR12TextHoldingLwpolylinesAsR2000) {
  DrawingFile f(
      r12_with_lwpolyline("Gr\xFC"
                          "n",
                          "\r\n"));
  dxf::Document doc = _read_doc(f.path());
  EXPECT_EQ(doc.release(), "AC1015");
  // $ACADVER went in right at the start of the header.
  EXPECT_EQ(doc.header_names(), (std::vector<std::string>{"$ACADVER", "$INSUNITS"}));
  std::vector<dxf::Entity> ms = doc.modelspace();
  ASSERT_EQ(ms.size(), 1u);
  EXPECT_EQ(ms[0].type(), "LWPOLYLINE");
  EXPECT_EQ(ms[0].layer(), "Gr\xEF\xBF\xBDn");
}

TEST(ReadDoc, KeepsTheFirstDocumentWhenTheRepairDoesNotApply) {
  struct Case {
    const char* name;
    std::string text;
  };
  std::vector<Case> cases = {
      {"no LWPOLYLINE", drawing(t::circle(0, 0, 1), {}, insunits(4))},
      {"$ACADVER in a text",
       drawing(t::square(0, 0, 10) + Tags()(0, "TEXT")(1, "$ACADVER").str(), {}, insunits(4))},
      {"no HEADER section", drawing(t::square(0, 0, 10))},
      {"CR line ends", r12_with_lwpolyline("0", "\r")},
  };
  for (const Case& c : cases) {
    DrawingFile f(c.text);
    dxf::Document doc = _read_doc(f.path());
    EXPECT_EQ(doc.release(), "AC1009") << c.name;
    EXPECT_FALSE(doc.modelspace().empty()) << c.name;
  }
}

TEST(ReadDoc, FallsBackToTheRecoveringRead) {
  // No EOF: the strict read refuses, the recovering read keeps the circle.
  std::string cut = drawing(t::circle(0, 0, 1), {}, Tags()(9, "$ACADVER")(1, "AC1015"));
  cut.resize(cut.size() - std::string("0\nEOF\n").size());
  DrawingFile f(cut);
  EXPECT_EQ(_read_doc(f.path()).modelspace().size(), 1u);

  DrawingFile junk("this is not a drawing\n");
  EXPECT_THROW(_read_doc(junk.path()), dxf::Error);
  EXPECT_THROW(_read_doc("/nonexistent/part.dxf"), dxf::Error);

  // The repaired text goes through the strict read, whose error reaches the caller.
  std::string r12 = r12_with_lwpolyline();
  r12.resize(r12.size() - std::string("0\nEOF\n").size());
  DrawingFile damaged(r12);
  EXPECT_THROW(_read_doc(damaged.path()), dxf::Error);
}

// ---- _flat

TEST(Flat, ReferencesPassTheirLayerToContentOnLayerZero) {
  std::string blocks = t::block("B", t::line(0, 0, 1, 0, "0") + t::line(0, 0, 1, 0, "HOLES") +
                                         t::line(0, 0, 1, 0, "00") + t::line(0, 0, 1, 0, " 0")) +
                       t::block("WRAP", t::insert("B", 0, 0, "0"));
  std::string ents = t::insert("B", 0, 0, "CUT") + t::insert("WRAP", 0, 0, "CUT") +
                     t::line(0, 0, 1, 0, "0") + Tags()(0, "LINE").point(10, 0.0, 0.0).str();
  EXPECT_EQ(pair_text(flat_of(drawing(ents, blocks))),
            (std::vector<std::string>{"LINE@CUT", "LINE@HOLES", "LINE@00", "LINE@ 0",  //
                                      "LINE@CUT", "LINE@HOLES", "LINE@00", "LINE@ 0",  //
                                      "LINE@0", "LINE@0"}));
}

TEST(Flat, SkippedLayersDropWholeReferences) {
  std::string blocks = t::block("B", t::line(0, 0, 1, 0, "OTHER"));
  std::string ents = t::line(0, 0, 1, 0, "Cut") + t::insert("B", 0, 0, "CUT") +
                     t::insert("B", 0, 0, "KEEP") + t::line(0, 0, 1, 0, "other");
  EXPECT_EQ(pair_text(flat_of(drawing(ents, blocks), {"cut"})),
            (std::vector<std::string>{"LINE@OTHER", "LINE@other"}));
  EXPECT_EQ(pair_text(flat_of(drawing(ents, blocks), {"cut", "other"})),
            std::vector<std::string>{});
}

TEST(Flat, ArraysGiveTheBlockContentOncePerCell) {
  std::string blocks = t::block("B", t::circle(0, 0, 1));
  std::vector<FlatPair> pairs =
      flat_of(drawing(t::insert("B", 0, 0, "0", Tags()(70, 2)(71, 3)(44, 10.0)(45, 20.0)), blocks));
  ASSERT_EQ(pairs.size(), 6u);
  std::set<std::pair<double, double>> centres;
  for (const FlatPair& p : pairs) {
    EXPECT_EQ(p.entity.nesting(), 2);  // split, then expanded
    dxf::Vec3 c = p.entity.transform().point(p.entity.point(10));
    centres.insert({c.x, c.y});
  }
  EXPECT_EQ(centres, (std::set<std::pair<double, double>>{
                         {0, 0}, {10, 0}, {0, 20}, {10, 20}, {0, 40}, {10, 40}}));
}

TEST(Flat, SelfReferenceEndsAtDepthTwenty) {
  std::vector<FlatPair> pairs =
      flat_of(drawing(t::insert("SELF", 0, 0, "CUT"),
                      t::block("SELF", t::line(0, 0, 1, 0) + t::insert("SELF", 1, 0))));
  ASSERT_EQ(pairs.size(), 21u);  // one line per expansion, then the innermost reference
  EXPECT_EQ(pairs.back().entity.type(), "INSERT");
  EXPECT_EQ(pairs.back().entity.nesting(), 20);
  EXPECT_EQ(pairs.back().layer, "CUT");
  dxf::Vec3 last_line = pairs[19].entity.transform().point(pairs[19].entity.point(10));
  EXPECT_DOUBLE_EQ(last_line.x, 19.0);
}

TEST(Flat, ReferencesThatCannotExpandAreLeftOutQuietly) {
  std::string ents = t::circle(0, 0, 1) + t::insert("MISSING", 0, 0) +
                     Tags()(0, "MLINE")(8, "0")(72, 0)(73, 0).str() + t::line(0, 0, 1, 1);
  EXPECT_EQ(pair_text(flat_of(drawing(ents))), (std::vector<std::string>{"CIRCLE@0", "LINE@0"}));
}

// ---- _rings_from_dxf

TEST(Rings, AppliesTheUnitFactor) {
  struct Case {
    std::string header;
    double k;
  };
  const Case cases[] = {
      {insunits(1), 25.4},
      {insunits(3), 1.0},
      {insunits(4), 1.0},
      {insunits(6), 1000.0},
      {insunits(0), 1.0},
      {"", 1.0},
      // As text: read when it is a whole number, counted as absent when it is not.
      {Tags()(9, "$INSUNITS")(1, " 6 "), 1000.0},
      {Tags()(9, "$INSUNITS")(1, "mm"), 1.0},
      {Tags()(9, "$INSUNITS")(1, "99999999999999999999"), 1.0},
      // A damaged number drops the variable (a damaged R12 text would fail its repair).
      {Tags()(9, "$ACADVER")(1, "AC1015")(9, "$INSUNITS")(70, "mm"), 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    DrawingFile f(drawing(t::square(0, 0, 10), {}, c.header));
    DxfRings r = _rings_from_dxf(f.path(), {});
    EXPECT_EQ(r.k, c.k);
    ASSERT_EQ(r.closed.size(), 1u);
    EXPECT_EQ(r.closed[0].size(), 5u);
    EXPECT_DOUBLE_EQ(width(r.closed[0]), 10 * c.k);
  }
}

TEST(Rings, FlattensWithTheBoundInMillimetres) {
  // Microinches: a circle of a million units is 25.4 mm across.
  DrawingFile f(drawing(t::circle(0, 0, 1e6), {}, insunits(8)));
  DxfRings r = _rings_from_dxf(f.path(), {});
  ASSERT_EQ(r.closed.size(), 1u);
  const Ring& ring = r.closed[0];
  double radius = 1e6 * 2.54e-05, worst = 0;
  for (std::size_t i = 0; i + 1 < ring.size(); ++i) {
    Point mid{(ring[i].x + ring[i + 1].x) / 2, (ring[i].y + ring[i + 1].y) / 2};
    worst = std::max(worst, radius - std::hypot(mid.x, mid.y));
  }
  EXPECT_LE(worst, FLAT_TOL + 1e-12);
  EXPECT_GT(worst, FLAT_TOL / 2);  // not flattened far finer than asked
}

TEST(Rings, SortsPiecesAndCountsWhatItLeavesOut) {
  std::string polyface = Tags()(0, "POLYLINE")(8, "0")(66, 1)(70, 64)(71, 3)(72, 1).raw(
      Tags()(0, "VERTEX")(8, "0").point(10, 0.0, 0.0)(70, 192))(0, "SEQEND");
  std::string ents = t::circle(0, 0, 5) + t::arc(0, 0, 5, 0, 90) +
                     Tags()(0, "TEXT")(8, "Sheet")(1, "x").str() + t::square(0, 0, 100, "SHEET") +
                     t::square(0, 0, 10, "Sheets") + Tags()(0, "TEXT")(8, "0")(1, "y").str() +
                     polyface + Tags()(0, "3DSOLID")(8, "0").str() + t::line(0, 0, 0.04, 0) +
                     t::line(0, 0, 0.06, 0) + t::square(0, 0, 10, "Hidden");
  DrawingFile f(drawing(ents));
  DxfRings r = _rings_from_dxf(f.path(), {"HIDDEN"});
  EXPECT_EQ(r.closed.size(), 2u);  // the circle and the square on "Sheets"
  ASSERT_EQ(r.open_.size(), 2u);   // the arc and the 0.06 line
  EXPECT_EQ(r.open_[1], (Ring{{0, 0}, {0.06, 0}}));
  EXPECT_EQ(r.skipped, (common::OrderedMap<std::string, int>{
                           {"sheet outline", 2}, {"TEXT", 1}, {"POLYLINE", 1}, {"3DSOLID", 1}}));
}

TEST(Rings, CountsReferencesNestedTooDeepAsInserts) {
  DrawingFile f(drawing(t::insert("SELF", 0, 0),
                        t::block("SELF", t::circle(0, 0, 1) + t::insert("SELF", 10, 0))));
  DxfRings r = _rings_from_dxf(f.path(), {});
  EXPECT_EQ(r.closed.size(), 20u);
  EXPECT_EQ(r.skipped, (common::OrderedMap<std::string, int>{{"INSERT", 1}}));
}

TEST(Rings, RefusesDrawingsTooComplexToExpand) {
  std::string self;
  for (int i = 0; i < 10; ++i)
    self += t::insert("SELF", i, 0);
  DrawingFile f(drawing(t::insert("SELF", 0, 0), t::block("SELF", t::line(0, 0, 1, 0) + self)));
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(_rings_from_dxf(f.path(), {}), dxf::TooComplexError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// ---- _chain

Ring reversed(Ring r) {
  std::reverse(r.begin(), r.end());
  return r;
}

TEST(Chain, FourSidesInAnyOrderAndDirectionCloseIntoOneRing) {
  const Ring a{{0, 0}, {10, 0}}, b{{10, 0}, {10, 5}}, c{{10, 5}, {0, 5}}, d{{0, 5}, {0, 0}};
  std::vector<std::vector<Ring>> orders = {
      {a, b, c, d},
      {d, c, b, a},
      {c, a, d, b},
      {reversed(a), b, reversed(c), d},
      {b, reversed(d), a, reversed(c)},
  };
  for (const auto& order : orders) {
    Chained got = _chain(order);
    ASSERT_EQ(got.closed.size(), 1u);
    EXPECT_TRUE(got.still_open.empty());
    const Ring& ring = got.closed[0];
    EXPECT_EQ(ring.size(), 5u);
    EXPECT_EQ(ring.front(), ring.back());
    std::set<std::pair<double, double>> corners;
    for (Point p : ring)
      corners.insert({p.x, p.y});
    EXPECT_EQ(corners.size(), 4u);
  }
}

TEST(Chain, FollowsTheTestOrderOfTheJoiningRule) {
  // The chain starts as the last path; each case gives the ring it must become.
  const Ring last{{0, 0}, {10, 0}};
  struct Case {
    const char* name;
    Ring other;
    Ring want;
  };
  std::vector<Case> cases = {
      {"end to start", {{10, 0}, {5, 8}, {0, 0}}, {{0, 0}, {10, 0}, {5, 8}, {0, 0}}},
      {"end to end", {{0, 0}, {5, 8}, {10, 0}}, {{0, 0}, {10, 0}, {5, 8}, {0, 0}}},
  };
  for (const Case& c : cases) {
    Chained got = _chain({c.other, last});
    ASSERT_EQ(got.closed.size(), 1u) << c.name;
    EXPECT_EQ(got.closed[0], c.want) << c.name;
  }
  // Only the chain's start touches: the path goes in front of it.
  Chained front = _chain({{{-5, 5}, {0, 0}}, last});
  EXPECT_EQ(front.still_open, (std::vector<Ring>{{{-5, 5}, {0, 0}, {10, 0}}}));
  Chained front_rev = _chain({{{0, 0}, {-5, 5}}, last});
  EXPECT_EQ(front_rev.still_open, (std::vector<Ring>{{{-5, 5}, {0, 0}, {10, 0}}}));
}

TEST(Chain, JoinsEndsWithinTheToleranceOnly) {
  for (auto [gap, joined] : {std::pair{0.049, true}, std::pair{0.051, false}}) {
    Chained got = _chain({{{0, 0}, {10, 0}}, {{10 + gap, 0}, {20, 0}}});
    EXPECT_EQ(got.still_open.size(), joined ? 1u : 2u) << gap;
    if (joined) {
      // The chain keeps its own end point; the joined path gives up the one that met it.
      EXPECT_EQ(got.still_open[0], (Ring{{0, 0}, {10 + gap, 0}, {20, 0}}));
    }
  }
}

TEST(Chain, TakesTheEarlierPathNotTheNearerOne) {
  const Ring far{{10.04, 0}, {10.04, 7}};
  const Ring close{{10, 0}, {10, -7}};
  Chained got = _chain({far, close, {{0, 0}, {10, 0}}});
  ASSERT_EQ(got.still_open.size(), 2u);
  EXPECT_EQ(got.still_open[0], (Ring{{0, 0}, {10, 0}, {10.04, 7}}));
  EXPECT_EQ(got.still_open[1], close);
}

TEST(Chain, NeedsFourPointsToCloseAndLeavesItsInputAlone) {
  const std::vector<Ring> forth_and_back = {{{0, 0}, {10, 0}}, {{10, 0}, {0, 0}}};
  Chained got = _chain(forth_and_back);
  EXPECT_TRUE(got.closed.empty());
  ASSERT_EQ(got.still_open.size(), 1u);
  EXPECT_EQ(got.still_open[0].size(), 3u);
  EXPECT_EQ(forth_and_back[0], (Ring{{0, 0}, {10, 0}}));

  // Two half circles meeting at both ends close; a third path touching the closed ring stays.
  std::vector<Ring> halves = {
      {{10, 0}, {0, 10}, {-10, 0}}, {{10, 0}, {0, -10}, {-10, 0}}, {{10, 0}, {20, 0}}};
  Chained circle = _chain({halves[0], halves[2], halves[1]});
  ASSERT_EQ(circle.closed.size(), 1u);
  EXPECT_EQ(circle.closed[0].size(), 5u);
  EXPECT_EQ(circle.still_open, (std::vector<Ring>{halves[2]}));
}

TEST(Chain, ArcsFromADrawingCloseIntoARing) {
  DrawingFile f(drawing(t::arc(0, 0, 10, 0, 180) + t::arc(0, 0, 10, 180, 360)));
  DxfRings r = _rings_from_dxf(f.path(), {});
  ASSERT_EQ(r.open_.size(), 2u);
  Chained got = _chain(r.open_);
  ASSERT_EQ(got.closed.size(), 1u);
  EXPECT_TRUE(got.still_open.empty());
}

}  // namespace
}  // namespace twk_dxf
