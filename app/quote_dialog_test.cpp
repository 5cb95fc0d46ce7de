// The quote dialog as a user meets it: the fields it opens with, the rates it stores in the
// stock, the table and total it shows, and the quote PDF.
#include <array>
#include <fstream>

#include "app/job_dialog.hpp"
#include "app/job_test_support.hpp"
#include "common/numbers.hpp"
#include "platform/pdf_testing.hpp"
#include "stock/quote.hpp"

namespace twk_app::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// Drives the dialog through the real window: a layout is put on show, the quote button opens a
// numbered dialog, and the tests read its widgets, the stock in memory and the stock file. Opening
// already runs one calculation, so with good fields the file exists and holds the shown rates
// before a test types anything.
class QuoteTest : public JobTest {
 protected:
  // The window with two part types from one drawing, nested on two sheets.
  void open_with_layout() {
    open_job();
    std::vector<twk_core::Part> list{part("plate", 100, 50, 3), part("tab", 100, 50, 1)};
    for (twk_core::Part& p : list)
      p.source = "/jobs/sign.dxf";
    // The parts go in before the layout is shown, because a change of the parts list drops the
    // layout.
    give_parts(list);
    twk_core::Result r = layout({{{{10, 10}, {200, 10}}, 3000}, {{{10, 10}, {200, 10}}, 500}});
    // Turns the last of the four placed pieces into the tab. The layout then holds three plates
    // and one tab, as the parts list asks, and the quote gets a row for both types.
    r.sheets[1].placed[1].part = 1;
    show(r);
  }

  // Works out the new dialog's path from the fixture's own count. A click that is expected to open
  // nothing must not go through here, or the paths of later dialogs would be one too high.
  std::string open_quote() {
    driver.click(widget(".bar.quote"));
    return ".quote" + std::to_string(++quotes_);
  }
  // `k` counts as LABELS does: 0 is the price per kg, 2 the thickness, 5 the machine hour, 9 the
  // currency. Fields 0 to 8 hold numbers.
  tk::Widget field(const std::string& q, int k) {
    return widget(q + ".fields.e" + std::to_string(k));
  }
  // The texts as the user sees them, not parsed, so that a decimal comma or a rounded rate shows
  // up in the comparison.
  std::array<std::string, 10> field_texts(const std::string& q) {
    std::array<std::string, 10> out;
    for (int k = 0; k < 10; ++k)
      out[static_cast<std::size_t>(k)] = field(q, k).call({"get"});
    return out;
  }
  std::string result_text(const std::string& q) { return driver.text(widget(q + ".result")); }
  void calculate(const std::string& q) { driver.click(widget(q + ".buttons.calc")); }
  // A second Stock on the same path reads the file afresh, so this is what was really stored,
  // whatever the window holds in memory.
  twk_stock::Rates rates_on_disk() const { return twk_stock::Stock(app->stock().path).rates; }

  // Raised before use: the first dialog is ".quote1".
  int quotes_ = 0;
};

TEST_F(QuoteTest, WithoutALayoutThereIsOnlyAMessage) {
  open_job();
  driver.click(widget(".bar.quote"));
  show(layout({}));  // a run that placed nothing
  driver.click(widget(".bar.quote"));
  // One message for no layout at all and one for a layout without sheets; has_layout turns both
  // away.
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Nest the parts first \u2014 the price is built from the layout.",
                          "Nest the parts first \u2014 the price is built from the layout."));
  EXPECT_EQ(dialogs.asked[0].box.icon, "info");
  // No parent, since the command refuses before a dialog exists. The same message from an open
  // dialog has that dialog as its parent.
  EXPECT_EQ(dialogs.asked[0].box.parent, "");
  EXPECT_THAT(log_text(), HasSubstr(" INFO Nest the parts first \u2014 the price is built from "
                                    "the layout.\n"));
  EXPECT_FALSE(widget(".quote1").exists());
  // Opening a dialog would have stored the rates at once; the refusal comes before that.
  EXPECT_FALSE(fs::exists(app->stock().path));
}

