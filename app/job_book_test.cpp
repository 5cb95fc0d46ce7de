// Booking the sheets of a layout out of stock from the toolbar: the question, the stock counts
// in memory and on disk, the preset box, the button and the status line.
#include "app/job_test_support.hpp"

namespace twk_app::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class BookTest : public JobTest {
 protected:
  // Opens the window with one stock entry of steel sheets 3 mm, 3000 × 1500, `qty` pieces, and
  // shows `r` as nested for it.
  void open_with_entry(long long qty, twk_core::Result r) {
    open_job();
    give_parts({part("a", 100, 50, 10)});
    sid = app->stock().add_sheet("Steel", 3, 3000, 1500, qty);
    app->stock().save();
    show(std::move(r), sid);
  }

  // The stock rows of the preset box's list, after its fixed presets.
  std::vector<std::string> preset_list() const {
    std::vector<std::string> values = tk::split_list(tk::Word(app->settings().cb_preset.cget("-values")));
    return {values.begin() + static_cast<std::ptrdiff_t>(PRESETS.size()), values.end()};
  }

  long long qty_on_disk() const {
    twk_stock::Stock disk(app->stock().path);
    const twk_stock::StockSheet* s = disk.sheet(sid);
    return s ? s->qty : -1;
  }

  long long sid = 0;
};

TEST_F(BookTest, TheQuestionNamesTheSheetsAndAnOffcutLongEnoughToKeep) {
  struct Case {
    twk_core::Result result;
    const char* question;
  };
  const std::vector<Case> cases{
      {plain_layout(3, 2175),
       "Take 3 sheet(s) of Steel 3 mm from stock?\nThe offcut 820 \u00d7 1500 mm goes back to "
       "stock."},
      {plain_layout(3, 2870), "Take 3 sheet(s) of Steel 3 mm from stock?"},  // 125 mm left
      {plain_layout(2, 2845),
       "Take 2 sheet(s) of Steel 3 mm from stock?\nThe offcut 150 \u00d7 1500 mm goes back to "
       "stock."},
      {plain_layout(1, 500, 0), "Take 1 sheet(s) of Steel 3 mm from stock?"},  // a roll
  };
  open_with_entry(5, plain_layout(1));
  for (const Case& c : cases) {
    show(c.result, sid);
    dialogs.asked.clear();
    dialogs.answer("no");
    driver.click(app->b_book);
    EXPECT_THAT(dialogs.messages(), ElementsAre(c.question));
    EXPECT_EQ(dialogs.asked.back().box.type, "yesno");
    EXPECT_EQ(dialogs.asked.back().box.title, "Tarnwick Nest");
    // "No" changes nothing.
    EXPECT_EQ(app->stock().sheet(sid)->qty, 5);
    EXPECT_FALSE(app->jobs().booked());
    EXPECT_TRUE(driver.enabled(app->b_book));
  }
}

TEST_F(BookTest, BookingTakesTheSheetsAndPutsTheOffcutBack) {
  open_with_entry(5, plain_layout(3, 2175));
  app->status().set("before");
  std::string before = log_text();
  driver.click(app->b_book);

  EXPECT_EQ(app->stock().sheet(sid)->qty, 2);
  EXPECT_EQ(qty_on_disk(), 2);
  ASSERT_EQ(app->stock().sheets.size(), 2u);
  const twk_stock::StockSheet& offcut = app->stock().sheets[1];
  EXPECT_TRUE(offcut.offcut);
  EXPECT_EQ(offcut.length, 820);
  EXPECT_EQ(offcut.width, 1500);
  EXPECT_EQ(offcut.qty, 1);

  EXPECT_TRUE(app->jobs().booked());
  EXPECT_FALSE(driver.enabled(app->b_book));
  EXPECT_EQ(app->settings().v_preset.get(), "Stock: Steel 3 mm, sheet 3000 \u00d7 1500 (2 pcs)");
  EXPECT_THAT(preset_list(), ElementsAre("Stock: Steel 3 mm, sheet 3000 \u00d7 1500 (2 pcs)",
                                         "Stock: Steel 3 mm, offcut 820 \u00d7 1500 (1 pcs)"));
  EXPECT_EQ(app->settings().stock_sid(), sid);
  EXPECT_EQ(app->jobs().result_sid(), sid);
  EXPECT_EQ(app->status().get(),
            "Booked 3 sheet(s) of Steel 3 mm. Offcut 820 \u00d7 1500 mm added to stock.");
  EXPECT_THAT(log_text().substr(before.size()),
              HasSubstr(" INFO stock: Booked 3 sheet(s) of Steel 3 mm. Offcut 820 \u00d7 1500 mm "
                        "added to stock.\n"));
  EXPECT_EQ(dialogs.messages().size(), 1u);  // the question only

  // Booked once: the command does nothing more, even when called directly.
  app->jobs().book();
  EXPECT_EQ(app->stock().sheet(sid)->qty, 2);
  EXPECT_EQ(dialogs.messages().size(), 1u);
}

