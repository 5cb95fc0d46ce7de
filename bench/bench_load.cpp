// Loads generated drawings of plates through the whole import (rings, chaining, parts with
// holes, near-copies, naming) and reports the time per size, so that the growth with the size
// of the drawing shows.
//
//   bench_load [entities ...]            plates drawings of these sizes (default 10000 25000
//                                        50000 100000)
//   bench_load --metres [entities ...]   the same numbers with a header that says metres
//   bench_load --perforated [holes ...]  SVG plates of one group with this many round holes
//                                        (default 100 400 2500)
//   bench_load --overlapping [entities ...]  plates whose holes overlap one another (default
//                                        100000)
//   bench_load --crossing [outlines ...] drawings of stars that cross themselves 861 times each
//                                        (default 200)
//   bench_load --file PATH               one drawing of your own
//   bench_load --write N PATH            writes the plates drawing of N entities to PATH
//
// Every plate is eight entities: its outline as four lines in shuffled order and direction, a
// slot with bulged ends, a round hole, a reference to a block of two small outlines and a label.
// Each plate must come back as one part with four holes.
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/testing.hpp"
#include "import/load.hpp"

namespace {

namespace t = dxf::testing;

constexpr int ENTITIES_PER_PLATE = 8;

// An entity as drawing programs write it: with a handle, its owner and the common subclass
// marker after its type.
std::string stamped(const std::string& entity, int& handle) {
  const std::size_t after_type = entity.find('\n', entity.find('\n') + 1) + 1;
  char head[64];
  std::snprintf(head, sizeof head, "5\n%X\n330\n1F\n100\nAcDbEntity\n", handle++);
  return entity.substr(0, after_type) + head + entity.substr(after_type);
}

// Plates of 40 × 30 in rows of 100, 50 apart.
std::string generate(int plates, int insunits) {
  std::string body;
  body.reserve(static_cast<std::size_t>(plates) * ENTITIES_PER_PLATE * 140);
  const std::string label = t::Tags()(0, "TEXT")(8, "MARK")(40, 2.5)(1, "P");
  int handle = 0x100;
  for (int i = 0; i < plates; ++i) {
    const double x = (i % 100) * 50.0, y = (i / 100) * 50.0;
    for (const std::string& e :
         {t::line(x, y, x + 40, y, "CUT"), t::line(x, y + 30, x + 40, y + 30, "CUT"),
          t::line(x + 40, y + 30, x + 40, y, "CUT"), t::line(x, y, x, y + 30, "CUT"),
          t::lwpolyline(
              {{x + 5, y + 5, 0}, {x + 15, y + 5, 1}, {x + 15, y + 9, 0}, {x + 5, y + 9, 1}}, true,
              "CUT"),
          t::circle(x + 30, y + 20, 4, "CUT"), t::insert("MARKS", x + 5, y + 15, "CUT"), label})
      body += stamped(e, handle);
  }
  const std::string block =
      t::block("MARKS", t::square(0, 0, 5) + t::lwpolyline({{10, 0}, {16, 0}, {13, 6}}, true));
  return t::drawing(body, block,
                    t::Tags()(9, "$ACADVER")(1, "AC1015")(9, "$INSUNITS")(70, insunits));
}

long peak_kib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

struct Timed {
  twk_dxf::Loaded loaded;
  double seconds = 0;
};

Timed timed_load(const std::string& path) {
  auto start = std::chrono::steady_clock::now();
  Timed out{twk_dxf::load(path)};
  out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return out;
}

std::size_t points_of(const twk_dxf::Loaded& loaded) {
  std::size_t n = 0;
  for (const twk_dxf::Part& p : loaded.parts)
    n += p.geom.num_points();
  return n;
}

void print_notes(const twk_dxf::Loaded& loaded) {
  for (const std::string& note : loaded.notes)
    std::printf("  note: %s\n", note.c_str());
}

std::string temp_path(const char* ext) {
  return (std::filesystem::temp_directory_path() /
          ("bench_load_" + std::to_string(::getpid()) + ext))
      .string();
}

int run_plates(const std::vector<int>& sizes, int insunits) {
  const std::string path = temp_path(".dxf");
  std::printf("%10s %8s %8s %10s %10s %12s %10s\n", "entities", "MB", "parts", "bad parts",
              "load s", "us/entity", "points");
  int status = 0;
  for (int entities : sizes) {
    const int plates = entities / ENTITIES_PER_PLATE;
    std::size_t bytes = 0;
    {
      const std::string text = generate(plates, insunits);
      bytes = text.size();
      std::ofstream(path, std::ios::binary) << text;
    }
    Timed got = timed_load(path);
    std::size_t bad = 0;
    for (const twk_dxf::Part& p : got.loaded.parts)
      bad += p.geom.num_interior_rings() != 4;
    if (got.loaded.parts.size() != static_cast<std::size_t>(plates) || bad) status = 1;
    std::printf("%10d %8.1f %8zu %10zu %10.3f %12.2f %10zu\n", plates * ENTITIES_PER_PLATE,
                bytes / 1e6, got.loaded.parts.size(), bad, got.seconds,
                got.seconds * 1e6 / (plates * ENTITIES_PER_PLATE), points_of(got.loaded));
    print_notes(got.loaded);
  }
  std::filesystem::remove(path);
  std::printf("peak memory: %.1f MB\n", peak_kib() / 1024.0);
  return status;
}

// A plate with a square grid of round holes 20 apart, all in one group, as signs and
// perforated panels are drawn.
std::string perforated(int holes) {
  const int side = static_cast<int>(std::ceil(std::sqrt(holes)));
  std::string out = "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(side * 20) +
                    "mm' viewBox='0 0 " + std::to_string(side * 20) + " " +
                    std::to_string(side * 20) + "'><g><g><rect width='" +
                    std::to_string(side * 20) + "' height='" + std::to_string(side * 20) + "'/>";
  for (int i = 0; i < holes; ++i)
    out += "<circle cx='" + std::to_string(10 + i % side * 20) + "' cy='" +
           std::to_string(10 + i / side * 20) + "' r='5'/>";
  return out + "</g></g></svg>";
}

int run_perforated(const std::vector<int>& sizes) {
  const std::string path = temp_path(".svg");
  std::printf("%10s %8s %10s %10s\n", "holes", "parts", "load s", "points");
  int status = 0;
  for (int holes : sizes) {
    std::ofstream(path, std::ios::binary) << perforated(holes);
    Timed got = timed_load(path);
    const bool right =
        got.loaded.parts.size() == 1 &&
        got.loaded.parts[0].geom.num_interior_rings() == static_cast<std::size_t>(holes);
    if (!right) status = 1;
    std::printf("%10d %8zu %10.3f %10zu\n", holes, got.loaded.parts.size(), got.seconds,
                points_of(got.loaded));
  }
  std::filesystem::remove(path);
  return status;
}

// Plates of 40 × 30 in rows of 100, 50 apart, eight entities each: the outline as four lines, a
// round hole of two half arcs at (20, 15), a slot with bulged long sides and a reference at
// (25, 5) to a block of a circle and a bulged square that overlap each other (and touch the
// round hole), so that every plate's holes need mending.
std::string generate_overlapping(int plates) {
  std::string body;
  body.reserve(static_cast<std::size_t>(plates) * ENTITIES_PER_PLATE * 140);
  int handle = 0x100;
  for (int i = 0; i < plates; ++i) {
    const double x = (i % 100) * 50.0, y = (i / 100) * 50.0;
    for (const std::string& e :
         {t::line(x, y, x + 40, y, "CUT"), t::line(x + 40, y, x + 40, y + 30, "CUT"),
          t::line(x + 40, y + 30, x, y + 30, "CUT"), t::line(x, y + 30, x, y, "CUT"),
          t::arc(x + 20, y + 15, 5, 0, 180, "CUT"), t::arc(x + 20, y + 15, 5, 180, 360, "CUT"),
          t::lwpolyline(
              {{x + 2, y + 2, 0.3}, {x + 8, y + 2, 0}, {x + 8, y + 8, 0.3}, {x + 2, y + 8, 0}},
              true, "CUT"),
          t::insert("OVERLAP", x + 25, y + 5, "CUT")})
      body += stamped(e, handle);
  }
  const std::string block =
      t::block("OVERLAP",
               t::circle(0, 0, 5) + t::lwpolyline({{0, 0}, {10, 0, 0.5}, {10, 10}, {0, 10}}, true));
  return t::drawing(body, block, t::Tags()(9, "$ACADVER")(1, "AC1015")(9, "$INSUNITS")(70, 4));
}

// Every plate must come back as one part, all with the same number of holes.
int run_overlapping(const std::vector<int>& sizes) {
  const std::string path = temp_path(".dxf");
  std::printf("%10s %8s %8s %8s %10s %10s\n", "entities", "MB", "parts", "holes", "load s",
              "points");
  int status = 0;
  for (int entities : sizes) {
    const int plates = entities / ENTITIES_PER_PLATE;
    std::size_t bytes = 0;
    {
      const std::string text = generate_overlapping(plates);
      bytes = text.size();
      std::ofstream(path, std::ios::binary) << text;
    }
    Timed got = timed_load(path);
    const std::size_t holes =
        got.loaded.parts.empty() ? 0 : got.loaded.parts[0].geom.num_interior_rings();
    bool same = got.loaded.parts.size() == static_cast<std::size_t>(plates);
    for (const twk_dxf::Part& p : got.loaded.parts)
      same = same && p.geom.num_interior_rings() == holes;
    if (!same) status = 1;
    std::printf("%10d %8.1f %8zu %8zu %10.3f %10zu%s\n", plates * ENTITIES_PER_PLATE, bytes / 1e6,
                got.loaded.parts.size(), holes, got.seconds, points_of(got.loaded),
                same ? "" : "  (plates differ)");
    print_notes(got.loaded);
  }
  std::filesystem::remove(path);
  std::printf("peak memory: %.1f MB\n", peak_kib() / 1024.0);
  return status;
}

// Stars {287/4} of radius 50, 120 apart: 287 points each joined to the fourth next, crossing
// themselves 861 times.
std::string generate_crossing(int outlines) {
  std::string body;
  for (int i = 0; i < outlines; ++i) {
    std::vector<t::Vertex> star;
    for (int k = 0; k < 287; ++k) {
      const double a = 2 * std::numbers::pi * (k * 4 % 287) / 287;
      star.push_back({(i % 20) * 120.0 + 50 * std::cos(a), (i / 20) * 120.0 + 50 * std::sin(a)});
    }
    body += t::lwpolyline(star, true);
  }
  return t::drawing(body);
}

int run_crossing(const std::vector<int>& sizes) {
  const std::string path = temp_path(".dxf");
  std::printf("%10s %8s %8s %10s\n", "outlines", "KB", "parts", "load s");
  for (int outlines : sizes) {
    const std::string text = generate_crossing(outlines);
    std::ofstream(path, std::ios::binary) << text;
    Timed got = timed_load(path);
    std::printf("%10d %8.1f %8zu %10.3f\n", outlines, text.size() / 1e3, got.loaded.parts.size(),
                got.seconds);
    print_notes(got.loaded);
  }
  std::filesystem::remove(path);
  return 0;
}

// A number of entities from the command line; nullopt when it is not one of at least a plate.
std::optional<int> entities_arg(std::string_view arg) {
  int n = 0;
  auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), n);
  if (ec != std::errc() || end != arg.data() + arg.size() || n < ENTITIES_PER_PLATE)
    return std::nullopt;
  return n;
}

