// Drawings become part types: each path is read through the import, in the units chosen, with
// the drawing's skipped layers.
#include "app/app.hpp"
#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "service/log.hpp"

namespace twk_app {

void App::ask_files() {
  std::vector<std::string> chosen =
      dialogs.open_files({.title = "Add parts",
                          .filetypes = {{"Drawings", {"*.dxf", "*.svg"}},
                                        {"DXF", {"*.dxf"}},
                                        {"SVG", {"*.svg"}},
                                        {"All files", {"*.*"}}}});
  if (!chosen.empty()) add_files(chosen);
}

std::string App::_units() {
  return UNITS.get(v_units.get(), "auto");
}

twk_dxf::Loaded App::_load_file(const std::string& f, const std::map<std::string, int>& qty) {
  std::vector<std::string> skip;
  if (auto it = files.find(f); it != files.end())
    skip.assign(it->second.skip.begin(), it->second.skip.end());
  twk_dxf::Loaded loaded = twk_dxf::load(f, _units(), skip);
  for (twk_core::Part& p : loaded.parts)
    if (auto q = qty.find(p.name); q != qty.end()) p.qty = q->second;
  // Names from the drawing reach the notes box and the log through its notes; a control byte
  // among them is shown escaped, and a NUL no longer cuts the log line short.
  std::string name = common::basename(f);
  for (std::string& note : loaded.notes)
    note = common::escape_controls(name + ": " + note, "\t");
  return loaded;
}

void App::add_files(const std::vector<std::string>& paths) {
  std::vector<std::string> msgs;
  for (const std::string& f : paths) {
    files[f] = FileRecord{};
    twk_dxf::Loaded loaded;
    try {
      loaded = _load_file(f);
    } catch (const std::exception& e) {
      twk_service::log_error("cannot read " + f);
      msgs.push_back(common::basename(f) + ": " + e.what());
      continue;
    }
    int holed = 0;
    for (const twk_core::Part& p : loaded.parts)
      holed += p.geom.num_interior_rings() > 0 ? 1 : 0;
    std::string joined;
    for (const std::string& n : loaded.notes)
      joined += (joined.empty() ? "" : "; ") + n;
    twk_service::LOG.info("file %s: %zu part(s), %d with holes; %s", f.c_str(), loaded.parts.size(),
                          holed, joined.empty() ? "no notes" : joined.c_str());
    parts.insert(parts.end(), loaded.parts.begin(), loaded.parts.end());
    msgs.insert(msgs.end(), loaded.notes.begin(), loaded.notes.end());
  }
  _refresh();
  _notes(msgs);
  v_status.set(common::strprintf("%zu part types, %lld pieces. Set quantities and press NEST.",
                                 parts.size(), _pcs()));
}

void App::reload_all(std::optional<std::string> only) {
  std::vector<std::string> msgs;
  std::vector<twk_core::Part> fresh;
  for (const auto& [f, record] : files) {
    std::vector<twk_core::Part> old;
    for (const twk_core::Part& p : parts)
      if (p.source == f) old.push_back(p);
    if (only && f != *only) {
      fresh.insert(fresh.end(), old.begin(), old.end());
      continue;
    }
    // Quantities follow the part names; of two parts of one name the later one counts.
    std::map<std::string, int> qty;
    for (const twk_core::Part& p : old)
      qty[p.name] = p.qty;
    twk_dxf::Loaded loaded;
    try {
      loaded = _load_file(f, qty);
    } catch (const std::exception& e) {
      // The drawing was read once already; its parts stay as they were.
      msgs.push_back(common::basename(f) + ": " + e.what());
      fresh.insert(fresh.end(), old.begin(), old.end());
      continue;
    }
    fresh.insert(fresh.end(), loaded.parts.begin(), loaded.parts.end());
    msgs.insert(msgs.end(), loaded.notes.begin(), loaded.notes.end());
  }
  parts = std::move(fresh);
  _refresh();
  _notes(msgs);
  v_status.set(common::strprintf("%zu part types, %lld pieces.", parts.size(), _pcs()));
}

}  // namespace twk_app
