#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "engine/records.hpp"
#include "stock/stock.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/vars.hpp"
#include "tk/widget.hpp"

namespace twk_app {

// A sheet or nesting field whose text is no number; NEST answers it with "Check the sheet
// numbers.".
class FieldError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number typed into a sheet or nesting field: blanks around it are ignored, a decimal comma
// counts as a point, "nan" (any case) is not-a-number, and an empty text gives `fallback`.
// Throws FieldError for any other text that is no finite number.
double read_field(const std::string& text, double fallback);

// What the DXF output group holds, as typed: holding tabs on or off with their length and
// spacing, the cut order and the arcs.
struct CutOptions {
  bool tabs = false;
  std::string tab_len, tab_every;
  bool order = true;
  bool arcs = true;
};

// The settings panel on the right of the window: the sheet with its presets and the stock
// sheets, the material, the nesting fields and the DXF output. Its values are kept between
// runs of the program in the settings file; the variables are the fields, as the user types.
class SettingsPanel {
 public:
  // The variables with their first values; `stock` offers its sheets in the preset box.
  SettingsPanel(tk::Interpreter& root, twk_stock::Stock& stock);
  SettingsPanel(const SettingsPanel&) = delete;
  SettingsPanel& operator=(const SettingsPanel&) = delete;

  // Builds the "Sheet", "Nesting" and "DXF output" groups and the note under them in `right`.
  void build(const tk::Widget& right);

  // The fields as the engine's settings record. Throws FieldError for a field that is no number.
  twk_core::Settings _settings() const;
  // Why NEST refuses sheet numbers that read as numbers, or none.
  static std::optional<std::string> refusal(const twk_core::Settings& S);

  // The settings file: read at start, written on close.
  void _load_cfg();
  void _save_cfg();

  // Sheet presets: the list of the preset box, and the effect of a choice.
  void _preset_values();
  void _preset();
  // The stock sheet a run with `S` is nested for: the one chosen in the preset box, as long as
  // the run's length and width are still that sheet's.
  std::optional<long long> _stock_for(const twk_core::Settings& S) const;
  // The stock sheet chosen in the preset box, if any.
  std::optional<long long> stock_sid() const { return stock_sid_; }
  // After a booking from the stock sheet `sid`: the box shows the entry while pieces of it are
  // left, else "Custom" and no stock sheet.
  void booked_from(long long sid);

  CutOptions cut_options() const;
  std::string material() const { return v_mat.get(); }
  std::string thickness() const { return v_thk.get(); }

  // The preset and material lists have read the stock file again as they opened, since other
  // windows may have changed it.
  std::function<void()> stock_read;

  tk::StringVar v_preset, v_len, v_wid, v_margin, v_gap, v_rot, v_sec;
  tk::BoolVar v_tabs;
  tk::StringVar v_tab_len, v_tab_every;
  tk::BoolVar v_order, v_arcs;
  tk::StringVar v_mat, v_thk;
  tk::Widget cb_preset, cb_mat;

 private:
  // One labelled input line: label, entry bound to `var`, unit.
  void _row(const tk::Widget& parent, const std::string& name, const std::string& label,
            const tk::StringVar& var, const std::string& unit = "mm", int width = 8);
  // Reads the stock file again and says so.
  void _reread_stock();
  // Whether sheet fields of `length` × `width` are the stock sheet `s`, as the fields show it.
  static bool _fields_hold(const twk_stock::StockSheet& s, double length, double width);
  // The box shows the chosen stock sheet while the fields hold its size (a run is then nested
  // for it), and "Custom" while they do not.
  void _show_binding();
  bool filling_ = false;  // a preset is filling the fields

  tk::Interpreter& root;
  twk_stock::Stock& stock;
  std::optional<long long> stock_sid_;
  tk::Scope ui;  // last, so its commands go first
};

}  // namespace twk_app
