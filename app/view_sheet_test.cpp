// One sheet of a result on the canvas, and the handlers that zoom, pan, fit and step through the
// sheets, driven by real Tk events.
#include "app/view_test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

TEST_F(ViewTest, ConflictsAndTheSelectionChooseEachPartsColours) {
  open();
  give_parts({part("a", 200, 200), part("b", 100, 100), part("c", 300, 300)});
  install(crowded());
  struct Case {
    std::optional<std::pair<int, int>> sel;
    int n;
    const char* fill;
    const char* outline;
  };
  for (const Case& c : {Case{std::nullopt, 0, PART, EDGE},
                        Case{std::nullopt, 1, "#f3b4b4", "#c0392b"},
                        Case{std::pair{0, 1}, 1, "#f7a07a", "#c0392b"},
                        Case{std::pair{0, 1}, 2, "#f3b4b4", "#c0392b"},
                        Case{std::pair{0, 0}, 0, "#ffd79a", "#c77800"},
                        Case{std::pair{0, 3}, 3, "#ffd79a", "#c77800"},
                        // A selection on another sheet highlights nothing here.
                        Case{std::pair{1, 0}, 0, PART, EDGE}}) {
    app->view().select(c.sel);
    app->view().draw();
    std::vector<std::string> outline = of_kind("polygon", "p" + std::to_string(c.n));
    ASSERT_THAT(outline, SizeIs(1));
    EXPECT_EQ(option(outline[0], "-fill"), c.fill) << c.n;
    EXPECT_EQ(option(outline[0], "-outline"), c.outline) << c.n;
  }
  EXPECT_EQ(header(),
            "Sheet 1 of 1 \u00b7 4 parts \u00b7 3.3 % used   \u00b7   \u26a0 2 part(s) too close or "
            "outside the sheet (red)");
}

// The sheet label's longest texts are cut short beside the buttons instead of pushing them out of
// the row.
TEST_F(ViewTest, LongHeadersLeaveEveryButtonOfTheRowInSight) {
  open();
  give_parts({part("a", 200, 200), part("b", 100, 100), part("c", 300, 300)});
  install(crowded());
  driver.pump_for(50);
  ASSERT_THAT(header(), HasSubstr("too close"));
  tk::Widget nav = widget(".body.mid.nav");
  long long right = root.call_int({"winfo", "rootx", nav}) + root.call_int({"winfo", "width", nav});
  for (const char* b : {"prev", "next", "layout", "ccw", "cw", "improve", "parts"}) {
    tk::Widget w = widget(std::string(".body.mid.nav.") + b);
    EXPECT_EQ(root.call_int({"winfo", "ismapped", w}), 1) << b;
    EXPECT_GE(root.call_int({"winfo", "width", w}), root.call_int({"winfo", "reqwidth", w})) << b;
    EXPECT_LE(root.call_int({"winfo", "rootx", w}) + root.call_int({"winfo", "width", w}), right)
        << b;
  }
  // ▶ still follows the label.
  EXPECT_LT(root.call_int({"winfo", "rootx", app->view().sheet_label()}),
            root.call_int({"winfo", "rootx", widget(".body.mid.nav.next")}));
}

