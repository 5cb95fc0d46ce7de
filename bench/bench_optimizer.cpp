// Solves the ESICUP strip-packing instances with a time limit and seed, checks every layout with
// the independent GEOS check and prints density against the best published density. With
// --own it solves our generated set of workshop-like jobs instead and prints density against
// the area bound. With --big, --huge or --many it times one generated instance.
//
//   bench_optimizer [--data DIR] [--time S] [--seed N] [--only NAME] [--workers N]
//                   [--iterations N]   (a fixed budget per search thread instead of the time)
//   bench_optimizer --own [--time S] [--seed N] [--only NAME] [--workers N]
//   bench_optimizer --exact [--time S] [--seed N] [--only NAME] [--workers N]
//                   (rectangles cut into pieces: exact fits, density 100 % at the bound)
//   bench_optimizer --big [--copies N] [--time S]   (20 types of N copies; time 0 by default)
//   bench_optimizer --huge POINTS [--time S]        (one outline of POINTS points and 20 squares)
//   bench_optimizer --many PIECES [--types N] [--time S]   (PIECES pieces of N types, 40 unless
//                                                           given)
// --png DIR draws each layout into DIR/<instance>.png.

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/gen_instances.hpp"
#include "optimizer/layout_check.hpp"
#include "optimizer/optimizer.hpp"

namespace {

using optimizer::Point;

// Best published densities (%), from the data folder's README; the jigsaw sets fit exactly.
const std::map<std::string, double> BEST_KNOWN = {
    {"albano", 89.82}, {"blaz", 86.23},    {"dagli", 90.17},   {"dighe1", 100.0},
    {"dighe2", 100.0}, {"fu", 92.41},      {"jakobs1", 89.26}, {"jakobs2", 87.73},
    {"mao", 86.87},    {"marques", 92.02}, {"shapes0", 69.98}, {"shapes1", 76.73},
    {"shirts", 90.92}, {"swim", 79.83},    {"trousers", 92.62}};

const char* const INSTANCES[] = {"albano",  "blaz",    "dagli",   "dighe1", "dighe2",
                                 "fu",      "jakobs1", "jakobs2", "mao",    "marques",
                                 "shapes0", "shapes1", "shirts",  "swim",   "trousers"};

optimizer::StripPackingInstance read_instance(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error(std::string("cannot read ").append(path));
  const nlohmann::json j = nlohmann::json::parse(in);
  optimizer::StripPackingInstance inst;
  inst.name = j.at("Name").get<std::string>();
  inst.strip_height = j.at("Strip").at("Height").get<double>();
  int k = 0;
  for (const auto& it : j.at("Items")) {
    optimizer::Item item;
    item.id = std::to_string(k++);
    item.demand = it.at("Demand").get<int>();
    item.allowed_orientations = it.at("AllowedOrientations").get<std::vector<double>>();
    for (const auto& p : it.at("Shape").at("Data"))
      item.shape.push_back({p[0].get<double>(), p[1].get<double>()});
    inst.items.push_back(std::move(item));
  }
  return inst;
}

// 20 random concave types, `copies` of each, on a 1500 mm roll.
optimizer::StripPackingInstance big_instance(int copies) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> size(25, 110), wobble(0.4, 1.0);
  std::uniform_int_distribution<int> points(5, 24);
  optimizer::StripPackingInstance inst{"big", 1500, {}};
  for (int t = 0; t < 20; ++t) {
    const double s = size(rng);
    const int n = points(rng);
    std::vector<Point> pts;
    for (int k = 0; k < n; ++k) {
      const double a = 2 * std::numbers::pi * k / n;
      const double r = s * wobble(rng);
      pts.push_back({r * std::cos(a) * 1.5, r * std::sin(a)});
    }
    std::string id = "b";
    id += std::to_string(t);
    inst.items.push_back({id, pts, copies, std::vector<double>{0, 90, 180, 270}});
  }
  return inst;
}

