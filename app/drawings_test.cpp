// Drawings coming into the parts list: the file dialog, re-reading in other units with the
// quantities kept by name, and the layer filter dialog, driven through Tk events.
#include <cstdlib>
#include <set>

#include "app/test_support.hpp"
#include "dxf/testing.hpp"

namespace twk_app::test {
namespace {

namespace dt = dxf::testing;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Writes `content` as `name` into `dir` and returns its path.
std::string write(const std::filesystem::path& dir, const std::string& name,
                  const std::string& content) {
  std::ofstream(dir / name, std::ios::binary) << content;
  return (dir / name).string();
}

// A DXF drawing of squares of `side` mm in a row, each on the layer given.
std::string squares(const std::vector<std::string>& layers, double side = 10) {
  std::string entities;
  for (std::size_t i = 0; i < layers.size(); ++i)
    entities += dt::square(20.0 * static_cast<double>(i), 0, side, layers[i]);
  return dt::drawing(entities, {}, dt::Tags()(9, "$INSUNITS")(70, 4));
}

class DrawingsTest : public AppTest {
 protected:
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const twk_core::Part& p : app->parts())
      out.push_back(p.name);
    return out;
  }
  // A pick in the units box, as the user makes it.
  void pick_units(const std::string& label) {
    tk::Widget box = widget(".body.left.uf.units");
    app->parts_pane().v_units.set(label);
    root.call({"event", "generate", box, "<<ComboboxSelected>>"});
    driver.pump();
  }

  common::TempDir dir;
};

TEST_F(DrawingsTest, AddFilesAsksForDrawingsAndAddsThemInTheDialogsOrder) {
  open();
  std::string plates = (examples() / "plates.dxf").string();
  std::string brackets = (examples() / "brackets.svg").string();
  dialogs.choose_files({brackets, plates});
  driver.click(widget(".bar.add"));
  ASSERT_EQ(dialogs.asked.size(), 1u);
  const tk::FileDialog& asked = dialogs.asked[0].dialog;
  EXPECT_EQ(asked.title, "Add parts");
  std::vector<std::string> types;
  for (const tk::FileType& t : asked.filetypes)
    types.push_back(t.label + ":" + ::testing::PrintToString(t.patterns));
  EXPECT_THAT(types, ElementsAre("Drawings:{ \"*.dxf\", \"*.svg\" }", "DXF:{ \"*.dxf\" }",
                                 "SVG:{ \"*.svg\" }", "All files:{ \"*.*\" }"));
  EXPECT_EQ(asked.parent, "");
  EXPECT_THAT(names(), ElementsAre("brackets-1", "brackets-2", "brackets-3", "plates-1", "plates-2",
                                   "plates-3"));
  EXPECT_EQ(app->status().get(), "6 part types, 6 pieces. Set quantities and press NEST.");

  // A cancelled dialog changes nothing, not even the layout.
  app->view().show(std::make_shared<twk_core::Result>());
  driver.click(widget(".bar.add"));
  EXPECT_EQ(app->parts().size(), 6u);
  EXPECT_TRUE(app->view().result());
}

TEST_F(DrawingsTest, ADrawingAddedTwiceIsListedTwiceUntilItIsReadAgain) {
  std::string plates = (examples() / "plates.dxf").string();
  open({plates});
  app->parts().skip_layers(plates, {"NOTES"});
  app->parts_pane().add_files({plates});
  EXPECT_EQ(app->parts().size(), 6u);
  EXPECT_EQ(app->parts().files().size(), 1u);
  EXPECT_THAT(driver.text_content(app->parts_pane().notes),
              HasSubstr("plates.dxf was already loaded; its parts were added again"));
  EXPECT_THAT(app->parts().files().at(plates).skip, IsEmpty());  // adding again forgets the layer choice
  // Quantities of the same name in both sets: the later one counts when they are read again.
  app->parts().set_qty({0}, 5);
  app->parts().set_qty({3}, 7);
  app->parts().set_qty({4}, 0);
  pick_units("Auto (from file)");
  EXPECT_THAT(names(), ElementsAre("plates-1", "plates-2", "plates-3"));
  EXPECT_THAT(qtys(), ElementsAre(7, 0, 1));
  EXPECT_EQ(app->status().get(), "3 part types, 8 pieces.");
}

