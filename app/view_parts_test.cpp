// The parts overview on the canvas: thumbnails, labels, highlights and the hover text.
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "app/view_test_support.hpp"

namespace twk_app::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

std::pair<double, double> canvas_size(tk::Interpreter& root, const tk::Widget& cv) {
  return {static_cast<double>(root.call_int({"winfo", "width", cv})),
          static_cast<double>(root.call_int({"winfo", "height", cv}))};
}

TEST_F(ViewTest, EmptyListInvitesToAddDrawings) {
  open();
  ASSERT_THAT(items(), SizeIs(1));
  EXPECT_EQ(header(), "No parts yet");
  std::string id = items()[0];
  EXPECT_EQ(kind(id), "text");
  EXPECT_EQ(option(id, "-text"), "Add DXF or SVG files  (Add files\u2026)");
  EXPECT_EQ(option(id, "-fill"), "#777");
  auto [cw, ch] = canvas_size(root, cv());
  EXPECT_THAT(coords(id), ElementsAre(cw / 2, ch / 2));
}

TEST_F(ViewTest, ThumbnailsShareOneScaleAndShowTreeSelectionAndZeroQuantities) {
  open();
  geo::Geometry ring = geo::polygon({{0, 0}, {400, 0}, {400, 300}, {0, 300}},
                                    {{{100, 100}, {300, 100}, {300, 200}, {100, 200}}});
  give_parts({part("tray-big", 1000, 200, 2), part("tray-small", 100, 50, 0), {.name = "tray-ring", .geom = ring},
              part("tray-lid", 200, 200, 3), part("tray-tab", 50, 20, 0)});
  EXPECT_EQ(header(), "5 part types \u00b7 6 pieces \u2014 press NEST to lay them out");
  auto [cw, ch] = canvas_size(root, cv());
  Grid g = overview_grid(5, cw, ch);
  double k = std::min((g.cell_w - 24) / 1000, (g.cell_h - 40) / 1000);
  // Each part type: its outline, its holes, then its label, all under "pv<index>".
  std::vector<std::string> big = items("pv0");
  ASSERT_THAT(big, SizeIs(2));
  geo::Bounds outline = extent(coords(big[0]));
  EXPECT_NEAR(outline.x1 - outline.x0, 1000 * k, 1e-6);  // the largest side fills its cell
  EXPECT_NEAR(outline.y1 - outline.y0, 200 * k, 1e-6);
  geo::Bounds small = extent(coords(of_kind("polygon", "pv1")[0]));
  EXPECT_NEAR(small.x1 - small.x0, 100 * k, 1e-6);  // and the others keep their true sizes
  EXPECT_THAT(items("pv2"), SizeIs(3));
  EXPECT_EQ(option(items("pv2")[1], "-fill"), BG);
  EXPECT_THAT(texts(), ElementsAre("1  big  \u00d7 2", "2  small  \u00d7 0", "3  ring  \u00d7 1",
                                   "4  lid  \u00d7 3", "5  tab  \u00d7 0"));

  // Rows picked in the tree are highlighted at once; quantity 0 greys the fill and the label.
  app->parts_pane().tree.call({"selection", "set", tk::list({"0", "4"})});
  driver.pump();
  struct Case {
    int i;
    const char* fill;
    const char* outline;
    const char* ink;
  };
  for (const Case& c : {Case{0, "#ffd79a", "#c77800", "#1d1f20"}, Case{1, "#e3e6ea", EDGE, "#999"},
                        Case{3, PART, EDGE, "#1d1f20"}, Case{4, "#e3e6ea", "#c77800", "#999"}}) {
    std::string tag = "pv" + std::to_string(c.i);
    std::string poly = of_kind("polygon", tag)[0];
    EXPECT_EQ(option(poly, "-fill"), c.fill) << c.i;
    EXPECT_EQ(option(poly, "-outline"), c.outline) << c.i;
    EXPECT_EQ(option(of_kind("text", tag)[0], "-fill"), c.ink) << c.i;
  }
  // With a result, even while its overview is shown, the tree selection redraws nothing.
  app->view().show(std::make_shared<twk_core::Result>(result_of({{piece(0, 5, 5, 1000, 200)}})));
  app->view()._show_parts();
  app->parts_pane().tree.call({"selection", "set", tk::list({"3"})});
  driver.pump();
  EXPECT_EQ(option(of_kind("polygon", "pv3")[0], "-fill"), PART);
}

