// The parts list in the left pane: the units box, its rows, the notes box under it, quantities,
// removal and loading drawings. Every change goes through the list, whose signal rebuilds the
// rows.
#include "app/parts_pane.hpp"

#include <algorithm>
#include <charconv>

#include "app/constants.hpp"
#include "app/widgets.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "service/log.hpp"

namespace twk_app {

namespace {

// Paddings of a pack call: (before, after).
tk::Word pad(int before, int after) {
  return tk::list({before, after});
}

// Rows are identified by the decimal index of their part; anything else names no part.
std::optional<std::size_t> row_index(const std::string& id) {
  std::size_t i = 0;
  auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), i);
  if (ec != std::errc() || end != id.data() + id.size()) return std::nullopt;
  return i;
}

std::vector<std::string> selected_rows(const tk::Widget& tree) {
  return tk::split_list(tk::Word(tree.call({"selection"})));
}

// One open quantity editor over a cell of the parts list.
struct QtyEditor {
  tk::Widget entry;
  std::string row;
  tk::StringVar text;
  std::vector<tk::Command> commands;
  bool closed = false;
};

}  // namespace

PartsPane::PartsPane(tk::Interpreter& root_, tk::Dialogs& dialogs_, PartsList& parts_,
                     const tk::StringVar& status, const tk::Widget& left)
    : v_units(root_, "v_units", UNITS.begin()->first),
      root(root_),
      dialogs(dialogs_),
      parts(parts_),
      v_status(status),
      ui(root_) {
  tk::Widget uf = tk::make(root, "ttk::frame", left.child("uf"));
  uf.pack({"-fill", "x", "-pady", pad(0, 4)});
  tk::make(root, "ttk::label", uf.child("label"), {"-text", "Units in files:"})
      .pack({"-side", "left"});
  std::vector<std::string> unit_labels;
  for (const auto& [label, code] : UNITS)
    unit_labels.push_back(label);
  tk::Widget units = tk::make(
      root, "ttk::combobox", uf.child("units"),
      {"-textvariable", v_units, "-values", unit_labels, "-state", "readonly", "-width", 16});
  units.pack({"-side", "left", "-padx", 4});
  ui.bind(units, "<<ComboboxSelected>>", [this](const tk::Event&) { reload_all(); });
  // Packed before the units box, so that on a narrow pane the box gives up width, not the button.
  tk::Widget layers = button(ui, uf.child("layers"), "Layers\u2026", [this] { layers_dialog(); });
  layers.pack({"-side", "right", "-before", units});

  // The title wraps where the pane is too narrow for it, as on a 1024-pixel screen.
  tk::Widget title = tk::make(root, "ttk::label", left.child("title"),
                              {"-text", "Parts  (double-click the quantity to change it)"});
  title.pack({"-anchor", "w", "-fill", "x"});
  ui.bind(title, "<Configure>",
          [title](const tk::Event& e) { title.configure({"-wraplength", e.width}); });

  tree = tk::make(root, "ttk::treeview", left.child("tree"),
                  {"-columns", std::vector<std::string>{"n", "name", "size", "qty"}, "-show",
                   "headings", "-selectmode", "extended"});
  struct Column {
    const char* id;
    const char* heading;
    int width;
    const char* anchor;
    bool stretch;
  };
  // The quantity column is as wide as the largest quantity needs and never gives up width: on a
  // narrow pane the part names get shorter instead.
  int qty_width = std::max(
      50, static_cast<int>(root.call_int({"font", "measure", "TkDefaultFont", "1000000"})) + 12);
  for (const Column& c :
       {Column{"n", "#", 34, "e", false}, Column{"name", "Part", 170, "w", true},
        Column{"size", "Size, mm", 100, "e", false}, Column{"qty", "Qty", qty_width, "e", false}}) {
    tree.call({"heading", c.id, "-text", c.heading});
    tree.call({"column", c.id, "-width", c.width, "-minwidth", c.stretch ? 40 : c.width,
               "-anchor", c.anchor, "-stretch", c.stretch});
  }
  tree.pack({"-fill", "both", "-expand", 1});
  // The list gives the part names whatever width the other columns leave, so that on a narrow
  // pane the quantities stay in sight rather than being cut off at the right edge.
  ui.bind(tree, "<Configure>", [this](const tk::Event& e) {
    int others = 0;
    for (const char* c : {"n", "size", "qty"})
      others += static_cast<int>(common::parse_float(tree.call({"column", c, "-width"})));
    tree.call({"column", "name", "-width", std::max(e.width - others - 4, 40)});
  });
  ui.bind(tree, "<Double-1>", [this](const tk::Event& e) { _edit_qty(e); });
  ui.bind(tree, "<<TreeviewSelect>>", [this](const tk::Event&) {
    if (selection_changed) selection_changed();
  });

  tk::Widget qf = tk::make(root, "ttk::frame", left.child("qf"));
  qf.pack({"-fill", "x", "-pady", pad(6, 0)});
  tk::make(root, "ttk::label", qf.child("label"), {"-text", "Quantity for selected:"})
      .pack({"-side", "left"});
  v_qty = tk::StringVar(root, "v_qty", "1");
  tk::make(root, "ttk::spinbox", qf.child("qty"),
           {"-from", 0, "-to", 9999, "-increment", 1, "-width", 6, "-textvariable", v_qty})
      .pack({"-side", "left", "-padx", 4});
  button(ui, qf.child("set"), "Set", [this] { _set_qty_sel(); }).pack({"-side", "left"});

  // A narrow request: the box takes the pane's width instead of widening the pane to 80
  // characters.
  notes = tk::make(root, "text", left.child("notes"),
                   {"-height", 5, "-width", 20, "-wrap", "word", "-relief", "flat", "-background",
                    "#fafafa", "-foreground", "#a60"});
  notes.pack({"-fill", "x", "-pady", pad(6, 0)});
  notes.configure({"-state", "disabled"});
}

