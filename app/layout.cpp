// The main window's widgets, laid out once while the window object is built: a toolbar over a
// body of three panes (parts, canvas, settings).
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/app.hpp"
#include "app/cut_label.hpp"
#include "app/widgets.hpp"
#include "common/numbers.hpp"

namespace twk_app {

namespace {

// Paddings of a pack call: one number, or (before, after).
tk::Word pad(int before, int after) {
  return tk::list({before, after});
}

// The window's margin at its right edge, beside the settings.
constexpr int RIGHT_MARGIN = 8;

constexpr const char* HELP_TEXT =
    "Click a part to select it \u00b7 drag to move \u00b7 R / Shift+R rotate 90\u00b0 \u00b7 "
    "arrows nudge 1 mm (Shift: 10 mm) \u00b7 Ctrl+Z undo \u00b7 wheel zoom \u00b7 right drag "
    "pan \u00b7 right double-click fit";

// One item of a row of buttons that may take more than one line: its pack padding, the group of
// items it belongs to (a group stays together on a line), and whether it lines up from the right
// end.
struct RowItem {
  tk::Widget w;
  tk::Word padx;
  int group = 0;
  bool right = false;
};

int pad_sum(const tk::Word& padx) {
  std::vector<std::string> pads = tk::split_list(padx);
  int sum = 0;
  for (const std::string& p : pads)
    sum += static_cast<int>(common::parse_float(p));
  return pads.size() == 1 ? 2 * sum : sum;
}

int width_of(tk::Interpreter& tcl, const RowItem& item) {
  return static_cast<int>(tcl.call_int({"winfo", "reqwidth", item.w})) + pad_sum(item.padx);
}

// Packs each item into the line `at[i]` (the items were made after the line frames, so they lie
// above them), and shows the lines in use, top to bottom.
void pack_lines(tk::Interpreter& tcl, const std::vector<tk::Widget>& lines,
                const std::vector<RowItem>& items, const std::vector<int>& at) {
  for (const tk::Widget& line : lines)
    tcl.call({"pack", "forget", line});
  for (std::size_t i = 0; i < items.size(); ++i)
    items[i].w.pack({"-in", lines[static_cast<std::size_t>(at[i])], "-side",
                     items[i].right ? "right" : "left", "-padx", items[i].padx});
  int used = *std::max_element(at.begin(), at.end());
  for (int r = 0; r <= used; ++r)
    lines[static_cast<std::size_t>(r)].pack({"-side", "top", "-fill", "x"});
}

// The row of the toolbar each item goes to, when the bar has `width` pixels and `rows` rows:
// groups fill a row from the left until the next does not fit, and the items of the right end
// close the last row, or open one of their own. No button is ever cut short or hidden, at the
// price of a second row on a narrow screen.
std::vector<int> bar_rows(tk::Interpreter& tcl, const std::vector<RowItem>& items, int width,
                          int rows) {
  std::vector<int> at(items.size(), 0);
  int row = 0, x = 0;
  for (std::size_t i = 0; i < items.size();) {
    std::size_t end = i;
    int group_width = 0;
    while (end < items.size() && items[end].group == items[i].group) {
      group_width += width_of(tcl, items[end]);
      ++end;
    }
    if (x > 0 && x + group_width > width && row + 1 < rows) {
      ++row;
      x = 0;
    }
    for (; i < end; ++i)
      at[i] = row;
    x += group_width;
  }
  return at;
}

}  // namespace

void App::_ui() {
  try {
    root.call({"ttk::style", "theme", "use", "vista"});
  } catch (const tk::TclError&) {
    // No such theme outside Windows: the current one stays, made as compact as the Windows
    // theme the window is laid out for. With Tk's 10-point text and 9-character buttons the
    // toolbar and the row above the canvas would not fit 1280 pixels.
    for (const char* font : {"TkDefaultFont", "TkTextFont", "TkHeadingFont", "TkMenuFont"})
      root.call({"font", "configure", font, "-size", 9});
    root.call({"ttk::style", "configure", "TButton", "-width", -7});
  }
  _toolbar();
  tk::Widget body = tk::make(root, "ttk::panedwindow", ".body", {"-orient", "horizontal"});
  body.pack({"-fill", "both", "-expand", 1});
  tk::Widget left =
      tk::make(root, "ttk::frame", ".body.left", {"-padding", tk::list({8, 0, 4, 8})});
  tk::Widget mid = tk::make(root, "ttk::frame", ".body.mid", {"-padding", tk::list({4, 0, 4, 8})});
  // The settings scroll where the window is too short for them, as on a 1024 × 600 screen. The
  // panel is shown in a canvas but stays a child of the body (made after the canvas, so above it).
  tk::Widget side = tk::make(root, "ttk::frame", ".body.side");
  tk::Widget right = tk::make(root, "ttk::frame", ".body.right",
                              {"-padding", tk::list({4, 0, RIGHT_MARGIN, 8})});
  _settings_scroll(side, right);
  body.call({"add", left, "-weight", 1});
  body.call({"add", mid, "-weight", 3});
  body.call({"add", side, "-weight", 0});
  pane_ = std::make_unique<PartsPane>(root, dialogs, parts_, v_status, left);
  // The overview of the parts, shown while there is no layout, marks the selected rows.
  pane_->selection_changed = [this] {
    if (!view_->result()) view_->draw();
  };
  _mid_pane(mid);
  _right_pane(right);
  // A stock file that could not be read is tried again whenever the window gets the focus, so
  // that the stock editor and booking come back once the file is put right.
  ui.bind(tk::Word("."), "<FocusIn>", [this](const tk::Event& e) {
    _settings_into_view(e.widget);
    if (stock_.usable()) return;
    stock_.load();
    jobs_->_stock_note();
  });
}

void App::_toolbar() {
  tk::Widget bar = tk::make(root, "ttk::frame", ".bar", {"-padding", tk::list({8, 6})});
  bar.pack({"-side", "top", "-fill", "x"});
  // The buttons are packed into rows of the bar; the rows go first, so that they lie under the
  // buttons in the stacking order.
  auto rows = std::make_shared<std::vector<tk::Widget>>();
  for (const char* name : {"row0", "row1", "row2"})
    rows->push_back(tk::make(root, "ttk::frame", bar.child(name)));
  auto items = std::make_shared<std::vector<RowItem>>();
  int group = 0;
  auto add = [&](tk::Widget w, tk::Word padx, bool right = false) {
    items->push_back({std::move(w), std::move(padx), group, right});
    return items->back().w;
  };
  add(button(ui, ".bar.add", "Add files\u2026", [this] { pane_->ask_files(); }), 0);
  add(button(ui, ".bar.remove", "Remove", [this] { pane_->remove_sel(); }), 4);
  add(button(ui, ".bar.clear", "Clear", [this] { pane_->clear(); }), 0);
  ++group;
  b_nest = add(button(ui, ".bar.nest", "NEST", [this] { nest(); }), pad(18, 4));
  b_dxf = add(button(ui, ".bar.dxf", "Save DXF\u2026", [this] { jobs_->save_dxf(); },
                     {"-state", "disabled"}),
              4);
  b_pdf = add(button(ui, ".bar.pdf", "Save PDF report\u2026", [this] { jobs_->save_pdf(); },
                     {"-state", "disabled"}),
              0);
  ++group;
  b_book = add(button(ui, ".bar.book", "Book sheets from stock", [this] { jobs_->book(); },
                      {"-state", "disabled"}),
               pad(18, 4));
  add(button(ui, ".bar.stock", "Stock\u2026", [this] { jobs_->stock_dialog(); }), 0);
  add(button(ui, ".bar.quote", "Quote\u2026", [this] { jobs_->quote_dialog(); }), 4);
  ++group;
  add(tk::make(root, "ttk::label", ".bar.version",
               {"-text", std::string(APP) + " " + VERSION, "-foreground", "#888"}),
      0, true);
  add(button(ui, ".bar.report", "Report a problem\u2026", [this] { jobs_->report_dialog(); }), 4,
      true);
  auto shown = std::make_shared<std::vector<int>>();
  auto lay_out = [this, rows, items, shown](int width) {
    std::vector<int> at = bar_rows(root, *items, width, static_cast<int>(rows->size()));
    if (at == *shown) return;
    *shown = at;
    pack_lines(root, *rows, *items, at);
  };
  lay_out(std::numeric_limits<int>::max());
  // The bar's padding: 8 pixels at either end.
  ui.bind(bar, "<Configure>", [lay_out](const tk::Event& e) { lay_out(e.width - 2 * 8); });
}

void App::_mid_pane(const tk::Widget& mid) {
  tk::Widget nav = tk::make(root, "ttk::frame", mid.child("nav"));
  nav.pack({"-fill", "x"});
  std::vector<tk::Widget> lines{tk::make(root, "ttk::frame", nav.child("line0")),
                                tk::make(root, "ttk::frame", nav.child("line1"))};
  sheet_label_ = std::make_unique<CutLabel>(root, nav.child("sheet"), v_status);
  const tk::Widget& l_sheet = sheet_label_->widget();
  // The sheet label between its arrows (group 0), and the view's buttons (group 1), as wide as
  // their texts: the middle pane of a 1024-pixel screen has no room for wider ones.
  const tk::Words natural{"-width", 0};
  // The view's buttons give the keyboard back to the canvas, so that R and the arrow keys act
  // right after a turn or a change of sheet.
  auto to_canvas = [this](std::function<void()> fn) {
    return [this, fn = std::move(fn)] {
      fn();
      if (view_ && view_->canvas().exists()) root.call({"focus", view_->canvas()});
    };
  };
  std::vector<RowItem> items{
      {button(ui, nav.child("prev"), "\u25c0", to_canvas([this] { view_->_sheet(-1); }), {"-width", 3}), 0},
      {l_sheet, 8},
      {button(ui, nav.child("next"), "\u25b6", to_canvas([this] { view_->_sheet(1); }), {"-width", 3}), 0},
      {button(ui, nav.child("parts"), "Parts", to_canvas([this] { view_->_show_parts(); }), natural), 0, 1,
       true},
      {button(ui, nav.child("improve"), "Improve", to_canvas([this] { improve(); }), natural), pad(4, 12), 1,
       true},
      {button(ui, nav.child("cw"), "\u27f3 90\u00b0", to_canvas([this] { view_->_rotate(-90); }), natural), 0,
       1, true},
      {button(ui, nav.child("ccw"), "\u27f2 90\u00b0", to_canvas([this] { view_->_rotate(90); }), natural), 4,
       1, true},
      {button(ui, nav.child("layout"), "Layout", to_canvas([this] { view_->_show_layout(); }), natural), 4, 1,
       true}};
  // The buttons share the line with the sheet label while it has at least its minimum width
  // beside them; on a narrower pane they take a line of their own under it. Either way the row's
  // height depends on its width alone, and the label is cut short to the room it has, so a long
  // text never makes the row higher nor pushes a button out of it.
  auto two_lines = std::make_shared<std::optional<bool>>();
  auto lay_out = [this, lines, items, two_lines, l_sheet](int width) {
    int arrows = 0, buttons = 0;
    for (const RowItem& item : items)
      if (item.w.path() != l_sheet.path())
        (item.group == 0 ? arrows : buttons) += width_of(root, item);
    int label_frame = 4 + pad_sum(tk::Word(8));  // the label's own border and its padding
    bool two = width < arrows + label_frame + MIN_SHEET_LABEL + buttons;
    if (*two_lines != two) {
      *two_lines = two;
      std::vector<int> at;
      for (const RowItem& item : items)
        at.push_back(two ? item.group : 0);
      pack_lines(root, lines, items, at);
    }
    sheet_label_->fit(std::max(width - arrows - label_frame - (two ? 0 : buttons), MIN_SHEET_LABEL));
  };
  lay_out(std::numeric_limits<int>::max());
  // Until the row has its width, the label takes no more than its minimum, so that a text drawn
  // meanwhile does not widen the pane.
  sheet_label_->fit(MIN_SHEET_LABEL);
  sheet_label_->set("No result yet");
  ui.bind(nav, "<Configure>", [lay_out](const tk::Event& e) { lay_out(e.width); });

  view_ = std::make_unique<LayoutView>(root, parts_, v_status, *sheet_label_, mid.child("cv"));
  view_->chosen = [this] { return pane_->selected(); };
  view_->canvas().pack({"-fill", "both", "-expand", 1});

  // Both lines can be longer than the pane is wide: they wrap at its width instead of being
  // cut, and ask for no width of their own (-width 1), so they never widen the pane.
  tk::Widget help = tk::make(root, "ttk::label", mid.child("help"),
                             {"-text", HELP_TEXT, "-foreground", "#777", "-width", 1});
  help.pack({"-fill", "x"});
  tk::Widget status = tk::make(root, "ttk::label", mid.child("status"),
                               {"-textvariable", v_status, "-foreground", "#333", "-width", 1});
  status.pack({"-fill", "x", "-pady", pad(6, 0)});
  // The help line takes two lines at most, so that on a narrow pane the canvas keeps its height:
  // a longer text is cut short (a line can end a word early, hence the slack of one long word),
  // and pointing at it shows the whole of it.
  ui.bind(mid, "<Configure>", [help, status](const tk::Event& e) {
    int width = std::max(e.width - 8, 100);
    for (const tk::Widget& w : {help, status})
      w.configure({"-wraplength", width});
    help.configure({"-text", cut_to(HELP_TEXT, measure_in(help), 2 * width - 80)});
  });
  whole_on_pointing(ui, help, v_status, [] { return std::string(HELP_TEXT); });
}

void App::_settings_scroll(const tk::Widget& side, const tk::Widget& right) {
  tk::Widget cv = tk::make(
      root, "canvas", side.child("cv"),
      {"-highlightthickness", 0, "-borderwidth", 0, "-height", 100, "-background",
       root.call({"ttk::style", "lookup", "TFrame", "-background"})});
  tk::Widget bar = tk::make(root, "ttk::scrollbar", side.child("bar"),
                            {"-orient", "vertical", "-command", tk::list({cv.path(), "yview"})});
  cv.configure({"-yscrollcommand", tk::list({bar.path(), "set"})});
  cv.pack({"-side", "left", "-fill", "both", "-expand", 1});
  cv.call({"create", "window", 0, 0, "-anchor", "nw", "-window", right, "-tags", "panel"});
  // The canvas asks for the panel's width, and the scrollbar shows only while the canvas is
  // shorter than the panel.
  auto fit = [this, cv, bar, right](const tk::Event&) {
    auto at = [this](const tk::Widget& w, const char* what) {
      return static_cast<int>(root.call_int({"winfo", what, w}));
    };
    int w = at(right, "reqwidth"), h = at(right, "reqheight");
    if (at(cv, "reqwidth") != w) cv.configure({"-width", w});
    int shown = at(cv, "height");
    bool needed = shown > 1 && h > shown;
    if (needed == root.call({"winfo", "manager", bar}).empty()) {
      // The bar takes the place of the panel's right margin, and the rest of its width comes
      // from the parts list, whose names give way before its quantities do; the row above the
      // canvas has none to spare on a small screen.
      if (needed)
        bar.pack({"-side", "right", "-fill", "y", "-before", cv});
      else
        root.call({"pack", "forget", bar});
      right.configure({"-padding", tk::list({4, 0, needed ? 0 : RIGHT_MARGIN, 8})});
      int by = at(bar, "reqwidth") - RIGHT_MARGIN;
      // The sash that moves toward the other goes first, so neither is stopped by the other.
      for (int k : {0, 1}) {
        int sash = needed ? k : 1 - k;
        root.call({".body", "sashpos", sash,
                   root.call_int({".body", "sashpos", sash}) + (needed ? -by : by)});
      }
    }
    cv.call({"itemconfigure", "panel", "-width", at(cv, "width")});
    cv.configure({"-scrollregion", tk::list({0, 0, w, h})});
    if (!needed) cv.call({"yview", "moveto", 0});
  };
  ui.bind(right, "<Configure>", fit);
  ui.bind(cv, "<Configure>", fit);
}

void App::_settings_into_view(const std::string& w) {
  const std::string panel = ".body.right";
  tk::Widget cv(root, ".body.side.cv");
  if (!w.starts_with(panel + ".") || !cv.exists()) return;
  auto at = [this](const std::string& path, const char* what) {
    return static_cast<double>(root.call_int({"winfo", what, path}));
  };
  double whole = at(panel, "reqheight"), shown = at(cv.path(), "height");
  if (whole <= shown) return;
  double top = common::parse_float(tk::split_list(tk::Word(cv.call({"yview"}))).at(0)) * whole;
  double y = at(w, "rooty") - at(panel, "rooty");
  double bottom = y + at(w, "height");
  if (y < top)
    cv.call({"yview", "moveto", y / whole});
  else if (bottom > top + shown)
    cv.call({"yview", "moveto", (bottom - shown) / whole});
}

void App::_right_pane(const tk::Widget& right) {
  b_big = tk::make(root, "button", right.child("nest"),
                   {"-text",
                    "NEST",
                    "-command",
                    ui.command([this] { nest(); }),
                    "-background",
                    "#1f9d55",
                    "-foreground",
                    "white",
                    "-activebackground",
                    "#178a49",
                    "-activeforeground",
                    "white",
                    "-relief",
                    "flat",
                    "-font",
                    tk::list({"Segoe UI", 15, "bold"}),
                    "-cursor",
                    "hand2",
                    "-pady",
                    6});
  b_big.pack({"-fill", "x", "-pady", pad(0, 8)});

  settings_.build(right);
}

}  // namespace twk_app
