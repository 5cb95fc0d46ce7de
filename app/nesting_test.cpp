// NEST and Improve driven through the window's buttons, with an engine that answers from a
// script (at once, with a failure, or held until released), and one run of the real engine on
// the bundled drawings.
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>

#include "app/test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// An engine for tests. Each run takes the next scripted outcome; what every run was given is
// kept. Runs happen on the window's worker thread, so everything shared is under a lock.
class ScriptedEngine {
 public:
  struct Run {
    std::vector<twk_core::Part> parts;
    twk_core::Settings S;
    Progress progress;
    std::stop_token stop;
  };
  using Outcome = std::function<twk_core::Result(Run&)>;

  void then(Outcome o) {
    std::lock_guard lock(state_->mutex);
    state_->script.push_back(std::move(o));
  }
  // Lets a gated run begin.
  void go() {
    std::lock_guard lock(state_->mutex);
    state_->go = true;
    state_->cv.notify_all();
  }
  // Lets a held run go on.
  void release() {
    std::lock_guard lock(state_->mutex);
    state_->released = true;
    state_->cv.notify_all();
  }
  // The settings of every run so far.
  std::vector<twk_core::Settings> runs() const {
    std::lock_guard lock(state_->mutex);
    return state_->runs;
  }
  // The quantities a held run held when it was let go, and whether it was asked to stop.
  std::vector<int> held_qtys() const {
    std::lock_guard lock(state_->mutex);
    return state_->held_qtys;
  }
  bool stopped() const {
    std::lock_guard lock(state_->mutex);
    return state_->stopped;
  }

  Engine engine() const {
    return [state = state_](std::vector<twk_core::Part> parts, twk_core::Settings S,
                            Progress progress, std::stop_token stop) {
      Outcome next;
      {
        std::lock_guard lock(state->mutex);
        state->runs.push_back(S);
        if (!state->script.empty()) {
          next = std::move(state->script.front());
          state->script.pop_front();
        }
      }
      if (!next) throw std::runtime_error("no outcome scripted");
      Run run{std::move(parts), std::move(S), std::move(progress), stop};
      return next(run);
    };
  }

  // Waits for go() or a stop request before it does what `then` does, so that what the window
  // shows as a run starts can be checked before anything the run reports reaches it.
  Outcome gated(Outcome then) const {
    return [state = state_, then](Run& run) {
      {
        std::unique_lock lock(state->mutex);
        state->cv.wait(lock, run.stop, [&] { return state->go; });
      }
      return then(run);
    };
  }

  // Reports `texts` as progress, then waits for release() or a stop request before it gives
  // what `after` gives.
  Outcome hold(std::vector<std::string> texts, Outcome after) const {
    return [state = state_, texts, after](Run& run) {
      for (const std::string& t : texts)
        run.progress(t);
      std::unique_lock lock(state->mutex);
      state->cv.wait(lock, run.stop, [&] { return state->released; });
      state->stopped = run.stop.stop_requested();
      for (const twk_core::Part& p : run.parts)
        state->held_qtys.push_back(p.qty);
      lock.unlock();
      return after(run);
    };
  }

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable_any cv;
    std::deque<Outcome> script;
    std::vector<twk_core::Settings> runs;
    std::vector<int> held_qtys;
    bool go = false;
    bool released = false;
    bool stopped = false;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A layout of `count` sheets with one piece of part 0 each, the last used up to `last` mm.
ScriptedEngine::Outcome sheets(int count, double last, twk_core::Counts unplaced = {},
                               std::vector<std::string> notes = {}) {
  return [=](ScriptedEngine::Run& run) {
    twk_core::Result r{.unplaced = unplaced, .settings = run.S, .notes = notes};
    for (int i = 0; i < count; ++i) {
      twk_core::Sheet s{.placed = {{.part = 0, .geom = geo::box(5, 5, 105, 55)}}};
      s.used_length = i + 1 == count ? last : run.S.sheet_length;
      r.sheets.push_back(std::move(s));
    }
    return r;
  };
}

ScriptedEngine::Outcome fail(std::string message) {
  return [message](ScriptedEngine::Run&) -> twk_core::Result { throw std::runtime_error(message); };
}

constexpr const char* STALE = "The part list changed while nesting \u2014 press NEST again.";

class NestTest : public AppTest {
 protected:
  void SetUp() override {
    open({}, script.engine());
    give_parts({part("plate", 100, 50, 3), part("rib", 40, 20, 1)});
  }
  ~NestTest() override {
    // A run still held must not keep the window from going.
    script.go();
    script.release();
  }