// The layout as a picture, for looking at: every placed shape filled, the strip's frame drawn.
void write_png(const std::string& path, const optimizer::StripPackingInstance& inst,
               const optimizer::StripPackingSolution& sol) {
  std::map<std::string, const optimizer::Item*> by_id;
  for (const auto& it : inst.items)
    by_id[it.id] = &it;
  const double w = std::max(sol.width, 1e-9), h = inst.strip_height;
  const double scale = std::min(1800 / w, 900 / h);
  const int pw = static_cast<int>(w * scale) + 4, ph = static_cast<int>(h * scale) + 4;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_translate(cr, 2, ph - 2);
  cairo_scale(cr, scale, -scale);
  cairo_set_line_width(cr, 1 / scale);
  for (const auto& p : sol.placed_items) {
    bool first = true;
    for (const Point& q : by_id.at(p.id)->shape) {
      const Point r = optimizer::rotate(q, p.rotation);
      (first ? cairo_move_to : cairo_line_to)(cr, r.x + p.translation.x, r.y + p.translation.y);
      first = false;
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.55, 0.68, 0.75);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.1, 0.15, 0.25);
    cairo_stroke(cr);
  }
  cairo_rectangle(cr, 0, 0, w, h);
  cairo_set_source_rgb(cr, 0.8, 0, 0);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
}

std::string picture_dir;

struct Row {
  std::string name;
  std::size_t pieces = 0;
  double length = 0;
  double density = 0, fraction = 0, seconds = 0;
  bool feasible = false;
};

Row run(const optimizer::StripPackingInstance& inst, const optimizer::StripPackingConfig& cfg,
        std::size_t demanded) {
  const auto t0 = std::chrono::steady_clock::now();
  const optimizer::StripPackingSolution sol = inst.solve(cfg);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const optimizer::check::Report rep = optimizer::check::check_layout(inst, cfg, sol);
  if (!picture_dir.empty()) write_png(picture_dir + "/" + inst.name + ".png", inst, sol);
  Row r;
  r.name = inst.name;
  r.pieces = sol.placed_items.size();
  r.length = sol.width;
  r.seconds = secs;
  r.feasible = rep.ok() && sol.placed_items.size() == demanded;
  if (!rep.ok())
    std::fprintf(stderr, "%s: infeasible layout\n%s", inst.name.c_str(), rep.summary().c_str());
  r.density = 100.0 * rep.item_area / (inst.strip_height * sol.width);
  auto best = BEST_KNOWN.find(inst.name);
  r.fraction = best != BEST_KNOWN.end() ? r.density / best->second : 0.0;
  return r;
}

std::size_t demand(const optimizer::StripPackingInstance& inst) {
  std::size_t n = 0;
  for (const auto& it : inst.items)
    n += static_cast<std::size_t>(it.demand);
  return n;
}

std::size_t most_points(const optimizer::StripPackingInstance& inst) {
  std::size_t n = 0;
  for (const auto& it : inst.items)
    n = std::max(n, it.shape.size() - 1);
  return n;
}

// A generated set: density, and how much longer than its lower bound each layout is.
int run_own(const std::vector<bench::GeneratedJob>& jobs, optimizer::StripPackingConfig cfg,
            const std::string& only) {
  std::printf("time limit %d s, seed %lld\n\n", cfg.total_computation_time,
              static_cast<long long>(cfg.seed));
  std::printf(
      "| instance | family | pieces | most points | density %% | length | bound | "
      "gap to bound %% | wall s | check |\n");
  std::printf("|---|---|---|---|---|---|---|---|---|---|\n");
  std::map<std::string, std::pair<double, int>> by_family;
  double sum = 0;
  int count = 0;
  bool all_ok = true;
  int exact = 0, fits = 0;
  for (const bench::GeneratedJob& job : jobs) {
    const auto& inst = job.instance;
    if (!only.empty() && only != inst.name) continue;
    cfg.min_items_separation = job.separation;
    const Row r = run(inst, cfg, demand(inst));
    const double gap = 100.0 * (r.length / job.length_bound - 1);
    std::printf("| %s | %s | %zu | %zu | %.2f | %.0f | %.0f | %.1f | %.2f | %s |\n",
                inst.name.c_str(), job.family.c_str(), r.pieces, most_points(inst), r.density,
                r.length, job.length_bound, gap, r.seconds, r.feasible ? "ok" : "INFEASIBLE");
    std::fflush(stdout);
    by_family[job.family].first += r.density;
    ++by_family[job.family].second;
    sum += r.density;
    ++count;
    all_ok = all_ok && r.feasible;
    if (job.family == "exact fit") {
      ++exact;
      fits += r.density >= 99.5 ? 1 : 0;
    }
  }
  if (exact > 0) std::printf("\nexact fits at 99.5 %% or more: %d of %d\n", fits, exact);
  for (const auto& [family, acc] : by_family)
    std::printf("\nmean density, %s: %.2f %%", family.c_str(), acc.first / acc.second);
  if (count > 0) std::printf("\nmean density, all: %.2f %%\n", sum / count);
  return all_ok ? 0 : 1;
}

