// The layout view's canvas and its bindings, the result it shows, its drawing of a sheet, and the
// handlers that change what it shows: the sheet, the zoom and the pan, or the parts overview.
#include "app/layout_view.hpp"

#include <algorithm>
#include <iterator>
#include <cmath>
#include <set>
#include <string>

#include "app/constants.hpp"
#include "common/numbers.hpp"
#include "engine/checks.hpp"

namespace twk_app {

namespace {

// Holds plain pointers to string literals, so it is free to copy and usable in constexpr tables.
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

// Selection picks the fill, while a conflict keeps its red outline in both states, so selecting a
// conflicting part does not hide the conflict.
Colours colours_of(bool conflicting, bool selected) {
  if (selected) return conflicting ? SELECTED_CONFLICTING : SELECTED;
  return conflicting ? CONFLICTING : PLAIN;
}

// Gives x0, y0, x1, y1 and so on, the interleaved form that on_canvas reads in pairs.
std::vector<double> flat(const geo::Geometry& ring) {
  std::vector<double> out;
  for (const geo::Point& p : ring.coords()) {
    out.push_back(p.x);
    out.push_back(p.y);
  }
  return out;
}

// Flat sheet coordinates mapped to the canvas.
std::vector<double> on_canvas(const std::vector<double>& xy, const Transform& xf) {
  // Canvas y grows downwards, so y is measured from the far edge W. With ox = oy = 10, k = 0.5 and
  // W = 1000, sheet point (200, 300) lands at (110, 360). An empty list gives an empty list.
  std::vector<double> out(xy.size());
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) {
    out[i] = xf.ox + xy[i] * xf.k;
    out[i + 1] = xf.oy + (xf.W - xy[i + 1]) * xf.k;
  }
  return out;
}

// Tk takes any two diagonally opposite corners, so it does not matter that the y order turns over
// on the canvas.
std::vector<double> corners(geo::Point a, geo::Point b) {
  return {a.x, a.y, b.x, b.y};
}

}  // namespace

// Rings stay in sheet coordinates, so zooming and panning leave them valid. Members that are not
// polygons or are empty give no rings. Each exterior comes before its holes because later canvas
// items cover earlier ones, and a hole is painted over the fill.
SheetOutlines::Piece SheetOutlines::piece_of(const twk_core::Placed& p) {
  Piece piece;
  for (const geo::Geometry& poly : p.geom.members()) {
    if (poly.kind() != geo::Kind::polygon || poly.is_empty()) continue;
    piece.rings.push_back({flat(poly.exterior_ring()), false});
    for (const geo::Geometry& hole : poly.interior_rings())
      piece.rings.push_back({flat(hole), true});
  }
  // A point on the surface stays on the material even for a concave or pierced part, where a
  // centroid may not. An empty geometry leaves the label unset, and _draw_piece then makes no
  // text.
  if (!p.geom.is_empty()) piece.label = geo::point_on_surface(p.geom).xy();
  piece.area = p.geom.area();
  return piece;
}

double SheetOutlines::area() const {
  double sum = 0.0;
  for (const Piece& p : pieces)
    sum += p.area;
  return sum;
}

// Piece n describes sheet.placed[n]; the drawing and _forget index both by the same number.
SheetOutlines outlines_of(const twk_core::Sheet& sheet) {
  SheetOutlines out;
  out.pieces.reserve(sheet.placed.size());
  for (const twk_core::Placed& p : sheet.placed)
    out.pieces.push_back(SheetOutlines::piece_of(p));
  return out;
}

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
      sb_(tk::make(root_, "ttk::scrollbar", cv_.child("sb"),
                   {"-orient", "vertical", "-command", tk::list({cv_, "yview"})})),
      ui(root_) {
  // The canvas and the scrollbar name each other: sb_ is built from cv_, so this half of the link
  // has to wait until both exist.
  cv_.configure({"-yscrollcommand", tk::list({sb_, "set"})});
  _bind();
}