PartsPane::~PartsPane() = default;

void PartsPane::ask_files() {
  std::vector<std::string> chosen =
      dialogs.open_files({.title = "Add parts",
                          .filetypes = {{"Drawings", {"*.dxf", "*.svg"}},
                                        {"DXF", {"*.dxf"}},
                                        {"SVG", {"*.svg"}},
                                        {"All files", {"*.*"}}}});
  if (!chosen.empty()) add_files(chosen);
}

std::string PartsPane::_units() const {
  return UNITS.get(v_units.get(), "auto");
}

void PartsPane::add_files(const std::vector<std::string>& paths) {
  _notes(parts.add(paths, _units()));
  v_status.set(counts() + ". Set quantities and press NEST.");
}

void PartsPane::reload_all(std::optional<std::string> only) {
  // The list's signal has put the new counts in the status line.
  std::vector<std::string> notes = parts.reload(_units(), only);
  for (const std::string& note : notes)
    twk_service::LOG.info("read again: %s", note.c_str());
  _notes(notes);
}

std::string PartsPane::counts() const {
  return counted(static_cast<long long>(parts.size()), "part type", "part types") + ", " +
         counted(parts._pcs(), "piece", "pieces");
}

void PartsPane::_rows() {
  std::vector<std::string> chosen = selected_rows(tree);
  tree.call({"delete", tk::Word(tk::split_list(tk::Word(tree.call({"children", ""}))))});
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const twk_core::Part& p = parts[i];
    twk_core::Size size = p.size();
    tree.call({"insert", "", "end", "-id", i, "-values",
               tk::list({i + 1, p.name,
                         common::strprintf("%.0f \u00d7 %.0f", size.width, size.height), p.qty})});
  }
  std::vector<std::string> keep;
  for (const std::string& id : chosen) {
    std::optional<std::size_t> i = row_index(id);
    if (i && *i < parts.size()) keep.push_back(id);
  }
  if (!keep.empty()) tree.call({"selection", "set", keep});
}

std::set<std::size_t> PartsPane::selected() const {
  std::set<std::size_t> out;
  for (const std::string& id : selected_rows(tree))
    if (std::optional<std::size_t> i = row_index(id); i && *i < parts.size()) out.insert(*i);
  return out;
}

