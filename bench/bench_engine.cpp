// Sheet-nesting benchmark: a handful of generated workshop jobs nested on 3000 × 1500 sheets
// (margin 5, gap 5, quarter turns) with our optimizer and a 30 s search time each. Prints per
// job the sheets used, the area lower bound, the material usage and the wall time.
//
//   bench_engine [--workers N] [seconds] [job-name ...]
//
// --workers: the optimizer's search threads (one per hardware thread unless given).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "engine/nester.hpp"

namespace {

using twk_core::Nester;
using twk_core::Part;
using twk_core::Result;
using twk_core::Settings;

geo::Coords circle_ring(double cx, double cy, double r, int n = 48) {
  geo::Coords ring;
  for (int k = 0; k <= n; ++k) {
    double a = 2.0 * std::numbers::pi * (k % n) / n;
    ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return ring;
}

geo::Coords rect_ring(double x0, double y0, double x1, double y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}};
}

// A plate with a row of round holes along its middle.
Part holed_plate(std::string name, double w, double h, int holes, double r, int qty) {
  std::vector<geo::Coords> inner;
  for (int k = 0; k < holes; ++k)
    inner.push_back(circle_ring(w * (k + 1) / (holes + 1), h / 2, r));
  return {std::move(name), geo::polygon(rect_ring(0, 0, w, h), inner), qty};
}

// An angle bracket: legs a and b long, t wide, one hole near each end.
Part bracket(std::string name, double a, double b, double t, int qty) {
  geo::Coords shell{{0, 0}, {a, 0}, {a, t}, {t, t}, {t, b}, {0, b}, {0, 0}};
  std::vector<geo::Coords> holes{circle_ring(a - t / 2, t / 2, t / 5),
                                 circle_ring(t / 2, b - t / 2, t / 5)};
  return {std::move(name), geo::polygon(shell, holes), qty};
}

// A round flange with a centre bore and a bolt circle.
Part flange(std::string name, double d, int bolts, int qty) {
  double r = d / 2;
  std::vector<geo::Coords> holes{circle_ring(r, r, r * 0.4)};
  for (int k = 0; k < bolts; ++k) {
    double a = 2.0 * std::numbers::pi * k / bolts;
    holes.push_back(circle_ring(r + 0.72 * r * std::cos(a), r + 0.72 * r * std::sin(a), r * 0.07));
  }
  return {std::move(name), geo::polygon(circle_ring(r, r, r, 72), holes), qty};
}

Part ring_part(std::string name, double d, double inner, int qty) {
  return {std::move(name),
          geo::polygon(circle_ring(d / 2, d / 2, d / 2, 72),
                       {circle_ring(d / 2, d / 2, inner / 2, 72)}),
          qty};
}

struct Job {
  std::string name;
  std::vector<Part> parts;
};

std::vector<Job> jobs() {
  std::vector<Job> out;
  out.push_back(
      {"plates with holes",
       {holed_plate("cover", 400, 300, 2, 30, 24), holed_plate("strip", 600, 150, 4, 15, 20),
        holed_plate("pad", 250, 180, 1, 40, 30)}});
  out.push_back({"L-shapes",
                 {bracket("L600", 600, 400, 120, 16), bracket("L450", 450, 450, 100, 16),
                  bracket("L300", 300, 200, 80, 30)}});
  out.push_back(
      {"flanges",
       {flange("DN300", 420, 12, 12), flange("DN200", 320, 8, 20), flange("DN100", 210, 6, 30)}});
  out.push_back({"rings", {ring_part("R500", 500, 380, 10), ring_part("R300", 300, 220, 24)}});
  out.push_back({"many copies", {holed_plate("tab", 180, 120, 1, 20, 150)}});
  // Few copies of many parts: sizes spread by a fixed recurrence, kinds in turn.
  Job mixed{"many parts, few copies", {}};
  for (int k = 0; k < 24; ++k) {
    double s = 120.0 + static_cast<double>((k * 37) % 23) * 20.0;
    std::string name = "P" + std::to_string(k + 1);
    int qty = 1 + k % 3;
    switch (k % 4) {
      case 0:
        mixed.parts.push_back(holed_plate(name, s * 1.6, s, 2, s / 10, qty));
        break;
      case 1:
        mixed.parts.push_back(bracket(name, s * 1.5, s, s / 3, qty));
        break;
      case 2:
        mixed.parts.push_back(flange(name, s * 1.2, 6, qty));
        break;
      default:
        mixed.parts.push_back(ring_part(name, s * 1.3, s * 0.9, qty));
        break;
    }
  }
  out.push_back(std::move(mixed));
  return out;
}

bool wanted(const std::string& name, const std::vector<std::string>& names) {
  return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  int workers = 0;
  if (args.size() >= 2 && args[0] == "--workers") {
    workers = std::atoi(args[1].c_str());
    args.erase(args.begin(), args.begin() + 2);
  }
  int seconds = !args.empty() ? std::atoi(args[0].c_str()) : 30;
  const std::vector<std::string> names(args.begin() + (args.empty() ? 0 : 1), args.end());
  const twk_core::NesterOptions options{.workers = workers};
  Settings s{.sheet_length = 3000,
             .sheet_width = 1500,
             .margin = 5,
             .gap = 5,
             .rotation = "90",
             .seconds = seconds};
  double usable = (s.sheet_length - 2 * s.margin) * (s.sheet_width - 2 * s.margin);
  std::printf(
      "| job | pieces | sheets | area bound | usage | last sheet mm | unplaced | wall s |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Job& job : jobs()) {
    if (!wanted(job.name, names)) continue;
    int pieces = 0;
    double area = 0.0;
    for (const Part& p : job.parts) {
      pieces += p.qty;
      area += p.geom.area() * p.qty;
    }
    auto t0 = std::chrono::steady_clock::now();
    Result res = Nester(job.parts, s, {}, options).run();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    int unplaced = 0;
    for (const auto& [i, n] : res.unplaced)
      unplaced += n;
    const double last = res.sheets.empty() ? 0.0 : res.sheets.back().used_length;
    std::printf("| %s | %d | %zu | %.0f | %.1f %% | %.0f | %d | %.1f |\n", job.name.c_str(), pieces,
                res.sheets.size(), std::ceil(area / usable), 100.0 * res.usage(), last, unplaced,
                wall);
    std::fflush(stdout);
  }
  return 0;
}
