// The preset box of the "Sheet" group: the fixed sheet and roll sizes, then the stock sheets
// that still have pieces. A choice fills the sheet fields; a stock sheet also becomes the sheet
// the coming run is nested for.
#include "app/constants.hpp"
#include "app/settings_panel.hpp"
#include "common/numbers.hpp"

namespace twk_app {

namespace {

std::string g(double v) {
  return common::strprintf("%g", v);
}

}  // namespace

void SettingsPanel::_preset_values() {
  std::vector<std::string> values;
  for (const Preset& p : PRESETS)
    values.push_back(p.label);
  for (const twk_stock::StockSheet& s : stock.sheets)
    if (s.qty > 0) values.push_back(twk_stock::Stock::label(s));
  cb_preset.configure({"-values", values});
}

void SettingsPanel::_preset() {
  stock_sid_.reset();
  filling_ = true;  // the fields are the entry's once all of them are filled
  std::string chosen = v_preset.get();
  for (const Preset& p : PRESETS)
    if (p.label == chosen && p.length) {
      v_len.set(std::to_string(*p.length));
      v_wid.set(std::to_string(*p.width));
    }
  // Equal labels can only be equal entries; the last of them is taken.
  for (const twk_stock::StockSheet& s : stock.sheets)
    if (twk_stock::Stock::label(s) == chosen) {
      stock_sid_ = s.id;
      v_len.set(g(s.length));
      v_wid.set(g(s.width));
      v_mat.set(s.material);
      v_thk.set(g(s.thickness));
    }
  filling_ = false;
}

bool SettingsPanel::_fields_hold(const twk_stock::StockSheet& s, double length, double width) {
  // The fields were filled from the entry in "%g" form, which may have rounded it; compared
  // in that form, a size typed over the entry's tells them apart.
  auto shown = [](double v) { return common::try_parse_float(g(v)); };
  return shown(s.length) == length && shown(s.width) == width;
}

void SettingsPanel::_show_binding() {
  if (filling_ || !stock_sid_) return;
  const twk_stock::StockSheet* s = stock.sheet(*stock_sid_);
  if (!s) return;
  bool same = false;
  try {
    same = _fields_hold(*s, read_field(v_len.get(), 0), read_field(v_wid.get(), 0));
  } catch (const FieldError&) {
  }
  v_preset.set(same ? twk_stock::Stock::label(*s) : PRESETS.back().label);
}

std::optional<long long> SettingsPanel::_stock_for(const twk_core::Settings& S) const {
  if (!stock_sid_) return std::nullopt;
  const twk_stock::StockSheet* s = stock.sheet(*stock_sid_);
  // An entry deleted since it was chosen stays bound; booking then says it is gone.
  if (!s) return stock_sid_;
  // A size typed over the entry's unbinds the run from it, so the result can never book sheets
  // of the wrong size.
  return _fields_hold(*s, S.sheet_length, S.sheet_width) ? stock_sid_ : std::nullopt;
}

void SettingsPanel::booked_from(long long sid) {
  _preset_values();
  // The booking may have added or dropped entries, so the entry is looked up again.
  const twk_stock::StockSheet* after = stock.sheet(sid);
  if (after && after->qty > 0) {
    v_preset.set(twk_stock::Stock::label(*after));
    stock_sid_ = sid;
  } else {
    v_preset.set(PRESETS.back().label);
    stock_sid_.reset();
  }
}

}  // namespace twk_app