TEST_F(ViewTest, LongNamesAreCutInTheMiddleToFitTheirCell) {
  open();
  std::string long_name = "Einbauwinkel_" + std::string(120, 'x') + "_Größe_M12";
  give_parts({part(long_name, 50, 50), part("Winkel", 50, 50)});
  auto [cw, ch] = canvas_size(root, cv());
  Grid g = overview_grid(2, cw, ch);
  std::vector<std::string> labels = texts();
  ASSERT_THAT(labels, SizeIs(2));
  EXPECT_THAT(labels[0], ::testing::StartsWith("1  Einbau"));
  EXPECT_THAT(labels[0], HasSubstr("\u2026"));
  EXPECT_THAT(labels[0], ::testing::EndsWith("M12  \u00d7 1"));
  tk::Font font(root, tk::list({"Segoe UI", 9}));
  // Within a pixel or two that kerning may add between the pieces measured apart.
  EXPECT_LE(font.measure(labels[0]), g.cell_w - 8 + 2);
  EXPECT_EQ(labels[1], "2  Winkel  \u00d7 1");
}

TEST_F(ViewTest, PointingAtAPartTypeShowsItsFullLabelAsWritten) {
  open();
  // The thumbnails' labels drop the shared "plate-"; the status line gives the names whole.
  give_parts({part("plate-[exit]", 100, 100), part("plate-$x {y", 100, 100, 4)});
  EXPECT_THAT(texts(), ElementsAre("1  [exit]  \u00d7 1", "2  $x {y  \u00d7 4"));
  auto point_at = [&](int i) {
    geo::Bounds b = extent(coords(of_kind("polygon", "pv" + std::to_string(i))[0]));
    event("<Motion>", static_cast<int>((b.x0 + b.x1) / 2), static_cast<int>((b.y0 + b.y1) / 2));
  };
  point_at(0);
  point_at(1);
  EXPECT_EQ(app->status().get(), "2  plate-$x {y  \u00d7 4");
  event("<Motion>", 1, 1);  // leaving gives the status line back
  EXPECT_EQ(app->status().get(), "2 part types, 5 pieces.");
  point_at(0);
  EXPECT_EQ(app->status().get(), "1  plate-[exit]  \u00d7 1");
  // A quantity changed while the pointer rests on a thumbnail: the overview is drawn anew under
  // it, and leaving gives back the new counts, not those from before.
  app->parts().set_qty({1}, 6);
  point_at(0);
  EXPECT_EQ(app->status().get(), "1  plate-[exit]  \u00d7 1");
  event("<Motion>", 1, 1);
  EXPECT_EQ(app->status().get(), "2 part types, 7 pieces.");
  // Leaving the canvas itself from a thumbnail gives the status line back as well.
  point_at(1);
  EXPECT_EQ(app->status().get(), "2  plate-$x {y  \u00d7 6");
  root.call({"event", "generate", cv(), "<Leave>"});
  driver.pump();
  EXPECT_EQ(app->status().get(), "2 part types, 7 pieces.");
  EXPECT_TRUE(root.root_exists());
  EXPECT_THAT(dialogs.messages(), IsEmpty());
}

