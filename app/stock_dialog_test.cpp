// The stock editor as a user meets it: materials and sheets typed, picked, changed and deleted,
// two editors on one stock, and the stock file behind every edit.
#include "app/job_test_support.hpp"

namespace twk_app::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class StockEditorTest : public JobTest {
 protected:
  // Opens an editor from the toolbar and answers its window path.
  std::string open_editor() {
    driver.click(widget(".bar.stock"));
    std::string path = ".stock" + std::to_string(++editors_);
    EXPECT_TRUE(widget(path).exists());
    return path;
  }

  // A widget of an editor: `part` is the path below the editor's window ("m.row.name").
  tk::Widget at(const std::string& editor, const std::string& part) {
    return widget(editor + "." + part);
  }
  void press(const std::string& editor, const std::string& part) { driver.click(at(editor, part)); }

  std::vector<std::string> material_names() const { return app->stock().material_names(); }
  twk_stock::Stock on_disk() const { return twk_stock::Stock(app->stock().path); }

  // Fills the material entry row and presses "Add / update".
  void save_material(const std::string& e, const std::string& name, const std::string& density,
                     const std::string& price) {
    fill(at(e, "m.row.name"), name);
    fill(at(e, "m.row.density"), density);
    fill(at(e, "m.row.price"), price);
    press(e, "m.row.save");
  }
  // Fills the sheet entry row (the material as if chosen from its list) and presses "Add".
  void add_sheet(const std::string& e, const std::string& material, const std::string& thk,
                 const std::string& len, const std::string& wid, const std::string& qty) {
    at(e, "s.row.mat").call({"set", material});
    fill(at(e, "s.row.thk"), thk);
    fill(at(e, "s.row.len"), len);
    fill(at(e, "s.row.wid"), wid);
    fill(at(e, "s.row.qty"), qty);
    press(e, "s.row.add");
  }

  int editors_ = 0;
};

TEST_F(StockEditorTest, OpensWithBothTablesFilledFromTheStock) {
  open_job();
  app->stock().add_sheet("Steel", 3, 3000, 1500, 4);
  app->stock().add_sheet("Steel", 3, 820.5, 1500, 1, true);
  std::string e = open_editor();
  EXPECT_EQ(root.call({"wm", "title", e}), "Stock \u2014 materials and sheets");
  EXPECT_EQ(root.call({"wm", "transient", e}), ".");
  // 780 × 540, wider where this platform's fonts need more room for the entry rows.
  EXPECT_GE(root.call_int({"winfo", "width", e}), 780);
  EXPECT_EQ(root.call_int({"winfo", "height", e}), 540);
  EXPECT_EQ(at(e, "m.tree").call({"heading", "d", "-text"}), "Density, g/cm\u00b3");
  EXPECT_THAT(
      rows_of(at(e, "m.tree")),
      ElementsAre(ElementsAre("Steel", "7.85", "1.2"), ElementsAre("Stainless steel", "7.9", "4.5"),
                  ElementsAre("Aluminium", "2.7", "5"), ElementsAre("Acrylic", "1.19", "6"),
                  ElementsAre("Plywood", "0.6", "2.5")));
  EXPECT_THAT(rows_of(at(e, "s.tree")),
              ElementsAre(ElementsAre("Steel", "3", "3000", "1500", "4", "sheet"),
                          ElementsAre("Steel", "3", "820.5", "1500", "1", "offcut")));
  // The main window stays usable: no grab.
  EXPECT_EQ(root.call({"grab", "current"}), "");
  EXPECT_THAT(cut_widgets(e), IsEmpty());
}

