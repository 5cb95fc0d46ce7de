// Picking, dragging, turning, nudging and undoing placed parts with the mouse and the keyboard,
// as real Tk events on the canvas.
#include "app/view_test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::SizeIs;

class EditTest : public ViewTest {
 protected:
  // Installs `r` and zooms so that a pixel is exactly 3 mm and the sheet origin lies on whole
  // pixels, so that presses can be placed a given number of pixels from an outline.
  void install_at_a_third(twk_core::Result r) {
    install(std::move(r));
    LayoutView& view = app->view();
    view.zoom_to((1.0 / 3) / view.transform()->k, {0.0, 0.0});
    const Transform xf = *view.transform();
    view.zoom_to(view.zoom(), {std::round(xf.ox) - xf.ox, std::round(xf.oy) - xf.oy});
    driver.pump();
    ASSERT_NEAR(app->view().transform()->k, 1.0 / 3, 1e-12);
    ASSERT_NEAR(app->view().transform()->ox, std::round(app->view().transform()->ox), 1e-9);
  }

  // The canvas pixel of a sheet point, offset by (ex, ey) pixels.
  std::pair<int, int> px(double x, double y, double ex = 0, double ey = 0) {
    geo::Point p = app->view().transform()->P(x, y);
    return {static_cast<int>(std::lround(p.x + ex)), static_cast<int>(std::lround(p.y + ey))};
  }
  void press(std::pair<int, int> at) { event("<ButtonPress-1>", at.first, at.second); }
  void drag_to(std::pair<int, int> at) {
    event("<B1-Motion>", at.first, at.second, {"-state", 256});
  }
  void release(std::pair<int, int> at) { event("<ButtonRelease-1>", at.first, at.second); }
  void key(const std::string& keysym, unsigned state = 0) { driver.key(cv(), keysym, state); }
  void ctrl_z() { driver.key(cv(), "z", 4); }

  const twk_core::Placed& placed(int sheet, int n) {
    return app->view().result()->sheets[sheet].placed[n];
  }
  // Puts an item on the canvas that only a redraw removes.
  void mark() { tk::create_item(cv(), "line", {0, 0, 1, 1}, {"-tags", "marker"}); }
  bool redrawn() { return items("marker").empty(); }
};

void expect_moved(const geo::Geometry& now, const geo::Geometry& before, double dx, double dy) {
  geo::Bounds a = now.bounds(), b = before.bounds();
  EXPECT_NEAR(a.x0, b.x0 + dx, 1e-9);
  EXPECT_NEAR(a.y0, b.y0 + dy, 1e-9);
  EXPECT_NEAR(a.x1, b.x1 + dx, 1e-9);
  EXPECT_NEAR(a.y1, b.y1 + dy, 1e-9);
}

TEST_F(EditTest, ADragMovesThePartOnceOnItsRelease) {
  open();
  const twk_core::Placed a = piece(0, 900, 600, 300, 200), b = piece(1, 1350, 600, 150, 150);
  install_at_a_third(result_of({{a, b}}));
  std::pair<int, int> start = px(1050, 700);
  press(start);
  EXPECT_EQ(app->view().sel(), (std::pair{0, 0}));  // the first part, index 0, like any other
  std::vector<double> outline = coords(of_kind("polygon", "p0")[0]);
  std::vector<double> label = coords(of_kind("text", "p0")[0]);
  std::vector<double> other = coords(of_kind("polygon", "p1")[0]);
  drag_to({start.first + 10, start.second + 5});
  drag_to({start.first + 30, start.second + 15});
  // While the button is held only the canvas items follow.
  EXPECT_EQ(coords(of_kind("polygon", "p0")[0])[0], outline[0] + 30);
  EXPECT_EQ(coords(of_kind("text", "p0")[0])[1], label[1] + 15);
  EXPECT_EQ(coords(of_kind("polygon", "p1")[0]), other);
  EXPECT_TRUE(app->view().undo().empty());
  EXPECT_TRUE(geo::equals_exact(placed(0, 0).geom, a.geom, 0));
  release({start.first + 30, start.second + 15});
  // Down the screen is towards smaller sheet y.
  expect_moved(placed(0, 0).geom, a.geom, 90, -45);
  ASSERT_THAT(app->view().undo(), SizeIs(1));
  EXPECT_TRUE(geo::equals_exact(app->view().undo()[0].geom, a.geom, 0));
  EXPECT_TRUE(app->view().edited());
  EXPECT_EQ(placed(0, 0).rotation, 0.0);
  EXPECT_DOUBLE_EQ(app->view().result()->sheets[0].used_length, 1505);
  EXPECT_FALSE(app->view().dragging());

  // A press and release without motion, or a drag back to its start, only selects.
  for (bool wander : {false, true}) {
    std::pair<int, int> on_b = px(1425, 675);
    press(on_b);
    if (wander) {
      drag_to({on_b.first + 20, on_b.second - 7});
      drag_to(on_b);
    }
    release(on_b);
    EXPECT_EQ(app->view().sel(), (std::pair{0, 1}));
    EXPECT_THAT(app->view().undo(), SizeIs(1));
    EXPECT_EQ(option(of_kind("polygon", "p1")[0], "-fill"), "#ffd79a");
    EXPECT_TRUE(geo::equals_exact(placed(0, 1).geom, b.geom, 0));
  }
  // A press on the bare sheet clears the selection; the motion and release after it do nothing.
  press(px(2000, 1200));
  EXPECT_FALSE(app->view().sel());
  drag_to(px(1425, 675));
  release(px(1425, 675));
  EXPECT_THAT(app->view().undo(), SizeIs(1));
}