// The handlers capture this, so the view has to stay at the same address for as long as the
// bindings can fire.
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
      // The event is taken by value so that the missing delta can be filled in before _wheel reads
      // it.
      e.delta = delta;
      _wheel(e);
    });
  // Both buttons pan alike, so the drag works whichever number the platform gives the right
  // button.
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
      // A binding on the toplevel also runs for the widgets inside it, so the class of the widget
      // that got the key decides. Cyrillic_ya is what the Z key sends in a Russian layout.
      static const std::set<std::string> TEXT_FIELDS{"Entry", "TEntry", "Spinbox", "TSpinbox",
                                                     "TCombobox", "Text"};
      if (TEXT_FIELDS.count(root.call({"winfo", "class", e.widget}))) return;
      _undo();
    });
}

// Accepts null, which leaves draw with no sheet to show and so brings up the parts overview.
// Selection and undo steps belong to the old result and are dropped before anything is drawn.
void LayoutView::show(std::shared_ptr<twk_core::Result> result) {
  result_ = std::move(result);
  sel_.reset();
  undo_.clear();
  edited_ = false;
  // The caches rebuild themselves only when the number of sheets differs, so a new result with the
  // same number would otherwise be answered from the old one.
  conflicts_.clear();
  outlines_.clear();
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
  _refresh();
}

// Computed on first request and kept per sheet until _forget or show drops it. Needs a result and
// a valid si. The reference points into the cache, so a caller that compares the conflicts before
// and after an edit needs its own copy.
const std::set<std::size_t>& LayoutView::conflicts(int si) const {
  if (conflicts_.size() != result_->sheets.size()) conflicts_.assign(result_->sheets.size(), {});
  std::optional<std::set<std::size_t>>& found = conflicts_.at(static_cast<std::size_t>(si));
  if (!found) found = twk_core::conflicts(result_->sheets[si], result_->settings);
  return *found;
}

const SheetOutlines& LayoutView::_outlines(int si) {
  if (outlines_.size() != result_->sheets.size()) outlines_.assign(result_->sheets.size(), {});
  std::optional<SheetOutlines>& found = outlines_.at(static_cast<std::size_t>(si));
  if (!found) found = outlines_of(result_->sheets[si]);
  return *found;
}

// To be called after part n of sheet si has been edited. The conflict set goes as a whole, since
// moving one part can also put its neighbours into or out of conflict.
void LayoutView::_forget(int si, int n) {
  auto i = static_cast<std::size_t>(si);
  if (i < conflicts_.size()) conflicts_[i].reset();
  // The other parts of the sheet are as they were: only the edited one is read again.
  if (i < outlines_.size() && outlines_[i]) {
    auto k = static_cast<std::size_t>(n);
    const std::vector<twk_core::Placed>& placed = result_->sheets[i].placed;
    // When the counts differ, a part was added or removed and the indices no longer match, so the
    // whole sheet is read again.
    if (k < outlines_[i]->pieces.size() && outlines_[i]->pieces.size() == placed.size())
      outlines_[i]->pieces[k] = SheetOutlines::piece_of(placed[k]);
    else
      outlines_[i].reset();
  }
}

// Tk reports 1 by 1 until the canvas has been laid out; the <Configure> event then brings a fresh
// drawing.
std::pair<double, double> LayoutView::_canvas_size() const {
  return {static_cast<double>(root.call_int({"winfo", "width", cv_})),
          static_cast<double>(root.call_int({"winfo", "height", cv_}))};
}

void LayoutView::draw() {
  // With xf_ unset the overview is what stands on the canvas. Its scroll position is read before
  // the items go, so that _scroll_region can restore it.
  if (!xf_ && overview_height_ > 0)
    overview_top_ = common::parse_float(cv_.call({"canvasy", 0}));
  cv_.call({"delete", "all"});
  // The item ids kept in drawn_ die with the items, and _drawn_current must not vouch for them.
  drawn_.reset();
  if (result_ && !result_->sheets.empty() && !view_parts_) {
    if (sheet_i_ < 0 || sheet_i_ >= static_cast<int>(result_->sheets.size())) sheet_i_ = 0;
    const twk_core::Settings& S = result_->settings;
    const twk_core::Sheet& shown = result_->sheets[sheet_i_];
    // A roll piece that uses no length (nothing on it, or every part dragged off to the left)
    // has nothing to draw to scale: the overview stands in for it.
    const bool empty_roll = S.sheet_length <= 0 && !(shown.used_length > 0);
    // A size that drawable refuses falls through to the overview, just as an empty roll does.
    if (!empty_roll && drawable(drawn_length(S, shown), S.sheet_width)) {
      _draw_sheet();
      return;
    }
  }
  // An unset xf_ marks the overview as showing: the wheel then scrolls instead of zooming, and
  // panning does nothing.
  xf_.reset();
  _draw_parts();
}

