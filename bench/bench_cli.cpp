// Timing of the two nesters on made-up parts drawings (run from a release build):
//   bench_cli raster   tw_raster on 50, 200 and 1000 parts: wall time, output hash, overlaps
//   bench_cli nest     tw_nest on the same drawings at 5 s and 30 s: used length and density
//   bench_cli nest N S tw_nest on the drawing of N parts with a limit of S seconds only
// The output hash must stay the same when the raster search is made faster.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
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

}  // namespace

int main(int argc, char** argv) {
  std::string what = argc > 1 ? argv[1] : "all";
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "twk-bench-cli";
  std::filesystem::create_directories(dir);
  if (what == "raster" || what == "all") bench_raster(dir);
  std::vector<int> counts(std::begin(COUNTS), std::end(COUNTS)), limits{5, 30};
  if (what == "nest" && argc > 2) counts = {std::stoi(argv[2])};
  if (what == "nest" && argc > 3) limits = {std::stoi(argv[3])};
  if (what == "nest" || what == "all") bench_nest(dir, counts, limits);
  std::filesystem::remove_all(dir);
  return 0;
}
