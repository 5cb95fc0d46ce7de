#pragma once

// The layout view under test: results built by hand and installed as a finished run installs
// them, and the canvas read back item by item. Include only from the view's *_test.cpp files.

#include <algorithm>
#include <string>
#include <vector>

#include "app/test_support.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"

namespace twk_app::test {

// A placed piece of part type `part`: a w × h box at (x, y) on the sheet.
inline twk_core::Placed piece(int part, double x, double y, double w, double h) {
  return {.part = part, .geom = geo::box(x, y, x + w, y + h)};
}

// A result of one or more sheets of 3000 × 1500 mm with margin 5 and gap 5, used lengths
// measured as the engine measures them.
inline twk_core::Result result_of(std::vector<std::vector<twk_core::Placed>> sheets,
                                  twk_core::Settings settings = {}) {
  twk_core::Result r{.settings = settings};
  for (auto& placed : sheets) {
    twk_core::Sheet s{.placed = std::move(placed)};
    twk_core::refresh_length(s, settings);
    r.sheets.push_back(std::move(s));
  }
  return r;
}

// Four pieces: 0 and 3 alone, 1 and 2 two millimetres apart with a gap of 5 asked for.
inline twk_core::Result crowded() {
  return result_of({{piece(0, 100, 100, 200, 200), piece(1, 400, 100, 100, 100),
                     piece(1, 502, 100, 100, 100), piece(2, 800, 800, 300, 300)}});
}

class ViewTest : public AppTest {
 protected:
  // Installs `r` the way a finished run does, and draws it.
  void install(twk_core::Result r) {
    app->view().show(std::make_shared<twk_core::Result>(std::move(r)));
    driver.pump();
  }

  const tk::Widget& cv() { return app->view().canvas(); }
  std::vector<std::string> items(const std::string& tag = "all") {
    return tk::split_list(tk::Word(cv().call({"find", "withtag", tag})));
  }
  std::string kind(const std::string& id) { return cv().call({"type", id}); }
  std::string option(const std::string& id, const std::string& name) {
    return cv().call({"itemcget", id, name});
  }
  std::vector<std::string> of_kind(const std::string& k, const std::string& tag = "all") {
    std::vector<std::string> out;
    for (const std::string& id : items(tag))
      if (kind(id) == k) out.push_back(id);
    return out;
  }
  std::vector<double> coords(const std::string& id) {
    std::vector<double> out;
    for (const std::string& c : tk::split_list(tk::Word(cv().call({"coords", id}))))
      out.push_back(common::parse_float(c));
    return out;
  }
  // The box around flat canvas coordinates x1 y1 x2 y2 ...
  static geo::Bounds extent(const std::vector<double>& flat) {
    geo::Bounds b{flat.at(0), flat.at(1), flat.at(0), flat.at(1)};
    for (std::size_t i = 0; i + 1 < flat.size(); i += 2) {
      b.x0 = std::min(b.x0, flat[i]);
      b.x1 = std::max(b.x1, flat[i]);
      b.y0 = std::min(b.y0, flat[i + 1]);
      b.y1 = std::max(b.y1, flat[i + 1]);
    }
    return b;
  }
  // The texts of every text item, in drawing order.
  std::vector<std::string> texts(const std::string& tag = "all") {
    std::vector<std::string> out;
    for (const std::string& id : of_kind("text", tag))
      out.push_back(option(id, "-text"));
    return out;
  }
  // The sheet label's whole text, however much of it the row has room for.
  std::string header() { return app->view().header(); }
  // Real pointer events on the canvas at (x, y).
  void event(const std::string& sequence, int x, int y, const tk::Words& more = {}) {
    tk::Words words{"event", "generate", cv(), sequence, "-x", x, "-y", y};
    words.insert(words.end(), more.begin(), more.end());
    root.call(words);
    driver.pump();
  }
};

}  // namespace twk_app::test