  // The toolbar's NEST: the big button takes up to half a second after a run to come back.
  void press_nest() { driver.click(app->b_nest); }
  void press_improve() { driver.click(widget(".body.mid.nav.improve")); }
  bool settle(int ms = 10000) {
    return driver.pump_until([&] { return !app->run().busy(); }, ms);
  }
  // NEST, then wait until the run's outcome is shown.
  void nest_with(ScriptedEngine::Outcome o) {
    script.then(std::move(o));
    press_nest();
    ASSERT_TRUE(settle());
  }
  void improve_with(ScriptedEngine::Outcome o) {
    script.then(std::move(o));
    press_improve();
    ASSERT_TRUE(settle());
  }
  // A hand edit of the shown layout that leaves its first piece where it was.
  void edit_by_hand() {
    app->view().select(std::pair{0, 0});
    app->view()._edit([](const geo::Geometry& g) { return g; }, 0.0);
    ASSERT_TRUE(app->view().edited());
  }
  void reset_fields() {
    using Field = std::pair<tk::StringVar*, const char*>;
    for (auto [var, text] :
         {Field{&app->settings().v_len, "3000"}, Field{&app->settings().v_wid, "1500"}, Field{&app->settings().v_margin, "5"},
          Field{&app->settings().v_gap, "5"}, Field{&app->settings().v_sec, "30"}})
      var->set(text);
  }

  // Picks the first stock sheet in the preset box, after the ten fixed presets.
  void choose_stock_sheet() {
    root.call({app->settings().cb_preset.cget("-postcommand")});
    app->settings().cb_preset.call({"current", 10});
    root.call({"event", "generate", app->settings().cb_preset, "<<ComboboxSelected>>"});
  }

