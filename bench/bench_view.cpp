// The layout view of the window on a large layout: one sheet of many placed parts, zoomed in and
// out with real wheel events and panned with the middle button, each step timed from the event
// to the end of the repaint on the X server. Needs a display (run it under xvfb-run).
//
//   bench_view [--parts N] [--steps S] [--canvas WxH] [--png FILE]
//
// The parts (2000 by default) are rounded plates with a round hole and a notch, about 40 vertices
// each, of 40 part types, in rows on a 3000 × 1500 sheet; a few pairs sit closer than the gap, so
// the sheet has conflicts to show. Each of the S wheel steps (40 by default) zooms in or out about
// a point of the sheet, then as many pan motions follow; then clicks, drawings afresh and
// arrow-key nudges, a quarter as many of each. The window runs with a private per-user
// folder, so the user's settings are left alone.
#include <stdlib.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <functional>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/app.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"
#include "tk/testing.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  int parts = 2000;
  int steps = 40;
  int width = 1100, height = 700;
  std::string png;  // a picture of the window after the first drawing, when given
};

int number(std::string_view text) {
  int v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || v <= 0)
    throw std::runtime_error("not a positive whole number: " + std::string(text));
  return v;
}

Options read_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    if (i + 1 >= argc) throw std::runtime_error("missing value after " + std::string(a));
    std::string_view v = argv[++i];
    if (a == "--parts") {
      o.parts = number(v);
    } else if (a == "--steps") {
      o.steps = number(v);
    } else if (a == "--png") {
      o.png = v;
    } else if (a == "--canvas") {
      std::size_t x = v.find('x');
      if (x == std::string_view::npos) throw std::runtime_error("--canvas takes WxH");
      o.width = number(v.substr(0, x));
      o.height = number(v.substr(x + 1));
    } else {
      throw std::runtime_error("unknown option " + std::string(a));
    }
  }
  return o;
}

// A w × h plate with rounded corners, a notch in its top edge and a round hole.
geo::Geometry plate(double w, double h) {
  geo::Geometry body = geo::buffer(geo::box(3, 3, w - 3, h - 3), 3, {.quad_segs = 4});
  geo::Geometry notch = geo::box(w * 0.4, h * 0.7, w * 0.6, h + 1);
  geo::Geometry hole = geo::buffer(geo::point(w * 0.3, h * 0.35), std::min(w, h) * 0.15,
                                   {.quad_segs = 4});
  return geo::difference(geo::difference(body, notch), hole);
}

constexpr int TYPES = 40;

std::vector<twk_core::Part> part_types() {
  std::vector<twk_core::Part> out;
  for (int t = 0; t < TYPES; ++t) {
    double w = 30 + t % 8, h = 22 + t % 5;
    out.push_back({.name = common::strprintf("plate-%d", t + 1), .geom = plate(w, h), .qty = 50});
  }
  return out;
}

// `count` pieces in rows of 48 columns, 62 × 34 mm apart, from the margin; every 97th piece
// is pushed 1 mm from its right-hand neighbour, closer than the gap.
twk_core::Result layout(const std::vector<twk_core::Part>& types, int count) {
  twk_core::Settings s{.sheet_length = 3000, .sheet_width = 1500, .margin = 5, .gap = 5};
  twk_core::Sheet sheet;
  for (int i = 0; i < count; ++i) {
    int t = i % TYPES;
    double x = 10 + (i % 48) * 62.0, y = 10 + (i / 48) * 34.0;
    if (i % 97 == 96 && i % 48 != 0) x -= 62 - (30 + (i - 1) % TYPES % 8) - 1;
    sheet.placed.push_back({.part = t, .geom = geo::translate(types[t].geom, x, y)});
  }
  twk_core::refresh_length(sheet, s);
  twk_core::Result r{.settings = s};
  r.sheets.push_back(std::move(sheet));
  return r;
}

// The window thread's processor time, in milliseconds: what the window itself spent, whatever
// else the machine runs meanwhile. The X server's own drawing is not in it.
double cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall and processor milliseconds of each repetition of one action.
struct Timings {
  std::vector<double> wall, cpu;

  // Runs `act` and waits until the X server has drawn what it brought.
  void time(tk::Interpreter& root, const std::function<void()>& act) {
    auto t0 = Clock::now();
    double c0 = cpu_ms();
    act();
    root.call({"update"});
    cpu.push_back(cpu_ms() - c0);
    wall.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
  }

  void print(const char* what) const {
    auto median = [](std::vector<double> ms) {
      std::sort(ms.begin(), ms.end());
      return ms[ms.size() / 2];
    };
    std::printf("%-16s %6zu %12.1f %12.1f %12.1f\n", what, wall.size(), median(wall),
                *std::max_element(wall.begin(), wall.end()), median(cpu));
  }
};

