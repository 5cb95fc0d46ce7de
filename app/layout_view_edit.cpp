// Hand edits of the layout: picking a part of the shown sheet, dragging it, turning it by quarter
// turns, nudging it with the arrow keys, and undoing. Every edit goes through _edit, which keeps
// the replaced geometry and the sheet's used length for undo (geometries are never changed in
// place, so the record shares it), re-measures the sheet, redraws and puts the job summary in the
// status line.
#include <cmath>
#include <string>

#include "app/layout_view.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"
#include "export/summary.hpp"

namespace twk_app {

namespace {

// A press this many pixels outside a part's outline, at any zoom, still picks it.
constexpr double PICK_PIXELS = 2.0;

// Shift is bit 0 of an event's modifier state.
bool shift_held(const tk::Event& e) {
  return (e.state & 1u) != 0;
}

// Placed part n of sheet si, or none when the result has no such part.
twk_core::Placed* placed_at(twk_core::Result* r, int si, int n) {
  if (!r || si < 0 || si >= static_cast<int>(r->sheets.size())) return nullptr;
  std::vector<twk_core::Placed>& placed = r->sheets[si].placed;
  return n >= 0 && n < static_cast<int>(placed.size()) ? &placed[n] : nullptr;
}

auto moved_by(double dx, double dy) {
  return [dx, dy](const geo::Geometry& g) { return geo::translate(g, dx, dy); };
}

}  // namespace

std::optional<int> LayoutView::_hit(double sx, double sy) const {
  if (!xf_ || !result_ || sheet_i_ < 0 || sheet_i_ >= static_cast<int>(result_->sheets.size()))
    return std::nullopt;
  geo::Point at = _to_mm(sx, sy);
  geo::Geometry point = geo::point(at.x, at.y);
  const std::vector<twk_core::Placed>& placed = result_->sheets[sheet_i_].placed;
  double reach = PICK_PIXELS / xf_->k;
  // The part drawn last lies on top. Only parts whose box, widened by the reach, holds the
  // point can be under it; the widened outline of the others is not worth making.
  for (int n = static_cast<int>(placed.size()) - 1; n >= 0; --n) {
    if (placed[n].geom.is_empty()) continue;
    geo::Bounds b = placed[n].geom.bounds();
    if (at.x < b.x0 - reach || at.x > b.x1 + reach || at.y < b.y0 - reach || at.y > b.y1 + reach)
      continue;
    if (geo::contains(geo::buffer(placed[n].geom, reach), point)) return n;
  }
  return std::nullopt;
}

void LayoutView::_down(const tk::Event& e) {
  // The keys that turn and nudge reach the canvas only while it has the focus.
  root.call({"focus", cv_});
  std::optional<int> n = _hit(e.x, e.y);
  if (n) {
    sel_ = {sheet_i_, *n};
    drag_ = Drag{.x = static_cast<double>(e.x),
                 .y = static_cast<double>(e.y),
                 .sheet = sheet_i_,
                 .placed = *n};
  } else {
    sel_.reset();
    drag_.reset();
  }
  _refresh();
}

void LayoutView::_motion(const tk::Event& e) {
  if (!drag_ || !sel_ || !xf_) return;
  Drag& d = *drag_;
  double mx = e.x - d.x, my = e.y - d.y;
  // Only the canvas items follow the pointer; the result changes once, at the release.
  cv_.call({"move", common::strprintf("p%d", d.placed), mx, my});
  // The canvas no longer shows the layout as it is.
  if (drawn_) drawn_->displaced = static_cast<std::size_t>(d.placed);
  d.dx += mx / xf_->k;
  d.dy -= my / xf_->k;  // canvas y runs down, sheet y up
  d.x = e.x;
  d.y = e.y;
}

void LayoutView::_up(const tk::Event&) {
  if (!drag_ || !sel_) return;
  Drag d = *drag_;
  drag_.reset();
  if (!xf_) return;
  bool same_part = *sel_ == std::pair{d.sheet, d.placed};
  if (same_part && (std::fabs(d.dx) > 1e-6 || std::fabs(d.dy) > 1e-6))
    _edit(moved_by(d.dx, d.dy), 0.0);
  else
    _refresh();
}

void LayoutView::_edit(const std::function<geo::Geometry(const geo::Geometry&)>& fn, double drot) {
  if (!sel_) return;
  auto [si, n] = *sel_;
  twk_core::Placed* p = placed_at(result_.get(), si, n);
  if (!p) return;
  geo::Geometry changed = fn(p->geom);
  twk_core::Sheet& sheet = result_->sheets[si];
  undo_.push_back({.sheet = si,
                   .placed = n,
                   .geom = p->geom,
                   .rotation = p->rotation,
                   .used_length = sheet.used_length});
  p->geom = changed;
  p->rotation = reduce_degrees(p->rotation + drot);
  twk_core::refresh_length(sheet, result_->settings);
  edited_ = true;
  _edited(si, n);
}

void LayoutView::_rotate(double deg) {
  if (!sel_ || sel_->first != sheet_i_) return;
  const twk_core::Placed* p = placed_at(result_.get(), sel_->first, sel_->second);
  if (!p) return;
  // About the centre of the bounding box, which a quarter turn keeps in place.
  geo::Bounds b = p->geom.bounds();
  geo::Point centre{(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2};
  _edit([deg, centre](const geo::Geometry& g) { return geo::rotate(g, deg, centre); }, deg);
}

void LayoutView::_key(const tk::Event& e) {
  // The editing keys act on what is shown; the parts overview shows no sheet to edit.
  if (!xf_) return;
  const std::string& k = e.keysym;
  if (k == "r" || k == "R" || k == "Cyrillic_ka" || k == "Cyrillic_KA") {
    _rotate(shift_held(e) ? -90 : 90);
    return;
  }
  if (k != "Left" && k != "Right" && k != "Up" && k != "Down") return;
  if (!sel_ || sel_->first != sheet_i_) return;
  double step = shift_held(e) ? 10.0 : 1.0;
  double dx = k == "Left" ? -step : k == "Right" ? step : 0.0;
  double dy = k == "Down" ? -step : k == "Up" ? step : 0.0;
  _edit(moved_by(dx, dy), 0.0);
}

void LayoutView::_undo() {
  if (undo_.empty() || !result_) return;
  // A drag under way ends here: its part may no longer be the one selected.
  drag_.reset();
  UndoRecord r = std::move(undo_.back());
  undo_.pop_back();
  twk_core::Placed* p = placed_at(result_.get(), r.sheet, r.placed);
  if (!p) return;
  p->geom = r.geom;
  p->rotation = r.rotation;
  // The length the sheet had, not a new measure: a run measures its sheets its own way.
  result_->sheets[r.sheet].used_length = r.used_length;
  sheet_i_ = r.sheet;
  sel_ = {r.sheet, r.placed};
  _edited(r.sheet, r.placed);
}

void LayoutView::_edited(int si, int n) {
  // The conflicts the sheet was drawn with, when they were measured.
  std::optional<std::set<std::size_t>> before;
  if (static_cast<std::size_t>(si) < conflicts_.size()) before = conflicts_[si];
  _forget(si, n);
  if (!before || !_redraw_piece(si, n, *before)) draw();
  _summary();
  if (edits) edits();
}

void LayoutView::_summary() {
  if (!result_) return;
  std::string line;
  for (const twk_export::InfoLine& row : twk_export::summary(*result_, parts_.items()).info) {
    if (!line.empty()) line += "   \u00b7   ";
    // On a roll the figure is a length of roll, not a count of sheets, and the line says so.
    if (row.label == "Sheets used" && result_->settings.sheet_length <= 0) {
      double used = 0.0;
      for (const twk_core::Sheet& s : result_->sheets)
        used += s.used_length;
      line += common::strprintf("Roll used: %.0f mm", used);
      continue;
    }
    line += row.label + ": " + row.text;
  }
  v_status.set(line);
}

}  // namespace twk_app