// Paints from back to front: paper, margin line, parts, offcut. drawn_ is assigned last, so it
// never describes a half-made drawing.
void LayoutView::_draw_sheet() {
  const twk_core::Settings& S = result_->settings;
  const twk_core::Sheet& sheet = result_->sheets[sheet_i_];
  double L = drawn_length(S, sheet);
  double W = S.sheet_width;
  auto [cw, ch] = _canvas_size();
  const Transform xf = fit_sheet(L, W, cw, ch, zoom_, pan_);
  xf_ = xf;
  // Canvas coordinates are window coordinates while a sheet is shown: the pointer's events
  // map to sheet points through the transform alone.
  _scroll_region(0, 0);
  // The result, sheet and canvas size are what _drawn_current later compares to tell whether these
  // items can be adjusted in place.
  Drawn drawn{.result = result_.get(), .sheet = sheet_i_, .canvas = {cw, ch}};

  tk::create_item(cv_, "rectangle", corners(xf.P(0, 0), xf.P(L, W)),
                  {"-fill", PAPER, "-outline", SHEET_EDGE, "-width", 1.5});
  double m = S.margin;
  if (m > 0)
    tk::create_item(cv_, "rectangle", corners(xf.P(m, m), xf.P(L - m, W - m)),
                    {"-fill", "", "-outline", MARGIN_LINE, "-dash", tk::list({2, 4})});

  drawn.selected = _selected();
  _draw_pieces(xf, drawn);
  _draw_offcut(xf, L, W, drawn);
  _header(L, W);
  drawn_ = std::move(drawn);
}

// Only the last sheet can show an offcut, at its right-hand end. With L = 3000 and an offcut 800
// long, the frame starts at x = 2200 and the text is centred on 2600. The ids are kept so that
// _redraw_piece can replace the items.
void LayoutView::_draw_offcut(const Transform& xf, double L, double W, Drawn& drawn) {
  drawn.offcut.clear();
  if (sheet_i_ + 1 != static_cast<int>(result_->sheets.size())) return;
  std::optional<twk_core::Offcut> off = result_->offcut();
  if (!off) return;
  double x0 = L - off->length;
  drawn.offcut.push_back(tk::create_item(
      cv_, "rectangle", corners(xf.P(x0, 0), xf.P(L, W)),
      {"-fill", "", "-outline", OFFCUT_INK, "-dash", tk::list({4, 3}), "-width", 1.5}));
  geo::Point mid = xf.P(x0 + off->length / 2, W / 2);
  drawn.offcut.push_back(tk::create_item(
      cv_, "text", {mid.x, mid.y},
      {"-text", common::strprintf("offcut %.0f \u00d7 %.0f", off->length, off->width), "-fill",
       OFFCUT_INK, "-font", tk::list({"Segoe UI", 10, "bold"})}));
}

// The share is part area over drawn area: 1,800,000 on a 3000 by 1500 sheet reads 40.0 %. On a
// roll L is the drawn length, so the figure changes with it.
void LayoutView::_header(double L, double W) {
  const twk_core::Sheet& sheet = result_->sheets[sheet_i_];
  const std::set<std::size_t>& conflicting = conflicts(sheet_i_);
  std::string header = common::strprintf(
      "Sheet %d of %zu \u00b7 %zu parts \u00b7 %.1f %% used", sheet_i_ + 1,
      result_->sheets.size(), sheet.placed.size(), _outlines(sheet_i_).area() / (L * W) * 100);
  if (!conflicting.empty())
    header += common::strprintf(
        "   \u00b7   \u26a0 %zu part(s) too close or outside the sheet (red)", conflicting.size());
  l_sheet_.set(header);
}

