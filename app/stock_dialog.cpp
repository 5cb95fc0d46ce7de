// The stock editor: the materials with their density and price, and the sheets and offcuts on
// hand. Every edit is made on the stock file as it is at that moment and written at once, so the
// window has no Save button, closing it loses nothing, and edits made meanwhile in other windows
// stay; the tables then show the file's stock.
#include <charconv>
#include <functional>
#include <map>
#include <set>

#include "app/constants.hpp"
#include "app/job_actions.hpp"
#include "app/job_dialog.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "service/log.hpp"

namespace twk_app {

namespace {

// A material as a row of the table knows it: by its name, on which the editor's own
// "Add / update" keys, and which of several materials of that name it was. A position in the
// list would do as well only until another editor window or a booking shifts the list.
struct MaterialKey {
  std::string name;
  int occurrence = 0;
};

// Rows of the sheets table are named by the decimal id of their entry.
std::optional<long long> row_id(const std::string& row) {
  long long id = 0;
  auto [end, ec] = std::from_chars(row.data(), row.data() + row.size(), id);
  if (ec != std::errc() || end != row.data() + row.size()) return std::nullopt;
  return id;
}

class StockEditor : public DialogWindow {
 public:
  // `changed` follows every change of the stock; `closed` the window's close.
  StockEditor(tk::Interpreter& root, tk::Dialogs& dialogs, const std::string& path,
              twk_stock::Stock& stock, std::function<void()> changed, std::function<void()> closed)
      : DialogWindow(root, dialogs, path, "Stock \u2014 materials and sheets", "780x540"),
        stock(stock),
        changed(std::move(changed)),
        closed(std::move(closed)) {}

  void build();

 private:
  void materials_frame();
  void sheets_frame();
  // A label and, after it, an entry bound to `var` in the entry row `row`.
  void field(const tk::Widget& row, const std::string& name, const std::string& label,
             const tk::StringVar& var, int width);
  std::vector<std::string> selection(const tk::Widget& tree) const {
    return tk::split_list(tk::Word(tree.call({"selection"})));
  }
  // The material a row of the materials table stands for, if it is still in the stock.
  std::optional<std::size_t> material_at(const std::string& row) const;

  void fill_m();
  void pick_m();
  void save_m();
  void del_m();
  void fill_s();
  void pick_s();
  void add_s();
  void set_qty();
  void del_s();
  std::vector<long long> selected_ids() const;
  // Makes one change of the stock; a stock file that cannot be read refuses it, and the error
  // box says why. Returns whether the change was made.
  bool change(const std::function<void()>& edit);
  void close();

