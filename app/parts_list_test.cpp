// The parts list driven through Tk events: rows, the quantity editor in the cell, the quantity
// field, removal and clearing.
#include "app/test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class PartsListTest : public AppTest {
 protected:
  void SetUp() override {
    open();
    give_parts({part("plate", 1234.6, 10.4, 3), part("bracket", 50, 20, 1), part("rib", 5, 5, 0)});
  }

  // The middle of a cell of the list, where a user points. (Near a cell's edge Tk's own
  // hit test and its cell boxes disagree by a few pixels when a column stretches.)
  std::pair<int, int> cell(const std::string& id, const std::string& column) {
    std::vector<std::string> box = tk::split_list(tk::Word(app->parts_pane().tree.call({"bbox", id, column})));
    return {std::stoi(box[0]) + std::stoi(box[2]) / 2, std::stoi(box[1]) + std::stoi(box[3]) / 2};
  }
  // The quantity editor over the list, if one is open.
  std::optional<tk::Widget> editor() {
    for (const std::string& c : root.call_list({"winfo", "children", app->parts_pane().tree}))
      if (root.call({"winfo", "class", c}) == "TEntry") return tk::Widget(root, c);
    return std::nullopt;
  }
  tk::Widget open_editor(const std::string& id) {
    auto [x, y] = cell(id, "#4");
    driver.double_click(app->parts_pane().tree, x, y);
    std::optional<tk::Widget> e = editor();
    if (!e) throw std::runtime_error("no editor opened");
    return *e;
  }
};

TEST_F(PartsListTest, RowsShowNumberNameRoundedSizeAndQuantity) {
  EXPECT_THAT(driver.tree_ids(app->parts_pane().tree), ElementsAre("0", "1", "2"));
  EXPECT_THAT(row("0"), ElementsAre("1", "plate", "1235 \u00d7 10", "3"));
  EXPECT_THAT(row("2"), ElementsAre("3", "rib", "5 \u00d7 5", "0"));
  EXPECT_EQ(app->parts()._pcs(), 4);
}

TEST_F(PartsListTest, PiecesAddUpBeyondTheRangeOfAnInt) {
  // 2,200 part types at the largest quantity a user can type hold more pieces than an int.
  std::vector<twk_core::Part> many(2200, part("plate", 10, 10, 1000000));
  PartsList list;
  list.assign(many);
  EXPECT_EQ(list._pcs(), 2200000000LL);
}

TEST_F(PartsListTest, RefreshDropsTheLayoutAndKeepsTheSelection) {
  twk_core::Result shown;
  shown.sheets.push_back({.placed = {{.part = 0, .geom = geo::box(5, 5, 15, 15)}}});
  app->view().show(std::make_shared<twk_core::Result>(std::move(shown)));
  app->view().select(std::pair{0, 0});
  app->view()._rotate(90);
  ASSERT_EQ(app->view().undo().size(), 1u);
  app->b_dxf.configure({"-state", "normal"});
  int gen = app->run().generation();
  app->parts_pane().tree.call({"selection", "set", std::vector<std::string>{"0", "2"}});
  app->parts().set_qty({1}, 9);
  EXPECT_FALSE(app->view().result());
  EXPECT_FALSE(app->view().sel());
  EXPECT_TRUE(app->view().undo().empty());
  EXPECT_FALSE(app->view().edited());
  EXPECT_EQ(app->run().generation(), gen + 1);
  EXPECT_FALSE(driver.enabled(app->b_dxf));
  EXPECT_THAT(driver.tree_selection(app->parts_pane().tree), ElementsAre("0", "2"));
  EXPECT_EQ(row("1")[3], "9");
}

