// Saving the cut files and the report from the toolbar, as a user does it: the question, the
// save dialog, the tab check, the files written, the log line and the status line.
#include <fstream>

#include "app/job_test_support.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "import/load.hpp"

namespace twk_app::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

// Drives the window's DXF and report buttons against recorded dialogs and checks what reaches the
// disk, the log, the status line and the user. A test opens the window, gives it parts and then
// shows a hand-made layout, in that order, because giving parts drops the layout on show. Answers
// and file names are set before the click, since the click runs the whole save before it returns.
// A save asks about conflicts first, then for the file name; the tab numbers and the files already
// in the folder are looked at after that. Log checks compare against a copy of the log taken just
// before the action.
class SaveTest : public JobTest {
 protected:
  // The text the log gained since `before` was taken.
  static std::string log_since(const std::string& before) {
    // Relies on the log only growing, so that `before` is a prefix of the new text. A log that had
    // become shorter than `before` would make substr throw.
    return log_text().substr(before.size());
  }

  // The save dialogs asked for, in order.
  std::vector<tk::FileDialog> save_dialogs() const {
    // The recorder keeps questions, messages and file dialogs in one list, told apart by `kind`.
    // The dialogs are copied out, so the result stays valid after a test clears `asked`.
    std::vector<tk::FileDialog> out;
    for (const tk::testing::Asked& a : dialogs.asked)
      if (a.kind == "save") out.push_back(a.dialog);
    return out;
  }
};

// The base name is read from the sources in the parts list, so no layout is shown here.
TEST_F(SaveTest, BaseNameComesFromTheDrawingsOfAllParts) {
  open_job();
  struct Case {
    std::vector<std::string> sources;
    const char* base;
  };
  // Folder and extension do not count: a/x.dxf and b/x.svg agree on "x". Only the last extension
  // is dropped, so job.v2.dxf gives "job.v2". Differing names, or no parts at all, give "nest".
  // Both kinds of slash separate folders.
  for (const Case& c :
       {Case{{"C:/jobs/bracket.dxf", "C:/jobs/bracket.dxf"}, "bracket"},
        Case{{"C:\\jobs\\bracket.dxf"}, "bracket"}, Case{{"bracket.dxf", "plate.svg"}, "nest"},
        Case{{"a/x.dxf", "b/x.svg"}, "x"}, Case{{"/cnc/job.v2.dxf"}, "job.v2"}, Case{{}, "nest"}}) {
    std::vector<twk_core::Part> list;
    for (const std::string& s : c.sources) {
      list.push_back(part("p", 10, 10, 0));  // quantity 0 counts too
      list.back().source = s;
    }
    app->parts().assign(list);
    EXPECT_EQ(app->jobs()._base(), c.base) << ::testing::PrintToString(c.sources);
  }
}

TEST_F(SaveTest, DialogsProposeTheBaseName) {
  open_job();
  std::vector<twk_core::Part> list{part("a", 100, 50), part("b", 100, 50)};
  for (twk_core::Part& p : list)
    p.source = "C:/jobs/bracket.dxf";
  // The sources have to be set before the parts are handed over, as the window works on its own
  // list from here on.
  give_parts(list);
  show(plain_layout(1));
  // No file name is set for either click, so the recorder answers both dialogs as cancelled while
  // still keeping what they proposed.
  driver.click(app->b_dxf);
  driver.click(app->b_pdf);
  std::vector<tk::FileDialog> asked = save_dialogs();
  ASSERT_EQ(asked.size(), 2u);
  struct Expected {
    const char *title, *file, *extension, *label, *pattern;
  };
  const Expected expected[] = {{"Save DXF", "bracket.dxf", ".dxf", "DXF", "*.dxf"},
                               {"Save report", "bracket_report.pdf", ".pdf", "PDF", "*.pdf"}};
  // The report's name gets "_report" after the base name, while the drawing's name is the base
  // name alone. With one sheet the DXF title carries no sheet count.
  for (std::size_t i = 0; i < 2; ++i) {
    const Expected& e = expected[i];
    EXPECT_EQ(asked[i].title, e.title);
    EXPECT_EQ(asked[i].initial_file, e.file);
    EXPECT_EQ(asked[i].initial_dir, "");  // the toolkit's own folder
    EXPECT_EQ(asked[i].default_extension, e.extension);
    ASSERT_EQ(asked[i].filetypes.size(), 1u);
    EXPECT_EQ(asked[i].filetypes[0].label, e.label);
    EXPECT_THAT(asked[i].filetypes[0].patterns, ElementsAre(e.pattern));
  }
  // Both were cancelled: nothing shown, nothing written.
  EXPECT_THAT(dialogs.messages(), IsEmpty());
}