TEST_F(EditTest, APressPicksWithinTwoPixelsOfAnOutlineAndTheTopmostPart) {
  open();
  // Part 0 ends at x = 1504.5 mm, which is half a pixel off the pixel grid; it has a 90 mm
  // square hole. Parts 1 and 2 overlap, 2 placed later.
  geo::Geometry holed = geo::polygon({{1200, 600}, {1504.5, 600}, {1504.5, 900}, {1200, 900}},
                                     {{{1260, 660}, {1350, 660}, {1350, 750}, {1260, 750}}});
  install_at_a_third(result_of({{{.part = 0, .geom = holed}, piece(1, 900, 300, 150, 150),
                                 piece(2, 990, 360, 150, 150)}}));
  struct Case {
    const char* where;
    std::pair<int, int> at;
    std::optional<std::pair<int, int>> sel;
  };
  for (const Case& c : {Case{"1.5 px right of the outline", px(1504.5, 750, 1.5, 0), std::pair{0, 0}},
                        Case{"2.5 px right of the outline", px(1504.5, 750, 2.5, 0), std::nullopt},
                        Case{"deep in the hole", px(1305, 705), std::nullopt},
                        Case{"1 px inside the hole's edge", px(1260, 705, 1, 0), std::pair{0, 0}},
                        Case{"where two parts overlap", px(1020, 420), std::pair{0, 2}},
                        Case{"on the lower part alone", px(930, 330), std::pair{0, 1}}}) {
    press(c.at);
    release(c.at);
    EXPECT_EQ(app->view().sel(), c.sel) << c.where;
  }
  // On the parts overview a press selects nothing.
  app->view()._show_parts();
  press(px(1020, 420));  // the same pixel as before
  EXPECT_FALSE(app->view().sel());
  EXPECT_TRUE(app->view().undo().empty());
}

TEST_F(EditTest, KeysAndButtonsTurnTheSelectedPartInPlaceByQuarterTurns) {
  open();
  twk_core::Placed a = piece(0, 900, 600, 300, 100);
  install_at_a_third(result_of({{a}, {piece(0, 5, 5, 10, 10)}}));
  key("r");  // nothing selected yet
  EXPECT_TRUE(app->view().undo().empty());
  press(px(1000, 650));
  release(px(1000, 650));
  struct Step {
    std::function<void()> act;
    double rotation;
  };
  tk::Widget cw = widget(".body.mid.nav.cw"), ccw = widget(".body.mid.nav.ccw");
  const std::vector<Step> steps{
      {[&] { key("r"); }, 90},
      {[&] { key("R", 1); }, 0},  // Shift turns clockwise
      {[&] { key("Cyrillic_KA", 1); }, 270},
      {[&] { key("Cyrillic_ka"); }, 0},  // 270 + 90
      {[&] { key("R", 2); }, 90},        // Caps Lock without Shift: counter-clockwise
      {[&] { driver.click(cw); }, 0},
      {[&] { driver.click(cw); }, 270},
      {[&] { driver.click(ccw); }, 0},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    steps[i].act();
    EXPECT_EQ(placed(0, 0).rotation, steps[i].rotation) << "step " << i;
    ASSERT_THAT(app->view().undo(), SizeIs(i + 1));
    // The box keeps its centre; an odd number of quarter turns swaps its sides.
    geo::Bounds box = placed(0, 0).geom.bounds();
    EXPECT_NEAR((box.x0 + box.x1) / 2, 1050, 1e-9);
    EXPECT_NEAR((box.y0 + box.y1) / 2, 650, 1e-9);
    bool odd = static_cast<int>(steps[i].rotation) % 180 == 90;
    EXPECT_NEAR(box.x1 - box.x0, odd ? 100 : 300, 1e-9);
  }
  // Back at 0 after turns both ways: the same outline, vertex for vertex up to rounding.
  geo::Coords now = placed(0, 0).geom.exterior_ring().coords();
  geo::Coords was = a.geom.exterior_ring().coords();
  ASSERT_EQ(now.size(), was.size());
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_NEAR(now[i].x, was[i].x, 1e-9);
    EXPECT_NEAR(now[i].y, was[i].y, 1e-9);
  }
  // "r" turns counter-clockwise, on the sheet and on the screen: each vertex goes a quarter
  // turn to the left about the box centre (1050, 650).
  key("r");
  now = placed(0, 0).geom.exterior_ring().coords();
  for (std::size_t i = 0; i < now.size(); ++i) {
    EXPECT_NEAR(now[i].x, 1050 - (was[i].y - 650), 1e-9);
    EXPECT_NEAR(now[i].y, 650 + (was[i].x - 1050), 1e-9);
  }
  geo::Bounds box = extent(coords(of_kind("polygon", "p0")[0]));
  EXPECT_NEAR(box.x1 - box.x0, 100 / 3.0, 1e-6);
  // With the selection's sheet not shown nothing turns.
  std::size_t records = app->view().undo().size();
  app->view()._sheet(1);
  key("r");
  driver.click(cw);
  EXPECT_THAT(app->view().undo(), SizeIs(records));
}