TEST_F(DrawingsTest, ADamagedDrawingIsNamedOnceInItsNote) {
  // The sample without its end of file: the recovering read takes what is there.
  std::string text = slurp(examples() / "plates.dxf");
  text.resize(text.rfind("0\nEOF"));
  std::string damaged = write(dir.path(), "damaged.dxf", text);
  open({damaged});
  std::string notes = driver.text_content(app->parts_pane().notes);
  EXPECT_THAT(notes, ::testing::StartsWith("damaged.dxf: the drawing is damaged; only what could "
                                           "be recovered was read \u2014 check the parts\n"));
  EXPECT_THAT(notes, ::testing::Not(HasSubstr("damaged.dxf: damaged.dxf")));
}

TEST_F(DrawingsTest, ReadingAgainUsesTheChosenUnitsAndFollowsTheDrawingOnDisk) {
  std::string a = write(dir.path(), "a.dxf", squares({"0", "0", "0"}));
  std::string b = write(dir.path(), "b.dxf", squares({"0"}, 4));
  open({a, b});
  app->parts().set_qty({1}, 4);
  app->parts().set_qty({2}, 0);
  pick_units("Inches");
  EXPECT_THAT(row("0"), ElementsAre("1", "a-1", "254 \u00d7 254", "1"));
  EXPECT_THAT(qtys(), ElementsAre(1, 4, 0, 1));
  EXPECT_THAT(driver.text_content(app->parts_pane().notes), HasSubstr("a.dxf: Units: in (set by you)"));

  // a.dxf now holds two squares: a-3 has gone, a-1 and a-2 keep their quantities.
  write(dir.path(), "a.dxf", squares({"0", "0"}));
  // b.dxf is deleted: its part stays as it was, with a note; nothing is logged for it.
  std::filesystem::remove(b);
  app->parts().set_qty({3}, 6);
  std::string log_before = log_text();
  pick_units("Millimetres");
  EXPECT_THAT(names(), ElementsAre("a-1", "a-2", "b"));
  EXPECT_THAT(qtys(), ElementsAre(1, 4, 6));
  EXPECT_THAT(row("0")[2], "10 \u00d7 10");
  EXPECT_THAT(driver.text_content(app->parts_pane().notes), HasSubstr("b.dxf: "));
  EXPECT_EQ(log_text().substr(log_before.size()).find("cannot read"), std::string::npos);
  // Its note, as the user sees it, does go to the log.
  EXPECT_THAT(log_text().substr(log_before.size()), HasSubstr(" INFO read again: b.dxf: "));
  EXPECT_EQ(app->status().get(), "3 part types, 11 pieces.");

  // Written again, it comes back at its place in the order the drawings were added.
  write(dir.path(), "b.dxf", squares({"0", "0"}, 4));
  app->parts_pane().reload_all(a);
  EXPECT_THAT(names(), ElementsAre("a-1", "a-2", "b"));
  pick_units("Millimetres");
  EXPECT_THAT(names(), ElementsAre("a-1", "a-2", "b-1", "b-2"));
  EXPECT_THAT(qtys(), ElementsAre(1, 4, 1, 1));
}

TEST_F(DrawingsTest, ReadingOneDrawingAgainGroupsTheListByDrawing) {
  std::string a = write(dir.path(), "a.dxf", squares({"0", "0"}));
  std::string b = write(dir.path(), "b.dxf", squares({"0"}));
  open({a, b});
  // The user's order: b's part between a's; and a part of a removed.
  std::vector<twk_core::Part> mixed{app->parts()[0], app->parts()[2], app->parts()[1]};
  mixed[1].qty = 3;
  give_parts(mixed);
  app->parts().remove({2});
  app->parts_pane().reload_all(b);
  EXPECT_THAT(names(), ElementsAre("a-1", "b"));
  EXPECT_THAT(qtys(), ElementsAre(1, 3));
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "");
  // Reading all brings the removed part back, with one piece.
  pick_units("Auto (from file)");
  EXPECT_THAT(names(), ElementsAre("a-1", "a-2", "b"));
}

