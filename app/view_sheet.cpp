// The layout view's drawing and the handlers that change what it shows: one sheet of the result
// fitted to the canvas, zoomed about the pointer and shifted by a pan, or the parts overview.
// Every handler ends in draw(), which repaints the canvas from scratch.
#include <set>
#include <string>

#include "app/app.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"

namespace twk_app {

namespace {

// Fill and outline of one placed part. Both pointers refer to string literals or constants, so
// copies need no cleanup.
struct Colours {
  const char* fill;
  const char* outline;
};

constexpr Colours PLAIN{PART, EDGE};
constexpr Colours CONFLICTING{"#f3b4b4", "#c0392b"};
constexpr Colours SELECTED{"#ffd79a", "#c77800"};
constexpr Colours SELECTED_CONFLICTING{"#f7a07a", "#c0392b"};

constexpr const char* SHEET_EDGE = "#5980a6";
constexpr const char* MARGIN_LINE = "#c9d3df";
constexpr const char* LABEL_INK = "#1d1f20";
constexpr const char* OFFCUT_INK = "#2e9e57";

// A part that is both selected and conflicting keeps the red outline of a conflict and takes an
// orange fill of its own, so neither state hides the other.
Colours colours_of(bool conflicting, bool selected) {
  if (selected) return conflicting ? SELECTED_CONFLICTING : SELECTED;
  return conflicting ? CONFLICTING : PLAIN;
}

// A ring as the flat canvas coordinates x1 y1 x2 y2 ..., closing vertex included.
std::vector<double> canvas_ring(const geo::Geometry& ring, const Transform& xf) {
  std::vector<double> flat;
  for (const geo::Point& p : ring.coords()) {
    geo::Point c = xf.P(p.x, p.y);
    flat.push_back(c.x);
    flat.push_back(c.y);
  }
  return flat;
}

// Any two opposite corners will do, because Tk sorts a rectangle's coordinates itself. Sheet y
// runs upwards and canvas y downwards, so the sheet's lower corner is passed with the larger
// canvas y.
std::vector<double> corners(geo::Point a, geo::Point b) {
  return {a.x, a.y, b.x, b.y};
}

}  // namespace

std::pair<double, double> App::_canvas_size() const {
  return {static_cast<double>(root.call_int({"winfo", "width", cv})),
          static_cast<double>(root.call_int({"winfo", "height", cv}))};
}

// Chooses between sheet and overview, and leaves _xf set only when a sheet was drawn. The wheel
// and pan handlers rely on that.
void App::draw() {
  // Item ids do not survive a redraw; parts are found again by their tags.
  cv.call({"delete", "all"});
  if (result && !result->sheets.empty() && !_view_parts) {
    // The index may come from a result with more sheets, so it is brought into range before it is
    // used below.
    if (sheet_i < 0 || sheet_i >= static_cast<int>(result->sheets.size())) sheet_i = 0;
    const twk_core::Settings& S = result->settings;
    const twk_core::Sheet& shown = result->sheets[sheet_i];
    // A roll piece that uses no length (nothing on it, or every part dragged off to the left)
    // has nothing to draw to scale: the overview stands in for it.
    const bool empty_roll = S.sheet_length <= 0 && !(shown.used_length > 0);
    if (!empty_roll && drawable(drawn_length(S, shown), S.sheet_width)) {
      _draw_sheet();
      return;
    }
  }
  _xf.reset();
  _draw_parts();
}

// Relies on draw() having checked the result, the sheet index and the size. Items stack in the
// order they are created, so the paper comes first.
void App::_draw_sheet() {
  const twk_core::Settings& S = result->settings;
  const twk_core::Sheet& sheet = result->sheets[sheet_i];
  double L = drawn_length(S, sheet);
  double W = S.sheet_width;
  auto [cw, ch] = _canvas_size();
  const Transform xf = fit_sheet(L, W, cw, ch, zoom, pan);
  // Kept so that pointer positions are converted with the very transform the sheet was drawn with.
  _xf = xf;

  tk::create_item(cv, "rectangle", corners(xf.P(0, 0), xf.P(L, W)),
                  {"-fill", PAPER, "-outline", SHEET_EDGE, "-width", 1.5});
  double m = S.margin;
  if (m > 0)
    tk::create_item(cv, "rectangle", corners(xf.P(m, m), xf.P(L - m, W - m)),
                    {"-fill", "", "-outline", MARGIN_LINE, "-dash", tk::list({2, 4})});

  std::set<std::size_t> conflicting = twk_core::conflicts(sheet, S);
  std::optional<std::size_t> selected;
  // sel holds a sheet index and a placed index; a selection on another sheet leaves this empty,
  // and an empty optional equals no n.
  if (sel && sel->first == sheet_i) selected = static_cast<std::size_t>(sel->second);
  const tk::Word label_font = tk::list({"Segoe UI", 8});
  double area = 0.0;
  for (std::size_t n = 0; n < sheet.placed.size(); ++n) {
    const twk_core::Placed& p = sheet.placed[n];
    Colours c = colours_of(conflicting.count(n) > 0, selected == n);
    tk::Word tag(common::strprintf("p%zu", n));
    for (const geo::Geometry& poly : p.geom.members()) {
      if (poly.kind() != geo::Kind::polygon || poly.is_empty()) continue;
      tk::create_item(cv, "polygon", canvas_ring(poly.exterior_ring(), xf),
                      {"-fill", c.fill, "-outline", c.outline, "-tags", tag});
      // Holes are paper-coloured polygons laid over the outline, so they must be created after it.
      for (const geo::Geometry& hole : poly.interior_rings())
        tk::create_item(cv, "polygon", canvas_ring(hole, xf),
                        {"-fill", PAPER, "-outline", c.outline, "-tags", tag});
    }
    if (!p.geom.is_empty()) {
      // A point on the surface lies in the material, whereas a centroid could fall into a hole.
      geo::Point spot = geo::point_on_surface(p.geom).xy();
      geo::Point at = xf.P(spot.x, spot.y);
      tk::create_item(cv, "text", {at.x, at.y},
                      {"-text", std::to_string(p.part + 1), "-fill", LABEL_INK, "-font",
                       label_font, "-tags", tag});
    }
    area += p.geom.area();
  }

  if (sheet_i + 1 == static_cast<int>(result->sheets.size())) {
    if (std::optional<twk_core::Offcut> off = result->offcut()) {
      // The offcut is the right-hand end of the sheet: with L 3000 and a length of 1985 it starts
      // at x0 = 1015.
      double x0 = L - off->length;
      tk::create_item(cv, "rectangle", corners(xf.P(x0, 0), xf.P(L, W)),
                      {"-fill", "", "-outline", OFFCUT_INK, "-dash", tk::list({4, 3}), "-width",
                       1.5});
      geo::Point mid = xf.P(x0 + off->length / 2, W / 2);
      tk::create_item(
          cv, "text", {mid.x, mid.y},
          {"-text", common::strprintf("offcut %.0f \u00d7 %.0f", off->length, off->width),
           "-fill", OFFCUT_INK, "-font", tk::list({"Segoe UI", 10, "bold"})});
    }
  }

  // Usage is part area over drawn area: a 1000 × 700 part on 3000 × 1500 gives 15.6 %.
  std::string header = common::strprintf(
      "Sheet %d of %zu \u00b7 %zu parts \u00b7 %.1f %% used", sheet_i + 1, result->sheets.size(),
      sheet.placed.size(), area / (L * W) * 100);
  if (!conflicting.empty())
    header += common::strprintf(
        "   \u00b7   \u26a0 %zu part(s) too close or outside the sheet (red)", conflicting.size());
  l_sheet.configure({"-text", header});
}

void App::_show_parts() {
  _view_parts = true;
  draw();
}

void App::_show_layout() {
  _view_parts = false;
  draw();
}

void App::_sheet(int d) {
  if (!result || result->sheets.empty()) return;
  auto count = static_cast<long long>(result->sheets.size());
  // floor_mod wraps both ways: from sheet 0 of 3, a step of -1 gives 2, where % would give -1.
  // Zoom and pan are kept.
  sheet_i = static_cast<int>(common::floor_mod(static_cast<long long>(sheet_i) + d, count));
  draw();
}

void App::_wheel(const tk::Event& e) {
  // Without a transform the overview is showing, and there is nothing to zoom.
  if (!_xf || !result || sheet_i >= static_cast<int>(result->sheets.size())) return;
  auto [cw, ch] = _canvas_size();
  double L = drawn_length(result->settings, result->sheets[sheet_i]);
  std::optional<ZoomStep> step = zoom_about(*_xf, zoom, e.delta, e.x, e.y, L, cw, ch);
  if (!step) return;
  zoom = step->zoom;
  pan = step->pan;
  draw();
}

void App::_pan_start(const tk::Event& e) {
  _pan = {e.x, e.y};
}

void App::_pan_move(const tk::Event& e) {
  if (!_pan || !_xf || zoom == 1.0) return;
  // Adds only the movement since the last event: a press at 100,100 followed by moves to 130,95
  // and 140,90 adds 30,-5 and then 10,-5. The anchor must therefore advance each time.
  pan = {pan.first + e.x - _pan->first, pan.second + e.y - _pan->second};
  _pan = {e.x, e.y};
  draw();
}

void App::_fit() {
  zoom = 1.0;
  pan = {0.0, 0.0};
  draw();
}

// Callers must make sure a sheet is drawn, since _xf is dereferenced unchecked.
geo::Point App::_to_mm(double sx, double sy) const {
  return _xf->to_mm(sx, sy);
}

}  // namespace twk_app