TEST_F(ViewTest, EachPartIsItsOutlineHolesAndRowNumberUnderOneTag) {
  open();
  // The fourth part type of the list: a 200 × 100 plate with two holes, three times.
  geo::Geometry plate = geo::polygon({{0, 0}, {200, 0}, {200, 100}, {0, 100}},
                                     {{{20, 20}, {60, 20}, {60, 60}, {20, 60}},
                                      {{120, 20}, {160, 20}, {160, 60}, {120, 60}}});
  std::vector<twk_core::Placed> placed;
  for (double x : {100.0, 400.0, 700.0})
    placed.push_back({.part = 3, .geom = geo::translate(plate, x, 100)});
  install(result_of({placed}));
  for (int n = 0; n < 3; ++n) {
    std::string tag = "p" + std::to_string(n);
    std::vector<std::string> polys = of_kind("polygon", tag);
    ASSERT_THAT(polys, SizeIs(3));
    EXPECT_EQ(option(polys[0], "-fill"), PART);
    for (const std::string& hole : {polys[1], polys[2]}) {
      EXPECT_EQ(option(hole, "-fill"), PAPER);
      EXPECT_EQ(option(hole, "-outline"), EDGE);
    }
    EXPECT_THAT(texts(tag), ElementsAre("4"));
    EXPECT_THAT(items(tag), SizeIs(4));
  }
  // The outline runs through every vertex of the ring, the closing one included, mapped onto
  // the canvas, and the label sits inside the part, not in a hole.
  const Transform xf = *app->view().transform();
  std::vector<double> ring = coords(of_kind("polygon", "p0")[0]);
  ASSERT_THAT(ring, SizeIs(10));
  geo::Point first = xf.P(100, 100), third = xf.P(300, 200);
  EXPECT_NEAR(ring[0], first.x, 1e-6);
  EXPECT_NEAR(ring[1], first.y, 1e-6);
  EXPECT_NEAR(ring[4], third.x, 1e-6);
  EXPECT_NEAR(ring[5], third.y, 1e-6);
  EXPECT_EQ(ring[8], ring[0]);
  std::vector<double> at = coords(of_kind("text", "p0")[0]);
  geo::Point spot = app->view()._to_mm(at[0], at[1]);
  EXPECT_TRUE(
      geo::covers(app->view().result()->sheets[0].placed[0].geom, geo::point(spot.x, spot.y)));
}

TEST_F(ViewTest, SheetMarginAndOffcutAreDrawnAsAsked) {
  open();
  // Two sheets; the second is used up to 1010 mm (a part ending at 1005 and the margin),
  // which with the gap leaves an offcut of 1985 mm.
  install(result_of({{piece(0, 5, 5, 2000, 1000)}, {piece(0, 5, 5, 1000, 700)}}));
  auto rectangles = [&] { return of_kind("rectangle"); };
  // First sheet: the sheet and its dashed margin, no offcut.
  ASSERT_THAT(rectangles(), SizeIs(2));
  EXPECT_EQ(option(rectangles()[0], "-fill"), PAPER);
  EXPECT_EQ(option(rectangles()[0], "-outline"), "#5980a6");
  EXPECT_EQ(option(rectangles()[1], "-dash"), "2 4");
  EXPECT_EQ(option(rectangles()[1], "-outline"), "#c9d3df");
  EXPECT_THAT(texts(), ElementsAre("1"));
  const Transform xf = *app->view().transform();
  geo::Point lo = xf.P(5, 5), hi = xf.P(2995, 1495);
  EXPECT_THAT(coords(rectangles()[1]), ElementsAre(::testing::DoubleNear(lo.x, 1e-6),
                                                   ::testing::DoubleNear(hi.y, 1e-6),
                                                   ::testing::DoubleNear(hi.x, 1e-6),
                                                   ::testing::DoubleNear(lo.y, 1e-6)));
  // The last sheet adds the offcut strip and its text.
  app->view()._sheet(1);
  ASSERT_THAT(rectangles(), SizeIs(3));
  EXPECT_EQ(option(rectangles()[2], "-outline"), "#2e9e57");
  EXPECT_EQ(option(rectangles()[2], "-dash"), "4 3");
  EXPECT_THAT(texts(), ElementsAre("1", "offcut 1985 \u00d7 1500"));
  EXPECT_NEAR(coords(rectangles()[2])[0], app->view().transform()->P(1015, 0).x, 1e-6);
  EXPECT_EQ(header(), "Sheet 2 of 2 \u00b7 1 parts \u00b7 15.6 % used");
  // Without a margin there is no margin line.
  twk_core::Result bare = result_of({{piece(0, 0, 0, 100, 100)}}, {.margin = 0});
  install(bare);
  EXPECT_THAT(rectangles(), SizeIs(2));  // the sheet and the offcut
  EXPECT_EQ(option(rectangles()[1], "-outline"), "#2e9e57");
}