TEST_F(QuoteTest, OpensWithTheMaterialTheThicknessAndTheRatesAndPricesAtOnce) {
  open_with_layout();
  twk_stock::Rates stored;
  // More digits than "%g" keeps: the field shows 12.3457, and the calculation on opening reads
  // that text back, so the stored rate becomes 12.3457 too.
  stored.hour = 12.3456789;
  app->stock().set_rates(stored);
  // The thickness is passed on as text, so the comma stays in the field; it is read as 2.5 when
  // the quote is calculated.
  app->settings().v_thk.set("2,5");
  std::string q = open_quote();
  EXPECT_EQ(root.call({"wm", "title", q}), "Quote");
  EXPECT_EQ(root.call({"wm", "transient", q}), ".");
  EXPECT_THAT(field_texts(q), ElementsAre("1.2", "7.85", "2,5", "3000", "1", "12.3457", "15", "20",
                                          "10", "\u20ac"));
  EXPECT_EQ(widget(q + ".fields.l5").cget("-text"), "Machine hour");
  EXPECT_THAT(cut_widgets(q), IsEmpty());
  // Opening stored what it shows.
  EXPECT_EQ(app->stock().rates.hour, 12.3457);
  EXPECT_EQ(rates_on_disk().hour, 12.3457);
  EXPECT_THAT(dialogs.messages(), IsEmpty());

  std::vector<std::vector<std::string>> rows = rows_of(widget(q + ".tree"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0], "1");
  EXPECT_EQ(rows[0][1], "plate");
  EXPECT_EQ(rows[0][2], "3");
  EXPECT_THAT(rows[0][3], ::testing::EndsWith(" \u20ac"));
  EXPECT_THAT(rows[1], ElementsAre("2", "tab", "1", ::testing::_, ::testing::_));
  // The same figures as the quote computed from the same numbers.
  twk_stock::Quote expected = twk_stock::quote(*app->view().result(), app->parts().items(), 7.85,
                                               1.2, 2.5, app->stock().rates);
  EXPECT_EQ(rows[1][4], common::strprintf("%.2f \u20ac", expected.rows[1].total));
  std::string total = common::strprintf("TOTAL  %.2f \u20ac\n", expected.total);
  EXPECT_THAT(result_text(q), StartsWith(total));
  // The lines under the total are joined by line breaks with none after the last, so the whole
  // text can be compared.
  EXPECT_EQ(result_text(q),
            total + expected.lines[0] + "\n" + expected.lines[1] + "\n" + expected.lines[2]);
}

TEST_F(QuoteTest, AMaterialNotInStockIsPricedAsTheStandIn) {
  open_with_layout();
  app->settings().v_mat.set("Unobtainium");
  std::string q = open_quote();
  EXPECT_EQ(field(q, 0).call({"get"}), "1");
  EXPECT_EQ(field(q, 1).call({"get"}), "7.85");
  // The 7.85 and 1 fill the fields of this dialog only; the lookup still finds no such material
  // after the calculation has stored the rates.
  EXPECT_EQ(app->stock().material("Unobtainium"), nullptr);
}

TEST_F(QuoteTest, CalculateStoresTheRatesAsTyped) {
  open_with_layout();
  std::string q = open_quote();
  // Three forms the fields accept: a decimal comma, spaces around a number, and a blank currency,
  // which falls back to the euro sign.
  fill(field(q, 3), "2500,5");
  fill(field(q, 8), " 2,5 ");
  fill(field(q, 9), "   ");
  driver.click(widget(q + ".charge.sheets"));
  calculate(q);
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  // A reference, not a copy: the check for CHF further down reads through it what the second
  // calculation stored.
  twk_stock::Rates& r = app->stock().rates;
  EXPECT_EQ(r.speed, 2500.5);
  EXPECT_EQ(r.setup, 2.5);
  EXPECT_EQ(r.currency, "\u20ac");
  EXPECT_EQ(r.charge, "sheets");
  EXPECT_EQ(rates_on_disk(), r);
  EXPECT_THAT(rows_of(widget(q + ".tree"))[0][4], ::testing::EndsWith(" \u20ac"));
  EXPECT_THAT(result_text(q), HasSubstr(" \u20ac\n"));

  fill(field(q, 9), " CHF ");
  calculate(q);
  EXPECT_EQ(r.currency, "CHF");
  EXPECT_THAT(result_text(q), StartsWith("TOTAL  "));
  EXPECT_THAT(rows_of(widget(q + ".tree"))[0][3], ::testing::EndsWith(" CHF"));

  // The next dialog opens with whole sheets chosen.
  std::string next = open_quote();
  // Both buttons share one variable, filled from the stored rates when the dialog is built, so
  // exactly one of them may be selected.
  EXPECT_EQ(root.call({widget(next + ".charge.sheets"), "instate", "selected"}), "1");
  EXPECT_EQ(root.call({widget(next + ".charge.used"), "instate", "selected"}), "0");
}