TEST_F(SaveTest, ThreeSheetsGiveThreeFilesBesideTheChosenName) {
  open_job();
  give_parts({part("a", 100, 50, 6)});
  // Each sheet gets boxes at x 10 to 110 and 200 to 300, which leaves 90 mm between them and 10 mm
  // to the edge. Both exceed the 5 mm gap and margin, so no conflict question comes up.
  show(plain_layout(3));
  std::string before = log_text();
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);

  // One dialog serves the three files: the chosen name is a pattern from which the sheet names are
  // made.
  ASSERT_EQ(save_dialogs().size(), 1u);
  EXPECT_EQ(save_dialogs()[0].title,
            "Save DXF (3 sheets: one file per sheet, _sheet01, _sheet02\u2026)");
  // The listing is exact, so it also proves that no plain job.dxf is written beside the numbered
  // files.
  EXPECT_THAT(names_in(dir.path()),
              ElementsAre("job_sheet01.dxf", "job_sheet02.dxf", "job_sheet03.dxf"));
  // The status line gives bare names and the folder once; the log line below repeats the full path
  // of each file.
  EXPECT_EQ(
      app->status().get(),
      "Saved: job_sheet01.dxf, job_sheet02.dxf, job_sheet03.dxf  \u2192  " + dir.path().string());
  std::string d = dir.path().string();
  EXPECT_THAT(log_since(before),
              HasSubstr(" INFO saved DXF: " + d + "/job_sheet01.dxf, " + d + "/job_sheet02.dxf, " +
                        d + "/job_sheet03.dxf (tabs None, cut order True, arcs True)\n"));
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  // Read back by the import: each file holds its sheet's two parts.
  for (const char* name : {"job_sheet01.dxf", "job_sheet02.dxf", "job_sheet03.dxf"})
    EXPECT_EQ(twk_dxf::load((dir / name).string()).parts.size(), 2u) << name;
}

TEST_F(SaveTest, OneSheetTakesTheChosenNameWithItsExtensionReplaced) {
  open_job();
  give_parts({part("a", 100, 50, 2)});
  show(plain_layout(1));
  // Switching both options off shows that the log reports the settings in force at the save. The
  // test above sees True for both without touching them.
  app->settings().v_order.set(false);
  app->settings().v_arcs.set(false);
  std::string before = log_text();
  dialogs.choose_file((dir / "job.txt").string());
  driver.click(app->b_dxf);
  // A single sheet gets no _sheet01 suffix, and .txt gives way to .dxf rather than being kept in
  // front of it.
  EXPECT_THAT(names_in(dir.path()), ElementsAre("job.dxf"));
  EXPECT_EQ(app->status().get(), "Saved: job.dxf  \u2192  " + dir.path().string());
  EXPECT_THAT(log_since(before), HasSubstr("(tabs None, cut order False, arcs False)\n"));
}

