// The parts overview: a thumbnail of every part type of the parts list in a grid that fills the
// canvas, all at one scale, each labelled with its row number, a shortened name and its
// quantity. Pointing at a thumbnail puts its full label in the status line.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "app/constants.hpp"
#include "app/layout_view.hpp"
#include "common/numbers.hpp"

namespace twk_app {

namespace {

constexpr const char* CHOSEN_FILL = "#ffd79a";
constexpr const char* CHOSEN_EDGE = "#c77800";
constexpr const char* UNWANTED_FILL = "#e3e6ea";  // a part type of quantity 0
constexpr const char* LABEL_INK = "#1d1f20";
constexpr const char* UNWANTED_INK = "#999";

}  // namespace

void LayoutView::_draw_parts() {
  auto [width, height] = _canvas_size();
  double cw = std::max(width, MIN_CANVAS);
  double ch = std::max(height, MIN_CANVAS);
  _hover_labels.clear();
  if (parts_.empty()) {
    _scroll_region(0, 0);
    l_sheet_.set("No parts yet");
    tk::create_item(cv_, "text", {cw / 2, ch / 2},
                    {"-text", "Add DXF or SVG files  (Add files\u2026)", "-fill", "#777", "-font",
                     tk::list({"Segoe UI", 13})});
    return;
  }
  // Once there is a layout, the overview is a look back at the parts, not a call to nest them.
  std::string counts = counted(static_cast<long long>(parts_.size()), "part type", "part types") +
                       " \u00b7 " + counted(parts_._pcs(), "piece", "pieces");
  l_sheet_.set(result_ ? counts : counts + " \u2014 press NEST to lay them out");

  Grid g = overview_grid(parts_.size(), cw, ch);
  // A grid taller than the canvas scrolls, and leaves room for the scroll bar beside it.
  if (g.height() > ch) g = overview_grid(parts_.size(), cw - root.call_int({"winfo", "reqwidth", sb_}), ch);
  bool scrolls = g.height() > ch;
  _scroll_region(scrolls ? g.height() : 0, std::round(g.cell_h / 2));
  double big = 0.0;
  for (const twk_core::Part& p : parts_) {
    twk_core::Size s = p.size();
    big = std::max({big, s.width, s.height});
  }
  // Cells too small for the margins and the label would give a negative scale, which mirrors
  // the thumbnails over their neighbours: such cells get the label alone.
  double k = big > 0 ? std::min((g.cell_w - 24) / big, (g.cell_h - 40) / big) : 0.0;
  if (!(k > 0)) k = 0.0;

  std::set<std::size_t> picks = chosen ? chosen() : std::set<std::size_t>{};
  std::vector<std::string> names;
  for (const twk_core::Part& p : parts_)
    names.push_back(p.name);
  std::vector<std::string> shorts = short_names(names);
  if (!_label_font) _label_font = std::make_unique<tk::Font>(root, tk::list({"Segoe UI", 9}));
  const tk::Font& font = *_label_font;
  Measure measure = [&font](std::string_view t) { return static_cast<double>(font.measure(t)); };
  if (!_hover)
    _hover = ui.event_command([this](const tk::Event& e) {
      std::size_t i = 0;
      const std::string& word = e.words.at(0);
      std::from_chars(word.data(), word.data() + word.size(), i);
      if (i >= _hover_labels.size()) return;
      // The status line as it rests is kept unless it shows a label of ours: a redraw under the
      // pointer goes from one thumbnail to the next without a leave, and the text may have
      // changed meanwhile (a quantity typed while the pointer rests on the overview).
      if (!_before_hover || v_status.get() != _shown_hover) _before_hover = v_status.get();
      _shown_hover = _hover_labels[i];
      v_status.set(_shown_hover);
    });
  // Leaving a thumbnail gives the status line back, unless a message has replaced the label
  // meanwhile.
  if (!_unhover)
    _unhover = ui.command([this] {
      if (_before_hover && v_status.get() == _shown_hover) v_status.set(*_before_hover);
      _before_hover.reset();
    });

  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const twk_core::Part& p = parts_[i];
    double cx = 10 + static_cast<double>(i % g.cols) * g.cell_w;
    double cy = 10 + static_cast<double>(i / g.cols) * g.cell_h;
    bool picked = picks.count(i) > 0;
    const char* fill = p.qty == 0 ? UNWANTED_FILL : picked ? CHOSEN_FILL : PART;
    const char* outline = picked ? CHOSEN_EDGE : EDGE;

    if (k > 0) {
      twk_core::Size s = p.size();
      double ox = cx + (g.cell_w - s.width * k) / 2;
      double oy = cy + 8 + (g.cell_h - 36 - s.height * k) / 2;
      auto flat = [&](const geo::Geometry& ring) {
        std::vector<double> out;
        for (const geo::Point& q : ring.coords()) {
          out.push_back(ox + q.x * k);
          out.push_back(oy + (s.height - q.y) * k);
        }
        return out;
      };
      for (const geo::Geometry& poly : p.geom.members()) {
        if (poly.kind() != geo::Kind::polygon || poly.is_empty()) continue;
        tk::create_item(cv_, "polygon", flat(poly.exterior_ring()),
                        {"-fill", fill, "-outline", outline});
        for (const geo::Geometry& hole : poly.interior_rings())
          tk::create_item(cv_, "polygon", flat(hole), {"-fill", BG, "-outline", outline});
      }
    }

    std::string head = common::strprintf("%zu  ", i + 1);
    std::string tail = common::strprintf("  \u00d7 %d", p.qty);
    double room = g.cell_w - 8 - measure(head + tail);
    std::string label = head + elide(shorts[i], measure, room) + tail;
    tk::Word tag(common::strprintf("pv%zu", i));
    cv_.call({"addtag", tag, "enclosed", cx - 1, cy - 1, cx + g.cell_w + 1, cy + g.cell_h + 1});
    tk::create_item(cv_, "text", {cx + g.cell_w / 2, cy + g.cell_h - 14},
                    {"-text", label, "-fill", p.qty == 0 ? UNWANTED_INK : LABEL_INK, "-font", font,
                     "-tags", tag});
    _hover_labels.push_back(common::strprintf("%zu  %s  \u00d7 %d", i + 1, p.name.c_str(), p.qty));
    cv_.call({"bind", tag, "<Enter>", tk::Interpreter::binding(*_hover, {tk::Word(i)})});
    cv_.call({"bind", tag, "<Leave>", *_unhover});
  }
}

}  // namespace twk_app
