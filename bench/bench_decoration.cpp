// Decoration tools on sign-sized work: rhinestone templates of a line of block letters with
// each fill pattern, circle filling of the same letters, lattice cut-outs of a large panel and a
// scatter without overlaps. Prints per run what was made and the wall time.
//
//   bench_decoration [letter-height-mm]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "toolbox/decoration/circle_fill.hpp"
#include "toolbox/decoration/placement.hpp"
#include "toolbox/decoration/rhinestones.hpp"
#include "toolbox/decoration/stamps.hpp"
#include "toolbox/decoration/tessellation.hpp"

namespace {

using geo::box;
using kd_tools::GeometryList;

// Block letters E, L, O, T, H, U of height h and stroke h / 7, side by side.
GeometryList letters(double h) {
  // The gap between letters is one stroke: at h = 300 the stroke is about 42.9, a letter is 180
  // wide and the pitch is about 222.9.
  const double s = h / 7.0, w = h * 0.6, pitch = w + s;
  GeometryList out;
  // Builds letter i from bars drawn at the origin, shifts them to its place in the line and unites
  // them, so that the tools get one outline per letter and no inner edges where bars overlap.
  auto add = [&](int i, std::initializer_list<geo::Geometry> pieces) {
    GeometryList moved;
    for (const geo::Geometry& g : pieces)
      moved.push_back(geo::translate(g, i * pitch, 0));
    out.push_back(geo::unary_union(moved));
  };
  // y points up, so the bar at 0 is the foot. The middle bar is centred on h / 2 and shorter: at h
  // = 300 it runs from about 128.6 to 171.4 and is 144 long.
  add(0, {box(0, 0, s, h), box(0, 0, w, s), box(0, (h - s) / 2, w * 0.8, (h + s) / 2),
          box(0, h - s, w, h)});
  add(1, {box(0, 0, s, h), box(0, 0, w, s)});
  add(2, {geo::difference(box(0, 0, w, h), box(s, s, w - s, h - s))});
  add(3, {box((w - s) / 2, 0, (w + s) / 2, h), box(0, h - s, w, h)});
  add(4, {box(0, 0, s, h), box(w - s, 0, w, h), box(0, (h - s) / 2, w, (h + s) / 2)});
  // The uprights start at y = s and only share an edge with the bottom bar; the union still joins
  // them into one U.
  add(5, {box(0, s, s, h), box(w - s, s, w, h), box(0, 0, w, s)});
  return out;
}

// Times one call of `work`, which returns the text for the "made" column, so building that text is
// part of the time. `what` is only read during the call, so a temporary string may supply it.
void run(const char* what, const std::function<std::string()>& work) {
  auto t0 = std::chrono::steady_clock::now();
  std::string made = work();
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  std::printf("| %s | %s | %.0f ms |\n", what, made.c_str(), ms);
  // Shows each row as soon as its run ends, even when the output goes to a pipe or file.
  std::fflush(stdout);
}

std::string stones(const kd_tools::RhinestoneTemplate& t) {
  return std::to_string(t.stones.size()) + " stones (" +
         std::to_string(t.report.integer("outline")) + " outline)";
}

}  // namespace

int main(int argc, char** argv) {
  const double h = argc > 1 ? std::atof(argv[1]) : 300.0;
  const GeometryList sign = letters(h);
  std::printf("letters %.0f mm high, stroke %.1f mm\n\n", h, h / 7.0);
  std::printf("| run | made | wall time |\n|---|---|---:|\n");
  run("rhinestones staggered", [&] { return stones(kd_tools::rhinestones(sign)); });
  run("rhinestones square, 2 outline rows",
      [&] { return stones(kd_tools::rhinestones(sign, {.outline_rows = 2, .pattern = "grid"})); });
  run("rhinestones concentric", [&] {
    return stones(kd_tools::rhinestones(sign, {.mode = "fill", .pattern = "concentric"}));
  });
  run("rhinestones dense, fillers 2.0", [&] {
    return stones(
        kd_tools::rhinestones(sign, {.pattern = "dense", .fillers = std::vector<double>{2.0}}));
  });
  // The count is read from `centers`, so the option has to ask for them.
  run("fill_circles defaults", [&] {
    return std::to_string(kd_tools::fill_circles(sign, {.centers = true}).centers.size()) +
           " circles";
  });
  run("fill_circles 4 sizes, always_random", [&] {
    return std::to_string(
               kd_tools::fill_circles(sign, {.steps = 4, .always_random = true, .centers = true})
                   .centers.size()) +
           " circles";
  });
  const GeometryList panel{box(0, 0, 2000, 1000)};
  for (const char* pattern : {"hex", "triangle", "voronoi"})
    run((std::string("tessellate ") + pattern + ", 2000 x 1000 panel").c_str(), [&] {
      return std::to_string(kd_tools::tessellate(panel, {.pattern = pattern}).size()) + " openings";
    });
  // The star is made inside the timed work, and the row prints the number of copies returned, not
  // the 300 asked for.
  run("random_scatter 300 stars, no overlap", [&] {
    GeometryList star{kd_tools::stamp_shape("Star", 0, 0, 20)};
    kd_tools::Scatter s = kd_tools::random_scatter(
        star, {.count = 300, .width = 2000, .height = 1000, .no_overlap = true, .gap = 2});
    return std::to_string(s.copies.size()) + " copies";
  });
  return 0;
}