TEST_F(StockEditorTest, OpensCentredOverTheWindowAndShowsEveryRowItAdds) {
  open_job();
  std::string e = open_editor();
  driver.pump();
  auto centre = [&](const std::string& w) {
    auto at = [&](const char* what) { return root.call_int({"winfo", what, w}); };
    return std::pair{at("rootx") + at("width") / 2, at("rooty") + at("height") / 2};
  };
  auto [x, y] = centre(e);
  auto [main_x, main_y] = centre(".");
  EXPECT_NEAR(x, main_x, 1);
  EXPECT_NEAR(y, main_y, 1);

  // More rows than either table shows: each new one is scrolled into sight, and the tables'
  // scrollbars reach the rest.
  for (int k = 0; k < 16; ++k) {
    std::string name = "Material " + std::to_string(k);
    save_material(e, name, "1", "1");
    add_sheet(e, "Steel", "1", std::to_string(1000 + k), "500", "1");
    driver.pump();
    EXPECT_NE(at(e, "m.tree").call({"bbox", std::to_string(5 + k)}), "") << name;
    EXPECT_NE(at(e, "s.tree").call({"bbox", app->stock().sheets.back().id}), "") << name;
  }
  for (const char* bar : {"m.tree_scroll", "s.tree_scroll"}) {
    EXPECT_EQ(root.call_int({"winfo", "ismapped", at(e, bar)}), 1) << bar;
    EXPECT_NE(at(e, bar).call({"get"}), "0.0 1.0") << bar;
  }
  // Updating a material scrolls back up to it.
  save_material(e, "Steel", "7.8", "1");
  driver.pump();
  EXPECT_NE(at(e, "m.tree").call({"bbox", "0"}), "");
  EXPECT_THAT(cut_widgets(e), IsEmpty());
  EXPECT_THAT(dialogs.messages(), IsEmpty());
}

TEST_F(StockEditorTest, MaterialsAreAddedOrUpdatedByTheirExactName) {
  open_job();
  std::string e = open_editor();
  save_material(e, "  Brass  ", "8,5", "7");
  save_material(e, "Steel", "7.8", "1,5");
  save_material(e, "steel", "7,85", "1");
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  EXPECT_THAT(material_names(), ElementsAre("Steel", "Stainless steel", "Aluminium", "Acrylic",
                                            "Plywood", "Brass", "steel"));
  EXPECT_EQ(app->stock().materials[0], (twk_stock::Material{"Steel", 7.8, 1.5}));
  EXPECT_EQ(app->stock().materials[5], (twk_stock::Material{"Brass", 8.5, 7}));
  EXPECT_EQ(app->stock().materials[6], (twk_stock::Material{"steel", 7.85, 1}));
  EXPECT_EQ(on_disk().materials, app->stock().materials);
  EXPECT_THAT(driver.tree_values(at(e, "m.tree"), "6"), ElementsAre("steel", "7.85", "1"));
  // The fields keep what was typed.
  EXPECT_EQ(at(e, "m.row.name").call({"get"}), "steel");
}

TEST_F(StockEditorTest, BadNumbersAreRefusedBeforeTheNameAndAnEmptyNameDoesNothing) {
  open_job();
  std::string e = open_editor();
  struct Case {
    const char *name, *density, *price;
    bool message;
  };
  for (const Case& c : {Case{"", "abc", "1", true}, Case{"Brass", "nan", "1", true},
                        Case{"Brass", "8", "inf", true}, Case{"Brass", "infinity", "1", true},
                        Case{"Brass", "", "1", true}, Case{"Brass", "1e400", "1", true},
                        Case{"   ", "8", "1", false}}) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.density + "|" + c.price);
    dialogs.asked.clear();
    save_material(e, c.name, c.density, c.price);
    if (c.message) {
      EXPECT_THAT(dialogs.messages(), ElementsAre("Check the numbers."));
      EXPECT_EQ(dialogs.asked[0].box.icon, "error");
      EXPECT_EQ(dialogs.asked[0].box.parent, e);
      EXPECT_EQ(dialogs.asked[0].box.title, "Tarnwick Nest");
    } else {
      EXPECT_THAT(dialogs.messages(), IsEmpty());
    }
    EXPECT_EQ(app->stock().materials, twk_stock::DEFAULT_MATERIALS);
    EXPECT_FALSE(fs::exists(app->stock().path));  // nothing was written
  }
}

TEST_F(StockEditorTest, PickingAMaterialFillsTheFieldsInShortForm) {
  open_job();
  app->stock().materials[2].density = 7.8512345;
  std::string e = open_editor();
  select(at(e, "m.tree"), {"2", "4"});  // the first of the selection is picked
  EXPECT_EQ(at(e, "m.row.name").call({"get"}), "Aluminium");
  EXPECT_EQ(at(e, "m.row.density").call({"get"}), "7.85123");
  press(e, "m.row.save");
  EXPECT_EQ(app->stock().materials[2].density, 7.85123);
}