int usage() {
  std::fprintf(stderr,
               "usage: bench_load [--metres] [entities >= 8 ...] | --perforated [holes >= 8 ...] "
               "| --overlapping [entities >= 8 ...] | --crossing [outlines >= 8 ...] "
               "| --file PATH | --write N PATH\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "--file") {
    Timed got = timed_load(std::string(args[1]));
    std::printf("%zu parts, %zu points, %.3f s\n", got.loaded.parts.size(), points_of(got.loaded),
                got.seconds);
    print_notes(got.loaded);
    return 0;
  }
  if (args.size() == 3 && args[0] == "--write") {
    std::optional<int> n = entities_arg(args[1]);
    if (!n) return usage();
    std::ofstream(std::string(args[2]), std::ios::binary) << generate(*n / ENTITIES_PER_PLATE, 4);
    return 0;
  }
  if (!args.empty() &&
      (args[0] == "--perforated" || args[0] == "--overlapping" || args[0] == "--crossing")) {
    std::vector<int> counts;
    for (std::size_t i = 1; i < args.size(); ++i) {
      std::optional<int> n = entities_arg(args[i]);
      if (!n) return usage();
      counts.push_back(*n);
    }
    if (args[0] == "--overlapping")
      return run_overlapping(counts.empty() ? std::vector{100000} : counts);
    if (args[0] == "--crossing") return run_crossing(counts.empty() ? std::vector{200} : counts);
    return run_perforated(counts.empty() ? std::vector{100, 400, 2500} : counts);
  }
  int insunits = 4;
  if (!args.empty() && args[0] == "--metres") {
    insunits = 6;
    args.erase(args.begin());
  }
  std::vector<int> sizes;
  for (std::string_view arg : args) {
    std::optional<int> n = entities_arg(arg);
    if (!n) return usage();
    sizes.push_back(*n);
  }
  if (sizes.empty()) sizes = {10000, 25000, 50000, 100000};
  return run_plates(sizes, insunits);
}
