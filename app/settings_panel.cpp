// The settings panel's widgets: the sheet with its presets and material, the nesting fields and
// the DXF output, each field a variable of the panel.
#include "app/settings_panel.hpp"

#include "app/constants.hpp"

namespace twk_app {

namespace {

// Paddings of a pack call: (before, after).
tk::Word pad(int before, int after) {
  // Tk reads a two-element list as the space before and after, so pad(0, 4) puts 4 pixels below a
  // widget and none above it.
  return tk::list({before, after});
}

}  // namespace

// Only the variables exist after this; the widgets come with build(). Until then the fields can
// already be read and set. The first length and width must be the size of PRESETS.front(), since
// the box starts with that label and nothing here checks that the two agree.
SettingsPanel::SettingsPanel(tk::Interpreter& root_, twk_stock::Stock& stock_)
    : v_preset(root_, "v_preset", PRESETS.front().label),
      v_len(root_, "v_len", "3000"),
      v_wid(root_, "v_wid", "1500"),
      v_margin(root_, "v_margin", "5"),
      v_gap(root_, "v_gap", "5"),
      v_rot(root_, "v_rot", ROT.begin()->first),
      v_sec(root_, "v_sec", "30"),
      v_tabs(root_, "v_tabs", false),
      v_tab_len(root_, "v_tab_len", "1.0"),
      v_tab_every(root_, "v_tab_every", "250"),
      v_order(root_, "v_order", true),
      v_arcs(root_, "v_arcs", true),
      v_mat(root_, "v_mat", "Steel"),
      v_thk(root_, "v_thk", "3"),
      root(root_),
      stock(stock_),
      ui(root_) {}

// The child names become the widget path, as in ".sheet.len.entry", by which other code can find
// the field. The entry shares `var` in both directions and accepts any text; whether it is a
// number shows only when the fields are read.
void SettingsPanel::_row(const tk::Widget& parent, const std::string& name,
                         const std::string& label, const tk::StringVar& var,
                         const std::string& unit, int width) {
  tk::Widget f = tk::make(root, "ttk::frame", parent.child(name));
  f.pack({"-fill", "x", "-pady", 2});
  // The same 16 characters in each row keep the entries in one column.
  tk::make(root, "ttk::label", f.child("label"), {"-text", label, "-width", 16})
      .pack({"-side", "left"});
  tk::make(root, "ttk::entry", f.child("entry"),
           {"-width", width, "-justify", "right", "-textvariable", var})
      .pack({"-side", "left"});
  tk::make(root, "ttk::label", f.child("unit"), {"-text", unit})
      .pack({"-side", "left", "-padx", 4});
}

void SettingsPanel::_reread_stock() {
  // Other windows may have changed the stock file since.
  stock.load();
  // Called after the load, so the listener sees the new stock. An unset std::function would throw
  // when called, hence the test.
  if (stock_read) stock_read();
}

void SettingsPanel::build(const tk::Widget& right) {
  tk::Widget sheet =
      tk::make(root, "ttk::labelframe", right.child("sheet"), {"-text", "Sheet", "-padding", 8});
  sheet.pack({"-fill", "x"});
  // Tk runs -postcommand just before the list drops down, so what it sets is what the user sees.
  // The stock is read first, because the list is made from it.
  cb_preset = tk::make(root, "ttk::combobox", sheet.child("preset"),
                       {"-textvariable", v_preset, "-state", "readonly", "-width", 36,
                        "-postcommand", ui.command([this] {
                          _reread_stock();
                          _preset_values();
                        })});
  cb_preset.pack({"-fill", "x", "-pady", pad(0, 4)});
  // The event comes from a pick in the list. Writing v_preset from code, as when the box turns to
  // "Custom", does not raise it and so does not fill the fields.
  ui.bind(cb_preset, "<<ComboboxSelected>>", [this](const tk::Event&) { _preset(); });
  // Gives the box its list before it is first opened, from the stock as already loaded.
  _preset_values();
  _row(sheet, "len", "Length (0 = roll)", v_len);
  _row(sheet, "wid", "Width", v_wid);
  // The box never suggests a booking that the run would not make: a length or width typed over
  // the chosen stock sheet's turns it to "Custom", until the sheet's own size is back.
  tk::Command follow = ui.command([this](const tk::Args&) { _show_binding(); });
  // The trace fires on writes from code as well as on typing. A preset changes two variables one
  // after the other, so going from 3000 × 1500 to 2440 × 1220 passes through a mixed size that
  // belongs to neither.
  for (const tk::StringVar* var : {&v_len, &v_wid})
    root.call({"trace", "add", "variable", *var, "write", follow});
  _row(sheet, "margin", "Margin from edge", v_margin);
  tk::Widget mat = tk::make(root, "ttk::frame", sheet.child("mat"));
  mat.pack({"-fill", "x", "-pady", 2});
  tk::make(root, "ttk::label", mat.child("label"), {"-text", "Material", "-width", 16})
      .pack({"-side", "left"});
  cb_mat = tk::make(root, "ttk::combobox", mat.child("box"),
                    {"-textvariable", v_mat, "-state", "readonly", "-width", 14});
  // The list of materials is set only as the box opens; before that the box just shows the text of
  // v_mat.
  cb_mat.configure({"-postcommand", ui.command([this] {
                      _reread_stock();
                      cb_mat.configure({"-values", stock.material_names()});
                    })});
  cb_mat.pack({"-side", "left"});
  _row(sheet, "thk", "Thickness", v_thk);

  tk::Widget nesting = tk::make(root, "ttk::labelframe", right.child("nesting"),
                                {"-text", "Nesting", "-padding", 8});
  nesting.pack({"-fill", "x", "-pady", 8});
  _row(nesting, "gap", "Gap between parts", v_gap);
  tk::Widget rot = tk::make(root, "ttk::frame", nesting.child("rot"));
  rot.pack({"-fill", "x", "-pady", 2});
  tk::make(root, "ttk::label", rot.child("label"), {"-text", "Rotation", "-width", 16})
      .pack({"-side", "left"});
  std::vector<std::string> rot_labels;
  // The box holds labels, and v_rot with it; the codes stay in ROT and are looked up when the
  // settings are read.
  for (const auto& [label, code] : ROT)
    rot_labels.push_back(label);
  tk::make(root, "ttk::combobox", rot.child("box"),
           {"-textvariable", v_rot, "-values", rot_labels, "-state", "readonly", "-width", 14})
      .pack({"-side", "left"});
  _row(nesting, "sec", "Search time", v_sec, "s", 6);

  tk::Widget dxf =
      tk::make(root, "ttk::labelframe", right.child("dxf"), {"-text", "DXF output", "-padding", 8});
  dxf.pack({"-fill", "x"});
  tk::make(root, "ttk::checkbutton", dxf.child("order"),
           {"-text", "Cut order: shortest travel, holes first", "-variable", v_order})
      .pack({"-anchor", "w"});
  tk::make(root, "ttk::checkbutton", dxf.child("arcs"),
           {"-text", "Arcs and circles (smoother cut, smaller file)", "-variable", v_arcs})
      .pack({"-anchor", "w"});
  tk::make(root, "ttk::checkbutton", dxf.child("tabs"),
           {"-text", "Holding tabs (micro-joints)", "-variable", v_tabs})
      .pack({"-anchor", "w", "-pady", pad(4, 0)});
  _row(dxf, "tab_len", "  tab length", v_tab_len);
  _row(dxf, "tab_every", "  one tab every", v_tab_every);

  tk::make(root, "ttk::label", right.child("note"),
           {"-text", "One DXF file per sheet, in mm.\nLayers: SHEET (outline), CUT (parts).",
            "-foreground", "#777", "-justify", "left"})
      .pack({"-anchor", "w", "-pady", 8});
}

CutOptions SettingsPanel::cut_options() const {
  // The tab texts are handed over unparsed, even with tabs off, so a bad number is not noticed
  // here. Designated initialisers must keep the order in which CutOptions declares its members.
  return {.tabs = v_tabs.get(),
          .tab_len = v_tab_len.get(),
          .tab_every = v_tab_every.get(),
          .order = v_order.get(),
          .arcs = v_arcs.get()};
}

}  // namespace twk_app