TEST_F(StockEditorTest, DeletingMaterialsKeepsTheOthersInOrderAndTheirSheets) {
  open_job();
  app->stock().add_sheet("Stainless steel", 2, 2000, 1000, 1);
  std::string e = open_editor();
  select(at(e, "m.tree"), {"1", "3"});
  press(e, "m.row.delete");
  EXPECT_THAT(material_names(), ElementsAre("Steel", "Aluminium", "Plywood"));
  EXPECT_EQ(on_disk().materials, app->stock().materials);
  EXPECT_EQ(driver.tree_ids(at(e, "m.tree")).size(), 3u);
  EXPECT_THAT(driver.tree_selection(at(e, "m.tree")), IsEmpty());
  // The sheet of a deleted material stays, under its name.
  EXPECT_THAT(rows_of(at(e, "s.tree")),
              ElementsAre(ElementsAre("Stainless steel", "2", "2000", "1000", "1", "sheet")));
}

// A second editor changes the materials under the first one's table: the first one's rows
// still name the materials they showed, and a row whose material has gone removes nothing.
TEST_F(StockEditorTest, AStaleMaterialRowNeverRemovesAnotherMaterial) {
  open_job();
  std::string first = open_editor();
  std::string second = open_editor();
  select(at(second, "m.tree"), {"1"});  // Stainless steel
  press(second, "m.row.delete");
  ASSERT_THAT(material_names(), ElementsAre("Steel", "Aluminium", "Acrylic", "Plywood"));

  // The first editor still shows Aluminium as its third row.
  select(at(first, "m.tree"), {"2"});
  EXPECT_EQ(at(first, "m.row.name").call({"get"}), "Aluminium");
  press(first, "m.row.delete");
  EXPECT_THAT(material_names(), ElementsAre("Steel", "Acrylic", "Plywood"));

  // A row of the second editor for the material the first one deleted: nothing goes.
  select(at(second, "m.tree"), {"1"});  // Aluminium, as the second editor shows it
  press(second, "m.row.delete");
  EXPECT_THAT(material_names(), ElementsAre("Steel", "Acrylic", "Plywood"));
}

TEST_F(StockEditorTest, TheMaterialListOffersTheCurrentMaterialsOfEveryEditor) {
  open_job();
  std::string first = open_editor();
  std::string second = open_editor();
  save_material(first, "Brass", "8.5", "7");
  tk::Widget box = at(second, "s.row.mat");
  root.call({box.cget("-postcommand")});  // the list is about to open
  EXPECT_THAT(tk::split_list(tk::Word(box.cget("-values"))),
              ElementsAre("Steel", "Stainless steel", "Aluminium", "Acrylic", "Plywood", "Brass"));
  // The second editor's own table shows it only at its next refill.
  EXPECT_EQ(driver.tree_ids(at(second, "m.tree")).size(), 5u);
  EXPECT_EQ(root.call({box, "cget", "-state"}), "readonly");
}