// One value of each word that the items of the placed parts share, made once per drawing, so
// that Tcl keeps what it looked up in it (a colour, an option name, the font).
struct LayoutView::PieceWords {
  explicit PieceWords(const tk::Font& font_) : font(font_) {
    // The order has to match the look index in _draw_piece: 0 plain, 1 conflicting, 2 selected, 3
    // both.
    for (int look = 0; look < 4; ++look) {
      Colours c = colours_of(look % 2 == 1, look >= 2);
      fills.emplace_back(c.fill);
      edges.emplace_back(c.outline);
    }
  }
  const tk::Word paper{PAPER}, ink{LABEL_INK}, polygon{"polygon"}, text_kind{"text"},
      fill_opt{"-fill"}, outline_opt{"-outline"}, tags_opt{"-tags"}, text_opt{"-text"},
      font_opt{"-font"};
  const tk::Word font;
  std::vector<tk::Word> fills, edges;  // by look: conflicting + 2 × selected
};

const tk::Font& LayoutView::_label_font_of_sheet() {
  if (!_sheet_font) _sheet_font = std::make_unique<tk::Font>(root, tk::list({"Segoe UI", 8}));
  return *_sheet_font;
}

void LayoutView::_draw_pieces(const Transform& xf, Drawn& drawn) {
  std::size_t count = result_->sheets[sheet_i_].placed.size();
  // _draw_piece writes to these by index, so they get their full size first.
  drawn.outlines.assign(count, {});
  drawn.holes.assign(count, {});
  drawn.labels.assign(count, std::nullopt);
  PieceWords words(_label_font_of_sheet());
  for (std::size_t n = 0; n < count; ++n)
    _draw_piece(n, xf, drawn, words);
}

// Serves both the full drawing and _redraw_piece. It forgets the part's old ids but does not
// delete the items, which the caller must have done. The shared tag, such as p7, lets all items of
// a part be deleted or lowered together.
void LayoutView::_draw_piece(std::size_t n, const Transform& xf, Drawn& drawn, PieceWords& w) {
  const twk_core::Sheet& sheet = result_->sheets[sheet_i_];
  const SheetOutlines::Piece& piece = _outlines(sheet_i_).pieces[n];
  // An unset selection equals no index. A part both selected and in conflict gets 2 + 1 = 3.
  std::size_t look = (drawn.selected == n ? 2 : 0) + (conflicts(sheet_i_).count(n) > 0 ? 1 : 0);
  tk::Word tag(common::strprintf("p%zu", n));
  drawn.outlines[n].clear();
  drawn.holes[n].clear();
  drawn.labels[n].reset();
  for (const SheetOutlines::Ring& ring : piece.rings)
    (ring.hole ? drawn.holes[n] : drawn.outlines[n])
        .push_back(tk::create_item(cv_, w.polygon, on_canvas(ring.xy, xf),
                                   {w.fill_opt, ring.hole ? w.paper : w.fills[look], w.outline_opt,
                                    w.edges[look], w.tags_opt, tag}));
  if (!piece.label) return;
  std::string text = std::to_string(sheet.placed[n].part + 1);
  geo::Point at = xf.P(piece.label->x, piece.label->y);
  drawn.labels[n] =
      tk::create_item(cv_, w.text_kind, {at.x, at.y},
                      {w.text_opt, text, w.fill_opt, w.ink, w.font_opt, w.font, w.tags_opt, tag});
}