// Sends `event` with `fields` to the canvas.
void send(tk::Interpreter& root, const tk::Widget& cv, const std::string& event,
          const tk::Words& fields) {
  tk::Words words{"event", "generate", cv, event};
  words.insert(words.end(), fields.begin(), fields.end());
  root.call(words);
}

int run(const Options& o) {
  std::string home = (std::filesystem::temp_directory_path() / "bench_view_XXXXXX").string();
  if (!::mkdtemp(home.data())) throw std::runtime_error("cannot make a temporary folder");
  ::setenv("APPDATA", home.c_str(), 1);
  ::unsetenv("TARNWICK_SUPPORT_URL");

  int status = 0;
  {
    tk::Interpreter root;
    root.load_tk("bench_view");
    tk::testing::DialogRecorder dialogs;
    twk_app::App app(root, {}, {.dialogs = &dialogs, .ping = false});
    tk::testing::Driver driver(root);
    std::vector<twk_core::Part> types = part_types();
    app.parts().assign(types);
    root.call({"wm", "geometry", ".", common::strprintf("%dx%d+0+0", o.width + 600, o.height + 260)});
    driver.pump_for(300);

    auto result = std::make_shared<twk_core::Result>(layout(types, o.parts));
    Timings first;
    first.time(root, [&] { app.view().show(result); });
    const tk::Widget& cv = app.view().canvas();
    int cw = static_cast<int>(root.call_int({"winfo", "width", cv}));
    int ch = static_cast<int>(root.call_int({"winfo", "height", cv}));
    if (!o.png.empty()) tk::testing::screenshot(tk::Widget(root, "."), o.png);
    std::printf("%d parts on one sheet, %zu conflicting, canvas %d x %d\n", o.parts,
                app.view().conflicts(0).size(), cw, ch);

    // Wheel steps in and out about points that wander over the sheet, so that both the whole
    // sheet and magnified parts of it are drawn.
    Timings wheel, pan, click, whole;
    for (int i = 0; i < o.steps; ++i) {
      int x = cw / 4 + (i * 37) % (cw / 2), y = ch / 4 + (i * 23) % (ch / 2);
      bool in = (i / 4) % 2 == 0;
      wheel.time(root, [&] { send(root, cv, in ? "<Button-4>" : "<Button-5>", {"-x", x, "-y", y}); });
      send(root, cv, in ? "<ButtonRelease-4>" : "<ButtonRelease-5>", {"-x", x, "-y", y});
    }
    // Pan motions at a magnification, with the middle button held.
    app.view().zoom_to(3.0, {0.0, 0.0});
    driver.pump();
    send(root, cv, "<Button-2>", {"-x", cw / 2, "-y", ch / 2});
    for (int i = 0; i < o.steps; ++i)
      pan.time(root, [&] {
        send(root, cv, "<B2-Motion>",
             {"-x", cw / 2 + (i % 10) * 7, "-y", ch / 2 + (i % 7) * 5, "-state", 512});
      });
    send(root, cv, "<ButtonRelease-2>", {"-x", cw / 2, "-y", ch / 2});
    // Clicks that pick a part low in the drawing order (the hit test looks from the top), and
    // the drawing of the whole sheet afresh, as stepping to it or an edit of it draws it.
    app.view()._fit();
    driver.pump();
    const twk_app::Transform xf = *app.view().transform();
    for (int i = 0; i < std::max(o.steps / 4, 3); ++i) {
      geo::Point at = xf.P(10 + (i % 5) * 62.0 + 15, 10 + 11);
      click.time(root, [&] { send(root, cv, "<Button-1>", {"-x", at.x, "-y", at.y}); });
      send(root, cv, "<ButtonRelease-1>", {"-x", at.x, "-y", at.y});
      root.call({"update"});
      whole.time(root, [&] { app.view().draw(); });
    }
    if (!app.view().sel()) throw std::runtime_error("the clicks picked no part");
    // Nudges of the picked part by the arrow keys: each is an edit, measured and drawn again.
    Timings nudge;
    for (int i = 0; i < std::max(o.steps / 4, 3); ++i)
      nudge.time(root, [&] { driver.key(cv, i % 2 == 0 ? "Up" : "Down"); });
    if (app.view().undo().empty()) throw std::runtime_error("the arrow keys moved nothing");
    std::printf("%-16s %6s %12s %12s %12s\n", "action", "times", "median ms", "worst ms",
                "window cpu ms");
    first.print("first drawing");
    wheel.print("wheel step");
    pan.print("pan motion");
    click.print("click on a part");
    whole.print("whole drawing");
    nudge.print("arrow-key nudge");
    if (!dialogs.messages().empty()) {
      std::fprintf(stderr, "bench_view: the window showed a message\n");
      status = 1;
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(home, ec);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(read_options(argc, argv));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_view: %s\n", e.what());
    return 1;
  }
}