  ScriptedEngine script;
};

TEST_F(NestTest, ChecksRefuseWhatCannotBeNestedInTheirOrder) {
  struct Case {
    const char* what;
    std::function<void(App&)> setup;
    const char* message;
    const char* icon;
  };
  auto qty0 = [](App& a) { a.parts().set_qty({0, 1}, 0); };
  for (const Case& c : {
           Case{"no parts", [](App& a) { a.parts().clear(); }, "Add parts first.", "info"},
           Case{"every quantity 0", qty0, "Add parts first.", "info"},
           // The first field that is no number is named.
           Case{"a letter", [](App& a) { a.settings().v_margin.set("5mm"); },
                "Check the sheet numbers.\n\nMargin from edge: \u201c5mm\u201d is not a number.", "error"},
           Case{"an endless sheet", [](App& a) { a.settings().v_len.set("inf"); },
                "Check the sheet numbers.\n\nLength (0 = roll): \u201cinf\u201d is not a number.",
                "error"},
           Case{"two fields",
                [](App& a) {
                  a.settings().v_gap.set("x");
                  a.settings().v_wid.set("1 500");
                },
                "Check the sheet numbers.\n\nWidth: \u201c1 500\u201d is not a number.", "error"},
           Case{"read before the ranges",
                [](App& a) {
                  a.settings().v_len.set("-5");
                  a.settings().v_sec.set("x");
                },
                "Check the sheet numbers.\n\nSearch time: \u201cx\u201d is not a number.", "error"},
           Case{"nan width", [](App& a) { a.settings().v_wid.set("nan"); }, "Sheet numbers can't be negative.",
                "error"},
           Case{"negative gap", [](App& a) { a.settings().v_gap.set("-1"); },
                "Sheet numbers can't be negative.", "error"},
           Case{"negative time", [](App& a) { a.settings().v_sec.set("-1"); },
                "Sheet numbers can't be negative.", "error"},
           Case{"width twice the margin",
                [](App& a) {
                  a.settings().v_wid.set("10");
                  a.settings().v_margin.set("5");
                },
                "The sheet width must be larger than twice the margin.", "error"},
           Case{"length twice the margin",
                [](App& a) {
                  a.settings().v_len.set("10");
                  a.settings().v_margin.set("5");
                },
                "The sheet length must be larger than twice the margin (or 0 for a roll).",
                "error"},
           // A gap of 3e307 once crashed the optimizer; none larger than the width can be kept.
           Case{"gap wider than the sheet", [](App& a) { a.settings().v_gap.set("3e307"); },
                "The gap between parts must not be larger than the sheet width.", "error"},
           Case{"gap just wider than the sheet", [](App& a) { a.settings().v_gap.set("1500.5"); },
                "The gap between parts must not be larger than the sheet width.", "error"},
       }) {
    give_parts({part("plate", 100, 50, 3), part("rib", 40, 20, 1)});
    reset_fields();
    c.setup(*app);
    dialogs.asked.clear();
    press_nest();
    EXPECT_THAT(dialogs.messages(), ElementsAre(c.message)) << c.what;
    EXPECT_THAT(log_text(), HasSubstr(std::string("NEST refused: ") + c.message)) << c.what;
    if (!dialogs.asked.empty()) {
      EXPECT_EQ(dialogs.asked[0].box.icon, c.icon) << c.what;
      EXPECT_EQ(dialogs.asked[0].box.title, "Tarnwick Nest");
    }
    EXPECT_FALSE(app->run().busy()) << c.what;
  }
  EXPECT_THAT(script.runs(), IsEmpty());

  // A gap as wide as the sheet passes.
  reset_fields();
  app->settings().v_gap.set("1500");
  nest_with(sheets(1, 500));
  EXPECT_EQ(script.runs().back().gap, 1500);

  // A roll passes whatever the margin; search times below a second become one second.
  struct Time {
    const char* typed;
    int seconds;
  };
  for (const Time& t : {Time{"0", 1}, Time{"0.5", 1}, Time{"-0.5", 1}, Time{"45.9", 45}}) {
    reset_fields();
    app->settings().v_len.set("0");
    app->settings().v_margin.set("400");
    app->settings().v_wid.set("1000");
    app->settings().v_sec.set(t.typed);
    nest_with(sheets(1, 500));
    EXPECT_EQ(script.runs().back().seconds, t.seconds) << t.typed;
    EXPECT_EQ(script.runs().back().sheet_length, 0);
  }
}

TEST_F(NestTest, ANestRunShowsItsResult) {
  int gen = app->run().generation();
  app->settings().v_rot.set("Any angle");
  script.then(sheets(2, 800, {{0, 2}}));
  driver.click(app->b_big);
  ASSERT_TRUE(settle());
  ASSERT_EQ(script.runs().size(), 1u);
  twk_core::Settings S = script.runs()[0];
  EXPECT_EQ(S.rotation, "any");
  EXPECT_EQ(S.seed, 1);
  EXPECT_EQ(app->run().generation(), gen + 1);
  ASSERT_TRUE(app->view().result());
  EXPECT_EQ(app->view().result()->sheets.size(), 2u);
  EXPECT_EQ(app->status().get(),
            "Sheet: 3000 \u00d7 1500 mm   \u00b7   Sheets used: 2   \u00b7   Material used: 0.1 %"
            "   \u00b7   Gap / margin: 5.0 / 5.0 mm   \u00b7   Parts placed: 2 of 4   \u00b7   Cut "
            "length: 0.60 m   \u00b7   Pierces: 2   \u00b7   Offcut (last sheet): 2195 \u00d7 1500 "
            "mm");
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "plate: 2 not placed");
  EXPECT_TRUE(driver.enabled(app->b_dxf));
  EXPECT_TRUE(driver.enabled(app->b_pdf));
  EXPECT_FALSE(driver.enabled(app->b_book));  // a typed size is bound to no stock sheet
  EXPECT_TRUE(driver.enabled(app->b_nest));
  EXPECT_THAT(log_text(), HasSubstr("INFO nest: 2 type(s), 4 piece(s); sheet 3000 x 1500, margin "
                                    "5, gap 5, rotation any, 30 s\n"));
  EXPECT_THAT(log_text(),
              HasSubstr("INFO result: Sheet 3000 \u00d7 1500 mm, Sheets used 2, Material used 0.1 "
                        "%, Gap / margin 5.0 / 5.0 mm, Parts placed 2 of 4, Cut length 0.60 m, "
                        "Pierces 2, Offcut (last sheet) 2195 \u00d7 1500 mm; unplaced {0: 2}; "
                        "notes: none\n"));
  // The big button has its look back with the next count of the seconds.
  EXPECT_TRUE(driver.pump_until([&] { return driver.text(app->b_big) == "NEST"; }, 3000));
  EXPECT_EQ(app->b_big.cget("-background"), "#1f9d55");
  EXPECT_TRUE(driver.enabled(app->b_big));
}

