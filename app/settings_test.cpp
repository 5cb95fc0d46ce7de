// The settings panel: its fields read as the engine's settings, the settings file read at start
// and written on close, and the sheet presets with the stock sheets.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cmath>

#include "app/test_support.hpp"
#include "common/json.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// ---- fields

TEST_F(AppTest, FieldsReadAsTheRunsSettings) {
  open();
  struct Case {
    const char* what;
    // A pointer to member lets one loop write a different field in each case.
    tk::StringVar SettingsPanel::*var;
    std::string text;
    double twk_core::Settings::*field;  // null: the search time
    double value;
  };
  // NaN is unequal even to itself, so EXPECT_EQ could not confirm it; the check below asks
  // std::isnan instead.
  const double nan = std::nan("");
  // An empty text means 0 for length and width but 30 for the search time. The search time is cut
  // towards zero: 45.9 gives 45, and -0.5 gives 0, not -1.
  for (const Case& c : {
           Case{"decimal comma", &SettingsPanel::v_len, "1500,5", &twk_core::Settings::sheet_length, 1500.5},
           Case{"blanks around", &SettingsPanel::v_len, " 2500 ", &twk_core::Settings::sheet_length, 2500},
           Case{"empty length: a roll", &SettingsPanel::v_len, "  ", &twk_core::Settings::sheet_length, 0},
           Case{"empty width", &SettingsPanel::v_wid, "", &twk_core::Settings::sheet_width, 0},
           Case{"margin with comma", &SettingsPanel::v_margin, "2,5", &twk_core::Settings::margin, 2.5},
           Case{"negative gap passes", &SettingsPanel::v_gap, "-1", &twk_core::Settings::gap, -1},
           Case{"nan width passes", &SettingsPanel::v_wid, "NaN", &twk_core::Settings::sheet_width, nan},
           Case{"search time cut", &SettingsPanel::v_sec, "45.9", nullptr, 45},
           Case{"search time below 1", &SettingsPanel::v_sec, "0.5", nullptr, 0},
           Case{"negative search time cut", &SettingsPanel::v_sec, "-0.5", nullptr, 0},
           Case{"empty search time", &SettingsPanel::v_sec, "", nullptr, 30},
       }) {
    // Puts back what an earlier case changed. Margin and gap keep their last text, which does no
    // harm: both are still numbers, and the later cases look at other fields.
    app->settings().v_len.set("3000");
    app->settings().v_wid.set("1500");
    app->settings().v_sec.set("30");
    (app->settings().*c.var).set(c.text);
    twk_core::Settings S = app->settings()._settings();
    double got = c.field ? S.*c.field : S.seconds;
    if (std::isnan(c.value))
      EXPECT_TRUE(std::isnan(got)) << c.what;
    else
      EXPECT_EQ(got, c.value) << c.what;
    EXPECT_EQ(S.seed, 1);
  }
}

TEST_F(AppTest, FieldsThatAreNoNumberFailApartFromOtherErrors) {
  open();
  struct Case {
    tk::StringVar SettingsPanel::*var;
    std::string text;
  };
  // With its comma turned into a point, "1.000,5" has two points. "1e400" is beyond the largest
  // double, about 1.8e308. "nan" passes as a width but not as a search time, which has to be cut
  // to a whole number. 3e9 is finite, yet above 2147483647, the most a 32-bit int can hold.
  for (const Case& c :
       {Case{&SettingsPanel::v_len, "1.000,5"}, Case{&SettingsPanel::v_len, "inf"}, Case{&SettingsPanel::v_wid, "-Infinity"},
        Case{&SettingsPanel::v_margin, "1e400"}, Case{&SettingsPanel::v_gap, "5 mm"}, Case{&SettingsPanel::v_sec, "nan"},
        Case{&SettingsPanel::v_sec, "inf"}, Case{&SettingsPanel::v_sec, "3e9"}, Case{&SettingsPanel::v_sec, "-3e9"},
        Case{&SettingsPanel::v_len, "abc"}}) {
    // Each field starts as a good number, so the throw can come only from the text under test and
    // not from the case before.
    for (tk::StringVar* v : {&app->settings().v_len, &app->settings().v_wid, &app->settings().v_margin, &app->settings().v_gap, &app->settings().v_sec})
      v->set("10");
    (app->settings().*c.var).set(c.text);
    // The type matters: a plain std::runtime_error, the base of FieldError, would fail here.
    EXPECT_THROW(app->settings()._settings(), FieldError) << c.text;
  }
}