TEST_F(QuoteTest, ABadOrRefusedNumberStoresAndComputesNothing) {
  open_with_layout();
  std::string q = open_quote();
  std::string shown = result_text(q);
  std::vector<std::vector<std::string>> rows = rows_of(widget(q + ".tree"));
  // A copy, so that it keeps the values from opening while the stock itself could change.
  const twk_stock::Rates before = app->stock().rates;
  tk::Widget pdf = widget(q + ".buttons.pdf");
  struct Case {
    const char* typed;
    bool refused;  // a number the quote refuses by the field's name, rather than no number
  };
  // Nine fields times nine texts. "1e400" is too large for a double and counts as an infinite
  // number, so it is refused by name like "inf", not reported as no number.
  for (int k = 0; k < 9; ++k)
    for (Case c : {Case{"", false}, Case{"1.2.3", false}, Case{"abc", false}, Case{"-1", true},
                   Case{"-0,5", true}, Case{"nan", true}, Case{"inf", true},
                   Case{"-Infinity", true}, Case{"1e400", true}}) {
      SCOPED_TRACE(std::to_string(k) + " " + c.typed);
      std::string old = field(q, k).call({"get"});
      // The second field must be a rate, since only rates are stored, and must differ from the one
      // under test: the machine hour, or the pierce time when the machine hour is tested.
      int other = k == 5 ? 4 : 5;
      std::string other_old = field(q, other).call({"get"});
      fill(field(q, other), "99");  // a change that must not be stored
      fill(field(q, k), c.typed);
      // Save quote PDF… follows the fields as they are typed.
      EXPECT_EQ(driver.enabled(pdf), !c.refused);
      dialogs.asked.clear();
      calculate(q);
      std::string label = widget(q + ".fields.l" + std::to_string(k)).cget("-text");
      // No number: the message names the first field that holds none, with what it holds.
      std::string said = c.refused ? "\u201c" + label + "\u201d must be a number of 0 or more."
                                   : "Check the numbers.\n\n" + label + ": \u201c" + c.typed +
                                         "\u201d is not a number.";
      EXPECT_THAT(dialogs.messages(), ElementsAre(said));
      EXPECT_THAT(log_text(), HasSubstr(said));
      EXPECT_EQ(dialogs.asked[0].box.parent, q);
      EXPECT_EQ(dialogs.asked[0].box.icon, "error");
      EXPECT_EQ(app->stock().rates, before);
      // Both fields get their old texts back, so the next round starts with good numbers and its
      // message can only be about its own field.
      fill(field(q, k), old);
      fill(field(q, other), other_old);
      EXPECT_TRUE(driver.enabled(pdf));
    }
  EXPECT_EQ(rates_on_disk(), before);
  EXPECT_EQ(result_text(q), shown);
  EXPECT_EQ(rows_of(widget(q + ".tree")), rows);
  // Save quote PDF… asks for no file then either.
  fill(field(q, 2), "x");
  dialogs.asked.clear();
  driver.click(pdf);
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Check the numbers.\n\nThickness, mm: \u201cx\u201d is not a number."));
  // The one box is the error; a file dialog would have been recorded as a second entry.
  EXPECT_EQ(dialogs.asked.size(), 1u);
}

TEST_F(QuoteTest, ZeroIsAllowedInEveryNumberField) {
  open_with_layout();
  std::string q = open_quote();
  for (int k = 0; k < 9; ++k)
    fill(field(q, k), "0");
  calculate(q);
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  EXPECT_EQ(rates_on_disk().hour, 0);
  EXPECT_EQ(rates_on_disk().speed, 0);
  // Even a cutting speed of 0 must give a total that prints as 0.00, not as an infinite or
  // undefined number.
  EXPECT_THAT(result_text(q), StartsWith("TOTAL  0.00 \u20ac\n"));
  EXPECT_TRUE(driver.enabled(widget(q + ".buttons.pdf")));
}

TEST_F(QuoteTest, ANegativeThicknessFromTheWindowIsRefusedAtOnce) {
  open_with_layout();
  app->settings().v_thk.set("-3");
  std::string q = open_quote();
  // Building the dialog ends with a calculation, so the message appears without a click. That
  // calculation stops before it fills the table or stores the rates, which leaves no rows and no
  // stock file.
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("\u201cThickness, mm\u201d must be a number of 0 or more."));
  EXPECT_THAT(driver.tree_ids(widget(q + ".tree")), IsEmpty());
  EXPECT_FALSE(driver.enabled(widget(q + ".buttons.pdf")));
  EXPECT_FALSE(fs::exists(app->stock().path));
  fill(field(q, 2), "3");
  // Typing alone enables the button again; nothing has been calculated yet.
  EXPECT_TRUE(driver.enabled(widget(q + ".buttons.pdf")));
}