TEST_F(NestTest, WhileARunGoesOnItsProgressAndTimeShowAndTheButtonsWait) {
  script.then(script.gated(script.hold(
      {"Sheet 1: nesting 4 parts\u2026", "Saved a sheet: 1 sheets now"}, sheets(1, 500))));
  press_nest();
  EXPECT_TRUE(app->run().busy());
  EXPECT_EQ(app->status().get(), "Nesting 4 pieces\u2026");
  EXPECT_FALSE(driver.enabled(app->b_nest));
  EXPECT_FALSE(driver.enabled(app->b_big));
  EXPECT_EQ(app->b_big.cget("-background"), "#8fb9a0");
  EXPECT_EQ(app->b_big.cget("-disabledforeground"), "white");
  EXPECT_EQ(driver.text(app->b_big), "Nesting\u2026  0 s");
  script.go();
  // Both texts wait in the queue when it is drained; the last one stays, and the button names
  // the sheet being filled.
  EXPECT_TRUE(driver.pump_until(
      [&] { return app->status().get() == "Saved a sheet: 1 sheets now"; }, 5000));
  EXPECT_TRUE(driver.pump_until(
      [&] { return driver.text(app->b_big) == "Nesting sheet 1\u2026  1 s"; }, 3000));

  // NEST again, from either button, and Improve do nothing meanwhile.
  app->b_nest.call({"invoke"});
  app->b_big.call({"invoke"});
  press_improve();
  driver.pump_for(200);
  EXPECT_EQ(script.runs().size(), 1u);
  EXPECT_THAT(dialogs.asked, IsEmpty());

  // The list changes under the run: its outcome is stale, and the run never saw the change.
  app->parts_pane().tree.call({"selection", "set", "0"});
  app->parts_pane().v_qty.set("5");
  driver.click(widget(".body.left.qf.set"));
  script.release();
  EXPECT_TRUE(settle());
  EXPECT_EQ(app->status().get(), STALE);
  EXPECT_FALSE(app->view().result());
  EXPECT_TRUE(driver.enabled(app->b_nest));
  EXPECT_FALSE(driver.enabled(app->b_dxf));
  EXPECT_THAT(script.held_qtys(), ElementsAre(3, 1));
  EXPECT_EQ(app->parts()[0].qty, 5);
}

TEST_F(NestTest, AFailedRunIsReportedAndTheEarlierLayoutStays) {
  nest_with(sheets(1, 500));
  nest_with(fail("Nesting engine failed: the optimizer gave up"));
  EXPECT_EQ(app->status().get(), "Nesting failed: Nesting engine failed: the optimizer gave up");
  ASSERT_TRUE(app->view().result());
  EXPECT_EQ(app->view().result()->sheets[0].used_length, 500);
  EXPECT_TRUE(driver.enabled(app->b_nest));
  EXPECT_TRUE(driver.enabled(app->b_dxf));
  EXPECT_THAT(log_text(), HasSubstr("ERROR nesting failed:\n"));
  EXPECT_THAT(log_text(), HasSubstr("the optimizer gave up"));
  // A failure from a stale run only says the list changed.
  script.then(script.hold({}, fail("late")));
  press_nest();
  app->parts_pane().clear();
  script.release();
  EXPECT_TRUE(settle());
  EXPECT_EQ(app->status().get(), STALE);
  EXPECT_THAT(log_text(), HasSubstr(STALE));
}