TEST_F(SaveTest, ConflictsAreCountedOverAllSheetsAndAskedAbout) {
  open_job();
  // The count to expect is 3. On sheet 1 the first box ends at x = 110 and the second starts at
  // 112, so both are too close. On sheet 2 the box starts at x = 2, inside the 5 mm margin.
  give_parts({part("a", 100, 50, 3)});
  // Sheet 1: two boxes 2 mm apart (the gap is 5); sheet 2: one box in the margin.
  show(layout({{{{10, 10}, {112, 10}}, 3000}, {{{2, 200}}, 3000}}));
  // A marker text: finding it unchanged later shows that neither a refusal nor a cancelled dialog
  // touches the status line.
  app->status().set("before");
  std::string before = log_text();

  dialogs.answer("no");
  driver.click(app->b_dxf);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("3 part(s) are too close to another part or outside the sheet (shown "
                          "in red). Save anyway?"));
  EXPECT_EQ(dialogs.asked.back().box.type, "yesno");
  EXPECT_EQ(dialogs.asked.back().box.title, "Tarnwick Nest");
  // "No" ends the save before the file dialog, so the user is not asked for a name that would go
  // unused.
  EXPECT_THAT(save_dialogs(), IsEmpty());

  // Cancelling the file dialog after a "yes" is just as silent.
  dialogs.answer("yes");
  driver.click(app->b_dxf);
  EXPECT_EQ(save_dialogs().size(), 1u);
  // The record was not cleared between the clicks, so this counts the question of the refused save
  // and the one of the cancelled save.
  EXPECT_EQ(dialogs.messages().size(), 2u);
  EXPECT_THAT(names_in(dir.path()), IsEmpty());
  EXPECT_EQ(app->status().get(), "before");
  EXPECT_EQ(log_since(before), "");

  dialogs.answer("yes");
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  // After "yes" and a chosen name the conflicting layout is written like any other, one file per
  // sheet.
  EXPECT_THAT(names_in(dir.path()), ElementsAre("job_sheet01.dxf", "job_sheet02.dxf"));
}

TEST_F(SaveTest, TabNumbersAreCheckedAfterTheFileWasChosen) {
  open_job();
  give_parts({part("a", 100, 50, 2)});
  show(plain_layout(1));
  app->settings().v_tabs.set(true);
  // The first character of `outcome` decides which branch checks the case: "(" means a save with
  // those tab values, anything else is the error text expected.
  struct Case {
    const char* length;
    const char* spacing;
    const char* outcome;  // the error shown, or the tab setting logged
  };
  const char* RANGE = "Tab length must be above 0 and shorter than the tab spacing.";
  // A comma works as the decimal point and spaces around a number are dropped. Length 1 with
  // spacing 1 fails because the length must be strictly shorter. Spacing "inf" fails although 1 is
  // below it, so the spacing must be finite too. 1e400 overflows but still counts as a number,
  // hence the range message; "abc", "" and "1.0.0" are no numbers and get the other one.
  for (const Case& c :
       {Case{"0,5", "250", "(0.5, 250.0)"}, Case{" 2 ", "1e3", "(2.0, 1000.0)"},
        Case{"1", "1", RANGE}, Case{"0", "250", RANGE}, Case{"-1", "250", RANGE},
        Case{"300", "250", RANGE}, Case{"1", "inf", RANGE}, Case{"1", "-Infinity", RANGE},
        Case{"1", "1e400", RANGE}, Case{"-1e400", "250", RANGE},
        Case{"nan", "250", RANGE}, Case{"abc", "250", "Check the tab numbers."},
        Case{"1", "", "Check the tab numbers."}, Case{"1.0.0", "250", "Check the tab numbers."}}) {
    SCOPED_TRACE(std::string(c.length) + " / " + c.spacing);
    // Each case starts with an empty folder. A job.dxf left by an accepted case would otherwise
    // make the check for no files fail in a refused one.
    fs::remove_all(dir / "out");
    fs::create_directory(dir / "out");
    app->settings().v_tab_len.set(c.length);
    app->settings().v_tab_every.set(c.spacing);
    dialogs.asked.clear();
    std::string before = log_text();
    dialogs.choose_file((dir / "out" / "job.dxf").string());
    driver.click(app->b_dxf);
    // The file dialog is expected for bad numbers as well, which pins the order: name first, tab
    // check second.
    ASSERT_EQ(save_dialogs().size(), 1u);
    if (c.outcome[0] == '(') {
      EXPECT_THAT(dialogs.messages(), IsEmpty());
      EXPECT_THAT(log_since(before), HasSubstr(std::string("(tabs ") + c.outcome + ", cut order"));
      EXPECT_THAT(names_in(dir / "out"), ElementsAre("job.dxf"));
    } else {
      EXPECT_THAT(dialogs.messages(), ElementsAre(c.outcome));
      EXPECT_EQ(dialogs.asked.back().box.icon, "error");
      EXPECT_THAT(names_in(dir / "out"), IsEmpty());
      // Mistyped numbers are the user's to correct and leave no trace in the log, unlike a writer
      // failure.
      EXPECT_EQ(log_since(before), "");
    }
  }
}

