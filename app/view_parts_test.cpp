// The parts overview on the canvas: thumbnails, labels, highlights and the hover text.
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

TEST_F(ViewTest, CellsTooSmallForAThumbnailKeepTheirLabelsOnly) {
  open();
  std::vector<twk_core::Part> many;
  for (int i = 0; i < 400; ++i)
    many.push_back(part("p" + std::to_string(i), 10 + i, 10));
  give_parts(many);
  auto [cw, ch] = canvas_size(root, cv());
  ASSERT_LT(overview_grid(400, cw, ch).cell_h, 40);
  EXPECT_THAT(of_kind("polygon"), IsEmpty());
  EXPECT_THAT(of_kind("text"), SizeIs(400));
  EXPECT_THAT(items("pv399"), SizeIs(1));
}

}  // namespace
}  // namespace twk_app::test