// Whatever changes the list, the status line tells its counts, and the summary of a layout that
// the change dropped goes with the layout.
TEST_F(PartsListTest, TheStatusLineFollowsEveryChangeOfTheList) {
  // The pointer away from the canvas, where a thumbnail under it would put its own label.
  root.call({"event", "generate", ".", "<Motion>", "-warp", 1, "-x", 1, "-y", 1});
  driver.pump();
  struct Case {
    const char* what;
    std::function<void()> change;
    const char* status;
  };
  for (const Case& c : {
           Case{"a quantity", [&] { app->parts().set_qty({2}, 6); }, "3 part types, 10 pieces."},
           Case{"removal", [&] { app->parts().remove({0, 2}); }, "1 part type, 1 piece."},
           Case{"no pieces", [&] { app->parts().set_qty({0}, 0); }, "1 part type, 0 pieces."},
           Case{"a new list", [&] { give_parts({part("a", 5, 5, 2), part("b", 5, 5)}); },
                "2 part types, 3 pieces."},
       }) {
    app->view().show(std::make_shared<twk_core::Result>());
    app->status().set("Sheet: 3000 \u00d7 1500 mm   \u00b7   Sheets used: 1");
    c.change();
    driver.pump();
    EXPECT_FALSE(app->view().result()) << c.what;
    EXPECT_EQ(app->status().get(), c.status) << c.what;
  }
}

TEST_F(PartsListTest, CellEditorOpensOverTheQuantityCellOnly) {
  for (const char* column : {"#1", "#2", "#3"}) {
    auto [x, y] = cell("1", column);
    driver.double_click(app->parts_pane().tree, x, y);
    EXPECT_FALSE(editor()) << column;
  }
  // The heading and the empty area below the rows open nothing either.
  driver.double_click(app->parts_pane().tree, cell("1", "#4").first, 5);
  driver.double_click(app->parts_pane().tree, cell("1", "#4").first, 300);
  EXPECT_FALSE(editor());
  tk::Widget e = open_editor("1");
  std::vector<std::string> box = tk::split_list(tk::Word(app->parts_pane().tree.call({"bbox", "1", "#4"})));
  std::vector<std::string> placed = root.call_list({"place", "info", e});
  auto option = [&](const std::string& name) {
    for (std::size_t i = 0; i + 1 < placed.size(); i += 2)
      if (placed[i] == name) return placed[i + 1];
    return std::string();
  };
  EXPECT_EQ(option("-x"), box[0]);
  EXPECT_EQ(option("-y"), box[1]);
  EXPECT_EQ(option("-width"), box[2]);
  EXPECT_EQ(option("-height"), box[3]);
  EXPECT_EQ(e.call({"get"}), "1");
  EXPECT_EQ(root.call({"focus"}), e.path());
}

TEST_F(PartsListTest, TypedQuantitiesAreCutOrKeptAsTheRuleSays) {
  // A refused text is named with its cell and its reason, in the status line and the log.
  struct Case {
    std::string typed;
    int qty;
    const char* refusal = nullptr;
  };
  for (const Case& c :
       {Case{"2.9", 2}, Case{"-4", 0}, Case{"12000", 12000}, Case{"1e2", 100}, Case{"1000000", 1000000},
        Case{"abc", 1, "is not a number"}, Case{"1e9", 1, "is more than 1000000"},
        Case{"1000001", 1, "is more than 1000000"}, Case{"2,5", 1, "is not a number"},
        Case{"", 1, "is not a number"}}) {
    app->parts().set_qty({1}, 1);
    app->status().set("before");
    tk::Widget e = open_editor("1");
    driver.type(e, c.typed);  // the old number is selected, so typing replaces it
    if (c.typed.empty()) driver.key(e, "BackSpace");
    driver.key(e, "Return");
    EXPECT_EQ(app->parts()[1].qty, c.qty) << "typed \"" << c.typed << "\"";
    EXPECT_EQ(row("1")[3], std::to_string(c.qty));
    EXPECT_FALSE(editor());
    if (c.refusal) {
      std::string said = "Qty of bracket: \u201c" + c.typed + "\u201d " + c.refusal +
                         "; the quantity stays 1.";
      EXPECT_EQ(app->status().get(), said);
      EXPECT_THAT(log_text(), HasSubstr(said));
    } else {
      EXPECT_NE(app->status().get(), "before") << c.typed;  // the counts, anew
    }
  }
  EXPECT_THAT(dialogs.messages(), IsEmpty());
}

TEST_F(PartsListTest, EscapeKeepsFocusLossCommitsAndNoChangeKeepsTheLayout) {
  tk::Widget e = open_editor("0");
  driver.type(e, "7");
  driver.key(e, "Escape");
  EXPECT_FALSE(editor());
  EXPECT_EQ(app->parts()[0].qty, 3);

  e = open_editor("0");
  driver.type(e, "8");
  driver.focus(app->parts_pane().tree);
  EXPECT_FALSE(editor());
  EXPECT_EQ(app->parts()[0].qty, 8);

  // The same number again: the editor closes without a rebuild, so a result would stay.
  app->view().show(std::make_shared<twk_core::Result>());
  int gen = app->run().generation();
  e = open_editor("0");
  driver.type(e, "8");
  driver.key(e, "Return");
  EXPECT_TRUE(app->view().result());
  EXPECT_EQ(app->run().generation(), gen);
}