TEST_F(AppTest, RotationLabelsGiveTheirCodesAndOthersEveryNinety) {
  open();
  struct Case {
    std::string label, code;
  };
  // "Sideways" is no label of the box, but a settings file can bring it in. It counts as "90"
  // instead of stopping the run.
  for (const Case& c :
       {Case{"Every 90\u00b0", "90"}, Case{"0\u00b0 and 180\u00b0", "180"},
        Case{"No rotation", "none"}, Case{"Any angle", "any"}, Case{"Sideways", "90"}}) {
    app->settings().v_rot.set(c.label);
    EXPECT_EQ(app->settings()._settings().rotation, c.code) << c.label;
  }
}

// ---- the settings file

class SettingsFileTest : public AppTest {
 protected:
  SettingsFileTest() {
    // write_cfg() opens a stream, which creates a file but not its folder. A file left there would
    // change the defaults the tests expect.
    std::filesystem::create_directories(CFG().parent_path());
    std::filesystem::remove(CFG());
  }
  ~SettingsFileTest() override {
    // remove_all also takes a folder with something in it, which one test puts here; a plain
    // remove would throw. For the copies remove is enough, as a missing file is no error to it.
    std::filesystem::remove_all(CFG());
    for (const char* copy : {".bad", ".bad.1"})
      std::filesystem::remove(CFG().string() + copy);
  }

  // The temporary stream closes at the end of the statement, so the text is fully written before
  // the window reads it. Binary mode keeps the bytes as given.
  void write_cfg(const std::string& text) { std::ofstream(CFG(), std::ios::binary) << text; }
};

TEST_F(SettingsFileTest, StoredValuesAreShownAsTheirText) {
  struct Case {
    const char* what;
    std::string json;
    tk::StringVar SettingsPanel::*var;
    std::string shown;
  };
  // Fields hold text, so numbers must come through in a fixed spelling: 2500 stays "2500", while
  // 3000.0 stays "3000.0". Values without a sensible text, null and a list, leave the default 3000
  // standing.
  for (const Case& c : {
           Case{"a string", R"({"len": "2500,5"})", &SettingsPanel::v_len, "2500,5"},
           Case{"an integer", R"({"len": 2500})", &SettingsPanel::v_len, "2500"},
           Case{"a real", R"({"len": 2500.5})", &SettingsPanel::v_len, "2500.5"},
           Case{"a whole real keeps its point", R"({"len": 3000.0})", &SettingsPanel::v_len, "3000.0"},
           Case{"null keeps the default", R"({"len": null})", &SettingsPanel::v_len, "3000"},
           Case{"a list keeps the default", R"({"len": [1]})", &SettingsPanel::v_len, "3000"},
           Case{"a truth value", R"({"sec": true})", &SettingsPanel::v_sec, "True"},
           Case{"unknown rotation as it stands", R"({"rot": "Sideways"})", &SettingsPanel::v_rot, "Sideways"},
           Case{"escaped preset", R"({"preset": "Roll 1370 mm", "wid": "1370"})", &SettingsPanel::v_preset,
                "Roll 1370 mm"},
           Case{"a byte-order mark first", "\xEF\xBB\xBF{\"gap\": \"7\"}", &SettingsPanel::v_gap, "7"},
           Case{"the last of a repeated key", R"({"gap": "1", "gap": "2"})", &SettingsPanel::v_gap, "2"},
       }) {
    write_cfg(c.json);
    // The file is read at start, so each case needs a new window.
    reopen();
    EXPECT_EQ((app->settings().*c.var).get(), c.shown) << c.what;
  }
}

TEST_F(SettingsFileTest, StoredSwitchesFollowTheTruthOfTheirValue) {
  struct Case {
    std::string value;
    bool on;
  };
  // A switch goes by whether the value is empty or zero, not by its meaning: the text "false"
  // turns it on, and so does [0], a list with one element. Null turns it off, whereas for a text
  // field it keeps the default.
  for (const Case& c :
       {Case{"\"false\"", true}, Case{"\"no\"", true}, Case{"0", false}, Case{"0.0", false},
        Case{"\"\"", false}, Case{"[]", false}, Case{"{}", false}, Case{"null", false},
        Case{"[0]", true}, Case{"2", true}}) {
    // The two switches start differently, tabs off and order on. Whatever the value, one of them
    // has to leave its default, so a value that was merely skipped would be noticed.
    write_cfg("{\"tabs\": " + c.value + ", \"order\": " + c.value + "}");
    reopen();
    EXPECT_EQ(app->settings().v_tabs.get(), c.on) << c.value;
    EXPECT_EQ(app->settings().v_order.get(), c.on) << c.value;
    // The file has no "arcs" key, so this switch keeps its default.
    EXPECT_TRUE(app->settings().v_arcs.get());
  }
}