TEST_F(EditTest, ArrowKeysNudgeByOneOrTenMillimetres) {
  open();
  twk_core::Placed a = piece(0, 12, 600, 300, 100);
  install_at_a_third(result_of({{a}, {piece(0, 5, 5, 10, 10)}}));
  int signalled = 0;
  app->view().edits = [&signalled] { ++signalled; };
  mark();
  key("Left");  // nothing selected: no edit and no redraw
  EXPECT_FALSE(redrawn());
  EXPECT_TRUE(app->view().undo().empty());
  press(px(100, 650));
  release(px(100, 650));
  struct Case {
    const char* keysym;
    unsigned state;
    double dx, dy;
  };
  for (const Case& c : {Case{"Left", 0, -1, 0}, Case{"Left", 1, -10, 0}, Case{"Right", 0, 1, 0},
                        Case{"Up", 0, 0, 1}, Case{"Down", 1, 0, -10}, Case{"Right", 1, 10, 0},
                        Case{"Down", 0, 0, -1}, Case{"Up", 1, 0, 10}}) {
    geo::Geometry before = placed(0, 0).geom;
    std::size_t records = app->view().undo().size();
    key(c.keysym, c.state);
    expect_moved(placed(0, 0).geom, before, c.dx, c.dy);
    EXPECT_THAT(app->view().undo(), SizeIs(records + 1)) << c.keysym;
    EXPECT_EQ(placed(0, 0).rotation, 0.0);
  }
  // Ten millimetres to the left takes the part over the 5 mm margin: it turns red.
  EXPECT_EQ(option(of_kind("polygon", "p0")[0], "-fill"), "#ffd79a");
  key("Left", 1);
  EXPECT_NEAR(placed(0, 0).geom.bounds().x0, 2, 1e-9);
  EXPECT_EQ(option(of_kind("polygon", "p0")[0], "-fill"), "#f7a07a");
  EXPECT_THAT(header(), HasSubstr("\u26a0 1 part(s) too close or outside the sheet (red)"));
  // Undone, the part is inside the margin again and no longer marked.
  app->view()._undo();
  EXPECT_EQ(option(of_kind("polygon", "p0")[0], "-fill"), "#ffd79a");
  EXPECT_THAT(header(), Not(HasSubstr("too close")));
  EXPECT_EQ(signalled, 10);  // each of the nine moves and the undo
  // Other keys do nothing (once the canvas has taken the room the shorter header leaves it).
  driver.pump();
  mark();
  key("x");
  key("space", 1);
  EXPECT_FALSE(redrawn());
  // Neither do the arrows while the selected part's sheet is not the one shown.
  driver.click(widget(".body.mid.nav.next"));
  std::size_t records = app->view().undo().size();
  geo::Bounds kept = placed(0, 0).geom.bounds();
  for (const char* k : {"Left", "Right", "Up", "Down"})
    key(k);
  EXPECT_EQ(app->view().undo().size(), records);
  EXPECT_EQ(placed(0, 0).geom.bounds().x0, kept.x0);
  EXPECT_EQ(placed(1, 0).geom.bounds().x0, 5);
}