TEST_F(DrawingsTest, ReadingAgainWithNoDrawingsEmptiesTheNotes) {
  open();
  app->parts_pane()._notes({"old note"});
  app->view().show(std::make_shared<twk_core::Result>());
  pick_units("Metres");
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "");
  EXPECT_EQ(app->status().get(), "Add DXF or SVG files to start.");
  EXPECT_FALSE(app->view().result());
}

// ---- the layer filter

class LayersTest : public DrawingsTest {
 protected:
  tk::Widget dialog() { return widget(".layers"); }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const std::string& c : root.call_list({"winfo", "children", dialog()}))
      if (root.call({"winfo", "class", c}) == "TCheckbutton")
        out.push_back(driver.text(widget(c)) + (driver.enabled(widget(c)) ? "" : " (disabled)") +
                      (widget(c).call({"instate", "selected"}) == "1" ? " [x]" : " [ ]"));
    return out;
  }
  tk::Widget layer_box(int i) { return widget(".layers.layer" + std::to_string(i)); }
  void open_dialog() {
    driver.click(widget(".body.left.uf.layers"));
    driver.pump_for(50);
  }
};

TEST_F(LayersTest, TheBundledDrawingsLayersAreListedAndLeftOutOnOk) {
  std::string plates = (examples() / "plates.dxf").string();
  open({plates, (examples() / "brackets.svg").string()});
  app->parts().set_qty({1}, 4);
  open_dialog();
  ASSERT_TRUE(dialog().exists());
  EXPECT_EQ(root.call({"wm", "title", dialog()}), "Layers \u2014 plates.dxf");
  EXPECT_EQ(root.call({"wm", "transient", dialog()}), ".");
  EXPECT_EQ(root.call({"grab", "current"}), ".layers");
  EXPECT_EQ(driver.text(widget(".layers.intro")),
            "Untick the layers to leave out (frames, text, dimensions\u2026):");
  EXPECT_THAT(rows(), ElementsAre("CUT   \u2014 21 shape(s) [x]",
                                  "NOTES   \u2014 0 shape(s), 1 text/dimension [x]"));
  if (const char* shots = std::getenv("TWK_SHOTS"))
    tk::testing::screenshot(dialog(), std::filesystem::path(shots) / "layers_dialog.png");

  // Leaving out the text layer keeps every part and its quantity, but still reads the drawing
  // again, which drops the layout.
  driver.click(layer_box(1));
  app->view().show(std::make_shared<twk_core::Result>());
  driver.click(widget(".layers.buttons.ok"));
  EXPECT_FALSE(dialog().exists());
  EXPECT_EQ(root.call({"grab", "current"}), "");
  EXPECT_THAT(app->parts().files().at(plates).skip, ElementsAre("NOTES"));
  EXPECT_EQ(app->parts().size(), 6u);
  EXPECT_EQ(app->parts()[1].qty, 4);
  EXPECT_FALSE(app->view().result());

  // Leaving out the cutting layer leaves no part of the drawing; the SVG's parts stay.
  open_dialog();
  EXPECT_THAT(rows(), ElementsAre("CUT   \u2014 21 shape(s) [x]",
                                  "NOTES   \u2014 0 shape(s), 1 text/dimension [ ]"));
  driver.click(layer_box(0));
  driver.click(widget(".layers.buttons.ok"));
  EXPECT_EQ(app->parts().size(), 3u);
  EXPECT_EQ(app->parts()[0].name, "brackets-1");
  EXPECT_THAT(driver.text_content(app->parts_pane().notes), HasSubstr("plates.dxf: No closed shapes found"));
  EXPECT_THAT(log_text(), HasSubstr("plates.dxf: No closed shapes found"));
  EXPECT_EQ(app->status().get(), "3 part types, 3 pieces.");

  // The drawing has no row left to select, yet with no row selected the dialog opens for it,
  // so its layers can be ticked again.
  EXPECT_THAT(driver.text_content(app->parts_pane().notes),
              HasSubstr("plates.dxf: no part is left; \u201cLayers\u2026\u201d with no row selected"));
  app->parts_pane().tree.call({"selection", "set", std::vector<std::string>{}});
  open_dialog();
  EXPECT_EQ(root.call({"wm", "title", dialog()}), "Layers \u2014 plates.dxf");
  driver.click(layer_box(0));
  driver.click(widget(".layers.buttons.ok"));
  EXPECT_EQ(app->parts().size(), 6u);
}