// One generated instance, with the call's wall time against its limit.
int run_one(const optimizer::StripPackingInstance& inst, const optimizer::StripPackingConfig& cfg) {
  const Row r = run(inst, cfg, demand(inst));
  std::printf("%s: %zu pieces placed, density %.2f %%, limit %d s, wall %.3f s, %s\n",
              inst.name.c_str(), r.pieces, r.density, cfg.total_computation_time, r.seconds,
              r.feasible ? "feasible" : "INFEASIBLE");
  return r.feasible ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string data = TWK_ESICUP_DIR;
  std::string only;
  optimizer::StripPackingConfig cfg{.total_computation_time = 2, .seed = 1};
  bool big = false, timed = false, own = false, exact = false;
  int copies = 50, huge = 0, many = 0, types = 40;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string {
      if (i + 1 >= argc) throw std::runtime_error(std::string("missing value after ").append(a));
      return argv[++i];
    };
    if (a == "--data")
      data = next();
    else if (a == "--time") {
      cfg.total_computation_time = std::stoi(next());
      timed = true;
    } else if (a == "--copies")
      copies = std::stoi(next());
    else if (a == "--seed")
      cfg.seed = std::stoll(next());
    else if (a == "--iterations")
      cfg.max_iterations = std::stoll(next());
    else if (a == "--workers")
      cfg.workers = std::stoi(next());
    else if (a == "--only")
      only = next();
    else if (a == "--big")
      big = true;
    else if (a == "--png")
      picture_dir = next();
    else if (a == "--own")
      own = true;
    else if (a == "--exact")
      exact = true;
    else if (a == "--huge")
      huge = std::stoi(next());
    else if (a == "--many")
      many = std::stoi(next());
    else if (a == "--types")
      types = std::stoi(next());
    else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (big || huge > 0 || many > 0) {
    if (!timed) cfg.total_computation_time = 0;
    if (huge > 0) return run_one(bench::huge_outline(huge), cfg);
    if (many > 0) return run_one(bench::many_pieces(many, std::clamp(types, 1, many)), cfg);
    return run_one(big_instance(copies), cfg);
  }
  if (own) return run_own(bench::own_jobs(), cfg, only);
  if (exact) return run_own(bench::exact_fit_jobs(), cfg, only);

  std::printf("time limit %d s, seed %lld\n\n", cfg.total_computation_time,
              static_cast<long long>(cfg.seed));
  std::printf("| instance | pieces | density %% | fraction of best | wall s | check |\n");
  std::printf("|---|---|---|---|---|---|\n");
  double sum = 0;
  int count = 0;
  bool all_ok = true;
  for (const char* name : INSTANCES) {
    if (!only.empty() && only != name) continue;
    const optimizer::StripPackingInstance inst = read_instance(data + "/" + name + ".json");
    const Row r = run(inst, cfg, demand(inst));
    std::printf("| %s | %zu | %.2f | %.3f | %.2f | %s |\n", name, r.pieces, r.density, r.fraction,
                r.seconds, r.feasible ? "ok" : "INFEASIBLE");
    std::fflush(stdout);
    sum += r.fraction;
    ++count;
    all_ok = all_ok && r.feasible;
  }
  if (count > 0) std::printf("\nmean fraction of best known: %.3f\n", sum / count);
  return all_ok ? 0 : 1;
}