TEST_F(SaveTest, TabsWriteOpenStrokesAndRubbishIsIgnoredWhenTabsAreOff) {
  open_job();
  give_parts({part("a", 100, 50, 2)});
  show(plain_layout(1));
  // Neither text is a number, yet the save must pass, because the fields are not checked while the
  // tabs box is unticked.
  app->settings().v_tab_len.set("x");
  app->settings().v_tab_every.set("");
  std::string before = log_text();
  dialogs.choose_file((dir / "plain.dxf").string());
  driver.click(app->b_dxf);
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  EXPECT_THAT(log_since(before), HasSubstr("(tabs None, cut order True, arcs True)"));

  app->settings().v_tabs.set(true);
  app->settings().v_tab_len.set("2");
  app->settings().v_tab_every.set("100");
  dialogs.choose_file((dir / "tabs.dxf").string());
  driver.click(app->b_dxf);
  // The tabs cut every closed contour into open strokes, which the import cannot make parts of.
  EXPECT_EQ(twk_dxf::load((dir / "plain.dxf").string()).parts.size(), 2u);
  // The same layout is saved twice, so a difference in content can come from the tab settings
  // alone.
  EXPECT_NE(slurp(dir / "tabs.dxf"), slurp(dir / "plain.dxf"));
  EXPECT_THAT(twk_dxf::load((dir / "tabs.dxf").string()).parts, IsEmpty());
}

TEST_F(SaveTest, AWriterFailureKeepsTheEarlierSheetsAndIsLoggedAndShown) {
  open_job();
  give_parts({part("a", 100, 50, 6)});
  show(plain_layout(3));
  app->status().set("before");
  // A folder standing under the sheet's name makes the write fail without relying on permissions.
  // It does not raise the question about replacing files either: the failure is the one message
  // expected below.
  fs::create_directory(dir / "job_sheet02.dxf");  // sheet 2 cannot be written
  std::string before = log_text();
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_THAT(dialogs.messages()[0], ::testing::StartsWith("Could not save: "));
  EXPECT_THAT(dialogs.messages()[0], HasSubstr("job_sheet02.dxf"));
  EXPECT_EQ(dialogs.asked.back().box.icon, "error");
  // Sheet 1 was written before the failure and is not taken back. Sheet 3 is missing, so the save
  // stops at the first sheet that fails.
  EXPECT_THAT(names_in(dir.path()), ElementsAre("job_sheet01.dxf", "job_sheet02.dxf"));
  EXPECT_TRUE(fs::is_directory(dir / "job_sheet02.dxf"));
  // The log entry names the file as chosen, job.dxf, whereas the message to the user names the
  // sheet that failed.
  EXPECT_THAT(log_since(before),
              HasSubstr(" ERROR save DXF " + (dir / "job.dxf").string() + ":\n"));
  EXPECT_THAT(log_since(before), Not(HasSubstr("saved DXF")));
  EXPECT_EQ(app->status().get(), "before");
}

