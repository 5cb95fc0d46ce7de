// The parts list in the left pane: its rows, the notes box under it, quantities and removal.
// Every change of the list ends in _refresh, which drops the layout computed from the old list.
#include <charconv>
#include <set>

#include "app/app.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"

namespace twk_app {

namespace {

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

long long App::_pcs() const {
  long long total = 0;
  for (const twk_core::Part& p : parts)
    total += p.qty;
  return total;
}

void App::_refresh() {
  result.reset();
  sel.reset();
  undo.clear();
  edited = false;
  run_.invalidate();
  _output_buttons();
  std::vector<std::string> selected = selected_rows(tree);
  tree.call({"delete", tk::Word(tk::split_list(tk::Word(tree.call({"children", ""}))))});
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const twk_core::Part& p = parts[i];
    twk_core::Size size = p.size();
    tree.call({"insert", "", "end", "-id", i, "-values",
               tk::list({i + 1, p.name,
                         common::strprintf("%.0f \u00d7 %.0f", size.width, size.height), p.qty})});
  }
  std::vector<std::string> keep;
  for (const std::string& id : selected) {
    std::optional<std::size_t> i = row_index(id);
    if (i && *i < parts.size()) keep.push_back(id);
  }
  if (!keep.empty()) tree.call({"selection", "set", keep});
  draw();
}

void App::_notes(const std::vector<std::string>& msgs) {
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

void App::_edit_qty(const tk::Event& e) {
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
    twk_core::Part* part = i && *i < parts.size() ? &parts[*i] : nullptr;
    std::optional<int> q = read_qty(ed->text.get());
    if (!q) q = part ? part->qty : 0;
    close(*ed);
    if (part && *q != part->qty) {
      part->qty = *q;
      _refresh();
    }
  };
  auto cancel = [ed, close](const tk::Event&) {
    if (!ed->closed) close(*ed);
  };
  ed->commands.push_back(ui.bind(ed->entry, "<Return>", done));
  ed->commands.push_back(ui.bind(ed->entry, "<FocusOut>", done));
  ed->commands.push_back(ui.bind(ed->entry, "<Escape>", cancel));
}

void App::_set_qty_sel() {
  std::optional<int> n = read_qty(v_qty.get());
  if (!n) return;
  std::vector<std::size_t> changed;
  for (const std::string& id : selected_rows(tree)) {
    std::optional<std::size_t> i = row_index(id);
    if (i && *i < parts.size() && parts[*i].qty != *n) changed.push_back(*i);
  }
  for (std::size_t i : changed)
    parts[i].qty = *n;
  if (!changed.empty()) _refresh();
}

void App::remove_sel() {
  std::set<std::size_t> gone;
  for (const std::string& id : selected_rows(tree))
    if (std::optional<std::size_t> i = row_index(id)) gone.insert(*i);
  if (gone.empty()) return;
  std::vector<twk_core::Part> kept;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!gone.count(i)) kept.push_back(parts[i]);
  parts = std::move(kept);
  _refresh();
}

void App::clear() {
  parts = {};
  files = {};
  _refresh();
  _notes({});
}

}  // namespace twk_app