// Another window shares the stock file: its booking counts, and this window's booking is judged
// on the file, not on what this window read earlier.
TEST_F(BookTest, ASheetBookedInAnotherWindowIsNotBookedAgain) {
  open_with_entry(5, plain_layout(3, 2175));
  twk_stock::Stock other(app->stock().path);
  other.book(sid, plain_layout(4, 2175));
  driver.click(app->b_book);
  EXPECT_EQ(dialogs.messages().back(), "Only 1 sheet(s) in stock, the layout needs 3");
  EXPECT_EQ(qty_on_disk(), 1);
  EXPECT_FALSE(app->jobs().booked());
  // The window now shows the stock as the file holds it.
  EXPECT_EQ(app->stock().sheet(sid)->qty, 1);
  root.call({app->settings().cb_preset.cget("-postcommand")});
  EXPECT_THAT(preset_list(), ElementsAre("Stock: Steel 3 mm, sheet 3000 \u00d7 1500 (1 pcs)",
                                         "Stock: Steel 3 mm, offcut 820 \u00d7 1500 (1 pcs)"));
}

// A stock file that cannot be read is never written: booking and the stock editor are not offered
// until the file can be read again, which the window tries each time it gets the focus.
TEST_F(BookTest, AStockFileThatCannotBeReadOffersNeitherBookingNorTheEditor) {
  open_with_entry(5, plain_layout(3, 2175));
  const tk::Widget stock_button = widget(".bar.stock");
  const fs::path path = app->stock().path;
  const std::string text = slurp(path);
  fs::remove(path);
  fs::create_directories(path / "inside");  // another program put a folder in its place
  driver.click(app->b_book);
  const std::string refusal = "The stock file " + path.string() +
                              " cannot be read (not a regular file), so it is not changed.";
  EXPECT_EQ(dialogs.messages().back(), refusal);
  EXPECT_FALSE(app->jobs().booked());
  EXPECT_THAT(driver.text_content(app->parts_pane().notes),
              HasSubstr("nest_stock.json: cannot be read (not a regular file); the stock cannot "
                        "be changed until it can"));
  EXPECT_FALSE(driver.enabled(app->b_book));
  EXPECT_FALSE(driver.enabled(stock_button));
  EXPECT_TRUE(fs::is_directory(path / "inside"));

  // Started with the folder in place of its stock file, the window says so at once.
  const fs::path own = twk_stock::PATH();
  fs::create_directories(own / "inside");
  reopen();
  EXPECT_FALSE(driver.enabled(widget(".bar.stock")));
  EXPECT_THAT(driver.text_content(app->parts_pane().notes), HasSubstr("nest_stock.json: cannot be read"));
  show(plain_layout(3, 2175), sid);
  EXPECT_FALSE(driver.enabled(app->b_book));

  // Put right, the file is read again when the window gets the focus.
  fs::remove_all(own);
  std::ofstream(own) << text;
  root.call({"event", "generate", ".", "<FocusIn>"});
  driver.pump();
  EXPECT_TRUE(driver.enabled(widget(".bar.stock")));
  EXPECT_TRUE(driver.enabled(app->b_book));
  driver.click(app->b_book);
  EXPECT_EQ(qty_on_disk(), 2);
  fs::remove(own);
}

TEST_F(BookTest, ARunEndingUnderTheQuestionBooksNothing) {
  open_with_entry(50, plain_layout(3, 2175));
  // The new layout is on a roll, bound to no stock sheet and with no offcut.
  run_ends_while_open(plain_layout(1, 500, 0));
  dialogs.answer("yes");
  driver.click(app->b_book);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Take 3 sheet(s) of Steel 3 mm from stock?\nThe offcut 820 \u00d7 1500 "
                          "mm goes back to stock."));
  EXPECT_EQ(app->stock().sheet(sid)->qty, 50);
  EXPECT_EQ(qty_on_disk(), 50);
  EXPECT_EQ(app->stock().sheets.size(), 1u);  // no offcut either
  EXPECT_FALSE(app->jobs().booked());
  EXPECT_EQ(app->status().get(),
            "The layout changed while the question was open; nothing was booked.");
  EXPECT_EQ(app->view().result()->sheets.size(), 1u);  // the run's layout is shown
}

TEST_F(BookTest, TheLastPiecesLeaveTheStockLinkAndTheSizeFields) {
  open_with_entry(2, plain_layout(2, 2870));
  app->settings().v_len.set("3000");
  app->settings().v_wid.set("1500");
  driver.click(app->b_book);
  EXPECT_EQ(app->stock().sheet(sid)->qty, 0);  // a plain sheet entry stays at 0
  EXPECT_EQ(app->settings().v_preset.get(), "Custom");
  EXPECT_THAT(preset_list(), IsEmpty());
  EXPECT_FALSE(app->settings().stock_sid());
  EXPECT_EQ(app->settings().v_len.get(), "3000");
  EXPECT_EQ(app->settings().v_wid.get(), "1500");
  EXPECT_EQ(app->status().get(), "Booked 2 sheet(s) of Steel 3 mm.");
}

