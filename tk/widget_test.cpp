/*
 * Drives the Tk wrappers through a live interpreter: most tests build widgets, send them keys or
 * clicks, and read the effect back through Tcl commands or bound variables. A modal dialog holds
 * its caller until it is answered, so those tests queue a timer first and let it press the button
 * from inside the dialog's event loop. The file name and scripted dialog tests need no window and
 * do without the fixture.
 */
#include "tk/widget.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <cstdio>
#include <fstream>

#include "common/test_support.hpp"
#include "tk/dialogs.hpp"
#include "tk/encoding.hpp"
#include "tk/testing.hpp"
#include "tk/vars.hpp"

namespace {

using ::testing::ElementsAre;

struct WidgetTest : ::testing::Test {
  // Members are built in declaration order before this body runs, so the driver is attached to the
  // interpreter before Tk is loaded. It is also destroyed first, while the interpreter still
  // exists.
  WidgetTest() { tcl.load_tk("tk_test"); }
  tk::Interpreter tcl;
  tk::testing::Driver driver{tcl};
};

TEST_F(WidgetTest, VariablesFollowWidgetsBothWays) {
  tk::StringVar text(tcl, "text", "12");
  tk::BoolVar flag(tcl, "flag", true);
  tk::IntVar count(tcl, "count", 3);
  tk::Widget entry = tk::make(tcl, "ttk::entry", ".e", {"-textvariable", text});
  tk::Widget check = tk::make(tcl, "ttk::checkbutton", ".c", {"-variable", flag});
  entry.pack();
  check.pack();
  EXPECT_EQ(entry.call({"get"}), "12");
  // End puts the insertion cursor behind the 12, so typing 5.x gives 125.x.
  driver.key(entry, "End");
  driver.type(entry, "5.x");
  EXPECT_EQ(text.get(), "125.x");
  // Evaluated as script, this text would run the exit command and look up a variable x; it has to
  // reach the entry as plain characters.
  text.set("[exit] $x");
  EXPECT_EQ(entry.call({"get"}), "[exit] $x");
  EXPECT_TRUE(flag.get());
  driver.click(check);
  EXPECT_FALSE(flag.get());
  EXPECT_EQ(count.get(), 3);
  count.set(-7);
  EXPECT_EQ(tcl.call({"set", count.name()}), "-7");
  // A text a check button never stores reads as false rather than failing.
  tcl.call({"set", flag.name(), "maybe"});
  EXPECT_FALSE(flag.get());
  tcl.call({"set", count.name(), "many"});
  // Unlike the flag, an integer variable has no fallback value for text it cannot read.
  EXPECT_THROW(count.get(), tk::TclError);
}

TEST_F(WidgetTest, VariableIsUnsetWithItsOwner) {
  std::string name;
  {
    tk::StringVar v(tcl, "gone", "x");
    // The name is copied now because v gives up its variable in the move below, and the check
    // after the block still needs it.
    name = v.name();
    tk::StringVar moved = std::move(v);
    EXPECT_EQ(moved.get(), "x");
    EXPECT_FALSE(v.bound());
  }
  EXPECT_EQ(tcl.call({"info", "exists", name}), "0");
}

TEST_F(WidgetTest, CanvasItemsTakeCoordinateLists) {
  tk::Widget cv = tk::make(tcl, "canvas", ".cv", {"-width", 200, "-height", 100});
  cv.pack();
  long long id = tk::create_item(cv, "polygon", {10, 10, 50.5, 10, 30, 40},
                                 {"-fill", "#c7d3e3", "-tags", "p0"});
  EXPECT_GT(id, 0);
  // The canvas stores coordinates as floating-point numbers, so the integer 10 comes back as 10.0.
  EXPECT_EQ(tk::split_list(tk::Word(cv.call({"coords", id}))),
            (std::vector<std::string>{"10.0", "10.0", "50.5", "10.0", "30.0", "40.0"}));
  // Negative, tiny and long fractions come back exactly; a negative first number is no option.
  std::vector<double> exact{-0.1, 1.0 / 3, 1e-9, -123456.789012345, 2.5e6, 0.0};
  long long line = tk::create_item(cv, "line", exact);
  std::vector<double> back;
  for (const std::string& c : tk::split_list(tk::Word(cv.call({"coords", line})))) {
    double v = 0.0;
    // from_chars ignores the locale and rounds to the nearest double, so a mismatch in the exact
    // comparison below comes from the trip through Tcl.
    std::from_chars(c.data(), c.data() + c.size(), v);
    back.push_back(v);
  }
  EXPECT_EQ(back, exact);
  long long text = tk::create_item(cv, "text", {5, 5}, {"-text", "[exit]"});
  EXPECT_EQ(cv.call({"itemcget", text, "-text"}), "[exit]");
  // Only the polygon carries the tag p0, so the list of matches is one id and equals that number's
  // text.
  EXPECT_EQ(cv.call({"find", "withtag", "p0"}), std::to_string(id));
}

TEST_F(WidgetTest, FontMeasuresAnyText) {
  // The list keeps the family name, which contains a space, as one element next to the size.
  tk::Font font(tcl, tk::list({"Segoe UI", 9}));
  int short_width = font.measure("ab");
  EXPECT_GT(short_width, 0);
  EXPECT_GT(font.measure("abababab"), short_width);
  // A text that looks like an option of the measuring command is measured like any other.
  EXPECT_GT(font.measure("-displayof"), 0);
  EXPECT_GT(font.linespace(), 0);
  std::string name = font.name();
  {
    tk::Font other(tcl, "TkDefaultFont");
    EXPECT_NE(other.name(), name);
  }
  // The second font has been destroyed by now; its end must leave the first one registered.
  EXPECT_THAT(tcl.call_list({"font", "names"}), ::testing::Contains(name));
}

TEST_F(WidgetTest, RealMessageBoxShowsTextAsGivenAndReturnsTheButton) {
  tk::TkDialogs dialogs(tcl);
  std::string shown;
  // Tk's message box runs its own event loop; a timer answers it as a user would.
  tcl.after(50, [&] {
    // The label is read before the button is invoked, because the answer closes the box.
    shown = tcl.call({".__tk__messagebox.msg", "cget", "-text"});
    tcl.call({".__tk__messagebox.no", "invoke"});
  });
  EXPECT_FALSE(dialogs.ask_yes_no("Tarnwick Nest", "Remove [exit] $x?"));
  EXPECT_EQ(shown, "Remove [exit] $x?");
}

TEST_F(WidgetTest, RealOpenDialogGivesFileSystemNames) {
  common::TempDir dir;
  // A name outside ASCII must come back as the bytes the file system holds.
  std::filesystem::path file = dir /
                               "Gr\xc3\xb6\xc3\x9f"
                               "e.dxf";
  // The file must exist, since Tk's open dialog refuses a name it cannot find.
  std::ofstream(file) << "0\nEOF\n";
  tk::TkDialogs dialogs(tcl);
  tcl.after(100, [&] {
    tk::Widget ent(tcl, ".__tk_filedialog.contents.f2.ent");
    ent.call({"delete", 0, "end"});
    // The path is converted to Tcl's text form here, so the dialog wrapper has to convert it back
    // for the final comparison to hold.
    ent.call({"insert", 0, tk::from_native(file.string())});
    tcl.call({".__tk_filedialog.contents.f2.ok", "invoke"});
  });
  std::vector<std::string> chosen =
      dialogs.open_files({.title = "Add parts",
                          .filetypes = {{"Drawings", {"*.dxf", "*.svg"}}, {"All files", {"*.*"}}}});
  EXPECT_THAT(chosen, ElementsAre(file.string()));
}

TEST(Encoding, FileNamesSurviveTheRoundTrip) {
  // The literal is split after \x9f because the following e is a hex digit and would be read as
  // part of the escape.
  for (std::string name : {"plain.dxf",
                           "Gr\xc3\xb6\xc3\x9f"
                           "e.dxf",
                           "a [b] $c.svg"})
    EXPECT_EQ(tk::to_native(tk::from_native(name)), name);
}

TEST(DialogRecorder, AnswersFromTheScriptAndRecords) {
  tk::testing::DialogRecorder dialogs;
  dialogs.answer("no");
  dialogs.choose_files({"/a.dxf", "/b.svg"});
  EXPECT_FALSE(dialogs.ask_yes_no("T", "first?"));
  EXPECT_TRUE(dialogs.ask_yes_no("T", "second?"));  // unscripted: the first button
  EXPECT_THAT(dialogs.open_files({.title = "Add parts"}), ElementsAre("/a.dxf", "/b.svg"));
  // The one scripted choice was used up by the call before, so this one behaves like a cancelled
  // dialog.
  EXPECT_TRUE(dialogs.open_files({}).empty());
  EXPECT_EQ(dialogs.save_file({}), "");
  dialogs.error("T", "bad");
  EXPECT_THAT(dialogs.messages(), ElementsAre("first?", "second?", "bad"));
  // Two questions, two open calls, one save call and one error make six records, in call order:
  // index 2 is the first open call and 5 the error.
  ASSERT_EQ(dialogs.asked.size(), 6u);
  EXPECT_EQ(dialogs.asked[2].dialog.title, "Add parts");
  EXPECT_EQ(dialogs.asked[5].box.icon, "error");
}

TEST_F(WidgetTest, DriverDoubleClickAndCloseRequest) {
  tk::Widget tree = tk::make(tcl, "ttk::treeview", ".t", {"-columns", "a", "-show", "headings"});
  tree.pack();
  tree.call({"insert", "", "end", "-id", "0", "-values", std::vector<std::string>{"x"}});
  int doubles = 0;
  tcl.bind(tree, "<Double-1>", [&](const tk::Event&) { ++doubles; });
  driver.pump();
  // A row that is not on display has an empty bbox, hence the pump before and the size check
  // after; the 3 pixel offset then lands inside the row.
  auto box = tk::split_list(tk::Word(tree.call({"bbox", "0"})));
  ASSERT_EQ(box.size(), 4u);
  driver.double_click(tree, std::stoi(box[0]) + 3, std::stoi(box[1]) + 3);
  EXPECT_EQ(doubles, 1);
  EXPECT_THAT(driver.tree_selection(tree), ElementsAre("0"));
  bool asked_to_close = false;
  // Setting this protocol replaces Tk's default reaction, which destroys the window.
  tcl.call(
      {"wm", "protocol", ".", "WM_DELETE_WINDOW", tcl.command([&] { asked_to_close = true; })});
  driver.request_close(tk::Widget(tcl, "."));
  EXPECT_TRUE(asked_to_close);
  EXPECT_TRUE(tcl.root_exists());  // the handler decides; this one keeps the window
}

TEST_F(WidgetTest, ScreenshotIsAPngOfTheWindow) {
  common::TempDir dir;
  // A fixed geometry stops the window from shrinking to fit its label, so the image size is known.
  tcl.call({"wm", "geometry", ".", "320x200+0+0"});
  tk::make(tcl, "ttk::label", ".l", {"-text", "shot"}).pack();
  driver.pump();
  std::filesystem::path png = dir / "shot.png";
  tk::testing::screenshot(tk::Widget(tcl, "."), png);
  std::ifstream in(png, std::ios::binary);
  // A PNG starts with an 8-byte signature, then the header chunk's length and type of 4 bytes
  // each, so width begins at byte 16 and height at byte 20.
  std::string head(24, '\0');
  in.read(head.data(), 24);
  ASSERT_EQ(head.substr(1, 3), "PNG");
  // The unsigned casts stop bytes above 127 from turning negative. For 320 the bytes are 0, 0, 1,
  // 64, giving 256 + 64.
  auto be32 = [&](std::size_t at) {
    return (static_cast<unsigned char>(head[at]) << 24) |
           (static_cast<unsigned char>(head[at + 1]) << 16) |
           (static_cast<unsigned char>(head[at + 2]) << 8) |
           static_cast<unsigned char>(head[at + 3]);
  };
  EXPECT_EQ(be32(16), 320u);
  EXPECT_EQ(be32(20), 200u);
}

}  // namespace