TEST_F(SettingsFileTest, AFileThatIsNoObjectIsIgnoredWhole) {
  std::string random;
  // As 7919 is odd, the 512 steps run through all 256 byte values twice, zero bytes included, and
  // give the same bytes on each run.
  for (int i = 0; i < 512; ++i)
    random += static_cast<char>((i * 7919 + 13) % 256);
  // The second text breaks off after a good "len", which must not be taken over on its own. The
  // nested brackets are well-formed JSON, but a parser that recurses without a limit could run out
  // of stack on them.
  for (const std::string& text :
       {std::string(R"(["len", "2500"])"), std::string(R"({"len": "2500", "wid": )"), random,
        std::string(100000, '[') + std::string(100000, ']'), std::string("\"len\"")}) {
    write_cfg(text);
    reopen();
    EXPECT_EQ(app->settings().v_len.get(), "3000");
    EXPECT_THAT(dialogs.asked, IsEmpty());
  }
}

TEST_F(SettingsFileTest, ValuesComeBackAfterARestartAndExtraKeysAreDropped) {
  // Each key tests another path: a label not in the list, a number for a text field, a key the
  // panel does not know, and a text for a switch.
  write_cfg(R"({"rot": "Sideways", "len": 2500.5, "colour": "red", "tabs": "yes"})");
  open();
  app->settings().v_gap.set("2,5");
  app->settings()._save_cfg();
  std::string saved = slurp(CFG());
  // The whole text is compared, so key order, indent and the missing final newline count too. The
  // number 2500.5 comes back as a string, "yes" as true, and × as an ASCII escape. Material and
  // thickness are not stored.
  EXPECT_EQ(saved,
            "{\n \"preset\": \"Sheet 3000 \\u00d7 1500\",\n \"len\": \"2500.5\",\n"
            " \"wid\": \"1500\",\n \"margin\": \"5\",\n \"gap\": \"2,5\",\n"
            " \"rot\": \"Sideways\",\n \"sec\": \"30\",\n \"tab_len\": \"1.0\",\n"
            " \"tab_every\": \"250\",\n \"tabs\": true,\n \"order\": true,\n \"arcs\": true\n}");
  reopen();
  EXPECT_EQ(app->settings().v_gap.get(), "2,5");
  // The unknown label survives the round trip as typed, although a run would read it as "90".
  EXPECT_EQ(app->settings().v_rot.get(), "Sideways");
  EXPECT_TRUE(app->settings().v_tabs.get());
}

// Holds the size of files this process may write at `bytes`, as a full disk would, until it
// goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
    // the write fail with an error that the code under test can handle. This must come before the
    // limit is set.
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old_;
    // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the soft
    // one again without special rights.
    tight.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &tight);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so there is no moment when a long write could still
    // kill the process. Both belong to the whole process, so the object should live only around
    // the save.
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_{};
  sighandler_t old_handler_;
};

TEST_F(SettingsFileTest, AWriteThatFailsLeavesTheOldFileWhole) {
  write_cfg(R"({"len": "2500"})");
  open();
  // A value unlike the stored one, so that a file written after all would show in the comparison.
  app->settings().v_len.set("1234");
  {
    // The disk fills up after a few bytes of the new file.
    FileSizeLimit limit(20);
    // The old file is 15 bytes long and the new text far longer than 20. Writing straight over the
    // old file would leave it with a cut-off beginning of the new text.
    app->settings()._save_cfg();
  }
  EXPECT_EQ(slurp(CFG()), R"({"len": "2500"})");
  // A settings file nobody may write is left as it is too.
  std::filesystem::permissions(CFG(), std::filesystem::perms::owner_read);
  // Putting a new file in place by renaming needs write permission on the folder only, so the
  // read-only mark must be respected by the save itself.
  app->settings()._save_cfg();
  EXPECT_EQ(slurp(CFG()), R"({"len": "2500"})");
  std::filesystem::permissions(CFG(), std::filesystem::perms::owner_all);
  // No temporary file is left beside it, and nothing was shown.
  std::vector<std::string> left;
  // Matching by the start of the name also finds leftovers with a suffix added to nest.json, and
  // passes over other files in the folder.
  for (const auto& e : std::filesystem::directory_iterator(CFG().parent_path()))
    if (e.path().filename().string().starts_with("nest.json")) left.push_back(e.path().filename());
  EXPECT_THAT(left, ElementsAre("nest.json"));
  EXPECT_THAT(dialogs.asked, IsEmpty());
}

