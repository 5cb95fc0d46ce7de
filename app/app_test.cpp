// The main window as a user meets it at start, its failure handler and its close request. The
// test's X server has a 1366 × 768 screen.
#include "app/app.hpp"

#include "app/test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

TEST_F(AppTest, StartsEmptyWithNestReadyAndOutputsDisabled) {
  open();
  EXPECT_TRUE(driver.enabled(app->b_nest));
  EXPECT_TRUE(driver.enabled(app->b_big));
  for (const tk::Widget& b : {app->b_dxf, app->b_pdf, app->b_book})
    EXPECT_FALSE(driver.enabled(b));
  // The empty canvas invites to add drawings, and the label above it says why.
  EXPECT_EQ(driver.text(app->view().sheet_label()), "No parts yet");
  EXPECT_EQ(root.call({"wm", "title", "."}), "Tarnwick Nest");
  EXPECT_EQ(driver.text(widget(".bar.version")), "Tarnwick Nest 0.2.1");
  EXPECT_EQ(app->status().get(), "Add DXF or SVG files to start.");
  EXPECT_EQ(root.call({"wm", "geometry", "."}), "1280x688+0+0");
  EXPECT_EQ(root.call({"wm", "minsize", "."}), "900 520");
  EXPECT_THAT(driver.tree_ids(app->parts_pane().tree), IsEmpty());
  EXPECT_TRUE(app->parts().empty());
  EXPECT_FALSE(app->view().result());
  EXPECT_EQ(app->parts()._pcs(), 0);
  // The notes box takes no typing.
  driver.type(app->parts_pane().notes, "abc");
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "");
}

TEST_F(AppTest, SettingsVariablesStartWithTheirDefaults) {
  open();
  struct Case {
    const tk::StringVar& var;
    const char* value;
  };
  for (const Case& c :
       {Case{app->settings().v_preset, "Sheet 3000 \u00d7 1500"}, Case{app->settings().v_len, "3000"},
        Case{app->settings().v_wid, "1500"}, Case{app->settings().v_margin, "5"}, Case{app->settings().v_gap, "5"},
        Case{app->settings().v_rot, "Every 90\u00b0"}, Case{app->settings().v_sec, "30"}, Case{app->settings().v_tab_len, "1.0"},
        Case{app->settings().v_tab_every, "250"}, Case{app->parts_pane().v_units, "Auto (from file)"},
        Case{app->settings().v_mat, "Steel"}, Case{app->settings().v_thk, "3"}, Case{app->parts_pane().v_qty, "1"}})
    EXPECT_EQ(c.var.get(), c.value) << c.var.name();
  EXPECT_FALSE(app->settings().v_tabs.get());
  EXPECT_TRUE(app->settings().v_order.get());
  EXPECT_TRUE(app->settings().v_arcs.get());
  // The entries of the panel show them.
  EXPECT_EQ(widget(".body.right.sheet.len.entry").call({"get"}), "3000");
  EXPECT_EQ(widget(".body.right.nesting.sec.entry").call({"get"}), "30");
}

TEST_F(AppTest, ToolbarAndPanesReadAsLaidOut) {
  open();
  std::vector<std::string> labels;
  for (const char* b : {".bar.add", ".bar.remove", ".bar.clear", ".bar.nest", ".bar.dxf",
                        ".bar.pdf", ".bar.book", ".bar.stock", ".bar.quote", ".bar.report"})
    labels.push_back(driver.text(widget(b)));
  EXPECT_THAT(labels, ElementsAre("Add files\u2026", "Remove", "Clear", "NEST", "Save DXF\u2026",
                                  "Save PDF report\u2026", "Book sheets from stock", "Stock\u2026",
                                  "Quote\u2026", "Report a problem\u2026"));
  // Left to right on the screen: the toolbar, and the buttons right of the sheet label.
  auto x_of = [&](const char* path) { return root.call_int({"winfo", "rootx", path}); };
  EXPECT_LT(x_of(".bar.quote"), x_of(".bar.report"));
  EXPECT_LT(x_of(".bar.report"), x_of(".bar.version"));
  std::vector<std::string> nav;
  for (const char* b : {"layout", "ccw", "cw", "improve", "parts"})
    nav.push_back(driver.text(widget(std::string(".body.mid.nav.") + b)));
  EXPECT_THAT(nav, ElementsAre("Layout", "\u27f2 90\u00b0", "\u27f3 90\u00b0", "Improve", "Parts"));
  EXPECT_LT(x_of(".body.mid.nav.layout"), x_of(".body.mid.nav.ccw"));
  EXPECT_LT(x_of(".body.mid.nav.improve"), x_of(".body.mid.nav.parts"));
  EXPECT_EQ(app->parts_pane().tree.call({"heading", "size", "-text"}), "Size, mm");
  EXPECT_EQ(root.call({"winfo", "class", app->view().canvas()}), "Canvas");
  EXPECT_EQ(app->view().canvas().cget("-background"), BG);
  EXPECT_EQ(app->b_big.cget("-background"), "#1f9d55");
  // The units box offers the units table, the rotation box the rotation table.
  EXPECT_THAT(tk::split_list(tk::Word(widget(".body.left.uf.units").cget("-values"))),
              ElementsAre("Auto (from file)", "Millimetres", "Centimetres", "Metres", "Inches"));
  EXPECT_THAT(tk::split_list(tk::Word(widget(".body.right.nesting.rot.box").cget("-values"))),
              ElementsAre("Every 90\u00b0", "0\u00b0 and 180\u00b0", "No rotation", "Any angle"));
}