TEST_F(NestTest, ImproveKeepsOnlyABetterLayoutAndSearchesLongerEachTime) {
  nest_with(sheets(2, 800));
  std::string first = app->status().get();
  int gen = app->run().generation();

  // Worse, then equal: the layout stays, and the next Improve asks for the same again.
  for (double last : {900.0, 800.0}) {
    improve_with(sheets(2, last));
    EXPECT_EQ(app->status().get(), "No better layout found \u2014 your layout is kept.   " + first);
    EXPECT_THAT(log_text(), HasSubstr("Improve: no better layout found"));
    EXPECT_EQ(app->view().result()->sheets[1].used_length, 800);
  }
  improve_with(sheets(1, 300));
  EXPECT_THAT(app->status().get(), StartsWith("Better layout found.   Sheet: 3000 \u00d7 1500 mm   "
                                              "\u00b7   Sheets used: 1   \u00b7"));
  EXPECT_EQ(app->view().result()->sheets.size(), 1u);
  improve_with(sheets(1, 200));
  std::vector<std::pair<int, int>> asked;
  for (const twk_core::Settings& S : script.runs())
    asked.emplace_back(S.seconds, S.seed);
  EXPECT_THAT(asked, ElementsAre(std::pair{30, 1}, std::pair{60, 2}, std::pair{60, 2},
                                 std::pair{60, 2}, std::pair{120, 3}));
  EXPECT_EQ(app->run().generation(), gen);
  EXPECT_THAT(log_text(), HasSubstr("INFO improve: 2 type(s), 4 piece(s); sheet 3000 x 1500, "
                                    "margin 5, gap 5, rotation 90, 120 s\n"));

  // After a hand edit Improve asks first; No starts nothing.
  edit_by_hand();
  dialogs.answer("no");
  press_improve();
  EXPECT_THAT(dialogs.messages(),
              ElementsAre("Improve starts a new search and drops your manual changes if it finds "
                          "a better layout. Continue?"));
  EXPECT_EQ(dialogs.asked[0].box.type, "yesno");
  EXPECT_FALSE(app->run().busy());
  improve_with(sheets(1, 100));
  EXPECT_EQ(script.runs().size(), 6u);
  EXPECT_FALSE(app->view().edited());
}

TEST_F(NestTest, ImproveDoublesTheSearchTimeUpToAnHour) {
  struct Case {
    int seconds, asked;
  };
  for (const Case& c : {Case{30, 60}, Case{1800, 3600}, Case{2000, 3600}, Case{3600, 3600},
                        Case{5000, 5000}, Case{2147483647, 2147483647}}) {
    app->view().show(std::make_shared<twk_core::Result>(
        twk_core::Result{.settings = {.seconds = c.seconds, .seed = 7}}));
    improve_with(sheets(1, 100));
    EXPECT_EQ(script.runs().back().seconds, c.asked) << c.seconds;
    EXPECT_EQ(script.runs().back().seed, 8);
  }
}

TEST_F(NestTest, OnlyAResultNestedForAStockSheetOfItsSizeCanBeBooked) {
  long long sid = app->stock().add_sheet("Steel", 2, 1250.5, 1500, 3);
  app->stock().save();
  choose_stock_sheet();
  // Nothing fitted: there is nothing to book.
  nest_with(sheets(0, 0));
  EXPECT_EQ(app->jobs().result_sid(), sid);
  EXPECT_FALSE(driver.enabled(app->b_book));
  nest_with(sheets(1, 500));
  EXPECT_EQ(app->jobs().result_sid(), sid);
  EXPECT_TRUE(driver.enabled(app->b_book));
  // Booked: an accepted Improve keeps the result bound and booked.
  driver.click(app->b_book);
  ASSERT_TRUE(app->jobs().booked());
  improve_with(sheets(1, 400));
  EXPECT_EQ(app->jobs().result_sid(), sid);
  EXPECT_FALSE(driver.enabled(app->b_book));
  // Another length typed over the stock sheet's: the next result is bound to no stock sheet.
  tk::Widget length = widget(".body.right.sheet.len.entry");
  length.call({"delete", 0, "end"});
  driver.type(length, "1000");
  nest_with(sheets(1, 500));
  EXPECT_EQ(app->settings().stock_sid(), sid);
  EXPECT_FALSE(app->jobs().result_sid());
  EXPECT_FALSE(app->jobs().booked());
  EXPECT_FALSE(driver.enabled(app->b_book));
}