TEST_F(SaveTest, NothingIsSavedWhenTheLayoutChangesUnderAQuestionOrTheFileDialog) {
  open_job();
  struct Case {
    const char* what;
    bool conflicts;  // the layout asks the conflict question first
    bool report;     // Save PDF report… rather than Save DXF…
    bool dropped;    // the parts list changes rather than a run ending
  };
  // The conflict case goes last: its file dialog is never asked for.
  for (const Case& c :
       {Case{"a run ends under the DXF file dialog", false, false, false},
        Case{"the layout is dropped under the DXF file dialog", false, false, true},
        Case{"a run ends under the report file dialog", false, true, false},
        Case{"the layout is dropped under the report file dialog", false, true, true},
        Case{"a run ends under the conflict question", true, false, false}}) {
    SCOPED_TRACE(c.what);
    // Parts and layout are set up anew for each case, since the case before has replaced one or
    // both of them.
    give_parts({part("a", 100, 50, 6)});
    // Three sheets, or two with parts 2 mm apart where the gap is 5.
    show(c.conflicts ? layout({{{{10, 10}, {112, 10}}, 3000}, {{{10, 10}}, 3000}})
                     : plain_layout(3));
    // Both ways of losing the layout happen inside the open dialog: new parts drop it, or a run
    // started and finished there puts a one-sheet layout in its place. The save has to notice that
    // the layout it began with is gone once the dialog returns.
    if (c.dropped)
      dialogs.while_open([&] { give_parts({part("b", 100, 50, 2)}); });
    else
      run_ends_while_open(plain_layout(1));
    dialogs.answer("yes");
    dialogs.choose_file((dir / (c.report ? "job_report.pdf" : "job.dxf")).string());
    dialogs.asked.clear();
    driver.click(c.report ? app->b_pdf : app->b_dxf);
    EXPECT_THAT(names_in(dir.path()), IsEmpty());
    // The notice goes to the status line and the log instead of a message box, so the record holds
    // just the dialog under which the layout changed.
    EXPECT_EQ(dialogs.asked.size(), 1u);  // nothing asked after the changed layout
    EXPECT_EQ(app->status().get(),
              "The layout changed while the question was open; nothing was saved.");
    EXPECT_THAT(log_text(),
                HasSubstr(" INFO The layout changed while the question was open; nothing was saved."));
  }
}

TEST_F(SaveTest, ASecondSaveAsksBeforeReplacingAnEarlierJobsSheets) {
  open_job();
  give_parts({part("a", 100, 50, 6)});
  // Files of other names, which no save of "job" may touch.
  const std::vector<std::string> others{"job.dxf",          "job_sheet03.dxf.bak",
                                        "job2_sheet03.dxf", "job_sheet003.dxf",
                                        "job_sheet3.dxf",   "Job_sheet03.dxf"};
  // Each file contains its own name, so a later comparison of content with name shows whether it
  // was touched. The list needs a file system that tells Job_sheet03.dxf from job_sheet03.dxf.
  for (const std::string& name : others)
    std::ofstream(dir / name) << name;
  dialogs.choose_file((dir / "job.dxf").string());
  show(plain_layout(3));
  driver.click(app->b_dxf);
  EXPECT_THAT(dialogs.messages(), IsEmpty());  // nothing of this save was there
  const std::string sheet1 = slurp(dir / "job_sheet01.dxf");

  // A shorter job under the same name: one question, naming what goes.
  show(layout({{{{10, 10}}, 3000}, {{{300, 300}}, 3000}}));
  // The new layout has two sheets of one box each, so its sheet 1 differs from the saved one with
  // two boxes. Sheets 1 and 2 would be replaced, and sheet 3 of the first save has no successor.
  dialogs.answer("no");
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("These files are already in " + dir.path().string() +
                          ":\njob_sheet01.dxf (replaced)\njob_sheet02.dxf (replaced)\n"
                          "job_sheet03.dxf (belongs to no sheet of this layout: removed)\n\n"
                          "Replace them?"));
  EXPECT_EQ(dialogs.asked.back().box.type, "yesno");
  // No writes nothing.
  EXPECT_EQ(slurp(dir / "job_sheet01.dxf"), sheet1);
  EXPECT_TRUE(fs::exists(dir / "job_sheet03.dxf"));
  // Nor does Yes when a run has ended while the question waited (the file dialog answers at
  // once).
  const std::shared_ptr<twk_core::Result> shorter = app->view().result();
  // The empty action is used up by the file dialog, which opens first, so that the run set up next
  // ends under the second dialog, the question about replacing.
  dialogs.while_open([] {});
  run_ends_while_open(plain_layout(1));
  dialogs.answer("yes");
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  EXPECT_EQ(slurp(dir / "job_sheet01.dxf"), sheet1);
  EXPECT_TRUE(fs::exists(dir / "job_sheet03.dxf"));
  EXPECT_EQ(app->status().get(),
            "The layout changed while the question was open; nothing was saved.");
  // The run that ended has put its one-sheet layout in the window. The two-sheet layout is shown
  // again so that the same question can be answered with "yes".
  show(*shorter);

  dialogs.answer("yes");
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  std::vector<std::string> expected = others;
  expected.insert(expected.end(), {"job_sheet01.dxf", "job_sheet02.dxf"});
  // Sorted the way names_in sorts, by bytes, which puts "Job" before "job".
  std::sort(expected.begin(), expected.end());
  // job_sheet03.dxf is absent from the expected names: "yes" removes the leftover sheet as well as
  // replacing the other two.
  EXPECT_EQ(names_in(dir.path()), expected);
  EXPECT_NE(slurp(dir / "job_sheet01.dxf"), sheet1);
  for (const std::string& name : others)
    EXPECT_EQ(slurp(dir / name), name);
  EXPECT_EQ(app->status().get(),
            "Saved: job_sheet01.dxf, job_sheet02.dxf  \u2192  " + dir.path().string());

  // One sheet is saved as before: the chosen name only, nothing asked, nothing removed.
  show(plain_layout(1));
  dialogs.asked.clear();
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  // The folder's names are unchanged: job.dxf was there already, and the numbered sheets of the
  // earlier save stay, as a single sheet lays no claim to them.
  EXPECT_EQ(names_in(dir.path()), expected);
  EXPECT_NE(slurp(dir / "job.dxf"), "job.dxf");
}

