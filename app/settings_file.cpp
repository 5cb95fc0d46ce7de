// The settings panel's values kept between runs in the settings file.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/constants.hpp"
#include "app/settings_panel.hpp"
#include "common/files.hpp"
#include "common/json.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"

namespace twk_app {

namespace {

using common::Json;

// Twelve short values; anything much larger or deeper is no settings file of ours.
constexpr std::uintmax_t MAX_CFG_BYTES = 1 << 20;
constexpr int MAX_CFG_DEPTH = 32;

enum class CfgState { absent, unreadable, malformed, parsed };

struct CfgRead {
  CfgState state = CfgState::absent;
  Json doc;  // the file's object when parsed
};

// The settings file as it stands: missing; there but not readable (no permission, a folder or a
// pipe in its place, which is never opened for a read that could wait); read but no JSON object;
// or its object. A byte-order mark in front is skipped, as editors on Windows write one.
CfgRead read_cfg() {
  std::string text;
  try {
    text = common::read_file(CFG(), MAX_CFG_BYTES);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::no_such_file_or_directory) return {};
    if (e.code() == std::errc::file_too_large) return {CfgState::malformed};
    return {CfgState::unreadable};
  }
  Json parsed;
  try {
    parsed = common::parse_json(text, {.max_depth = MAX_CFG_DEPTH});
  } catch (const common::JsonError&) {
    return {CfgState::malformed};
  }
  if (!parsed.is_object()) return {CfgState::malformed};
  return {CfgState::parsed, std::move(parsed)};
}

// The text a field shows for a stored value: strings as they are, numbers in their shortest
// form (a real keeps its point: 3000.0), truth values as True and False; nothing for the rest.
std::optional<std::string> field_text(const Json& v) {
  if (v.is_string()) return v.as_string();
  if (v.is_bool()) return common::repr_bool(v.as_bool());
  if (v.is_integer()) return std::to_string(v.as_integer());
  if (v.is_real()) return common::repr_float(v.as_number());
  return std::nullopt;
}

// The file's keys in their written order with the panel's variables: the nine texts, then the
// three switches.
std::vector<std::pair<const char*, const tk::StringVar*>> text_fields(const SettingsPanel& a) {
  return {{"preset", &a.v_preset}, {"len", &a.v_len},         {"wid", &a.v_wid},
          {"margin", &a.v_margin}, {"gap", &a.v_gap},         {"rot", &a.v_rot},
          {"sec", &a.v_sec},       {"tab_len", &a.v_tab_len}, {"tab_every", &a.v_tab_every}};
}

std::vector<std::pair<const char*, const tk::BoolVar*>> switches(const SettingsPanel& a) {
  return {{"tabs", &a.v_tabs}, {"order", &a.v_order}, {"arcs", &a.v_arcs}};
}

}  // namespace

void SettingsPanel::_load_cfg() {
  CfgRead file = read_cfg();
  if (file.state != CfgState::parsed) return;
  const Json& cfg = file.doc;
  for (const auto& [key, var] : text_fields(*this))
    if (const Json* value = cfg.find(key))
      if (std::optional<std::string> text = field_text(*value)) var->set(*text);
  // A check box is on for any value but false, null, zero and the empty text, list and object.
  for (const auto& [key, var] : switches(*this))
    if (const Json* value = cfg.find(key)) var->set(common::truth(*value));
  // A stock entry is booked from only when chosen in this run of the program; until it is
  // chosen again the box shows that no entry is in use.
  std::string preset = v_preset.get();
  if (std::none_of(PRESETS.begin(), PRESETS.end(),
                   [&](const Preset& p) { return p.label == preset; }))
    v_preset.set(PRESETS.back().label);
}

void SettingsPanel::_save_cfg() {
  common::Json cfg = common::Json::object();
  for (const auto& [key, var] : text_fields(*this))
    cfg.set(key, var->get());
  for (const auto& [key, var] : switches(*this))
    cfg.set(key, var->get());
  try {
    std::filesystem::path path = CFG();
    // What stands there now decides: a file that cannot be read is left as it is, since what it
    // holds cannot be kept; one that is no settings file of ours is kept aside first
    // ("nest.json.bad", never over an earlier copy).
    switch (read_cfg().state) {
      case CfgState::unreadable:
        return;
      case CfgState::malformed:
        common::keep_copy(path);
        break;
      default:
        break;
    }
    std::filesystem::create_directories(path.parent_path());
    // Replaced whole, so a failure half-way leaves the old settings.
    common::atomic_write(path, cfg.dump(1));
  } catch (const std::exception&) {
    // Settings that cannot be written are not worth a message while the program closes.
  }
}

}  // namespace twk_app