// A settings file the window cannot read is not replaced by the defaults on close: one that is
// read but is no settings file is kept aside first, one that cannot be read at all is left as it
// is, and a pipe in its place holds the window neither at start nor at close.
TEST_F(SettingsFileTest, AFileThatCannotBeReadIsKeptAsideOrLeftAlone) {
  const std::string bad = CFG().string() + ".bad";
  write_cfg(R"({"len": "2500", "wid": )");
  // The name for the copy is already taken, so the broken file has to go to ".bad.1" and the older
  // copy must survive.
  std::ofstream(bad) << "an older copy";
  open();
  app->settings()._save_cfg();
  EXPECT_EQ(slurp(bad), "an older copy");
  EXPECT_EQ(slurp(bad + ".1"), R"({"len": "2500", "wid": )");
  // The length is the default 3000, not the 2500 that stood before the break.
  EXPECT_THAT(slurp(CFG()), ::testing::HasSubstr("\"len\": \"3000\""));

  std::filesystem::remove(CFG());
  // The folder has content, so neither a rename over it nor a plain remove could take its place
  // unnoticed.
  std::filesystem::create_directories(CFG() / "inside");  // a folder in its place
  reopen();
  app->settings()._save_cfg();
  EXPECT_TRUE(std::filesystem::is_directory(CFG() / "inside"));

  std::filesystem::remove_all(CFG());
  // Opening a pipe for reading normally waits until someone opens it for writing, so a plain open
  // would hang the test at the next line.
  ASSERT_EQ(::mkfifo(CFG().c_str(), 0600), 0);
  reopen();
  // Closes the window as the user would, so the save on close meets the pipe too.
  driver.request_close(widget("."));
  EXPECT_FALSE(root.root_exists());
  EXPECT_TRUE(std::filesystem::is_fifo(CFG()));
  // Only the broken text was set aside; the folder and the pipe made no further copy.
  EXPECT_FALSE(std::filesystem::exists(bad + ".2"));
  EXPECT_THAT(dialogs.asked, IsEmpty());
}

// ---- sheet presets

class PresetsTest : public AppTest {
 protected:
  void SetUp() override { open(); }

  // The list of the preset box, as it reads when the user opens it.
  std::vector<std::string> offered() {
    // Runs the command that Tk would run as the list drops down. Without it the values would be
    // those of the last opening.
    root.call({app->settings().cb_preset.cget("-postcommand")});
    // The labels contain spaces, so the value must be split by Tcl's list rules and not at blanks.
    return tk::split_list(tk::Word(app->settings().cb_preset.cget("-values")));
  }
  void choose(const std::string& label) {
    std::vector<std::string> values = offered();
    auto it = std::find(values.begin(), values.end(), label);
    if (it == values.end()) throw std::runtime_error("not offered: " + label);
    // "current" selects the entry but raises no event, so the next line generates the one that a
    // user's pick would bring.
    app->settings().cb_preset.call({"current", static_cast<int>(it - values.begin())});
    root.call({"event", "generate", app->settings().cb_preset, "<<ComboboxSelected>>"});
    driver.pump();
  }
  void type_length(const std::string& text) {
    // The path follows the names build() and _row() give. Going through the entry tests its link
    // to the variable, with each key stroke changing the size on the way.
    tk::Widget entry = widget(".body.right.sheet.len.entry");
    entry.call({"delete", 0, "end"});
    driver.type(entry, text);
  }
  std::pair<std::string, std::string> size() { return {app->settings().v_len.get(), app->settings().v_wid.get()}; }
  using Size = std::pair<std::string, std::string>;
};

TEST_F(PresetsTest, SheetAndRollPresetsFillTheSize) {
  EXPECT_THAT(offered(), ElementsAre("Sheet 3000 \u00d7 1500", "Sheet 3050 \u00d7 1525",
                                     "Sheet 2500 \u00d7 1250", "Sheet 2000 \u00d7 1000",
                                     "Sheet 1300 \u00d7 900 (laser bed)",
                                     "Sheet 1220 \u00d7 2440 (8 \u00d7 4 ft)", "Roll 1220 mm",
                                     "Roll 1370 mm", "Roll 1525 mm", "Custom"));
  choose("Roll 1370 mm");
  // A roll has no fixed length and is stored as length 0, with its width in the second field.
  EXPECT_EQ(size(), Size("0", "1370"));
  EXPECT_EQ(app->settings()._settings().sheet_length, 0);
  choose("Sheet 1220 \u00d7 2440 (8 \u00d7 4 ft)");
  // The label names 1220 first, but the length field takes the longer side, 2440.
  EXPECT_EQ(size(), Size("2440", "1220"));
  choose("Sheet 2000 \u00d7 1000");
  // "Custom" has no size of its own and leaves the fields as the last preset filled them.
  choose("Custom");
  EXPECT_EQ(size(), Size("2000", "1000"));
  EXPECT_FALSE(app->settings().stock_sid());
  EXPECT_EQ(app->settings().v_mat.get(), "Steel");
}