// Eighty part types: the cells keep a size at which thumbnails and labels can be read, and the
// overview scrolls, by the wheel and by its scroll bar; pointing at a thumbnail scrolled into
// view names its part type. A sheet never scrolls, and the overview comes back where it was left.
TEST_F(ViewTest, ManyPartTypesKeepReadableCellsAndScroll) {
  open();
  std::vector<twk_core::Part> many;
  for (int i = 0; i < 80; ++i)
    many.push_back(part("bracket-" + std::to_string(i + 1), 40 + i % 9 * 10, 30 + i % 5 * 10));
  give_parts(many);
  auto [cw, ch] = canvas_size(root, cv());
  tk::Widget sb(root, cv().child("sb"));
  Grid g = overview_grid(80, cw - root.call_int({"winfo", "reqwidth", sb}), ch);
  ASSERT_GT(g.height(), ch);
  EXPECT_GE(g.cell_w, MIN_CELL_W);
  EXPECT_GE(g.cell_h, MIN_CELL_H);
  EXPECT_EQ(root.call_int({"winfo", "ismapped", sb}), 1);
  EXPECT_THAT(of_kind("polygon"), SizeIs(80));
  EXPECT_THAT(texts(), SizeIs(80));
  geo::Bounds last = extent(coords(of_kind("polygon", "pv79")[0]));
  EXPECT_GT(last.y0, ch);  // out of sight at first

  auto top = [&] { return common::parse_float(cv().call({"canvasy", 0})); };
  EXPECT_EQ(top(), 0);
  event("<Button-5>", static_cast<int>(cw / 2), static_cast<int>(ch / 2));
  EXPECT_DOUBLE_EQ(top(), std::round(g.cell_h / 2));
  event("<Button-4>", static_cast<int>(cw / 2), static_cast<int>(ch / 2));
  EXPECT_EQ(top(), 0);
  // A click into the scroll bar's trough below its slider pages down; dragging the slider to
  // the bar's end shows the end.
  int sb_h = static_cast<int>(root.call_int({"winfo", "height", sb}));
  int sb_x = static_cast<int>(root.call_int({"winfo", "width", sb})) / 2;
  driver.click(sb, sb_x, sb_h - 30);
  EXPECT_GT(top(), ch / 2);
  std::vector<std::string> slider = root.call_list({sb, "get"});
  int grip = static_cast<int>(
      (common::parse_float(slider.at(0)) + common::parse_float(slider.at(1))) / 2 * sb_h);
  ASSERT_EQ(sb.call({"identify", sb_x, grip}), "thumb");
  for (auto [sequence, y] : {std::pair{"<ButtonPress-1>", grip}, std::pair{"<B1-Motion>", sb_h + 40},
                             std::pair{"<ButtonRelease-1>", sb_h + 40}}) {
    root.call({"event", "generate", sb, sequence, "-x", sb_x, "-y", y, "-state",
               std::string(sequence) == "<ButtonPress-1>" ? 0 : 256});
    driver.pump();
  }
  EXPECT_NEAR(top(), g.height() - ch, 1.0);
  // The wheel over the scroll bar scrolls too.
  auto wheel_on_bar = [&](const char* turn, int times) {
    for (int i = 0; i < times; ++i)
      root.call({"event", "generate", sb, turn, "-x", sb_x, "-y", 40});
    driver.pump();
  };
  wheel_on_bar("<Button-4>", 1);
  EXPECT_LT(top(), g.height() - ch - 1);
  wheel_on_bar("<Button-5>", 10);
  EXPECT_NEAR(top(), g.height() - ch, 1.0);
  if (const char* shots = std::getenv("TWK_SHOTS"))
    tk::testing::screenshot(widget("."), std::filesystem::path(shots) / "overview_80_types.png");

  // The thumbnail of the last part type, now in view, answers the pointer.
  event("<Motion>", static_cast<int>((last.x0 + last.x1) / 2),
        static_cast<int>((last.y0 + last.y1) / 2 - top()));
  EXPECT_EQ(app->status().get(), "80  bracket-80  \u00d7 1");

  install(result_of({{piece(0, 5, 5, 100, 100)}}));
  EXPECT_EQ(root.call_int({"winfo", "ismapped", sb}), 0);
  EXPECT_EQ(top(), 0);
  app->view()._show_parts();
  driver.pump();
  EXPECT_EQ(root.call_int({"winfo", "ismapped", sb}), 1);
  EXPECT_NEAR(top(), g.height() - ch, 1.0);
}

}  // namespace
}  // namespace twk_app::test