// Width the window gains goes to the parts list and the canvas, three parts in four to the
// canvas; the settings keep theirs.
TEST_F(AppTest, WideningTheWindowGoesToThePartsAndMostlyToTheCanvas) {
  open();
  auto widths = [&] {
    std::vector<long long> w;
    for (const char* pane : {".body.left", ".body.mid", ".body.right"})
      w.push_back(root.call_int({"winfo", "width", pane}));
    return w;
  };
  std::vector<long long> before = widths();
  long long wide = root.call_int({"winfo", "width", "."}) + 400;
  root.call({"wm", "geometry", ".",
             std::to_string(wide) + "x" + root.call({"winfo", "height", "."})});
  driver.pump();
  ASSERT_EQ(root.call_int({"winfo", "width", "."}), wide);
  std::vector<long long> after = widths();
  EXPECT_EQ(after[0] - before[0], 100);
  EXPECT_EQ(after[1] - before[1], 300);
  EXPECT_EQ(after[2], before[2]);
}

// At 1280 × 688 every widget of the toolbar, the row above the canvas and the settings panel is
// shown whole: none reaches past its parent's edge.
TEST_F(AppTest, NothingIsCutAtTheStartSize) {
  open({(examples() / "plates.dxf").string(), (examples() / "brackets.svg").string()});
  driver.pump_for(50);
  std::vector<std::string> cut;
  std::vector<std::string> todo{".bar", ".body.mid.nav", ".body.left", ".body.right"};
  while (!todo.empty()) {
    std::string w = todo.back();
    todo.pop_back();
    // A line of a row of buttons that the row does not need at this width is not shown at all.
    if (root.call({"winfo", "manager", w}).empty()) continue;
    std::string parent = root.call({"winfo", "parent", w});
    long long right = root.call_int({"winfo", "rootx", w}) + root.call_int({"winfo", "width", w});
    long long edge =
        root.call_int({"winfo", "rootx", parent}) + root.call_int({"winfo", "width", parent});
    if (root.call_int({"winfo", "ismapped", w}) != 1 || right > edge ||
        root.call_int({"winfo", "width", w}) < root.call_int({"winfo", "reqwidth", w}))
      cut.push_back(w);
    for (const std::string& c : root.call_list({"winfo", "children", w}))
      todo.push_back(c);
  }
  EXPECT_THAT(cut, IsEmpty());
}

TEST_F(AppTest, CallbackFailureIsLoggedShownAndTheWindowGoesOn) {
  open();
  int calls = 0;
  tk::Widget b =
      tk::make(root, "ttk::button", ".boom", {"-text", "boom", "-command", root.command([&] {
                                                ++calls;
                                                throw std::runtime_error("boom");
                                              })});
  b.pack();
  driver.click(b);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Something went wrong: boom\n\nIt has been written to the log. Use "
                          "\u201cReport a problem\u2026\u201d to send it to us."));
  EXPECT_EQ(dialogs.asked[0].box.title, "Tarnwick Nest");
  EXPECT_EQ(dialogs.asked[0].box.icon, "error");
  EXPECT_THAT(log_text(), HasSubstr("ERROR window error:\nstd::runtime_error: boom\n"));
  // The window still answers: the next click runs, and so do the window's own commands.
  driver.click(b);
  EXPECT_EQ(calls, 2);
  app->parts().assign({part("a", 10, 10), part("b", 10, 10)});
  app->parts_pane().tree.call({"selection", "set", "0"});
  driver.click(widget(".bar.remove"));
  EXPECT_EQ(app->parts().size(), 1u);
}

TEST_F(AppTest, FailureWhileTheWindowGoesIsOnlyLogged) {
  open();
  tk::Command fail = root.command([] { throw std::runtime_error("late failure"); });
  root.call({"bind", ".body", "<Destroy>", tk::Interpreter::binding(fail)});
  root.call({"destroy", "."});
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  EXPECT_THAT(log_text(), HasSubstr("late failure"));
}

TEST_F(AppTest, NamesFromDrawingsAreShownAsWrittenAndRunNothing) {
  common::TempDir dir;
  std::filesystem::path drawing = dir / "[exit] $x.svg";
  std::filesystem::copy_file(examples() / "brackets.svg", drawing);
  open({drawing.string()});
  ASSERT_EQ(app->parts().size(), 3u);
  EXPECT_EQ(row("0")[1], "[exit] $x-1");
  give_parts({part("[exit]", 10, 10), part("$x", 20, 10), part("{a", 5, 5)});
  EXPECT_EQ(row("0")[1], "[exit]");
  EXPECT_EQ(row("1")[1], "$x");
  EXPECT_EQ(row("2")[1], "{a");
  app->parts_pane()._notes({"[exit].dxf: $x", "{"});
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "[exit].dxf: $x\n{");
  EXPECT_TRUE(root.root_exists());
  EXPECT_THAT(dialogs.messages(), IsEmpty());
}