TEST_F(ViewTest, HeaderOfAnEmptySheetAndOfARoll) {
  open();
  install(result_of({std::vector<twk_core::Placed>{}}));
  EXPECT_EQ(header(), "Sheet 1 of 1 \u00b7 0 parts \u00b7 0.0 % used");
  EXPECT_THAT(of_kind("polygon"), IsEmpty());
  // A roll is drawn as long as it is used, with no offcut; usage is of that length.
  install(result_of({{piece(0, 5, 5, 595, 1210)}}, {.sheet_length = 0, .sheet_width = 1220}));
  EXPECT_EQ(app->view().result()->sheets[0].used_length, 605);
  EXPECT_EQ(header(), "Sheet 1 of 1 \u00b7 1 parts \u00b7 97.5 % used");
  EXPECT_THAT(texts(), ElementsAre("1"));
  std::vector<double> sheet = coords(of_kind("rectangle")[0]);
  EXPECT_NEAR(sheet[2] - sheet[0], 605 * app->view().transform()->k, 1e-6);
}

TEST_F(ViewTest, TheTransformFitsTheCanvasAsItIsNow) {
  open();
  install(crowded());
  auto [cw, ch] = std::pair{root.call_int({"winfo", "width", cv()}),
                            root.call_int({"winfo", "height", cv()})};
  Transform expected = fit_sheet(3000, 1500, cw, ch, 1.0, {0, 0});
  ASSERT_TRUE(app->view().transform());
  EXPECT_DOUBLE_EQ(app->view().transform()->k, expected.k);
  EXPECT_DOUBLE_EQ(app->view().transform()->ox, expected.ox);
  EXPECT_DOUBLE_EQ(app->view().transform()->oy, expected.oy);
  // A smaller window refits the sheet at the next <Configure>.
  root.call({"wm", "attributes", ".", "-zoomed", 0});
  root.call({"wm", "geometry", ".", "1000x560"});
  driver.pump_for(50);
  long long narrower = root.call_int({"winfo", "width", cv()});
  ASSERT_LT(narrower, cw);
  EXPECT_LT(app->view().transform()->k, expected.k);
  EXPECT_DOUBLE_EQ(
      app->view().transform()->k,
      fit_sheet(3000, 1500, narrower, root.call_int({"winfo", "height", cv()}), 1.0, {0, 0}).k);
}

TEST_F(ViewTest, OverviewInsteadOfASheetWhenThereIsNothingToLayOut) {
  open();
  give_parts({part("a", 10, 10)});
  struct Case {
    const char* what;
    std::function<void()> set;
  };
  for (const Case& c :
       {Case{"no result", [&] { app->view().show(nullptr); }},
        Case{"no sheets", [&] { app->view().show(std::make_shared<twk_core::Result>()); }},
        Case{"parts view", [&] { app->view()._show_parts(); }},
        Case{"zero width", [&] { app->view().result()->settings.sheet_width = 0; }},
        Case{"negative width", [&] { app->view().result()->settings.sheet_width = -1500; }},
        Case{"roll using no length",
             [&] {
               app->view().result()->settings.sheet_length = 0;
               app->view().result()->sheets[0].used_length = 0;
             }},
        Case{"roll dragged off to the left", [&] {
               app->view().result()->settings.sheet_length = 0;
               app->view().result()->sheets[0].used_length = -20;
             }}}) {
    install(crowded());
    ASSERT_TRUE(app->view().transform());
    c.set();
    app->view().draw();
    EXPECT_FALSE(app->view().transform()) << c.what;
    // Only before a nest does the overview ask for one.
    EXPECT_EQ(header(), app->view().result()
                            ? "1 part type \u00b7 1 piece"
                            : "1 part type \u00b7 1 piece \u2014 press NEST to lay them out")
        << c.what;
  }
  // The buttons switch between the two.
  install(crowded());
  driver.click(widget(".body.mid.nav.parts"));
  EXPECT_FALSE(app->view().transform());
  driver.click(widget(".body.mid.nav.layout"));
  EXPECT_TRUE(app->view().transform());
  EXPECT_THAT(header(), ::testing::StartsWith("Sheet 1 of 1"));

  // Layout comes back to the sheet last shown.
  install(result_of({{piece(0, 100, 100, 200, 200)}, {piece(0, 100, 100, 200, 200)},
                     {piece(0, 100, 100, 200, 200)}}));
  driver.click(widget(".body.mid.nav.next"));
  driver.click(widget(".body.mid.nav.parts"));
  EXPECT_FALSE(app->view().transform());
  driver.click(widget(".body.mid.nav.layout"));
  EXPECT_THAT(header(), ::testing::StartsWith("Sheet 2 of 3"));
}

