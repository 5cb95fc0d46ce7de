// Makes the pictures of the layout view: a sheet of the bundled examples after a nesting run
// of SECONDS (the README's), and the parts overview of a job of twelve part types.
//   tarnwick_view_shot SHEET.png OVERVIEW.png SECONDS DRAWING...
#include <cstdio>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/program.hpp"
#include "common/numbers.hpp"
#include "tk/testing.hpp"

namespace {

using twk_core::Part;

// A part type moved so that its box starts at (0, 0), as the import delivers it.
Part shaped(const std::string& name, const geo::Geometry& g, int qty) {
  geo::Bounds b = g.bounds();
  return {.name = name, .geom = geo::translate(g, -b.x0, -b.y0), .qty = qty};
}

geo::Geometry disc(double x, double y, double r) {
  return geo::buffer(geo::point(x, y), r, {.quad_segs = 16});
}

geo::Geometry holed(const geo::Geometry& g, const geo::GeometryList& holes) {
  geo::Geometry out = g;
  for (const geo::Geometry& h : holes)
    out = geo::difference(out, h);
  return out;
}

// Twelve part types of one drawing, as an enclosure job might have them.
std::vector<Part> enclosure_parts() {
  std::vector<geo::Geometry> shapes{
      holed(geo::box(0, 0, 420, 260),
            {disc(30, 30, 6), disc(390, 30, 6), disc(30, 230, 6), disc(390, 230, 6),
             geo::box(120, 80, 300, 180)}),
      geo::polygon({{0, 0}, {240, 0}, {240, 40}, {40, 40}, {40, 180}, {0, 180}}),
      holed(disc(0, 0, 90), {disc(0, 0, 35)}),
      holed(geo::polygon({{0, 0}, {160, 0}, {0, 160}}), {disc(40, 40, 10)}),
      holed(geo::box(0, 0, 300, 60), {geo::box(30, 22, 130, 38), geo::box(170, 22, 270, 38)}),
      geo::polygon({{0, 0}, {200, 0}, {200, 120}, {160, 120}, {160, 40}, {40, 40}, {40, 120},
                    {0, 120}}),
      holed(geo::polygon({{50, 0}, {100, 29}, {100, 87}, {50, 116}, {0, 87}, {0, 29}}),
            {disc(50, 58, 20)}),
      geo::polygon({{40, 0}, {80, 0}, {80, 40}, {120, 40}, {120, 80}, {80, 80}, {80, 120},
                    {40, 120}, {40, 80}, {0, 80}, {0, 40}, {40, 40}}),
      holed(geo::box(0, 0, 180, 180), {disc(90, 90, 60)}),
      geo::polygon({{0, 0}, {260, 0}, {210, 90}, {50, 90}}),
      holed(geo::buffer(geo::box(0, 0, 120, 30), 15), {disc(0, 15, 7), disc(120, 15, 7)}),
      holed(geo::box(0, 0, 90, 90), {disc(45, 45, 12)}),
  };
  const int qty[] = {2, 4, 6, 8, 10, 4, 6, 12, 2, 0, 16, 20};
  std::vector<Part> out;
  for (std::size_t i = 0; i < shapes.size(); ++i)
    out.push_back(shaped(common::strprintf("enclosure-%zu", i + 1), shapes[i], qty[i]));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: tarnwick_view_shot SHEET.png OVERVIEW.png SECONDS DRAWING...\n");
    return 2;
  }
  try {
    tk::Interpreter root;
    root.load_tk("tarnwick_nest");
    twk_app::App app(root, twk_app::existing_files({argv + 4, argv + argc}), {.ping = false});
    tk::testing::Driver driver(root);
    driver.pump_for(200);

    // A laser-bed sheet with a dozen pieces of each part type, nested as NEST nests it.
    std::vector<std::size_t> every(app.parts().size());
    std::iota(every.begin(), every.end(), 0);
    app.parts().set_qty(every, 12);
    app.settings().v_preset.set("Sheet 1300 \u00d7 900 (laser bed)");
    app.settings().v_len.set("1300");
    app.settings().v_wid.set("900");
    app.settings().v_sec.set(argv[3]);
    app.nest();
    int seconds = static_cast<int>(common::parse_float(argv[3]));
    if (!driver.pump_until([&] { return !app.run().busy(); }, (seconds + 60) * 1000))
      throw std::runtime_error("the nesting run did not end");
    if (!app.view().result()) throw std::runtime_error("no layout: " + app.status().get());
    // The big button shows NEST again at its next count, every half second.
    driver.pump_for(700);
    tk::testing::screenshot(tk::Widget(root, "."), argv[1]);

    app.parts().assign(enclosure_parts());
    app.parts_pane().tree.call({"selection", "set", tk::list({"2", "7"})});
    driver.pump_for(300);
    tk::testing::screenshot(tk::Widget(root, "."), argv[2]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tarnwick_view_shot: %s\n", e.what());
    return 1;
  }
  return 0;
}