// Replaces the items of one edited part and returns false, with nothing touched, when only a full
// drawing will do. before holds the conflicts from ahead of the edit; _forget must have run since,
// or conflicts(si) would return the old set and no neighbour would be recoloured.
bool LayoutView::_redraw_piece(int si, int n, const std::set<std::size_t>& before) {
  const twk_core::Settings& S = result_->settings;
  auto k = static_cast<std::size_t>(n);
  // On a roll the drawn length is the used length, which an edit may change: all of it moves.
  if (!_drawn_current(si) || !(S.sheet_length > 0) || k >= drawn_->outlines.size() ||
      drawn_->outlines.size() != result_->sheets[si].placed.size() ||
      (drawn_->displaced && *drawn_->displaced != k))
    return false;
  drawn_->displaced.reset();
  tk::Word tag(common::strprintf("p%zu", k));
  cv_.call({"delete", tag});
  // Kept because the part that loses the selection has to be recoloured below.
  std::optional<std::size_t> was = drawn_->selected;
  drawn_->selected = _selected();
  PieceWords words(_label_font_of_sheet());
  _draw_piece(k, *xf_, *drawn_, words);
  // Back to its place in the drawing order: under the next part that has items, or else under
  // the offcut.
  std::optional<long long> above;
  // New items land on top of the stack. If part 2 was redrawn and part 3 has no items, part 2 goes
  // under the first item of part 4. A part's first item is its lowest, because they are created in
  // that order.
  for (std::size_t j = k + 1; j < drawn_->outlines.size() && !above; ++j) {
    if (!drawn_->outlines[j].empty()) above = drawn_->outlines[j].front();
    else if (!drawn_->holes[j].empty()) above = drawn_->holes[j].front();
    else if (drawn_->labels[j])
      above = *drawn_->labels[j];
  }
  if (!above && !drawn_->offcut.empty()) above = drawn_->offcut.front();
  if (above && !cv_.call({"find", "withtag", tag}).empty()) cv_.call({"lower", tag, *above});
  // The parts whose conflict or selection changed with the edit.
  const std::set<std::size_t>& now = conflicts(si);
  // With {1, 4} before and {4, 6} now, only 1 and 6 need new colours. Part k is taken out since it
  // was just drawn with its current look.
  std::set<std::size_t> changed;
  std::set_symmetric_difference(before.begin(), before.end(), now.begin(), now.end(),
                                std::inserter(changed, changed.end()));
  if (was) changed.insert(*was);
  if (drawn_->selected) changed.insert(*drawn_->selected);
  changed.erase(k);
  for (std::size_t j : changed)
    _colour(j, drawn_->selected == j);
  double L = drawn_length(S, result_->sheets[si]);
  // The edit may have changed the free length. Drawing the offcut anew also puts it back above the
  // parts.
  for (long long id : drawn_->offcut)
    cv_.call({"delete", id});
  _draw_offcut(*xf_, L, S.sheet_width, *drawn_);
  _header(L, S.sheet_width);
  return true;
}

// A selection on another sheet counts as none here, but it is kept for when that sheet is shown
// again.
std::optional<std::size_t> LayoutView::_selected() const {
  if (sel_ && sel_->first == sheet_i_) return static_cast<std::size_t>(sel_->second);
  return std::nullopt;
}

bool LayoutView::_drawn_current(int si) const {
  return drawn_ && xf_ && !view_parts_ && result_ && drawn_->result == result_.get() &&
         drawn_->sheet == si && si == sheet_i_ && drawn_->canvas == _canvas_size();
}

// Brings the canvas in line with the zoom, pan and selection by adjusting existing items, and
// falls back to draw when they are out of date or a part is displaced.
void LayoutView::_refresh() {
  if (!_drawn_current(sheet_i_) || drawn_->displaced) {
    draw();
    return;
  }
  const twk_core::Settings& S = result_->settings;
  // Scaling canvas items changes their coordinates but not font size or line width, which a full
  // drawing does not scale either.
  Transform to = fit_sheet(drawn_length(S, result_->sheets[sheet_i_]), S.sheet_width,
                           drawn_->canvas.first, drawn_->canvas.second, zoom_, pan_);
  const Transform& from = *xf_;
  if (to.k != from.k || to.ox != from.ox || to.oy != from.oy) {
    // Every item scaled about the sheet's drawn corner and moved with it lies where a drawing
    // with the new transform puts it: both map sheet points linearly.
    double f = to.k / from.k;
    // The single-pass form divides by 1 - f, so f = 1 is a plain move, and close to 1 the fixed
    // point lies too far off to be precise. Going from k = 1, ox = 10 to k = 2, ox = -40 gives f =
    // 2 and a fixed x of 60; scaling about it takes 10 to -40, as wanted.
    if (f == 1) {
      cv_.call({"move", "all", to.ox - from.ox, to.oy - from.oy});
    } else if (std::fabs(f - 1) < 0.01) {
      cv_.call({"scale", "all", from.ox, from.oy, f, f});
      cv_.call({"move", "all", to.ox - from.ox, to.oy - from.oy});
    } else {
      // In one pass over the items: the point that both transforms put in the same place.
      cv_.call({"scale", "all", (to.ox - f * from.ox) / (1 - f), (to.oy - f * from.oy) / (1 - f),
                f, f});
    }
    // Stored once the items have moved, since from refers to xf_ itself and pointer positions are
    // converted through it afterwards.
    xf_ = to;
  }
  std::optional<std::size_t> selected = _selected();
  if (selected != drawn_->selected) {
    if (drawn_->selected) _colour(*drawn_->selected, false);
    if (selected) _colour(*selected, true);
    drawn_->selected = selected;
  }
}