TEST_F(ViewTest, WheelZoomsAboutThePointerWithinItsLimits) {
  open();
  install(crowded());
  const int x = 300, y = 200;
  geo::Point before = app->view()._to_mm(x, y);
  event("<MouseWheel>", x, y, {"-delta", 120});
  EXPECT_DOUBLE_EQ(app->view().zoom(), 1.25);
  geo::Point moved = app->view().transform()->P(before.x, before.y);
  EXPECT_NEAR(moved.x, x, 0.5);
  EXPECT_NEAR(moved.y, y, 0.5);
  // X11's wheel buttons: 4 zooms in, 5 out.
  event("<Button-4>", x, y);
  EXPECT_DOUBLE_EQ(app->view().zoom(), 1.5625);
  moved = app->view().transform()->P(before.x, before.y);
  EXPECT_NEAR(moved.x, x, 0.5);
  EXPECT_NEAR(moved.y, y, 0.5);
  event("<Button-5>", x, y);
  event("<MouseWheel>", 40, 40, {"-delta", -120});
  EXPECT_EQ(app->view().zoom(), 1.0);
  EXPECT_EQ(app->view().pan(), (std::pair<double, double>{0.0, 0.0}));
  // Already fitted: a step out changes nothing.
  event("<MouseWheel>", 40, 40, {"-delta", -120});
  EXPECT_EQ(app->view().zoom(), 1.0);
  for (int i = 0; i < 40; ++i)
    event("<MouseWheel>", x, y, {"-delta", 120});
  EXPECT_EQ(app->view().zoom(), 200.0);
  // On the overview the wheel does nothing.
  app->view()._fit();
  app->view()._show_parts();
  event("<MouseWheel>", x, y, {"-delta", 120});
  EXPECT_EQ(app->view().zoom(), 1.0);
}

TEST_F(ViewTest, MiddleOrRightDragPansOnlyWhenZoomedAndADoubleClickFits) {
  open();
  install(crowded());
  const Transform fitted = *app->view().transform();
  event("<ButtonPress-3>", 100, 100);
  event("<B3-Motion>", 140, 90, {"-state", 1024});
  EXPECT_EQ(app->view().pan(), (std::pair<double, double>{0.0, 0.0}));
  event("<ButtonRelease-3>", 140, 90);
  event("<MouseWheel>", 300, 300, {"-delta", 120});
  const std::pair<double, double> zoomed = app->view().pan();
  for (auto [press, motion, state] : {std::tuple{"<ButtonPress-2>", "<B2-Motion>", 512},
                                      std::tuple{"<ButtonPress-3>", "<B3-Motion>", 1024}}) {
    std::pair<double, double> start = app->view().pan();
    double ox = app->view().transform()->ox;
    event(press, 100, 100);
    event(motion, 130, 95, {"-state", state});
    event(motion, 140, 90, {"-state", state});
    EXPECT_DOUBLE_EQ(app->view().pan().first, start.first + 40) << press;
    EXPECT_DOUBLE_EQ(app->view().pan().second, start.second - 10) << press;
    EXPECT_DOUBLE_EQ(app->view().transform()->ox, ox + 40) << press;
  }
  EXPECT_NE(app->view().pan(), zoomed);
  driver.double_click(cv(), 50, 50, 2);
  EXPECT_EQ(app->view().zoom(), 1.0);
  EXPECT_EQ(app->view().pan(), (std::pair<double, double>{0.0, 0.0}));
  EXPECT_DOUBLE_EQ(app->view().transform()->ox, fitted.ox);
  EXPECT_DOUBLE_EQ(app->view().transform()->oy, fitted.oy);
}

