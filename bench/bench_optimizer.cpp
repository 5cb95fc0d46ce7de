// Solves the ESICUP strip-packing instances with a time limit and seed, checks every layout with
// the independent GEOS check and prints density against the best published density. With
// --big it instead times the first complete layout of a generated 1000-piece instance.
//
//   bench_optimizer [--data DIR] [--time S] [--seed N] [--only NAME] [--workers N]
//                   [--iterations N]   (a fixed budget per search thread instead of the time)
//   bench_optimizer --big [--copies N] [--time S]   (20 types of N copies; time 0 by default)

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

struct Row {
  std::string name;
  std::size_t pieces = 0;
  double density = 0, fraction = 0, seconds = 0;
  bool feasible = false;
};

Row run(const optimizer::StripPackingInstance& inst, const optimizer::StripPackingConfig& cfg,
        std::size_t demanded) {
  const auto t0 = std::chrono::steady_clock::now();
  const optimizer::StripPackingSolution sol = inst.solve(cfg);
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const optimizer::check::Report rep = optimizer::check::check_layout(inst, cfg, sol);
  Row r;
  r.name = inst.name;
  r.pieces = sol.placed_items.size();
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

}  // namespace

int main(int argc, char** argv) {
  std::string data = TWK_ESICUP_DIR;
  std::string only;
  optimizer::StripPackingConfig cfg{.total_computation_time = 2, .seed = 1};
  bool big = false, timed = false;
  int copies = 50;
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
    else {
      std::fprintf(stderr, "unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (big) {
    const optimizer::StripPackingInstance inst = big_instance(copies);
    if (!timed) cfg.total_computation_time = 0;
    const Row r = run(inst, cfg, demand(inst));
    std::printf("big: %zu pieces placed, density %.2f %%, limit %d s, wall %.3f s, %s\n", r.pieces,
                r.density, cfg.total_computation_time, r.seconds,
                r.feasible ? "feasible" : "INFEASIBLE");
    return r.feasible ? 0 : 1;
  }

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