void PartsPane::_notes(const std::vector<std::string>& msgs) {
  std::string text;
  for (std::size_t i = 0; i < msgs.size(); ++i) {
    if (i > 0) text += '\n';
    text += common::escape_controls(msgs[i], "\t");  // one line each, control bytes shown
  }
  notes.configure({"-state", "normal"});
  notes.call({"delete", "1.0", "end"});
  notes.call({"insert", "end", text});
  notes.configure({"-state", "disabled"});
}

void PartsPane::add_note(const std::string& note) {
  notes.configure({"-state", "normal"});
  if (!std::string(notes.call({"get", "1.0", "end-1c"})).empty())
    notes.call({"insert", "end", "\n"});
  notes.call({"insert", "end", note});
  notes.configure({"-state", "disabled"});
}

void PartsPane::_edit_qty(const tk::Event& e) {
  std::string row = tree.call({"identify", "row", e.x, e.y});
  std::string column = tree.call({"identify", "column", e.x, e.y});
  if (row.empty() || column != "#4") return;
  std::optional<std::size_t> index = row_index(row);
  if (!index || *index >= parts.size()) return;
  std::vector<std::string> box = tk::split_list(tk::Word(tree.call({"bbox", row, "#4"})));
  if (box.size() != 4) return;  // the cell is scrolled out of sight

  // Editors get names of their own: a second one may open before the first has gone.
  static unsigned long long counter = 0;
  auto ed = std::make_shared<QtyEditor>();
  ed->row = row;
  ed->text = tk::StringVar(root, "qty_edit", std::to_string(parts[*index].qty));
  ed->entry = tk::make(root, "ttk::entry", tree.child("qty_edit" + std::to_string(++counter)),
                       {"-justify", "right", "-textvariable", ed->text});
  root.call({"place", ed->entry, "-x", box[0], "-y", box[1], "-width", box[2], "-height", box[3]});
  root.call({"focus", ed->entry});
  ed->entry.call({"selection", "range", 0, "end"});

  // Ends the edit: the entry goes, and with it the commands of its bindings.
  auto close = [this](QtyEditor& editor) {
    editor.closed = true;
    if (editor.entry.exists()) root.call({"destroy", editor.entry});
    for (const tk::Command& c : editor.commands)
      ui.forget(c);
  };
  auto done = [this, ed, close](const tk::Event&) {
    if (ed->closed || !ed->entry.exists()) return;
    std::optional<std::size_t> i = row_index(ed->row);
    bool known = i && *i < parts.size();
    std::string typed = ed->text.get();
    std::optional<int> q = read_qty(typed);
    close(*ed);
    if (!known) return;
    if (!q) {
      _refuse_qty(common::strprintf("Qty of %s", parts[*i].name.c_str()), typed,
                  common::strprintf("the quantity stays %d", parts[*i].qty));
      return;
    }
    parts.set_qty({*i}, *q);
  };
  auto cancel = [ed, close](const tk::Event&) {
    if (!ed->closed) close(*ed);
  };
  ed->commands.push_back(ui.bind(ed->entry, "<Return>", done));
  ed->commands.push_back(ui.bind(ed->entry, "<FocusOut>", done));
  ed->commands.push_back(ui.bind(ed->entry, "<Escape>", cancel));
}

void PartsPane::_refuse_qty(const std::string& field, const std::string& typed,
                            const std::string& outcome) {
  std::string text = common::strprintf("%s: \u201c%s\u201d %s; %s.", field.c_str(), typed.c_str(),
                                       qty_refusal(typed).c_str(), outcome.c_str());
  twk_service::LOG.warning("%s", text.c_str());
  v_status.set(text);
}

void PartsPane::_set_qty_sel() {
  std::optional<int> n = read_qty(v_qty.get());
  if (!n) {
    _refuse_qty("Quantity for selected", v_qty.get(), "no quantity was changed");
    return;
  }
  std::set<std::size_t> rows = selected();
  parts.set_qty({rows.begin(), rows.end()}, *n);
}

void PartsPane::remove_sel() {
  parts.remove(selected());
}

void PartsPane::clear() {
  parts.clear();
  _notes({});
}

}  // namespace twk_app