TEST_F(BookTest, TooFewSheetsAreRefusedAndNothingChanges) {
  open_with_entry(3, plain_layout(4, 2175));
  app->status().set("before");
  std::string before = log_text();
  driver.click(app->b_book);
  EXPECT_THAT(dialogs.messages(), ElementsAre(HasSubstr("Take 4 sheet(s)"),
                                              "Only 3 sheet(s) in stock, the layout needs 4"));
  EXPECT_EQ(dialogs.asked.back().box.icon, "error");
  EXPECT_EQ(dialogs.asked.back().box.title, "Tarnwick Nest");
  EXPECT_EQ(app->stock().sheet(sid)->qty, 3);
  EXPECT_EQ(app->stock().sheets.size(), 1u);
  EXPECT_EQ(qty_on_disk(), 3);
  EXPECT_FALSE(app->jobs().booked());
  EXPECT_TRUE(driver.enabled(app->b_book));
  EXPECT_EQ(app->status().get(), "before");
  EXPECT_EQ(log_text(), before);  // a refusal is not logged
}

TEST_F(BookTest, AnEntryDeletedSinceNestingIsReportedWithoutAQuestion) {
  open_with_entry(5, plain_layout(3, 2175));
  app->stock().sheets.clear();
  driver.click(app->b_book);
  EXPECT_THAT(dialogs.messages(), ElementsAre("This stock sheet no longer exists."));
  EXPECT_EQ(dialogs.asked.back().box.icon, "error");
  EXPECT_FALSE(app->jobs().booked());
}

TEST_F(BookTest, NothingHappensWithoutAResultOrAStockLink) {
  open_with_entry(5, plain_layout(3, 2175));
  app->jobs().nested(std::nullopt, false);
  app->jobs().book();
  app->jobs().nested(sid, false);
  app->view().show(nullptr);
  app->jobs().book();
  EXPECT_THAT(dialogs.asked, IsEmpty());
  EXPECT_EQ(app->stock().sheet(sid)->qty, 5);
}

// The stock file cannot be replaced: the failure reaches the window's handler, the stock stays
// as it was in memory and on disk, and the button books exactly once when pressed again.
TEST_F(BookTest, AFailedSaveBooksNothingAndARetryBooksOnce) {
  open_with_entry(5, plain_layout(3, 2175));
  lock(app->stock().path);
  driver.click(app->b_book);
  unlock(app->stock().path);
  ASSERT_EQ(dialogs.messages().size(), 2u);
  EXPECT_THAT(dialogs.messages()[1], ::testing::StartsWith("Something went wrong: "));
  EXPECT_THAT(dialogs.messages()[1], HasSubstr("Permission denied"));
  EXPECT_THAT(log_text(), HasSubstr(" ERROR window error:\n"));
  EXPECT_EQ(app->stock().sheet(sid)->qty, 5);
  EXPECT_EQ(app->stock().sheets.size(), 1u);
  EXPECT_EQ(qty_on_disk(), 5);
  EXPECT_FALSE(app->jobs().booked());
  EXPECT_TRUE(driver.enabled(app->b_book));

  driver.click(app->b_book);
  EXPECT_EQ(app->stock().sheet(sid)->qty, 2);
  EXPECT_EQ(qty_on_disk(), 2);
  EXPECT_EQ(app->stock().sheets.size(), 2u);
  EXPECT_TRUE(app->jobs().booked());
}

// Through NEST: a result is bound to the stock entry chosen in the preset box only while the
// size fields hold that entry's size; nested on another size it cannot take the entry's sheets.
TEST_F(BookTest, OnlyAResultNestedOnTheEntrysSizeCanBeBooked) {
  open_job({}, {.engine = [](std::vector<twk_core::Part>, twk_core::Settings S, Progress,
                             std::stop_token) {
             twk_core::Result r = plain_layout(2, 2175, S.sheet_length);
             r.settings = S;
             return r;
           }});
  give_parts({part("a", 100, 50, 4)});
  sid = app->stock().add_sheet("Steel", 3, 3000, 1500, 5);
  app->stock().save();
  auto nest = [&] {
    app->view().show(nullptr);
    driver.click(app->b_nest);
    EXPECT_TRUE(driver.pump_until([&] { return app->view().result() && !app->run().busy(); }));
  };
  app->settings()._preset_values();
  app->settings().cb_preset.call({"set", "Stock: Steel 3 mm, sheet 3000 \u00d7 1500 (5 pcs)"});
  root.call({"event", "generate", app->settings().cb_preset, "<<ComboboxSelected>>"});
  driver.pump();
  ASSERT_EQ(app->settings().stock_sid(), sid);

  app->settings().v_len.set("2000");
  nest();
  EXPECT_FALSE(app->jobs().result_sid());
  EXPECT_FALSE(driver.enabled(app->b_book));

  app->settings().v_len.set("3000");
  nest();
  EXPECT_EQ(app->jobs().result_sid(), sid);
  ASSERT_TRUE(driver.enabled(app->b_book));
  driver.click(app->b_book);
  EXPECT_EQ(app->stock().sheet(sid)->qty, 3);
  EXPECT_FALSE(driver.enabled(app->b_book));
}

}  // namespace
}  // namespace twk_app::test