// Holes keep their paper fill and change only their outline.
void LayoutView::_colour(std::size_t n, bool selected) {
  if (n >= drawn_->outlines.size()) return;
  Colours c = colours_of(conflicts(sheet_i_).count(n) > 0, selected);
  for (long long id : drawn_->outlines[n])
    cv_.call({"itemconfigure", id, "-fill", c.fill, "-outline", c.outline});
  for (long long id : drawn_->holes[n])
    cv_.call({"itemconfigure", id, "-outline", c.outline});
}

// A height of 0 turns scrolling off and returns the view to the top, so that window and canvas
// coordinates agree.
void LayoutView::_scroll_region(double height, double step) {
  overview_height_ = height;
  if (height > 0) {
    overview_step_ = step;
    cv_.configure({"-scrollregion", tk::list({0, 0, _canvas_size().first, height})});
    root.call({"place", sb_, "-relx", 1, "-rely", 0, "-relheight", 1, "-anchor", "ne"});
    // yview takes a fraction of the region: a saved top of 300 in a height of 1200 becomes 0.25.
    cv_.call({"yview", "moveto", overview_top_ / height});
  } else {
    cv_.configure({"-scrollregion", ""});
    root.call({"place", "forget", sb_});
    cv_.call({"yview", "moveto", 0});
  }
}

void LayoutView::_show_parts() {
  view_parts_ = true;
  draw();
}

void LayoutView::_show_layout() {
  view_parts_ = false;
  draw();
}

// Wraps at both ends: one step back from sheet 0 of 4 gives 3, where the plain % operator would
// give -1.
void LayoutView::_sheet(int d) {
  if (!result_ || result_->sheets.empty()) return;
  auto count = static_cast<long long>(result_->sheets.size());
  sheet_i_ = static_cast<int>(common::floor_mod(static_cast<long long>(sheet_i_) + d, count));
  draw();
}

void LayoutView::_wheel(const tk::Event& e) {
  // Over the parts overview the wheel scrolls, when there is more of it than the canvas shows.
  if (!xf_ && overview_height_ > 0) {
    double top = common::parse_float(cv_.call({"canvasy", 0}));
    // The furthest the top may go: 700 for an overview of 1200 on a canvas 500 high, and 0 when
    // everything fits.
    double end = std::max(overview_height_ - _canvas_size().second, 0.0);
    top = std::clamp(top + (e.delta > 0 ? -overview_step_ : overview_step_), 0.0, end);
    cv_.call({"yview", "moveto", top / overview_height_});
    return;
  }
  if (!xf_ || !result_ || sheet_i_ >= static_cast<int>(result_->sheets.size())) return;
  auto [cw, ch] = _canvas_size();
  double L = drawn_length(result_->settings, result_->sheets[sheet_i_]);
  // No step means that zoom and pan stay as they are and nothing is redrawn.
  std::optional<ZoomStep> step = zoom_about(*xf_, zoom_, e.delta, e.x, e.y, L, cw, ch);
  if (!step) return;
  zoom_ = step->zoom;
  pan_ = step->pan;
  _refresh();
}

void LayoutView::_pan_start(const tk::Event& e) {
  pan_from_ = {e.x, e.y};
}

void LayoutView::_pan_move(const tk::Event& e) {
  // At zoom 1 the sheet keeps its fitted place, so a drag has no effect.
  if (!pan_from_ || !xf_ || zoom_ == 1.0) return;
  pan_ = {pan_.first + e.x - pan_from_->first, pan_.second + e.y - pan_from_->second};
  // Moving the start along makes each event add only its own part: a press at 100 followed by 110
  // and 125 adds 10, then 15.
  pan_from_ = {e.x, e.y};
  _refresh();
}

void LayoutView::_fit() {
  zoom_ = 1.0;
  pan_ = {0.0, 0.0};
  _refresh();
}

// Valid only while a sheet is drawn, because xf_ is unset over the parts overview.
geo::Point LayoutView::_to_mm(double sx, double sy) const {
  return xf_->to_mm(sx, sy);
}

}  // namespace twk_app