TEST_F(PartsListTest, EditorOfARowThatIsGoneChangesNothing) {
  tk::Widget e = open_editor("2");
  app->parts().remove({2});  // the list shrank while the editor was open
  driver.type(e, "5");
  driver.key(e, "Return");
  EXPECT_THAT(qtys(), ElementsAre(3, 1));
  EXPECT_FALSE(editor());
}

TEST_F(PartsListTest, SetGivesTheSelectedRowsOneQuantity) {
  tk::Widget spin = widget(".body.left.qf.qty");
  tk::Widget set = widget(".body.left.qf.set");
  app->parts_pane().tree.call({"selection", "set", std::vector<std::string>{"0", "2"}});
  spin.call({"delete", 0, "end"});
  driver.type(spin, "5");
  driver.click(set);
  EXPECT_THAT(qtys(), ElementsAre(5, 1, 5));
  EXPECT_THAT(driver.tree_selection(app->parts_pane().tree), ElementsAre("0", "2"));
  // The same number again, or no number, changes nothing and keeps the layout.
  app->view().show(std::make_shared<twk_core::Result>());
  driver.click(set);
  app->parts_pane().v_qty.set("lots");
  driver.click(set);
  EXPECT_TRUE(app->view().result());
  EXPECT_THAT(qtys(), ElementsAre(5, 1, 5));
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  EXPECT_EQ(app->status().get(),
            "Quantity for selected: \u201clots\u201d is not a number; no quantity was changed.");
  EXPECT_THAT(log_text(), HasSubstr("Quantity for selected: \u201clots\u201d"));
  app->parts_pane().v_qty.set("1e9");
  driver.click(set);
  EXPECT_EQ(
      app->status().get(),
      "Quantity for selected: \u201c1e9\u201d is more than 1000000; no quantity was changed.");
  // The spin box's arrows stop at 9999; a typed 12000 is still taken.
  app->parts_pane().v_qty.set("12000");
  driver.click(set);
  EXPECT_THAT(qtys(), ElementsAre(12000, 1, 12000));
}

TEST_F(PartsListTest, RemovingTheSecondOfThreeRenumbersTheRest) {
  app->parts_pane().tree.call({"selection", "set", "1"});
  driver.click(widget(".bar.remove"));
  ASSERT_EQ(app->parts().size(), 2u);
  EXPECT_EQ(app->parts()[1].name, "rib");
  EXPECT_THAT(driver.tree_ids(app->parts_pane().tree), ElementsAre("0", "1"));
  EXPECT_EQ(row("0")[0], "1");
  EXPECT_EQ(row("1")[0], "2");
  EXPECT_THAT(driver.tree_selection(app->parts_pane().tree), ElementsAre("1"));
  // Nothing selected: nothing happens.
  app->parts_pane().tree.call({"selection", "set", std::vector<std::string>{}});
  int gen = app->run().generation();
  driver.click(widget(".bar.remove"));
  EXPECT_EQ(app->parts().size(), 2u);
  EXPECT_EQ(app->run().generation(), gen);
}

TEST_F(PartsListTest, ClearEmptiesListNotesDrawingsAndTheStatus) {
  app->parts_pane().add_files({(examples() / "plates.dxf").string()});
  ASSERT_EQ(app->parts().files().size(), 1u);
  app->parts_pane()._notes({"x.dxf: one", "x.dxf: two"});
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "x.dxf: one\nx.dxf: two");
  app->status().set("4 part types, 5 pieces.");
  driver.click(widget(".bar.clear"));
  EXPECT_TRUE(app->parts().empty());
  EXPECT_TRUE(app->parts().files().empty());
  EXPECT_THAT(driver.tree_ids(app->parts_pane().tree), IsEmpty());
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "");
  EXPECT_EQ(app->status().get(), "Add DXF or SVG files to start.");
  EXPECT_EQ(app->parts_pane().notes.cget("-state"), "disabled");
}

}  // namespace
}  // namespace twk_app::test
