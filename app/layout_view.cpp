// The layout view's canvas and its bindings, the result it shows, its drawing of a sheet, and the
// handlers that change what it shows: the sheet, the zoom and the pan, or the parts overview.
#include "app/layout_view.hpp"

#include <set>
#include <string>

#include "app/constants.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"

namespace twk_app {

namespace {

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

std::vector<double> corners(geo::Point a, geo::Point b) {
  return {a.x, a.y, b.x, b.y};
}

}  // namespace

LayoutView::LayoutView(tk::Interpreter& root_, const PartsList& parts, tk::StringVar& status,
                       CutLabel& sheet_label, std::string canvas)
    : root(root_),
      parts_(parts),
      v_status(status),
      l_sheet_(sheet_label),
      // Little height asked for: the canvas takes what the lines around it leave, so that on a
      // short screen the status line keeps its lines rather than losing them to the canvas.
      cv_(tk::make(root_, "canvas", std::move(canvas),
                   {"-background", BG, "-highlightthickness", 0, "-height", 100})),
      ui(root_) {
  _bind();
}

void LayoutView::_bind() {
  ui.bind(cv_, "<Configure>", [this](const tk::Event&) { draw(); });
  ui.bind(cv_, "<Button-1>", [this](const tk::Event& e) { _down(e); });
  ui.bind(cv_, "<B1-Motion>", [this](const tk::Event& e) { _motion(e); });
  ui.bind(cv_, "<ButtonRelease-1>", [this](const tk::Event& e) { _up(e); });
  ui.bind(cv_, "<Key>", [this](const tk::Event& e) { _key(e); });
  ui.bind(cv_, "<MouseWheel>", [this](const tk::Event& e) { _wheel(e); });
  // X11 reports a wheel turn as a press of button 4 (away from the user) or 5, without delta.
  for (auto [button, delta] : {std::pair{"<Button-4>", 120}, std::pair{"<Button-5>", -120}})
    ui.bind(cv_, button, [this, delta = delta](tk::Event e) {
      e.delta = delta;
      _wheel(e);
    });
  for (const char* b : {"2", "3"}) {
    ui.bind(cv_, std::string("<Button-") + b + ">", [this](const tk::Event& e) { _pan_start(e); });
    ui.bind(cv_, std::string("<B") + b + "-Motion>", [this](const tk::Event& e) { _pan_move(e); });
  }
  for (const char* seq : {"<Double-Button-3>", "<Double-Button-2>"})
    ui.bind(cv_, seq, [this](const tk::Event&) { _fit(); });
  // Typed in a text field, the undo keys belong to the field: they never take back a layout edit
  // the user is not looking at.
  for (const char* seq : {"<Control-z>", "<Control-Cyrillic_ya>"})
    ui.bind(tk::Word("."), seq, [this](const tk::Event& e) {
      static const std::set<std::string> TEXT_FIELDS{"Entry", "TEntry", "Spinbox", "TSpinbox",
                                                     "TCombobox", "Text"};
      if (TEXT_FIELDS.count(root.call({"winfo", "class", e.widget}))) return;
      _undo();
    });
}

void LayoutView::show(std::shared_ptr<twk_core::Result> result) {
  result_ = std::move(result);
  sel_.reset();
  undo_.clear();
  edited_ = false;
  conflicts_.clear();
  if (result_) {
    sheet_i_ = 0;
    view_parts_ = false;
    zoom_ = 1.0;
    pan_ = {0.0, 0.0};
  }
  draw();
}

void LayoutView::zoom_to(double zoom, std::pair<double, double> pan) {
  zoom_ = zoom;
  pan_ = pan;
  draw();
}

const std::set<std::size_t>& LayoutView::conflicts(int si) const {
  if (conflicts_.size() != result_->sheets.size()) conflicts_.assign(result_->sheets.size(), {});
  std::optional<std::set<std::size_t>>& found = conflicts_.at(static_cast<std::size_t>(si));
  if (!found) found = twk_core::conflicts(result_->sheets[si], result_->settings);
  return *found;
}

std::pair<double, double> LayoutView::_canvas_size() const {
  return {static_cast<double>(root.call_int({"winfo", "width", cv_})),
          static_cast<double>(root.call_int({"winfo", "height", cv_}))};
}

void LayoutView::draw() {
  cv_.call({"delete", "all"});
  if (result_ && !result_->sheets.empty() && !view_parts_) {
    if (sheet_i_ < 0 || sheet_i_ >= static_cast<int>(result_->sheets.size())) sheet_i_ = 0;
    const twk_core::Settings& S = result_->settings;
    const twk_core::Sheet& shown = result_->sheets[sheet_i_];
    // A roll piece that uses no length (nothing on it, or every part dragged off to the left)
    // has nothing to draw to scale: the overview stands in for it.
    const bool empty_roll = S.sheet_length <= 0 && !(shown.used_length > 0);
    if (!empty_roll && drawable(drawn_length(S, shown), S.sheet_width)) {
      _draw_sheet();
      return;
    }
  }
  xf_.reset();
  _draw_parts();
}

void LayoutView::_draw_sheet() {
  const twk_core::Settings& S = result_->settings;
  const twk_core::Sheet& sheet = result_->sheets[sheet_i_];
  double L = drawn_length(S, sheet);
  double W = S.sheet_width;
  auto [cw, ch] = _canvas_size();
  const Transform xf = fit_sheet(L, W, cw, ch, zoom_, pan_);
  xf_ = xf;

  tk::create_item(cv_, "rectangle", corners(xf.P(0, 0), xf.P(L, W)),
                  {"-fill", PAPER, "-outline", SHEET_EDGE, "-width", 1.5});
  double m = S.margin;
  if (m > 0)
    tk::create_item(cv_, "rectangle", corners(xf.P(m, m), xf.P(L - m, W - m)),
                    {"-fill", "", "-outline", MARGIN_LINE, "-dash", tk::list({2, 4})});

  const std::set<std::size_t>& conflicting = conflicts(sheet_i_);
  std::optional<std::size_t> selected;
  if (sel_ && sel_->first == sheet_i_) selected = static_cast<std::size_t>(sel_->second);
  const tk::Word label_font = tk::list({"Segoe UI", 8});
  double area = 0.0;
  for (std::size_t n = 0; n < sheet.placed.size(); ++n) {
    const twk_core::Placed& p = sheet.placed[n];
    Colours c = colours_of(conflicting.count(n) > 0, selected == n);
    tk::Word tag(common::strprintf("p%zu", n));
    for (const geo::Geometry& poly : p.geom.members()) {
      if (poly.kind() != geo::Kind::polygon || poly.is_empty()) continue;
      tk::create_item(cv_, "polygon", canvas_ring(poly.exterior_ring(), xf),
                      {"-fill", c.fill, "-outline", c.outline, "-tags", tag});
      for (const geo::Geometry& hole : poly.interior_rings())
        tk::create_item(cv_, "polygon", canvas_ring(hole, xf),
                        {"-fill", PAPER, "-outline", c.outline, "-tags", tag});
    }
    if (!p.geom.is_empty()) {
      geo::Point spot = geo::point_on_surface(p.geom).xy();
      geo::Point at = xf.P(spot.x, spot.y);
      tk::create_item(cv_, "text", {at.x, at.y},
                      {"-text", std::to_string(p.part + 1), "-fill", LABEL_INK, "-font", label_font,
                       "-tags", tag});
    }
    area += p.geom.area();
  }

  if (sheet_i_ + 1 == static_cast<int>(result_->sheets.size())) {
    if (std::optional<twk_core::Offcut> off = result_->offcut()) {
      double x0 = L - off->length;
      tk::create_item(
          cv_, "rectangle", corners(xf.P(x0, 0), xf.P(L, W)),
          {"-fill", "", "-outline", OFFCUT_INK, "-dash", tk::list({4, 3}), "-width", 1.5});
      geo::Point mid = xf.P(x0 + off->length / 2, W / 2);
      tk::create_item(
          cv_, "text", {mid.x, mid.y},
          {"-text", common::strprintf("offcut %.0f \u00d7 %.0f", off->length, off->width), "-fill",
           OFFCUT_INK, "-font", tk::list({"Segoe UI", 10, "bold"})});
    }
  }

  std::string header =
      common::strprintf("Sheet %d of %zu \u00b7 %zu parts \u00b7 %.1f %% used", sheet_i_ + 1,
                        result_->sheets.size(), sheet.placed.size(), area / (L * W) * 100);
  if (!conflicting.empty())
    header += common::strprintf(
        "   \u00b7   \u26a0 %zu part(s) too close or outside the sheet (red)", conflicting.size());
  l_sheet_.set(header);
}

void LayoutView::_show_parts() {
  view_parts_ = true;
  draw();
}

void LayoutView::_show_layout() {
  view_parts_ = false;
  draw();
}

void LayoutView::_sheet(int d) {
  if (!result_ || result_->sheets.empty()) return;
  auto count = static_cast<long long>(result_->sheets.size());
  sheet_i_ = static_cast<int>(common::floor_mod(static_cast<long long>(sheet_i_) + d, count));
  draw();
}

void LayoutView::_wheel(const tk::Event& e) {
  if (!xf_ || !result_ || sheet_i_ >= static_cast<int>(result_->sheets.size())) return;
  auto [cw, ch] = _canvas_size();
  double L = drawn_length(result_->settings, result_->sheets[sheet_i_]);
  std::optional<ZoomStep> step = zoom_about(*xf_, zoom_, e.delta, e.x, e.y, L, cw, ch);
  if (!step) return;
  zoom_ = step->zoom;
  pan_ = step->pan;
  draw();
}

void LayoutView::_pan_start(const tk::Event& e) {
  pan_from_ = {e.x, e.y};
}

void LayoutView::_pan_move(const tk::Event& e) {
  if (!pan_from_ || !xf_ || zoom_ == 1.0) return;
  pan_ = {pan_.first + e.x - pan_from_->first, pan_.second + e.y - pan_from_->second};
  pan_from_ = {e.x, e.y};
  draw();
}

void LayoutView::_fit() {
  zoom_ = 1.0;
  pan_ = {0.0, 0.0};
  draw();
}

geo::Point LayoutView::_to_mm(double sx, double sy) const {
  return xf_->to_mm(sx, sy);
}

}  // namespace twk_app