TEST_F(LayersTest, ReturnAppliesAndEscapeCancels) {
  std::string plates = (examples() / "plates.dxf").string();
  open({plates});
  struct Case {
    const char* key;
    std::set<std::string> skip;
  };
  for (const Case& c : {Case{"Escape", {}}, Case{"Return", {"NOTES"}}}) {
    open_dialog();
    driver.click(layer_box(1));
    driver.key(layer_box(1), c.key);
    EXPECT_FALSE(dialog().exists()) << c.key;
    EXPECT_EQ(app->parts().files().at(plates).skip, c.skip) << c.key;
    EXPECT_EQ(root.call({"grab", "current"}), "");
  }
}

TEST_F(LayersTest, CancelAndTheWindowsCloseButtonChangeNothing) {
  std::string plates = (examples() / "plates.dxf").string();
  open({plates});
  for (bool by_button : {true, false}) {
    open_dialog();
    driver.click(layer_box(0));
    app->view().show(std::make_shared<twk_core::Result>());
    if (by_button)
      driver.click(widget(".layers.buttons.cancel"));
    else
      driver.request_close(dialog());
    EXPECT_FALSE(dialog().exists());
    EXPECT_THAT(app->parts().files().at(plates).skip, IsEmpty());
    EXPECT_TRUE(app->view().result());
    EXPECT_EQ(root.call({"grab", "current"}), "");
  }
}

TEST_F(LayersTest, LayerNamesMatchInAnyCaseAndAreSortedByCharacterCode) {
  std::string d = write(dir.path(), "frames.dxf", squares({"PARTS", "Frame", "frame", "PARTS"}));
  std::string other = write(dir.path(), "other.dxf", squares({"0"}));
  open({d, other});
  // The drawing of the first selected row is the one filtered.
  app->parts_pane().tree.call({"selection", "set", std::vector<std::string>{"4", "1"}});
  open_dialog();
  EXPECT_EQ(root.call({"wm", "title", dialog()}), "Layers \u2014 frames.dxf");
  EXPECT_THAT(rows(), ElementsAre("Frame   \u2014 1 shape(s) [x]", "PARTS   \u2014 2 shape(s) [x]",
                                  "frame   \u2014 1 shape(s) [x]"));
  driver.click(layer_box(2));
  driver.click(widget(".layers.buttons.ok"));
  EXPECT_THAT(app->parts().files().at(d).skip, ElementsAre("frame"));
  // Both spellings are left out, and both show unticked next time.
  EXPECT_THAT(names(), ElementsAre("frames-1", "frames-2", "other"));
  open_dialog();
  EXPECT_THAT(rows(), ElementsAre("Frame   \u2014 1 shape(s) [ ]", "PARTS   \u2014 2 shape(s) [x]",
                                  "frame   \u2014 1 shape(s) [ ]"));
}

TEST_F(LayersTest, DrawingsWithoutLayersOnlySaySo) {
  open();
  driver.click(widget(".body.left.uf.layers"));  // no parts: nothing at all
  EXPECT_THAT(dialogs.asked, IsEmpty());
  app->parts_pane().add_files({(examples() / "brackets.svg").string()});
  open_dialog();
  EXPECT_THAT(dialogs.messages(), ElementsAre("brackets.svg has no DXF layers."));
  EXPECT_THAT(log_text(), HasSubstr(" INFO brackets.svg has no DXF layers.\n"));
  EXPECT_EQ(dialogs.asked[0].box.title, "Tarnwick Nest");
  EXPECT_EQ(dialogs.asked[0].box.icon, "info");
  EXPECT_FALSE(dialog().exists());
}

TEST_F(LayersTest, ADrawingGoneSinceItWasAddedIsReportedAsAFailure) {
  std::string d = write(dir.path(), "gone.dxf", squares({"0"}));
  open({d});
  std::filesystem::remove(d);
  open_dialog();
  EXPECT_FALSE(dialog().exists());
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_THAT(dialogs.messages()[0], HasSubstr("Something went wrong: "));
  EXPECT_EQ(app->parts().size(), 1u);
}

}  // namespace
}  // namespace twk_app::test
