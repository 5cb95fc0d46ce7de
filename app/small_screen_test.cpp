// The main window on the smallest screen it is made for, 1024 × 600: every control in sight and
// whole, read from the widgets' own geometry.
#include <string>
#include <vector>

#include "app/view_test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

class SmallScreenTest : public ViewTest {
 protected:
  long long geometry(const tk::Widget& w, const char* what) {
    return root.call_int({"winfo", what, w});
  }
  // Whether `w` is shown at its full requested width and lies inside the window.
  void expect_whole(const tk::Widget& w) {
    tk::Widget top(root, ".");
    SCOPED_TRACE(w.path() + " \"" + w.cget("-text") + "\"");
    EXPECT_EQ(geometry(w, "ismapped"), 1);
    EXPECT_GE(geometry(w, "width"), geometry(w, "reqwidth"));
    EXPECT_GE(geometry(w, "height"), geometry(w, "reqheight"));
    EXPECT_GE(geometry(w, "rootx"), geometry(top, "rootx"));
    EXPECT_LE(geometry(w, "rootx") + geometry(w, "width"),
              geometry(top, "rootx") + geometry(top, "width"));
    EXPECT_LE(geometry(w, "rooty") + geometry(w, "height"),
              geometry(top, "rooty") + geometry(top, "height"));
  }
};

TEST_F(SmallScreenTest, EveryButtonTheQtyColumnAndMostOfTheCanvasAreInSight) {
  open({(examples() / "plates.dxf").string(), (examples() / "brackets.svg").string()});
  ASSERT_EQ(root.call({"wm", "geometry", "."}), "984x520+0+0");
  tk::Widget nav = widget(".body.mid.nav");
  long long nav_height = geometry(nav, "height");
  install(crowded());  // the longest sheet label: two parts in conflict
  app->view()._summary();
  driver.pump_for(50);
  ASSERT_THAT(app->view().header(), HasSubstr("too close"));
  // The longest header leaves the row as high as it was.
  EXPECT_EQ(geometry(nav, "height"), nav_height);

  for (const char* b : {"add", "remove", "clear", "nest", "dxf", "pdf", "book", "stock", "quote",
                        "report", "version"})
    expect_whole(widget(std::string(".bar.") + b));
  for (const char* b : {"prev", "next", "layout", "ccw", "cw", "improve", "parts"})
    expect_whole(widget(std::string(".body.mid.nav.") + b));
  expect_whole(app->view().sheet_label());
  expect_whole(widget(".body.left.uf.layers"));
  expect_whole(widget(".body.left.title"));

  // The Qty cell of a row lies inside the list and holds a seven-digit quantity.
  const tk::Widget& tree = app->parts_pane().tree;
  std::vector<std::string> cell = tk::split_list(tk::Word(tree.call({"bbox", "0", "qty"})));
  ASSERT_EQ(cell.size(), 4u);
  EXPECT_LE(std::stoll(cell[0]) + std::stoll(cell[2]), geometry(tree, "width"));
  EXPECT_GE(std::stoll(cell[2]),
            root.call_int({"font", "measure", "TkDefaultFont", "1000000"}));

  EXPECT_GE(geometry(app->view().canvas(), "height"), geometry(tk::Widget(root, "."), "height") / 2);
  // The status line, long with a job summary, wraps inside the window.
  tk::Widget status = widget(".body.mid.status");
  EXPECT_THAT(app->status().get(), HasSubstr("Sheets used"));
  expect_whole(status);
}

// The settings are taller than the window: they scroll, and every field can be brought into
// sight, the last ones under the DXF output included, at their full width.
TEST_F(SmallScreenTest, TheSettingsScrollToTheirLastField) {
  open();
  tk::Widget pane = widget(".body.side.cv");
  tk::Widget bar = widget(".body.side.bar");
  ASSERT_EQ(geometry(bar, "ismapped"), 1);
  tk::Widget last = widget(".body.right.dxf.tab_every.entry");
  EXPECT_GT(geometry(last, "rooty") + geometry(last, "height"),
            geometry(pane, "rooty") + geometry(pane, "height"));
  driver.click(bar, geometry(bar, "width") / 2, geometry(bar, "height") - 4);  // the down arrow
  EXPECT_NE(tk::split_list(tk::Word(pane.call({"yview"})))[0], "0.0");
  pane.call({"yview", "moveto", 1});
  driver.pump();
  for (const char* w : {".body.right.dxf.tab_len.entry", ".body.right.dxf.tab_every.entry",
                        ".body.right.dxf.arcs", ".body.right.sheet.preset"})
    EXPECT_LE(geometry(widget(w), "rootx") + geometry(widget(w), "width"),
              geometry(bar, "rootx")) << w;
  expect_whole(last);
  EXPECT_LE(geometry(last, "rooty") + geometry(last, "height"),
            geometry(pane, "rooty") + geometry(pane, "height"));
  // A field that takes the keyboard is scrolled into sight, whichever way it lies.
  for (const char* w : {".body.right.sheet.preset", ".body.right.dxf.tab_every.entry"}) {
    driver.focus(widget(w));
    driver.pump();
    EXPECT_GE(geometry(widget(w), "rooty"), geometry(pane, "rooty")) << w;
    EXPECT_LE(geometry(widget(w), "rooty") + geometry(widget(w), "height"),
              geometry(pane, "rooty") + geometry(pane, "height"))
        << w;
  }
  // The window made tall enough for them, the scrollbar goes and the panel is back at its top.
  root.call({"wm", "geometry", ".", "984x900"});
  driver.pump();
  EXPECT_EQ(geometry(bar, "ismapped"), 0);
  EXPECT_EQ(pane.call({"yview"}), "0.0 1.0");
}

TEST_F(SmallScreenTest, ALongSheetLabelIsCutShortAndShownWholeOnPointing) {
  open();
  give_parts({part("a", 200, 200), part("b", 100, 100), part("c", 300, 300)});
  install(crowded());
  driver.pump_for(50);
  std::string shown = driver.text(app->view().sheet_label());
  EXPECT_THAT(shown, EndsWith("\u2026"));
  EXPECT_EQ(app->view().header().rfind(shown.substr(0, shown.size() - 3), 0), 0u);
  std::string summary = app->status().get();
  root.call({"event", "generate", app->view().sheet_label(), "<Enter>", "-x", 5, "-y", 5});
  driver.pump();
  EXPECT_EQ(app->status().get(), app->view().header());
  root.call({"event", "generate", app->view().sheet_label(), "<Leave>"});
  driver.pump();
  EXPECT_EQ(app->status().get(), summary);
}

}  // namespace
}  // namespace twk_app::test