// The keys that turn and nudge are bound on the canvas: a click on it must take the keyboard
// away from whatever had it.
TEST_F(EditTest, AClickOnTheCanvasTakesTheKeyboard) {
  open();
  install_at_a_third(result_of({{piece(0, 900, 600, 300, 100)}}));
  driver.focus(app->parts_pane().tree);
  press(px(1000, 650));
  release(px(1000, 650));
  EXPECT_EQ(root.call({"focus"}), cv().path());
  // A key typed now, wherever Tk sends it, turns the part.
  root.call({"event", "generate", root.call({"focus"}), "<KeyPress>", "-keysym", "r"});
  driver.pump();
  EXPECT_EQ(placed(0, 0).rotation, 90);
}

TEST_F(EditTest, UsedLengthAndSummaryFollowAMoveAndItsUndo) {
  open();
  give_parts({part("panel", 1000, 500), part("strip", 110, 300)});
  // On a roll 1500 mm wide with a margin of 5: the parts end at 1005 and 1210.5 mm.
  twk_core::Result roll = result_of({{piece(0, 5, 5, 1000, 500), piece(1, 1100.5, 5, 110, 300)}},
                                    {.sheet_length = 0, .sheet_width = 1500, .margin = 5});
  install_at_a_third(roll);
  EXPECT_DOUBLE_EQ(app->view().result()->sheets[0].used_length, 1215.5);
  const geo::Coords before = placed(0, 1).geom.exterior_ring().coords();
  press(px(1150, 100));
  release(px(1150, 100));
  key("Right", 1);
  EXPECT_DOUBLE_EQ(app->view().result()->sheets[0].used_length, 1225.5);
  EXPECT_EQ(app->status().get(),
            "Sheet: roll 1500 mm wide   \u00b7   Roll used: 1226 mm   \u00b7   Material "
            "used: 29.0 %   \u00b7   Gap / margin: 5.0 / 5.0 mm   \u00b7   Parts placed: 2 of 2   "
            "\u00b7   Cut length: 3.82 m   \u00b7   Pierces: 2");
  ctrl_z();
  EXPECT_DOUBLE_EQ(app->view().result()->sheets[0].used_length, 1215.5);
  EXPECT_EQ(placed(0, 1).geom.exterior_ring().coords(), before);
  EXPECT_THAT(app->status().get(), HasSubstr("Roll used: 1216 mm"));
  EXPECT_THAT(app->status().get(), HasSubstr("Material used: 29.2 %"));
}

TEST_F(EditTest, UndoGivesBackTheRunsUsedLength) {
  open();
  give_parts({part("panel", 1000, 500), part("strip", 110, 300)});
  // A run measures a sheet its own way (on sheets, the right end of the parts without the
  // margin behind it); an edit measures with one margin. Undo gives back the run's figure.
  struct Case {
    const char* what;
    twk_core::Settings settings;
    double run_length;
  };
  for (const Case& c :
       {Case{"sheets", {.sheet_length = 3000, .sheet_width = 1500, .margin = 5}, 1210.5},
        Case{"roll", {.sheet_length = 0, .sheet_width = 1500, .margin = 5}, 1212}}) {
    SCOPED_TRACE(c.what);
    twk_core::Result r{.settings = c.settings};
    r.sheets.push_back({.placed = {piece(0, 5, 5, 1000, 500), piece(1, 1100.5, 5, 110, 300)},
                        .used_length = c.run_length});
    install_at_a_third(r);
    app->view()._summary();
    const std::string shown = app->status().get();
    press(px(1150, 100));
    release(px(1150, 100));
    key("Right");
    key("Up");
    EXPECT_DOUBLE_EQ(app->view().result()->sheets[0].used_length, 1216.5);
    ctrl_z();
    ctrl_z();
    EXPECT_EQ(app->view().result()->sheets[0].used_length, c.run_length);
    EXPECT_EQ(app->status().get(), shown);
    EXPECT_EQ(app->view().result()->offcut(), r.offcut());
  }
}