TEST_F(SaveTest, TheQuestionCountsWhatItDoesNotName) {
  open_job();
  give_parts({part("a", 100, 50, 6)});
  // An earlier job of 120 sheets; the new one has 12.
  for (int k = 1; k <= 120; ++k)
    std::ofstream(dir / common::strprintf("job_sheet%02d.dxf", k)) << k;
  // Sheets 1 to 12 will be replaced, which leaves 120 - 12 = 108 files that belong to no sheet.
  show(plain_layout(12));
  dialogs.answer("yes");
  dialogs.choose_file((dir / "job.dxf").string());
  driver.click(app->b_dxf);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  // The question is kept in a variable because the lines are views into its text.
  const std::string question = dialogs.messages()[0];
  std::vector<std::string_view> lines = common::split_lines(question);
  // The 25 lines are the heading, ten replaced names, a count of 2 more, ten removed names, a
  // count of 98 more, a blank line and the closing question.
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[10], "job_sheet10.dxf (replaced)");
  EXPECT_EQ(lines[11], "\u2026 and 2 more (replaced)");
  // By number, not by name, which would put sheet 100 before sheet 13.
  EXPECT_EQ(lines[12], "job_sheet13.dxf (belongs to no sheet of this layout: removed)");
  EXPECT_EQ(lines[21], "job_sheet22.dxf (belongs to no sheet of this layout: removed)");
  EXPECT_EQ(lines[22], "\u2026 and 98 more belonging to no sheet of this layout (removed)");
  std::vector<std::string> left = names_in(dir.path());
  // The files that were only counted in the question are removed too, not just the ten it names.
  EXPECT_EQ(left.size(), 12u);
  EXPECT_EQ(left.back(), "job_sheet12.dxf");
}