TEST_F(NestTest, SavingAndBookingWaitWhileARunIsBusy) {
  app->stock().add_sheet("Steel", 2, 3000, 1500, 3);
  app->stock().save();
  choose_stock_sheet();
  nest_with(sheets(2, 800));
  const std::vector<tk::Widget> output{app->b_dxf, app->b_pdf, app->b_book};
  for (const tk::Widget& b : output)
    EXPECT_TRUE(driver.enabled(b));

  // The run would replace the layout these commands ask about.
  script.then(script.hold({}, sheets(2, 900)));
  press_improve();
  for (const tk::Widget& b : output)
    EXPECT_FALSE(driver.enabled(b)) << b.path();
  app->jobs().save_dxf();
  app->jobs().save_pdf();
  app->jobs().book();
  EXPECT_THAT(dialogs.asked, IsEmpty());
  // The layout is kept, still unbooked: all three come back.
  script.release();
  ASSERT_TRUE(settle());
  for (const tk::Widget& b : output)
    EXPECT_TRUE(driver.enabled(b)) << b.path();
}

TEST_F(NestTest, EveryChangeOfThePartsListTakesSavingAndBookingAway) {
  app->stock().add_sheet("Steel", 2, 3000, 1500, 3);
  app->stock().save();
  choose_stock_sheet();
  struct Change {
    const char* what;
    std::function<void()> act;
  };
  auto select_first = [&] { app->parts_pane().tree.call({"selection", "set", "0"}); };
  for (const Change& c : {
           Change{"a quantity",
                  [&] {
                    select_first();
                    app->parts_pane().v_qty.set("5");
                    driver.click(widget(".body.left.qf.set"));
                  }},
           Change{"removal",
                  [&] {
                    select_first();
                    driver.click(widget(".bar.remove"));
                  }},
           Change{"clearing", [&] { driver.click(widget(".bar.clear")); }},
           Change{"a drawing added",
                  [&] { app->parts_pane().add_files({(examples() / "plates.dxf").string()}); }},
       }) {
    give_parts({part("plate", 100, 50, 3), part("rib", 40, 20, 1)});
    nest_with(sheets(1, 500));
    ASSERT_TRUE(driver.enabled(app->b_book)) << c.what;
    c.act();
    driver.pump();
    EXPECT_FALSE(app->view().result()) << c.what;
    for (const tk::Widget& b : {app->b_dxf, app->b_pdf, app->b_book})
      EXPECT_FALSE(driver.enabled(b)) << c.what << ": " << b.path();
  }
}

TEST_F(NestTest, ImproveStartsNothingWhenTheLayoutChangedUnderItsQuestion) {
  const std::string changed =
      "The layout changed while the question was open; Improve was not started.";
  // A quantity set while the question waits drops the layout.
  nest_with(sheets(2, 800));
  edit_by_hand();
  dialogs.while_open([&] {
    app->parts_pane().tree.call({"selection", "set", "0"});
    app->parts_pane().v_qty.set("5");
    app->parts_pane()._set_qty_sel();
  });
  press_improve();
  EXPECT_FALSE(app->run().busy());
  EXPECT_EQ(script.runs().size(), 1u);
  EXPECT_EQ(app->status().get(), changed);

  // A run that ends while the question waits replaces it.
  nest_with(sheets(2, 800));
  edit_by_hand();
  dialogs.while_open([&] {
    script.then(sheets(2, 700));
    press_nest();
    EXPECT_TRUE(settle());
  });
  press_improve();
  EXPECT_FALSE(app->run().busy());
  EXPECT_EQ(script.runs().size(), 3u);
  EXPECT_EQ(app->view().result()->sheets[1].used_length, 700);
  EXPECT_EQ(app->status().get(), changed);
}