// Zoom, pan, fit, picking and the edits change the items of the drawn sheet in place (an edit
// draws only its part again), as they must on a sheet of thousands of parts; what the canvas then
// shows is what a drawing afresh shows. A part's number shows only where it fits inside the part.
TEST_F(ViewTest, ZoomPanPickingAndEditsChangeTheSheetInPlaceAsADrawingAfreshWould) {
  open();
  give_parts({part("a", 200, 200), part("b", 100, 100), part("c", 300, 300)});
  twk_core::Result r = crowded();
  r.sheets[0].placed.push_back(piece(2, 2000, 700, 20, 20));
  r.sheets[0].placed.push_back(piece(2, 2022, 700, 20, 20));  // 2 mm from the one before
  install(std::move(r));
  struct Item {
    std::string kind, fill, outline, state;
    std::vector<double> xy;
  };
  auto shown = [&] {
    std::vector<Item> out;
    for (const std::string& id : items()) {
      Item item{.kind = kind(id), .state = option(id, "-state"), .xy = coords(id)};
      item.fill = option(id, "-fill");
      if (item.kind != "text") item.outline = option(id, "-outline");
      out.push_back(item);
    }
    return out;
  };
  auto canvas_size = [&] {
    return std::pair{root.call_int({"winfo", "width", cv()}), root.call_int({"winfo", "height", cv()})};
  };
  auto at = [&](double x, double y) {
    geo::Point p = app->view().transform()->P(x, y);
    return std::pair{static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
  };
  auto wheel = [&](int steps, std::pair<int, int> where) {
    for (int i = 0; i < std::abs(steps); ++i)
      event(steps > 0 ? "<Button-4>" : "<Button-5>", where.first, where.second);
  };
  auto click = [&](std::pair<int, int> where) {
    event("<Button-1>", where.first, where.second);
    event("<ButtonRelease-1>", where.first, where.second);
  };
  EXPECT_THAT(header(), HasSubstr("\u26a0 4 part(s)"));

  // Items of the parts an edit leaves alone (the offcut follows every edit).
  auto untouched = [&](int edited) {
    std::vector<std::string> out = items();
    std::string tag = "p" + std::to_string(edited);
    std::erase_if(out, [&](const std::string& id) {
      std::vector<std::string> tags = tk::split_list(tk::Word(cv().call({"gettags", id})));
      return std::find(tags.begin(), tags.end(), tag) != tags.end() ||
             std::none_of(tags.begin(), tags.end(), [](const std::string& t) {
               return t.size() > 1 && t[0] == 'p' && std::isdigit(static_cast<unsigned char>(t[1]));
             });
    });
    return out;
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    int edited = -1;  // the placed part an edit draws again
  };
  for (const Step& step : {
           Step{"zoom in about the small part", [&] { wheel(6, at(2010, 710)); }},
           Step{"pan", [&] {
                  event("<ButtonPress-2>", 200, 200);
                  event("<B2-Motion>", 230, 185, {"-state", 512});
                }},
           Step{"pick a conflicting part", [&] { click(at(2010, 710)); }},
           // Its twin is no longer too close: it is drawn anew in its plain colours.
           Step{"move it clear of its neighbour", [&] { driver.key(cv(), "Left", 1); }, 4},
           Step{"turn it", [&] { driver.key(cv(), "r"); }, 4},
           Step{"undo the turn", [&] { driver.key(cv(), "z", 4); }, 4},
           Step{"drag it", [&] {
                  std::pair<int, int> from = at(2000, 710);
                  event("<Button-1>", from.first, from.second);
                  event("<B1-Motion>", from.first - 30, from.second + 10, {"-state", 256});
                  event("<ButtonRelease-1>", from.first - 30, from.second + 10);
                }, 4},
           Step{"pick another conflicting part", [&] { click(at(450, 150)); }},
           Step{"move that one clear too", [&] { driver.key(cv(), "Left", 1); }, 1},
           Step{"nudge the first part", [&] {
                  click(at(150, 150));
                  driver.key(cv(), "Up");
                }, 0},
           Step{"zoom out a little", [&] { wheel(-2, {300, 200}); }},
           Step{"pick nothing", [&] { click(at(1500, 1400)); }},
           Step{"fit", [&] { driver.double_click(cv(), 50, 50, 3); }},
       }) {
    std::vector<std::string> ids = untouched(step.edited);
    auto size = canvas_size();
    step.act();
    // A header that loses its warning may give the canvas another size, and a resize draws
    // afresh.
    if (canvas_size() == size) {
      EXPECT_EQ(untouched(step.edited), ids) << step.what << ": the items are kept";
    }
    std::vector<Item> in_place = shown();
    app->view().draw();
    std::vector<Item> afresh = shown();
    ASSERT_EQ(in_place.size(), afresh.size()) << step.what;
    for (std::size_t i = 0; i < afresh.size(); ++i) {
      EXPECT_EQ(in_place[i].kind, afresh[i].kind) << step.what << ", item " << i;
      EXPECT_EQ(in_place[i].fill, afresh[i].fill) << step.what << ", item " << i;
      EXPECT_EQ(in_place[i].outline, afresh[i].outline) << step.what << ", item " << i;
      EXPECT_EQ(in_place[i].state, afresh[i].state) << step.what << ", item " << i;
      ASSERT_EQ(in_place[i].xy.size(), afresh[i].xy.size()) << step.what << ", item " << i;
      for (std::size_t c = 0; c < afresh[i].xy.size(); ++c)
        EXPECT_NEAR(in_place[i].xy[c], afresh[i].xy[c], 1e-6) << step.what << ", item " << i;
    }
  }
  EXPECT_FALSE(app->view().sel());
  EXPECT_THAT(app->view().undo(), SizeIs(4));
  EXPECT_THAT(header(), Not(HasSubstr("too close")));  // the neighbours are apart now
}

TEST_F(ViewTest, SheetButtonsStepAroundTheSheetsBothWays) {
  open();
  tk::Widget prev = widget(".body.mid.nav.prev"), next = widget(".body.mid.nav.next");
  driver.click(next);  // no result: nothing happens
  EXPECT_EQ(app->view().sheet_i(), 0);
  install(result_of({{piece(0, 5, 5, 10, 10)}, {}, {piece(0, 5, 5, 10, 10)}}));
  app->view().zoom_to(3.0, app->view().pan());
  driver.click(prev);
  EXPECT_EQ(app->view().sheet_i(), 2);
  EXPECT_THAT(header(), ::testing::StartsWith("Sheet 3 of 3 \u00b7 1 parts"));
  driver.click(next);
  EXPECT_EQ(app->view().sheet_i(), 0);
  driver.click(next);
  EXPECT_THAT(header(), ::testing::StartsWith("Sheet 2 of 3 \u00b7 0 parts"));
  EXPECT_EQ(app->view().zoom(), 3.0);  // stepping keeps the zoom
  // The parts view stays while stepping; the layout comes back on the sheet stepped to.
  app->view()._show_parts();
  driver.click(next);
  EXPECT_FALSE(app->view().transform());
  app->view()._show_layout();
  EXPECT_THAT(header(), ::testing::StartsWith("Sheet 3 of 3"));
}

}  // namespace
}  // namespace twk_app::test
