// The main window's widgets, laid out once while the window object is built: a toolbar over a
// body of three panes (parts, canvas, settings).
#include <algorithm>

#include "app/app.hpp"
#include "app/widgets.hpp"
#include "common/numbers.hpp"

namespace twk_app {

namespace {

// Paddings of a pack call: one number, or (before, after).
tk::Word pad(int before, int after) {
  return tk::list({before, after});
}

constexpr const char* HELP_TEXT =
    "Click a part to select it \u00b7 drag to move \u00b7 R / Shift+R rotate 90\u00b0 \u00b7 "
    "arrows nudge 1 mm (Shift: 10 mm) \u00b7 Ctrl+Z undo \u00b7 wheel zoom \u00b7 right drag "
    "pan \u00b7 right double-click fit";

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
  tk::Widget right =
      tk::make(root, "ttk::frame", ".body.right", {"-padding", tk::list({4, 0, 8, 8})});
  body.call({"add", left, "-weight", 1});
  body.call({"add", mid, "-weight", 3});
  body.call({"add", right, "-weight", 0});
  pane_ = std::make_unique<PartsPane>(root, dialogs, parts_, v_status, left);
  // The overview of the parts, shown while there is no layout, marks the selected rows.
  pane_->selection_changed = [this] {
    if (!view_->result()) view_->draw();
  };
  _mid_pane(mid);
  _right_pane(right);
  // A stock file that could not be read is tried again whenever the window gets the focus, so
  // that the stock editor and booking come back once the file is put right.
  ui.bind(tk::Word("."), "<FocusIn>", [this](const tk::Event&) {
    if (stock.usable()) return;
    stock.load();
    _stock_note();
  });
}

void App::_toolbar() {
  tk::Widget bar = tk::make(root, "ttk::frame", ".bar", {"-padding", tk::list({8, 6})});
  bar.pack({"-side", "top", "-fill", "x"});
  button(ui, ".bar.add", "Add files\u2026", [this] { pane_->ask_files(); }).pack({"-side", "left"});
  button(ui, ".bar.remove", "Remove", [this] {
    pane_->remove_sel();
  }).pack({"-side", "left", "-padx", 4});
  button(ui, ".bar.clear", "Clear", [this] { pane_->clear(); }).pack({"-side", "left"});
  b_nest = button(ui, ".bar.nest", "NEST", [this] { nest(); });
  b_nest.pack({"-side", "left", "-padx", pad(18, 4)});
  b_dxf = button(ui, ".bar.dxf", "Save DXF\u2026", [this] { save_dxf(); }, {"-state", "disabled"});
  b_dxf.pack({"-side", "left", "-padx", 4});
  b_pdf = button(ui, ".bar.pdf", "Save PDF report\u2026", [this] { save_pdf(); },
                 {"-state", "disabled"});
  b_pdf.pack({"-side", "left"});
  b_book =
      button(ui, ".bar.book", "Book sheets from stock", [this] { book(); }, {"-state", "disabled"});
  b_book.pack({"-side", "left", "-padx", pad(18, 4)});
  button(ui, ".bar.stock", "Stock\u2026", [this] { stock_dialog(); }).pack({"-side", "left"});
  button(ui, ".bar.quote", "Quote\u2026", [this] {
    quote_dialog();
  }).pack({"-side", "left", "-padx", 4});
  tk::make(root, "ttk::label", ".bar.version",
           {"-text", std::string(APP) + " " + VERSION, "-foreground", "#888"})
      .pack({"-side", "right"});
  button(ui, ".bar.report", "Report a problem\u2026", [this] {
    report_dialog();
  }).pack({"-side", "right", "-padx", 4});
}

void App::_mid_pane(const tk::Widget& mid) {
  tk::Widget nav = tk::make(root, "ttk::frame", mid.child("nav"));
  nav.pack({"-fill", "x"});
  button(ui, nav.child("prev"), "\u25c0", [this] { view_->_sheet(-1); }, {"-width", 3})
      .pack({"-side", "left"});
  // Until the row has its width (below), the label wraps at about the width of its first text,
  // so that a longer text drawn meanwhile does not widen the pane.
  tk::Widget l_sheet = tk::make(root, "ttk::label", nav.child("sheet"),
                                {"-text", "No result yet", "-wraplength", 100});
  l_sheet.pack({"-side", "left", "-padx", 8});
  button(ui, nav.child("next"), "\u25b6", [this] { view_->_sheet(1); }, {"-width", 3})
      .pack({"-side", "left"});
  button(ui, nav.child("parts"), "Parts", [this] {
    view_->_show_parts();
  }).pack({"-side", "right"});
  button(ui, nav.child("improve"), "Improve", [this] {
    improve();
  }).pack({"-side", "right", "-padx", pad(4, 12)});
  button(ui, nav.child("cw"), "\u27f3 90\u00b0", [this] {
    view_->_rotate(-90);
  }).pack({"-side", "right"});
  button(ui, nav.child("ccw"), "\u27f2 90\u00b0", [this] {
    view_->_rotate(90);
  }).pack({"-side", "right", "-padx", 4});
  button(ui, nav.child("layout"), "Layout", [this] {
    view_->_show_layout();
  }).pack({"-side", "right", "-padx", 4});
  // The sheet label's text can be longer than the room the buttons leave it, most of all with a
  // conflict warning: it then wraps there instead of pushing buttons out of the row.
  ui.bind(nav, "<Configure>", [this, nav, l_sheet](const tk::Event& e) {
    int room = e.width - 4;  // the label's own border and padding
    for (const std::string& w : root.call_list({"winfo", "children", nav})) {
      std::vector<std::string> info = root.call_list({"pack", "info", w});
      for (std::size_t i = 0; i + 1 < info.size(); i += 2)
        if (info[i] == "-padx") {
          std::vector<std::string> pads = tk::split_list(tk::Word(info[i + 1]));
          for (const std::string& pd : pads)
            room -= static_cast<int>(common::parse_float(pd)) * (pads.size() == 1 ? 2 : 1);
        }
      if (w != l_sheet.path()) room -= static_cast<int>(root.call_int({"winfo", "reqwidth", w}));
    }
    // Tk does not wrap at a length of 0 or less.
    l_sheet.configure({"-wraplength", std::max(room, 1)});
  });

  view_ = std::make_unique<LayoutView>(root, parts_, v_status, l_sheet, mid.child("cv"));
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
  ui.bind(mid, "<Configure>", [help, status](const tk::Event& e) {
    for (const tk::Widget& w : {help, status})
      w.configure({"-wraplength", std::max(e.width - 8, 100)});
  });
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