TEST_F(QuoteTest, AnEmptyThicknessInTheWindowShowsTheMessageAtOnce) {
  open_with_layout();
  app->settings().v_thk.set("");
  std::string q = open_quote();
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Check the numbers.\n\nThickness, mm: \u201c\u201d is not a number."));
  EXPECT_THAT(driver.tree_ids(widget(q + ".tree")), IsEmpty());
  EXPECT_FALSE(fs::exists(app->stock().path));
  fill(field(q, 2), "3");
  // The dialog stays usable after the failed first calculation: with a thickness typed in, both
  // part types get their rows.
  calculate(q);
  EXPECT_EQ(driver.tree_ids(widget(q + ".tree")).size(), 2u);
}

TEST_F(QuoteTest, CalculateAfterTheLayoutWasDroppedOnlySaysSo) {
  open_with_layout();
  std::string q = open_quote();
  // Taken after opening, whose calculation wrote the file, so the comparison at the end shows that
  // the later clicks wrote nothing.
  std::string stored = slurp(app->stock().path);
  fill(field(q, 5), "99");
  give_parts({part("other", 10, 10)});  // a change of the parts list drops the layout
  ASSERT_FALSE(app->view().result());
  calculate(q);
  // Saving calculates first, so it meets the same missing layout, shows the same message and never
  // asks for a file.
  driver.click(widget(q + ".buttons.pdf"));
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Nest the parts first \u2014 the price is built from the layout.",
                          "Nest the parts first \u2014 the price is built from the layout."));
  EXPECT_EQ(dialogs.asked[0].box.parent, q);
  EXPECT_EQ(app->stock().rates.hour, 60);
  EXPECT_EQ(slurp(app->stock().path), stored);
}

TEST_F(QuoteTest, NothingIsSavedWhenTheLayoutOrTheDialogGoesUnderTheFileDialog) {
  open_with_layout();
  fs::path pdf = dir / "quote.pdf";
  // A run ends while the file dialog waits: the quote priced the layout it replaced.
  std::string q = open_quote();
  // Set up before the click, because the click returns only after the file dialog has been
  // answered. The dialog remembers the layout it priced and compares it with the one shown
  // afterwards.
  run_ends_while_open(plain_layout(1));
  dialogs.choose_file(pdf.string());
  driver.click(widget(q + ".buttons.pdf"));
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(app->status().get(),
            "The layout changed while the question was open; nothing was saved.");
  EXPECT_THAT(result_text(q), ::testing::Not(HasSubstr("Saved:")));

  // The quote window is closed meanwhile, and its object let go.
  dialogs.while_open([&] {
    // The command is still running inside the file dialog when its window goes. It holds a shared
    // pointer to its own object, then finds the window gone and returns without writing.
    root.call({"destroy", q});
    driver.pump();
  });
  dialogs.choose_file(pdf.string());
  driver.click(widget(q + ".buttons.pdf"));
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_THAT(dialogs.messages(), IsEmpty());
}

TEST_F(QuoteTest, ANegativeRateInTheStockFileIsLeftOutWithALogLine) {
  fs::create_directories(twk_stock::PATH().parent_path());
  std::ofstream(twk_stock::PATH()) << R"({"rates": {"hour": -90.0, "setup": 25}})";
  // The log already has lines from the first window; only what the second one adds is examined.
  std::string before = log_text();
  app = std::make_unique<App>(root, std::vector<std::string>{},
                              AppOptions{.dialogs = &dialogs, .ping = false});
  EXPECT_EQ(app->stock().rates.hour, twk_stock::Rates{}.hour);
  EXPECT_EQ(app->stock().rates.setup, 25);
  std::string added = log_text().substr(before.size());
  EXPECT_THAT(added, HasSubstr(" WARNING stock: nest_stock.json: 1 entry could not be read"));
  // The first and the last match are the same one, so there is a single warning.
  EXPECT_EQ(added.find(" WARNING "), added.rfind(" WARNING "));
  // The file as it was is kept beside it; neither may reach the tests after this one.
  for (const auto& e : fs::directory_iterator(twk_stock::PATH().parent_path()))
    if (e.path().filename().string().starts_with("nest_stock.json")) fs::remove(e.path());
}

// The rates another window stored are the ones a new quote shows, and so the ones its first
// calculation stores again.
TEST_F(QuoteTest, OpensWithTheRatesAnotherWindowStored) {
  open_with_layout();
  twk_stock::Stock other(app->stock().path);
  twk_stock::Rates theirs;
  theirs.hour = 75.0;
  theirs.currency = "CHF";
  // This changes the file but not the rates the window has in memory. Without the reload on
  // opening, the dialog would show the old rates and its first calculation would write them over
  // these.
  other.set_rates(theirs);
  std::string q = open_quote();
  EXPECT_EQ(field(q, 5).call({"get"}), "75");
  EXPECT_EQ(field(q, 9).call({"get"}), "CHF");
  EXPECT_EQ(rates_on_disk(), theirs);
}