TEST_F(PresetsTest, AStockSheetFillsSizeAndMaterialAndBindsTheRunWhileTheSizeIsItsOwn) {
  app->stock().add_sheet("Aluminium", 1.5, 3000, 1500, 0);  // none left: not offered
  // The half millimetre is missing from the label, which says 1250. The fields must get the exact
  // 1250.5, or the run would not match the sheet.
  long long sid = app->stock().add_sheet("Steel", 2, 1250.5, 1500, 3);
  app->stock().save();  // the list is read from the file as it opens
  std::string label = "Stock: Steel 2 mm, sheet 1250 \u00d7 1500 (3 pcs)";
  // Ten fixed entries and one stock sheet; the sheet with no pieces adds none.
  EXPECT_EQ(offered().size(), 11u);
  EXPECT_EQ(offered().back(), label);
  choose(label);
  EXPECT_EQ(size(), Size("1250.5", "1500"));
  EXPECT_EQ(app->settings().v_thk.get(), "2");
  EXPECT_EQ(app->settings().v_mat.get(), "Steel");
  EXPECT_EQ(app->settings().stock_sid(), sid);
  EXPECT_EQ(app->settings()._stock_for(app->settings()._settings()), sid);

  // Another length typed: the run is no longer for that sheet, and the box says "Custom"; the
  // same length again, written another way, is the sheet's again.
  type_length("1000");
  EXPECT_EQ(app->settings()._stock_for(app->settings()._settings()), std::nullopt);
  EXPECT_EQ(app->settings().v_preset.get(), "Custom");
  // Sizes are compared as numbers, so "1250,50" equals 1250.5. The choice was remembered while the
  // box said "Custom", so nothing has to be picked again.
  type_length("1250,50");
  EXPECT_EQ(app->settings()._stock_for(app->settings()._settings()), sid);
  EXPECT_EQ(app->settings().v_preset.get(), label);
  app->settings().v_wid.set("0");
  EXPECT_EQ(app->settings().v_preset.get(), "Custom");
  EXPECT_EQ(app->settings()._stock_for(app->settings()._settings()), std::nullopt);
  // The check runs on each change of the field, so a text that is no number must count as another
  // size there and not end in an error.
  app->settings().v_wid.set("abc");
  EXPECT_EQ(app->settings().v_preset.get(), "Custom");
  app->settings().v_wid.set("1500");
  EXPECT_EQ(app->settings().v_preset.get(), label);

  // Used up: gone from the list the next time it drops down, while the box keeps its text.
  app->stock().set_qty({sid}, 0);
  // The box keeps its text because a new list does not touch the variable.
  EXPECT_EQ(offered().size(), 10u);
  EXPECT_EQ(app->settings().v_preset.get(), label);
  // A preset afterwards unbinds.
  choose("Roll 1220 mm");
  EXPECT_FALSE(app->settings().stock_sid());
}

// Booking needs the stock sheet chosen again after a restart; until then the box does not
// suggest it.
TEST_F(PresetsTest, AStockSheetOfTheSettingsFileIsNotShownAsChosen) {
  // The window goes first, so the stock and settings files below are in place before the next one
  // starts.
  app.reset();
  long long sid;
  {
    twk_stock::Stock stock;
    // This size is also the default of the fields, so the "Custom" below cannot come from a size
    // that differs.
    sid = stock.add_sheet("Steel", 3, 3000, 1500, 4);
    stock.save();
  }
  std::string label = "Stock: Steel 3 mm, sheet 3000 \u00d7 1500 (4 pcs)";
  std::filesystem::create_directories(CFG().parent_path());
  common::Json cfg = common::Json::object();
  cfg.set("preset", label);
  std::ofstream(CFG()) << cfg.dump();
  reopen();
  std::filesystem::remove(CFG());
  EXPECT_EQ(app->settings().v_preset.get(), "Custom");
  EXPECT_FALSE(app->settings().stock_sid());
  // Picking the entry sets what the stored label alone could not: the id of the sheet.
  choose(label);
  EXPECT_EQ(app->settings().stock_sid(), sid);
}

}  // namespace
}  // namespace twk_app::test