TEST_F(StockEditorTest, AddingSheetsReadsTheNumbersAndNeedsAMaterial) {
  open_job();
  std::string e = open_editor();
  add_sheet(e, "Steel", "3", "3000", "1500", "2,9");
  add_sheet(e, "Steel", "3", "3000", "1500", "2,9");
  add_sheet(e, "Acrylic", "0,5", "1250.5", "600", "-1");
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  ASSERT_EQ(app->stock().sheets.size(), 3u);
  EXPECT_EQ(app->stock().sheets[0].qty, 2);
  EXPECT_NE(app->stock().sheets[0].id, app->stock().sheets[1].id);
  EXPECT_EQ(app->stock().sheets[2].qty, -1);
  EXPECT_EQ(app->stock().sheets[2].thickness, 0.5);
  EXPECT_FALSE(app->stock().sheets[2].offcut);
  EXPECT_EQ(on_disk().sheets, app->stock().sheets);
  EXPECT_THAT(rows_of(at(e, "s.tree")),
              ElementsAre(ElementsAre("Steel", "3", "3000", "1500", "2", "sheet"),
                          ElementsAre("Steel", "3", "3000", "1500", "2", "sheet"),
                          ElementsAre("Acrylic", "0.5", "1250.5", "600", "-1", "sheet")));

  struct Case {
    const char *material, *thk, *len, *qty, *message;
  };
  for (const Case& c : {Case{"", "3", "x", "1", "Check the numbers."},
                        Case{"Steel", "nan", "3000", "1", "Check the numbers."},
                        Case{"Steel", "3", "3000", "1e30", "Check the numbers."},
                        Case{"Steel", "3", "3000", "inf", "Check the numbers."},
                        Case{"", "3", "3000", "1", "Pick a material."}}) {
    dialogs.asked.clear();
    add_sheet(e, c.material, c.thk, c.len, "1500", c.qty);
    EXPECT_THAT(dialogs.messages(), ElementsAre(c.message))
        << c.thk << " " << c.len << " " << c.qty;
    EXPECT_EQ(app->stock().sheets.size(), 3u);
  }
  EXPECT_EQ(on_disk().sheets, app->stock().sheets);
}

TEST_F(StockEditorTest, SetQtyTakesTheQuantityAsTypedForEverySelectedRow) {
  open_job();
  long long a = app->stock().add_sheet("Steel", 3, 3000, 1500, 4);
  long long b = app->stock().add_sheet("Steel", 3, 820, 1500, 1, true);
  long long c = app->stock().add_sheet("Steel", 3, 400, 1500, 2, true);
  long long d = app->stock().add_sheet("Acrylic", 5, 800, 600, 9);
  app->stock().save();
  std::string e = open_editor();
  select(at(e, "s.tree"), {std::to_string(a), std::to_string(b), std::to_string(c)});
  fill(at(e, "s.row.qty"), "7");
  press(e, "s.row.setqty");
  for (long long id : {a, b, c})
    EXPECT_EQ(app->stock().sheet(id)->qty, 7);
  EXPECT_EQ(app->stock().sheet(d)->qty, 9);
  EXPECT_EQ(on_disk().sheets, app->stock().sheets);
  EXPECT_EQ(driver.tree_values(at(e, "s.tree"), std::to_string(b))[4], "7");

  // With the file locked, a write would fail loudly: a quantity with a decimal comma, "nan" or
  // one beyond the whole numbers writes nothing and says nothing.
  select(at(e, "s.tree"), {std::to_string(a)});
  lock(app->stock().path);
  for (const char* typed : {"2,5", "nan", "1e300", ""}) {
    fill(at(e, "s.row.qty"), typed);
    press(e, "s.row.setqty");
    EXPECT_THAT(dialogs.messages(), IsEmpty()) << typed;
    EXPECT_EQ(app->stock().sheet(a)->qty, 7) << typed;
  }
  unlock(app->stock().path);
  fill(at(e, "s.row.qty"), " 2.5 ");
  press(e, "s.row.setqty");
  EXPECT_EQ(app->stock().sheet(a)->qty, 2);
}

// A sheet that left the stock after the table was filled (deleted in another editor, used up
// by a booking) is neither picked, nor set, nor mistaken for another.
TEST_F(StockEditorTest, AStaleSheetRowIsIgnored) {
  open_job();
  long long gone = app->stock().add_sheet("Steel", 3, 820, 1500, 1, true);
  long long kept = app->stock().add_sheet("Steel", 3, 3000, 1500, 4);
  app->stock().save();
  std::string first = open_editor();
  std::string second = open_editor();
  select(at(second, "s.tree"), {std::to_string(gone)});
  press(second, "s.row.delete");
  ASSERT_EQ(app->stock().sheets.size(), 1u);

  fill(at(first, "s.row.thk"), "untouched");
  select(at(first, "s.tree"), {std::to_string(gone)});
  EXPECT_EQ(at(first, "s.row.thk").call({"get"}), "untouched");
  fill(at(first, "s.row.qty"), "5");
  press(first, "s.row.setqty");
  EXPECT_EQ(app->stock().sheet(kept)->qty, 4);
  EXPECT_EQ(app->stock().sheets.size(), 1u);
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  // Its refill shows the stock as it is now.
  EXPECT_THAT(driver.tree_ids(at(first, "s.tree")), ElementsAre(std::to_string(kept)));

  select(at(first, "s.tree"), {std::to_string(kept)});
  EXPECT_EQ(at(first, "s.row.len").call({"get"}), "3000");
  EXPECT_EQ(at(first, "s.row.mat").call({"get"}), "Steel");
  press(first, "s.row.delete");
  EXPECT_THAT(app->stock().sheets, IsEmpty());
  EXPECT_THAT(on_disk().sheets, IsEmpty());
}