TEST_F(NestTest, TheNotesBoxListsTheResultsNotesAndWhatWasNotPlaced) {
  give_parts({part("plate", 100, 50, 3), part("rib", 40, 20, 1), part("web", 10, 10, 1),
              part("tab", 5, 5, 2)});
  nest_with(sheets(0, 0, {{0, 2}, {3, 1}, {7, 2}}, {"Sheet 1: tight fit", "one more"}));
  EXPECT_EQ(driver.text_content(app->parts_pane().notes),
            "Sheet 1: tight fit\none more\nplate: 2 not placed\ntab: 1 not placed\n#8: 2 not "
            "placed");
  EXPECT_THAT(log_text(),
              HasSubstr("; unplaced {0: 2, 3: 1, 7: 2}; notes: Sheet 1: tight fit; one more\n"));
  // Nothing fitted: no output, but the summary still shows.
  for (const tk::Widget& b : {app->b_dxf, app->b_pdf, app->b_book})
    EXPECT_FALSE(driver.enabled(b));
  EXPECT_THAT(app->status().get(), HasSubstr("Sheets used: 0"));

  nest_with(sheets(1, 100));
  EXPECT_EQ(driver.text_content(app->parts_pane().notes), "");
  EXPECT_THAT(log_text(), HasSubstr("; unplaced none; notes: none\n"));
}

TEST_F(NestTest, AFailureWhileShowingAResultEndsTheRunAndPollingGoesOn) {
  root.call({"destroy", app->parts_pane().notes});
  nest_with(sheets(1, 500));
  EXPECT_EQ(app->status().get(),
            "Error: invalid command name \"" + app->parts_pane().notes.path() + "\"");
  EXPECT_TRUE(app->view().result());  // installed before it was shown
  EXPECT_TRUE(driver.enabled(app->b_nest));
  EXPECT_THAT(log_text(), HasSubstr("ERROR showing the result:\n"));
  nest_with(fail("again"));
  EXPECT_EQ(app->status().get(), "Nesting failed: again");
}

TEST_F(NestTest, ARunIsStoppedWhenTheWindowGoes) {
  script.then(script.hold({}, sheets(1, 500)));
  press_nest();
  driver.request_close(widget("."));
  EXPECT_FALSE(root.root_exists());
  app.reset();  // asks the run to stop and waits for it
  EXPECT_TRUE(script.stopped());
  EXPECT_THAT(log_text(), HasSubstr("the window was closed while nesting; the run was stopped"));
}

// ---- the real engine

TEST_F(AppTest, TheBundledDrawingsAreNestedWhileTheWindowAnswers) {
  open({(examples() / "plates.dxf").string(), (examples() / "brackets.svg").string()});
  all_qty(4);
  app->settings().v_sec.set("5");
  // A timer of the window's own loop, noting whether the engine was still at work each time.
  int ticks_while_running = 0;
  std::function<void()> tick = [&] {
    if (app->run().running()) ++ticks_while_running;
    if (app->run().busy()) root.after(20, tick);
  };
  driver.click(app->b_big);
  ASSERT_TRUE(app->run().busy());
  root.after(20, tick);
  ASSERT_TRUE(driver.pump_until([&] { return !app->run().busy(); }, 120000));
  EXPECT_GT(ticks_while_running, 10);
  EXPECT_THAT(app->status().get(), StartsWith("Sheet: 3000 \u00d7 1500 mm   \u00b7   Sheets used: "
                                              "1   \u00b7   "));
  EXPECT_THAT(app->status().get(), HasSubstr("Parts placed: 24 of 24"));
  EXPECT_TRUE(driver.enabled(app->b_dxf));
  driver.pump_for(600);  // the big button back to its look
  if (const char* shots = std::getenv("TWK_SHOTS"))
    tk::testing::screenshot(widget("."), std::filesystem::path(shots) / "window_after_run.png");
}

TEST_F(AppTest, AStopReachesTheRealEngine) {
  open({(examples() / "plates.dxf").string()});
  // Many pieces on a roll: one search of the whole ten minutes.
  all_qty(60);
  app->settings().v_len.set("0");
  app->settings().v_sec.set("120");
  driver.click(app->b_big);
  driver.pump_for(1000);
  ASSERT_TRUE(app->run().running());
  auto start = std::chrono::steady_clock::now();
  app->run().request_stop();
  EXPECT_TRUE(app->run().wait_for(std::chrono::seconds(20)));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
}  // namespace twk_app::test