TEST_F(AppTest, OpensDrawingsAndNotesTheUnreadableOnes) {
  common::TempDir dir;
  std::filesystem::path bad = dir / "notes.txt";
  std::ofstream(bad) << "hello";
  open(
      {(examples() / "plates.dxf").string(), bad.string(), (examples() / "brackets.svg").string()});
  EXPECT_EQ(app->parts().size(), 6u);
  EXPECT_THAT(driver.tree_ids(app->parts_pane().tree), ElementsAre("0", "1", "2", "3", "4", "5"));
  EXPECT_EQ(app->parts().files().size(), 3u);
  EXPECT_EQ(app->status().get(), "6 part types, 6 pieces. Set quantities and press NEST.");
  EXPECT_THAT(driver.text_content(app->parts_pane().notes),
              HasSubstr("notes.txt: Unsupported file type: .txt (use DXF or SVG)"));
  EXPECT_THAT(log_text(), HasSubstr("ERROR cannot read " + bad.string() + ":"));
  EXPECT_THAT(log_text(), HasSubstr("INFO file " + (examples() / "brackets.svg").string() +
                                    ": 3 part(s), 3 with holes; no notes"));
}

// A drawing's names may hold any byte: in the notes box and the log a control byte shows as an
// escape instead of acting on the display, and a NUL no longer cuts the log line short.
TEST_F(AppTest, ControlBytesOfADrawingAreShownEscaped) {
  common::TempDir dir;
  std::filesystem::path drawing = dir / "odd\x1b[2J.dxf";
  std::ofstream(drawing, std::ios::binary)
      << std::string("0\nSECTION\n2\nENTITIES\n0\nWIPE\x1b[31m\0OUT\n0\nENDSEC\n0\nEOF\n", 49);
  open({drawing.string()});
  const std::string shown = driver.text_content(app->parts_pane().notes);
  // Entity names are read in capitals.
  EXPECT_THAT(shown, HasSubstr("\nodd\\x1b[2J.dxf: Ignored: 1 WIPE\\x1b[31M\\x00OUT\n"));
  const std::string log = log_text();
  EXPECT_THAT(log, HasSubstr("odd\\x1b[2J.dxf: Ignored: 1 WIPE\\x1b[31M\\x00OUT; odd"));
  for (char raw : {'\x1b', '\0'}) {
    EXPECT_EQ(shown.find(raw), std::string::npos);
    EXPECT_EQ(log.find(raw), std::string::npos);
  }
}

// A stock file that does not read in full is kept aside at once; the window says so once, after
// the notes of the drawings it opened, and in the log.
TEST_F(AppTest, StockNoteAfterTheDrawingsNotesAndInTheLog) {
  const std::filesystem::path path = twk_stock::PATH();
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << R"({"sheets": [{"id": 1, "material": "Steel", "thickness": NaN,
      "length": 3000, "width": 1500}]})";
  common::TempDir dir;
  std::filesystem::path bad = dir / "notes.txt";
  std::ofstream(bad) << "hello";
  open({bad.string()});
  const std::string note =
      "nest_stock.json: 1 entry could not be read and is left out; the file "
      "as it was is kept as " +
      path.string() + ".bad";
  EXPECT_EQ(driver.text_content(app->parts_pane().notes),
            "notes.txt: Unsupported file type: .txt (use DXF or SVG)\n" + note);
  EXPECT_THAT(log_text(), HasSubstr("WARNING stock: " + note + "\n"));
  EXPECT_TRUE(std::filesystem::exists(path.string() + ".bad"));
  std::filesystem::remove(path);
  std::filesystem::remove(path.string() + ".bad");
}

TEST_F(AppTest, CloseRequestSavesTheSettingsAndEndsTheLoop) {
  std::filesystem::remove(CFG());
  open();
  app->settings().v_len.set("2500,5");
  app->settings().v_tabs.set(true);
  driver.request_close(widget("."));
  EXPECT_FALSE(root.root_exists());
  root.main_loop();  // returns at once
  EXPECT_EQ(slurp(CFG()),
            "{\n \"preset\": \"Sheet 3000 \\u00d7 1500\",\n \"len\": \"2500,5\",\n"
            " \"wid\": \"1500\",\n \"margin\": \"5\",\n \"gap\": \"5\",\n"
            " \"rot\": \"Every 90\\u00b0\",\n \"sec\": \"30\",\n \"tab_len\": \"1.0\",\n"
            " \"tab_every\": \"250\",\n \"tabs\": true,\n \"order\": true,\n \"arcs\": true\n}");
}

}  // namespace
}  // namespace twk_app::test