// A save never writes over a drawing of the job, nor removes one, however the path was written:
// the chosen name itself, a sheet file of that name, an earlier job's leftover sheet, a link.
TEST_F(SaveTest, NoSaveWritesOverADrawingOfTheJob) {
  const std::string plates = slurp(examples() / "plates.dxf");
  const std::string brackets = slurp(examples() / "brackets.svg");
  for (const char* name : {"plates.dxf", "job_sheet02.dxf", "old_sheet05.dxf"})
    std::ofstream(dir / name, std::ios::binary) << plates;
  std::ofstream(dir / "brackets.svg", std::ios::binary) << brackets;
  fs::create_directory(dir / "sub");
  // A relative link is resolved from the folder it lies in, so this one leads to plates.dxf one
  // level up.
  fs::create_symlink("../plates.dxf", dir / "sub" / "link.dxf");
  open_job({(dir / "plates.dxf").string(), (dir / "job_sheet02.dxf").string(),
            (dir / "old_sheet05.dxf").string(), (dir / "brackets.svg").string()});
  struct Case {
    int sheets;
    fs::path chosen;
    const char* refused;  // the drawing named
  };
  // The refusals cover a replaced extension, a detour through "..", a link, a numbered sheet and a
  // leftover to be removed. The last case writes a job_sheet02.dxf of its own in another folder
  // and must pass, so a shared file name alone is no reason to refuse.
  const Case cases[] = {
      {1, dir / "plates.txt", "plates.dxf"},  // written as plates.dxf
      {1, dir / "sub" / ".." / "plates.dxf", "plates.dxf"},
      {1, dir / "sub" / "link.dxf", "link.dxf"},
      {3, dir / "job.dxf", "job_sheet02.dxf"},
      {3, dir / "old.dxf", "old_sheet05.dxf"},  // an earlier job's sheet, to be removed
      {3, dir / "sub" / "job.dxf", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen.string());
    show(plain_layout(c.sheets));
    dialogs.asked.clear();
    dialogs.choose_file(c.chosen.string());
    driver.click(app->b_dxf);
    // An empty `refused` means the save goes through. Otherwise the refusal is the sole message,
    // so it comes in place of the question about replacing files that are already there.
    if (*c.refused)
      EXPECT_THAT(dialogs.messages(),
                  ElementsAre(std::string(c.refused) +
                              ": the output would overwrite the drawing it reads"));
    else
      EXPECT_THAT(dialogs.messages(), IsEmpty());
  }
  // The report goes to the name exactly as chosen, with no extension put in place of .svg, so it
  // too could hit a drawing.
  dialogs.asked.clear();
  dialogs.choose_file((dir / "brackets.svg").string());
  driver.click(app->b_pdf);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("brackets.svg: the output would overwrite the drawing it reads"));
  EXPECT_THAT(log_text(),
              HasSubstr(" WARNING brackets.svg: the output would overwrite the drawing it reads\n"));

  // The copies were written in binary mode, so comparing them with the originals finds any changed
  // byte.
  for (const char* name : {"plates.dxf", "job_sheet02.dxf", "old_sheet05.dxf"})
    EXPECT_EQ(slurp(dir / name), plates) << name;
  EXPECT_EQ(slurp(dir / "brackets.svg"), brackets);
  EXPECT_THAT(names_in(dir / "sub"),
              ElementsAre("job_sheet01.dxf", "job_sheet02.dxf", "job_sheet03.dxf", "link.dxf"));
}

TEST_F(SaveTest, TheReportIsWrittenWhereChosenOrTheFailureShown) {
  open_job();
  give_parts({part("a", 100, 50, 4)});
  show(plain_layout(2));
  std::string before = log_text();
  fs::path pdf = dir / "my job.pdf";
  dialogs.choose_file(pdf.string());
  driver.click(app->b_pdf);
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  // A PDF file starts with these five characters, which is enough to tell that a report and not an
  // empty file was written.
  EXPECT_EQ(slurp(pdf).substr(0, 5), "%PDF-");
  EXPECT_EQ(app->status().get(), "Report saved: " + pdf.string());
  EXPECT_THAT(log_since(before), HasSubstr(" INFO saved PDF report: " + pdf.string() + "\n"));

  // Taken again so that the checks below see only what the failing save logs.
  before = log_text();
  fs::path nowhere = dir / "missing" / "r.pdf";
  dialogs.choose_file(nowhere.string());
  driver.click(app->b_pdf);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_THAT(dialogs.messages()[0], ::testing::StartsWith("Could not save: "));
  EXPECT_THAT(log_since(before), HasSubstr(" ERROR save PDF " + nowhere.string() + ":\n"));
  // The status line still tells of the first report, as a failed save leaves it alone. The missing
  // folder is not created either.
  EXPECT_EQ(app->status().get(), "Report saved: " + pdf.string());
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
}  // namespace twk_app::test