TEST_F(EditTest, UndoWalksBackOverSheetsAndSelectsWhatItRestores) {
  open();
  twk_core::Result two = result_of({{piece(0, 100, 100, 200, 200), piece(0, 400, 100, 200, 200)},
                                    {piece(1, 100, 100, 300, 300)}});
  install(two);
  press(px(500, 200));
  release(px(500, 200));
  key("Up", 1);
  app->view()._sheet(1);
  press(px(250, 250));
  release(px(250, 250));
  key("r");
  key("Left");
  ASSERT_THAT(app->view().undo(), SizeIs(3));
  ctrl_z();
  ctrl_z();
  EXPECT_EQ(app->view().sheet_i(), 1);
  EXPECT_EQ(app->view().sel(), (std::pair{1, 0}));
  EXPECT_TRUE(geo::equals_exact(placed(1, 0).geom, two.sheets[1].placed[0].geom, 0));
  EXPECT_EQ(placed(1, 0).rotation, 0.0);
  // The Cyrillic layout's Ctrl+Z, from another widget of the window.
  driver.key(app->parts_pane().tree, "Cyrillic_ya", 4);
  EXPECT_EQ(app->view().sheet_i(), 0);
  EXPECT_EQ(app->view().sel(), (std::pair{0, 1}));
  EXPECT_TRUE(geo::equals_exact(placed(0, 1).geom, two.sheets[0].placed[1].geom, 0));
  EXPECT_THAT(header(), ::testing::StartsWith("Sheet 1 of 2"));
  EXPECT_TRUE(app->view().undo().empty());
  EXPECT_TRUE(app->view().edited());  // undo does not take the mark back
  // With nothing left to undo nothing happens at all.
  std::string status = app->status().get();
  mark();
  ctrl_z();
  EXPECT_FALSE(redrawn());
  EXPECT_EQ(app->status().get(), status);
}

TEST_F(EditTest, UndoDuringADragEndsItSoTheReleaseMovesNothing) {
  open();
  const twk_core::Placed a = piece(0, 900, 600, 300, 200), b = piece(1, 1350, 600, 150, 150);
  install_at_a_third(result_of({{a, b}}));
  press(px(1425, 675));
  release(px(1425, 675));
  key("Up");
  std::pair<int, int> start = px(1050, 700);
  press(start);
  drag_to({start.first + 30, start.second + 15});
  ctrl_z();
  EXPECT_EQ(app->view().sel(), (std::pair{0, 1}));  // undo selected the part it restored
  release({start.first + 30, start.second + 15});
  EXPECT_TRUE(geo::equals_exact(placed(0, 0).geom, a.geom, 0));
  EXPECT_TRUE(geo::equals_exact(placed(0, 1).geom, b.geom, 0));
  EXPECT_TRUE(app->view().undo().empty());
}

// After a click on a button of the view the keys act on the layout at once; Ctrl+Z typed into
// a text field leaves the layout alone, and acts from any other widget.
TEST_F(EditTest, TheViewsButtonsGiveTheKeysBackAndTextFieldsKeepCtrlZ) {
  open();
  install_at_a_third(result_of({{piece(0, 900, 600, 300, 100)}, {piece(0, 5, 5, 10, 10)}}));
  press(px(1000, 650));
  release(px(1000, 650));
  driver.focus(app->parts_pane().tree);
  for (const char* b : {"cw", "next", "prev", "parts", "layout"}) {
    driver.click(widget(std::string(".body.mid.nav.") + b));
    EXPECT_EQ(root.call({"focus"}), cv().path()) << b;
  }
  std::size_t records = app->view().undo().size();
  root.call({"event", "generate", root.call({"focus"}), "<KeyPress>", "-keysym", "Right"});
  driver.pump();
  ASSERT_THAT(app->view().undo(), SizeIs(records + 1));

  for (const char* field : {".body.right.sheet.len.entry", ".body.left.qf.qty"}) {
    driver.key(widget(field), "z", 4);
    EXPECT_THAT(app->view().undo(), SizeIs(records + 1)) << field;
  }
  driver.key(app->parts_pane().tree, "z", 4);
  EXPECT_THAT(app->view().undo(), SizeIs(records));
}

TEST_F(EditTest, EditingKeysAndDragsDoNothingWhileTheOverviewIsShown) {
  open();
  const twk_core::Placed a = piece(0, 900, 600, 300, 200);
  install_at_a_third(result_of({{a}}));
  std::pair<int, int> start = px(1050, 700);
  press(start);
  release(start);
  app->view()._show_parts();
  for (const char* k : {"r", "Left", "Up"})
    key(k);
  EXPECT_TRUE(app->view().undo().empty());
  // A drag whose sheet goes out of view half-way.
  app->view()._show_layout();
  press(start);
  drag_to({start.first + 30, start.second});
  app->view()._show_parts();
  drag_to({start.first + 60, start.second});
  release({start.first + 60, start.second});
  EXPECT_TRUE(app->view().undo().empty());
  EXPECT_FALSE(app->view().dragging());
  EXPECT_TRUE(geo::equals_exact(placed(0, 0).geom, a.geom, 0));
}

}  // namespace
}  // namespace twk_app::test