  twk_stock::Stock& stock;
  std::function<void()> changed, closed;
  tk::Widget tm, ts, cb;
  tk::StringVar m_name, m_density, m_price;
  tk::StringVar s_mat, s_thk, s_len, s_wid, s_qty;
  std::map<std::string, MaterialKey> m_rows;
};

void StockEditor::build() {
  m_name = tk::StringVar(root, "stock_name");
  m_density = tk::StringVar(root, "stock_density");
  m_price = tk::StringVar(root, "stock_price");
  s_mat = tk::StringVar(root, "stock_material");
  s_thk = tk::StringVar(root, "stock_thickness");
  s_len = tk::StringVar(root, "stock_length");
  s_wid = tk::StringVar(root, "stock_width");
  s_qty = tk::StringVar(root, "stock_qty");
  materials_frame();
  sheets_frame();
  scope.bind(tm, "<<TreeviewSelect>>", [this](const tk::Event&) { pick_m(); });
  scope.bind(ts, "<<TreeviewSelect>>", [this](const tk::Event&) { pick_s(); });
  fill_m();
  fill_s();
  root.call({"wm", "protocol", top, "WM_DELETE_WINDOW", scope.command([this] { close(); })});
  fit_contents();
  centre_over_main();
}

void StockEditor::field(const tk::Widget& row, const std::string& name, const std::string& label,
                        const tk::StringVar& var, int width) {
  make("ttk::label", row.child("l_" + name), {"-text", label}).pack({"-side", "left"});
  make("ttk::entry", row.child(name), {"-textvariable", var, "-width", width})
      .pack({"-side", "left", "-padx", tk::list({2, 8})});
}

void StockEditor::materials_frame() {
  tk::Widget frame = make("ttk::labelframe", top.child("m"), {"-text", "Materials", "-padding", 6});
  frame.pack({"-fill", "x", "-padx", 8, "-pady", 6});
  tm = table(frame.child("tree"),
             {{"n", "Material", 220, "w"},
              {"d", "Density, g/cm\u00b3", 110, "e"},
              {"p", "Price per kg", 110, "e"}},
             5);
  // The entry row first at the bottom, then the scrollbar at the right, so that the table takes
  // what is left.
  tk::Widget row = make("ttk::frame", frame.child("row"));
  row.pack({"-side", "bottom", "-fill", "x", "-pady", 4});
  scroll_bar(tm);
  tm.pack({"-side", "left", "-fill", "x", "-expand", 1});
  field(row, "name", "Name", m_name, 18);
  field(row, "density", "Density", m_density, 7);
  field(row, "price", "Price/kg", m_price, 7);
  button(row.child("save"), "Add / update", [this] { save_m(); }).pack({"-side", "left"});
  button(row.child("delete"), "Delete", [this] { del_m(); }).pack({"-side", "left", "-padx", 4});
}

void StockEditor::sheets_frame() {
  tk::Widget frame =
      make("ttk::labelframe", top.child("s"), {"-text", "Sheets and offcuts", "-padding", 6});
  frame.pack({"-fill", "both", "-expand", 1, "-padx", 8, "-pady", 6});
  ts = table(frame.child("tree"),
             {{"m", "Material", 160, "w"},
              {"t", "Thickness", 80, "e"},
              {"l", "Length", 80, "e"},
              {"w", "Width", 80, "e"},
              {"q", "Qty", 60, "e"},
              {"k", "Kind", 80, "w"}},
             8);
  tk::Widget row = make("ttk::frame", frame.child("row"));
  row.pack({"-side", "bottom", "-fill", "x", "-pady", 4});
  scroll_bar(ts);
  ts.pack({"-side", "left", "-fill", "both", "-expand", 1});
  make("ttk::label", row.child("l_mat"), {"-text", "Material"}).pack({"-side", "left"});
  cb = make("ttk::combobox", row.child("mat"),
            {"-textvariable", s_mat, "-state", "readonly", "-width", 14});
  // The list is made each time it opens, so it offers the materials as they are now.
  cb.configure({"-postcommand", scope.command([this] {
                  cb.configure({"-values", stock.material_names()});
                })});
  cb.pack({"-side", "left", "-padx", tk::list({2, 8})});
  field(row, "thk", "Thick.", s_thk, 6);
  field(row, "len", "Length", s_len, 6);
  field(row, "wid", "Width", s_wid, 6);
  field(row, "qty", "Qty", s_qty, 6);
  button(row.child("add"), "Add", [this] { add_s(); }).pack({"-side", "left"});
  button(row.child("setqty"), "Set qty", [this] { set_qty(); }).pack({"-side", "left", "-padx", 4});
  button(row.child("delete"), "Delete", [this] { del_s(); }).pack({"-side", "left"});
}

std::optional<std::size_t> StockEditor::material_at(const std::string& row) const {
  auto it = m_rows.find(row);
  if (it == m_rows.end()) return std::nullopt;
  int seen = 0;
  for (std::size_t i = 0; i < stock.materials.size(); ++i)
    if (stock.materials[i].name == it->second.name && seen++ == it->second.occurrence) return i;
  return std::nullopt;
}

void StockEditor::fill_m() {
  clear_rows(tm);
  m_rows.clear();
  std::map<std::string, int> occurrences;
  for (std::size_t i = 0; i < stock.materials.size(); ++i) {
    const twk_stock::Material& m = stock.materials[i];
    std::string row = std::to_string(i);
    m_rows[row] = {m.name, occurrences[m.name]++};
    tm.call({"insert", "", "end", "-id", row, "-values",
             tk::list({m.name, fmt_g(m.density), fmt_g(m.price_kg)})});
  }
}

void StockEditor::pick_m() {
  std::vector<std::string> rows = selection(tm);
  if (rows.empty()) return;
  std::optional<std::size_t> i = material_at(rows.front());
  if (!i) return;
  const twk_stock::Material& m = stock.materials[*i];
  m_name.set(m.name);
  m_density.set(fmt_g(m.density));
  m_price.set(fmt_g(m.price_kg));
}

void StockEditor::save_m() {
  std::optional<double> density = read_number(m_density.get());
  std::optional<double> price = read_number(m_price.get());
  if (!density || !price) {
    error("Check the numbers.");
    return;
  }
  std::string name(common::strip_unicode(m_name.get()));
  if (name.empty()) return;
  if (!change([&] { stock.put_material({name, *density, *price}); })) return;
  fill_m();
  // The material added or updated is scrolled into sight; it is the first of its name.
  for (const auto& [row, key] : m_rows)
    if (key.name == name && key.occurrence == 0) tm.call({"see", row});
}

void StockEditor::del_m() {
  std::vector<twk_stock::Material> doomed;
  for (const std::string& row : selection(tm))
    if (std::optional<std::size_t> i = material_at(row)) doomed.push_back(stock.materials[*i]);
  if (change([&] { stock.remove_materials(doomed); })) fill_m();
}

void StockEditor::fill_s() {
  clear_rows(ts);
  std::set<long long> shown;
  for (const twk_stock::StockSheet& s : stock.sheets) {
    // An id met twice (a hand-edited file) names the first entry only, as the stock's own
    // look-up does; a table row cannot stand for two entries.
    if (!shown.insert(s.id).second) continue;
    ts.call({"insert", "", "end", "-id", std::to_string(s.id), "-values",
             tk::list({s.material, fmt_g(s.thickness), fmt_g(s.length), fmt_g(s.width), s.qty,
                       s.offcut ? "offcut" : "sheet"})});
  }
}

void StockEditor::pick_s() {
  std::vector<std::string> rows = selection(ts);
  if (rows.empty()) return;
  std::optional<long long> id = row_id(rows.front());
  const twk_stock::StockSheet* s = id ? stock.sheet(*id) : nullptr;
  if (!s) return;  // the entry left the stock after the table was filled
  s_mat.set(s->material);
  s_thk.set(fmt_g(s->thickness));
  s_len.set(fmt_g(s->length));
  s_wid.set(fmt_g(s->width));
  s_qty.set(fmt_g(static_cast<double>(s->qty)));
}

void StockEditor::add_s() {
  std::optional<double> thickness = read_number(s_thk.get());
  std::optional<double> length = read_number(s_len.get());
  std::optional<double> width = read_number(s_wid.get());
  std::optional<double> count = read_number(s_qty.get());
  std::optional<long long> qty = count ? whole_number(*count) : std::nullopt;
  if (!thickness || !length || !width || !qty) {
    error("Check the numbers.");
    return;
  }
  std::string material = s_mat.get();
  if (material.empty()) {
    error("Pick a material.");
    return;
  }
  long long id = 0;
  if (!change([&] { id = stock.add_entry(material, *thickness, *length, *width, *qty); })) return;
  fill_s();
  ts.call({"see", std::to_string(id)});
}

// The ids of the selected rows of the sheets table.
std::vector<long long> StockEditor::selected_ids() const {
  std::vector<long long> ids;
  for (const std::string& row : selection(ts))
    if (std::optional<long long> id = row_id(row)) ids.push_back(*id);
  return ids;
}

void StockEditor::set_qty() {
  // Read as typed: a decimal comma makes the quantity unreadable here.
  std::optional<double> count = common::try_parse_float(s_qty.get());
  std::optional<long long> qty = count ? whole_number(*count) : std::nullopt;
  if (!qty) return;
  if (change([&] { stock.set_qty(selected_ids(), *qty); })) fill_s();
}

void StockEditor::del_s() {
  if (change([&] { stock.remove_entries(selected_ids()); })) fill_s();
}

bool StockEditor::change(const std::function<void()>& edit) {
  try {
    edit();
  } catch (const twk_stock::StockUnavailable& e) {
    changed();
    error(e.what());
    return false;
  }
  changed();
  return true;
}

void StockEditor::close() {
  closed();
  root.call({"destroy", top});
}

}  // namespace

void JobActions::stock_dialog() {
  if (!stock.usable()) return;
  auto editor = std::make_shared<StockEditor>(
      root, dialogs, _dialog_path("stock"), stock, [this] { _stock_note(); },
      [this] { settings._preset_values(); });
  _keep_dialog(editor->top, editor);
  editor->build();
}

}  // namespace twk_app