TEST_F(QuoteTest, TwoDialogsShareTheRatesAndTheLastCalculationWins) {
  open_with_layout();
  std::string first = open_quote();
  // Opened before the first dialog stores 70, so its fields still hold the older rates. A
  // calculation stores all the rates of its own fields, not just the changed one.
  std::string second = open_quote();
  fill(field(first, 5), "70");
  calculate(first);
  fill(field(second, 5), "80");
  calculate(second);
  EXPECT_EQ(app->stock().rates.hour, 80);
  EXPECT_EQ(rates_on_disk().hour, 80);
}

TEST_F(QuoteTest, TheQuotePdfNeverWritesOverADrawingOfTheJob) {
  const std::string drawing = slurp(examples() / "brackets.svg");
  std::ofstream(dir / "sign.svg", std::ios::binary) << drawing;
  open_job({(dir / "sign.svg").string()});
  show(plain_layout(1));
  std::string q = open_quote();
  // The same file spelled with an extra "." in its path, so comparing the path texts alone would
  // miss it.
  dialogs.choose_file((dir / "." / "sign.svg").string());
  driver.click(widget(q + ".buttons.pdf"));
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("sign.svg: the output would overwrite the drawing it reads"));
  EXPECT_EQ(dialogs.asked.back().box.parent, q);
  EXPECT_EQ(slurp(dir / "sign.svg"), drawing);
  EXPECT_THAT(result_text(q), ::testing::Not(HasSubstr("Saved:")));
}

TEST_F(QuoteTest, TheQuoteIsSavedAsPdfOrTheFailureShown) {
  open_with_layout();
  std::string q = open_quote();
  fill(widget(q + ".customer.entry"), "  Acme Signs, job 42  ");
  fs::path pdf = dir / "quote.pdf";
  dialogs.choose_file(pdf.string());
  driver.click(widget(q + ".buttons.pdf"));
  EXPECT_THAT(dialogs.messages(), IsEmpty());
  ASSERT_EQ(dialogs.asked.size(), 1u);
  const tk::FileDialog& asked = dialogs.asked[0].dialog;
  EXPECT_EQ(asked.title, "Save quote");
  // The suggested name comes from the drawing both parts were read from, sign.dxf.
  EXPECT_EQ(asked.initial_file, "sign_quote.pdf");
  EXPECT_EQ(asked.default_extension, ".pdf");
  EXPECT_EQ(asked.parent, q);
  ASSERT_EQ(asked.filetypes.size(), 1u);
  EXPECT_EQ(asked.filetypes[0].label, "PDF");
  EXPECT_THAT(platform::testing::pdf_text(pdf), HasSubstr("Acme Signs, job 42"));
  EXPECT_THAT(result_text(q), ::testing::EndsWith("\nSaved: " + pdf.string()));
  // Saving again recalculates first: one "Saved:" line, not two.
  dialogs.choose_file(pdf.string());
  driver.click(widget(q + ".buttons.pdf"));
  std::string text = result_text(q);
  EXPECT_EQ(text.find("Saved:"), text.rfind("Saved:"));

  // A file that cannot be replaced.
  fs::create_directory(dir / "locked");
  fs::path held = dir / "locked" / "quote.pdf";
  fs::copy_file(pdf, held);
  lock(held);
  dialogs.choose_file(held.string());
  const std::string logged_before = log_text();
  driver.click(widget(q + ".buttons.pdf"));
  // Unlocked before the checks, because a failed ASSERT leaves the test at once and the file would
  // stay locked.
  unlock(held);
  ASSERT_EQ(dialogs.messages().size(), 1u);
  EXPECT_EQ(log_text(), logged_before);  // shown, not logged
  EXPECT_THAT(dialogs.messages()[0], StartsWith("Could not save: "));
  EXPECT_THAT(dialogs.messages()[0], ::testing::EndsWith(" (is the file open?)"));
  EXPECT_EQ(dialogs.asked.back().box.parent, q);
  // The calculation before the failed save rewrote the result text, so the "Saved:" line of the
  // earlier save is gone as well.
  EXPECT_THAT(result_text(q), ::testing::Not(HasSubstr("Saved:")));
  // Cancelled: no line either.
  driver.click(widget(q + ".buttons.pdf"));
  EXPECT_THAT(result_text(q), ::testing::Not(HasSubstr("Saved:")));
}

}  // namespace
}  // namespace twk_app::test