// Two editors, as of two windows, each see the other's edits when they next change the stock:
// every edit is made on the file as it is.
TEST_F(StockEditorTest, EditsOfAnotherWindowStay) {
  open_job();
  std::string e = open_editor();
  twk_stock::Stock other(app->stock().path);  // the stock of another window
  const long long theirs = other.add_entry("Acrylic", 5, 2000, 1000, 2);
  add_sheet(e, "Steel", "2", "2500", "1250", "3");
  EXPECT_EQ(on_disk().sheets.size(), 2u);
  EXPECT_EQ(driver.tree_ids(at(e, "s.tree")),
            (std::vector<std::string>{std::to_string(theirs), std::to_string(theirs + 1)}));
  other.put_material({"Brass", 8.5, 6.0});
  save_material(e, "Steel", "7.9", "1.3");
  EXPECT_EQ(on_disk().material("Brass")->price_kg, 6.0);
  EXPECT_EQ(on_disk().material("Steel")->density, 7.9);
}

// The stock file became unreadable while an editor was open: its edit is refused with the
// reason, and the window no longer offers the editor.
TEST_F(StockEditorTest, AStockFileThatCannotBeReadRefusesTheEdit) {
  open_job();
  std::string e = open_editor();
  fs::remove(app->stock().path);
  fs::create_directories(app->stock().path / "inside");
  add_sheet(e, "Steel", "2", "2500", "1250", "3");
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("The stock file " + app->stock().path.string() +
                          " cannot be read (not a regular file), so it is not changed."));
  EXPECT_FALSE(driver.enabled(widget(".bar.stock")));
  EXPECT_THAT(driver.text_content(app->parts_pane().notes), HasSubstr("nest_stock.json: cannot be read"));
  EXPECT_TRUE(fs::is_directory(app->stock().path / "inside"));
}

TEST_F(StockEditorTest, ClosingRefreshesThePresetListAndAFailedWriteIsReported) {
  open_job();
  std::string e = open_editor();
  add_sheet(e, "Steel", "2", "2500", "1250", "3");
  std::vector<std::string> values = tk::split_list(tk::Word(app->settings().cb_preset.cget("-values")));
  EXPECT_EQ(values.size(), PRESETS.size());  // not yet

  lock(app->stock().path);
  add_sheet(e, "Steel", "2", "2500", "1250", "1");
  unlock(app->stock().path);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_THAT(dialogs.messages()[0], HasSubstr("Something went wrong: "));
  EXPECT_THAT(log_text(), HasSubstr(" ERROR window error:\n"));
  // The stock shows what the file holds: the entry that could not be written is not in stock.
  EXPECT_EQ(app->stock().sheets.size(), 1u);
  EXPECT_EQ(on_disk().sheets, app->stock().sheets);

  std::string command = at(e, "m.row.save").cget("-command");
  ASSERT_NE(root.call({"info", "commands", command}), "");
  driver.request_close(widget(e));
  EXPECT_FALSE(widget(e).exists());
  // The editor is gone with its window: its commands too.
  driver.pump_for(20);
  EXPECT_EQ(root.call({"info", "commands", command}), "");
  values = tk::split_list(tk::Word(app->settings().cb_preset.cget("-values")));
  EXPECT_THAT(std::vector<std::string>(values.begin() + static_cast<std::ptrdiff_t>(PRESETS.size()),
                                       values.end()),
              ElementsAre("Stock: Steel 2 mm, sheet 2500 \u00d7 1250 (3 pcs)"));
  // The next editor is a new window.
  EXPECT_EQ(open_editor(), ".stock2");
}

}  // namespace
}  // namespace twk_app::test
