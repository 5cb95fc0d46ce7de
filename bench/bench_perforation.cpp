// Perforation patterns on sheet-sized panels: every layout over a 1000 × 600 panel with two
// round cut-outs, with cut-out and outline controls, a morph, a picture field and the phase
// search of a round panel. Prints per run the holes made and the wall time.
//
//   bench_perforation [pitch-mm]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "toolbox/perforation/drawing_controls.hpp"
#include "toolbox/perforation/image_field.hpp"
#include "toolbox/perforation/vent_pattern.hpp"

namespace {

using kd_tools::GeometryList;
using kd_tools::VentPatternOptions;

geo::Geometry disc(double x, double y, double r) {
  return geo::buffer(geo::point(x, y), r);
}

// The clock spans only the vent_pattern call, so building the panel, the controls or the picture
// field is never counted. Each call prints one row of the Markdown table whose heading main prints
// first.
void run(const char* what, const GeometryList& parts, const VentPatternOptions& options) {
  auto t0 = std::chrono::steady_clock::now();
  const kd_tools::VentHoles made = kd_tools::vent_pattern(parts, options);
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("| %s | %zu | %.0f ms |\n", what, made.holes.size(), ms);
  // Flushed per row, so that finished rows show during a long run even when the output goes to a
  // pipe or file.
  std::fflush(stdout);
}

// A 600 × 360 grey ramp from black on the left to white on the right, as a PGM file.
std::filesystem::path ramp(const std::filesystem::path& path) {
  // Binary mode matters: a grey value of 10 is the newline byte, which a text stream may expand on
  // some platforms and so shift the pixels after it.
  std::ofstream out(path, std::ios::binary);
  out << "P5\n600 360\n255\n";
  // Rows run top to bottom, one byte per pixel. Integer division maps column 0 to 0, column 300 to
  // 127 and column 599 to exactly 255.
  for (int j = 0; j < 360; ++j)
    for (int i = 0; i < 600; ++i)
      out.put(static_cast<char>(i * 255 / 599));
  return path;
}

}  // namespace

int main(int argc, char** argv) {
  const double pitch = argc > 1 ? std::atof(argv[1]) : 10.0;
  const geo::Geometry sheet =
      geo::polygon(geo::box(0, 0, 1000, 600).exterior_ring(),
                   {disc(250, 300, 80).exterior_ring(), disc(700, 300, 120).exterior_ring()});
  const GeometryList panel{sheet};
  const GeometryList round{disc(500, 500, 400)};
  // Holes scale with the pitch: the default of 10 gives 6.
  const double size = pitch * 0.6;
  std::printf(
      "1000 x 600 panel with cut-outs of radius 80 and 120, pitch %.1f mm, holes %.1f mm\n\n",
      pitch, size);
  std::printf("| run | holes | wall time |\n|---|---:|---:|\n");
  for (const char* layout : {"grid", "staggered", "random", "sunflower", "spiral", "rings",
                             "outline", "flow lines", "cracks"})
    run(layout, panel, {.layout = layout, .size = size, .pitch = pitch});
  // The bends lead the rail past both cut-outs: its first leg passes 80 from (250, 300) and its
  // last 120 from (700, 300), just the two radii.
  const geo::Geometry rail = geo::line_string({{0, 100}, {300, 500}, {700, 100}, {1000, 500}});
  run("path along a bent rail", panel,
      {.layout = "path", .size = size, .pitch = pitch, .rail = rail});
  run("flow lines along a bent rail", panel,
      {.layout = "flow lines", .size = size, .pitch = pitch, .rail = rail});

  kd_tools::VentControls ctrls = kd_tools::vent_cutout_ctrls(panel);
  for (const kd_tools::VentControl& c : kd_tools::vent_edge_ctrls(panel))
    ctrls.push_back(c);
  run("staggered, cut-out and outline controls", panel,
      {.layout = "staggered", .size = size, .pitch = pitch, .ctrls = ctrls});
  // A copy, because the random run further down takes `ctrls` again without the extra control in
  // the middle of the panel.
  kd_tools::VentControls turning = ctrls;
  turning.push_back(kd_tools::vent_ctrl(geo::point(500, 300),
                                        {.spacing = 0.7, .rng = 300, .angle = 45, .morph = 1.0}));
  run("staggered squares to stars, spacing, turn and morph controls", panel,
      {.shape = "Square",
       .layout = "staggered",
       .size = size,
       .pitch = pitch,
       .ctrls = turning,
       .shape2 = "Star"});
  run("random, noise, dropout and random turn", panel,
      {.shape = "Hexagon",
       .layout = "random",
       .size = size,
       .pitch = pitch,
       .ctrls = ctrls,
       .turn = "random",
       .noise = 0.3,
       .dropout = 0.3});

  const std::filesystem::path picture =
      ramp(std::filesystem::temp_directory_path() / "bench_perforation_ramp.pgm");
  // The 600 × 360 picture and the 1000 × 600 box share the ratio 5:3, so a pixel covers about 1.67
  // mm both ways and the ramp isn't distorted.
  const kd_tools::ImageField field =
      kd_tools::vent_image_field(picture, {0, 0, 1000, 600}, {.blur = 5});
  run("grid under a picture field", panel,
      {.layout = "grid", .size = size, .pitch = pitch, .image = field});
  // Deleted only once the run that uses the field is over.
  std::filesystem::remove(picture);

  run("staggered on a round panel (phase search)", round,
      {.layout = "staggered", .size = size, .pitch = pitch});
  return 0;
}
