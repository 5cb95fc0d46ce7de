// Timing of the two nesters on made-up parts drawings (run from a release build):
//   bench_cli raster   tw_raster on 50, 200 and 1000 parts: wall time, output hash, overlaps
//   bench_cli nest     tw_nest on the same drawings at 5 s and 30 s: used length and density
//   bench_cli nest N S tw_nest on the drawing of N parts with a limit of S seconds only
//   bench_cli outline comb|star N S [cross]
//                      tw_nest with a limit of S seconds on one outline of N points (a comb of
//                      long teeth or a spiky star) and 20 squares: reading and whole run;
//                      with `cross`, one tooth or spike crosses its neighbour by 1e-6 mm
// The output hash must stay the same when the raster search is made faster.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "cli/gen_parts.hpp"
#include "cli/raster_output.hpp"
#include "cli/roll_nest.hpp"
#include "common/files.hpp"
#include "common/numbers.hpp"

namespace {

const int COUNTS[] = {50, 200, 1000};

std::uint64_t fnv1a(const std::string& bytes) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes)
    h = (h ^ c) * 1099511628211ull;
  return h;
}

std::filesystem::path drawing(const std::filesystem::path& dir, int count) {
  std::filesystem::path path = dir / common::strprintf("parts%d.svg", count);
  common::atomic_write(path, tw_raster::parts_drawing(count, count));
  return path;
}

void bench_raster(const std::filesystem::path& dir) {
  std::printf(
      "| parts | wall time (s) | used length (mm) | output hash (FNV-1a 64) | overlaps |\n");
  std::printf("|---:|---:|---:|---|---:|\n");
  for (int count : COUNTS) {
    std::filesystem::path in = drawing(dir, count);
    std::filesystem::path out = dir / common::strprintf("raster%d.svg", count);
    std::ostringstream lines, errors;
    auto t0 = std::chrono::steady_clock::now();
    int status = tw_raster::main({in.string(), out.string()}, lines, errors);
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (status != 0) std::fprintf(stderr, "%s", errors.str().c_str());
    std::string text = common::read_file(out);
    std::string summary = lines.str();
    std::string used = summary.substr(summary.find("used length ") + 12);
    used = used.substr(0, used.find(" mm"));
    std::size_t overlaps =
        tw_raster::count_overlaps(tw_raster::parse_svg(in), tw_raster::parse_svg(out));
    std::printf("| %d | %.2f | %s | %016llx | %zu |\n", count, wall, used.c_str(),
                static_cast<unsigned long long>(fnv1a(text)), overlaps);
    std::fflush(stdout);
  }
}

void bench_nest(const std::filesystem::path& dir, std::vector<int> counts,
                std::vector<int> limits) {
  std::printf("| parts | time limit (s) | wall time (s) | used length (mm) | density |\n");
  std::printf("|---:|---:|---:|---:|---:|\n");
  for (int count : counts) {
    std::filesystem::path in = drawing(dir, count);
    for (int seconds : limits) {
      tw_raster::Parts parts = tw_raster::parse_svg(in);
      auto t0 = std::chrono::steady_clock::now();
      optimizer::StripPackingSolution sol = tw_nest::solve(parts, {.time_s = double(seconds)});
      double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      std::printf("| %d | %d | %.2f | %.0f | %.1f%% (%zu of %d placed) |\n", count, seconds, wall,
                  sol.width, sol.density * 100, sol.placed_items.size(), count);
      std::fflush(stdout);
    }
  }
}

// One outline of about `points` points. A comb has teeth 1000 mm long along x, 0.002 mm thick and
// 0.002 mm apart, joined at x = 0; a star has spikes from radius 250 to 500 mm. Its sides lie
// close together, side by side or spanning long stretches of x, where a sweep along x compares
// nearly all pairs. `cross` pushes one tooth or spike over its neighbour by 1e-6 mm.
std::string outline_drawing(const std::string& shape, int points, bool cross) {
  std::vector<std::pair<double, double>> ring;
  if (shape == "comb") {
    const int teeth = points / 4;
    for (int i = 0; i < teeth; ++i) {
      const double y = 0.004 * i;
      ring.insert(ring.end(), {{1, y}, {1001, y}, {1001, y + 0.002}, {1, y + 0.002}});
    }
    ring.insert(ring.end(), {{0, 0.004 * teeth}, {0, 0}});
    if (cross) ring[4 * (teeth / 2) + 2].second += 0.002 + 1e-6;  // into the next tooth
  } else {
    for (int i = 0; i < points; ++i) {
      const double a = 2 * std::numbers::pi * i / points;
      const double r = i % 2 ? 250 : 500;
      ring.push_back({500 + r * std::cos(a), 500 + r * std::sin(a)});
    }
    if (cross) std::swap(ring[points / 2], ring[points / 2 + 2]);  // two spikes swap tips
  }
  std::string text =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000mm\" viewBox=\"0 0 1000 1000\"><g>"
      "<g><polygon points=\"";
  for (std::size_t k = 0; k < ring.size(); ++k)
    text += common::strprintf(k ? " %.7f,%.7f" : "%.7f,%.7f", ring[k].first, ring[k].second);
  text += "\"/></g>";
  for (int i = 0; i < 20; ++i)
    text += "<g><polygon points=\"0,0 100,0 100,100 0,100\"/></g>";
  return text + "</g></svg>";
}

void bench_outline(const std::filesystem::path& dir, const std::string& shape, int points,
                   int seconds, bool cross) {
  std::filesystem::path in = dir / "outline.svg";
  common::atomic_write(in, outline_drawing(shape, points, cross));
  auto t0 = std::chrono::steady_clock::now();
  tw_raster::Parts parts = tw_raster::parse_svg(in);
  double reading = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::ostringstream lines, errors;
  t0 = std::chrono::steady_clock::now();
  int status = tw_nest::main({in.string(), (dir / "out.svg").string(), std::to_string(seconds)},
                             lines, errors);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  std::printf("%s of %zu points%s, %d s limit: reading %.2f s, whole run %.2f s, status %d\n%s%s",
              shape.c_str(), parts.at(0).at(0).size(), cross ? ", crossing" : "", seconds, reading,
              wall, status, lines.str().c_str(), errors.str().c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "all";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "twk-bench-cli";
  std::filesystem::create_directories(dir);
  if (what == "outline" && argc > 4)
    bench_outline(dir, argv[2], std::stoi(argv[3]), std::stoi(argv[4]),
                  argc > 5 && std::string(argv[5]) == "cross");
  if (what == "raster" || what == "all") bench_raster(dir);
  std::vector<int> counts(std::begin(COUNTS), std::end(COUNTS)), limits{5, 30};
  if (what == "nest" && argc > 2) counts = {std::stoi(argv[2])};
  if (what == "nest" && argc > 3) limits = {std::stoi(argv[3])};
  if (what == "nest" || what == "all") bench_nest(dir, counts, limits);
  std::filesystem::remove_all(dir);
  return 0;
}
