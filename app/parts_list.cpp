// The job's part types: drawings read through the import, in the units chosen, with each
// drawing's skipped layers, and the quantities, removal and clearing of the list.
#include "app/parts_list.hpp"

#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "service/log.hpp"

namespace twk_app {

long long PartsList::_pcs() const {
  long long total = 0;
  for (const twk_core::Part& p : parts_)
    total += p.qty;
  return total;
}

void PartsList::_changed() const {
  if (changed) changed();
}

twk_dxf::Loaded PartsList::_load_file(const std::string& f, const std::string& units,
                                      const std::map<std::string, int>& qty) const {
  std::vector<std::string> skip;
  if (auto it = files_.find(f); it != files_.end())
    skip.assign(it->second.skip.begin(), it->second.skip.end());
  twk_dxf::Loaded loaded = twk_dxf::load(f, units, skip);
  for (twk_core::Part& p : loaded.parts)
    if (auto q = qty.find(p.name); q != qty.end()) p.qty = q->second;
  // Names from the drawing reach the notes box and the log through its notes; a control byte
  // among them is shown escaped, and a NUL no longer cuts the log line short.
  // Some notes of the import name the drawing themselves; those are not named twice.
  std::string name = common::basename(f);
  for (std::string& note : loaded.notes)
    note = common::escape_controls(note.starts_with(name + ": ") ? note : name + ": " + note, "\t");
  return loaded;
}

std::vector<std::string> PartsList::add(const std::vector<std::string>& paths,
                                        const std::string& units) {
  std::vector<std::string> msgs;
  for (const std::string& f : paths) {
    // Adding a drawing again adds its parts again, as a second batch; the notes say so, since
    // it is more often a slip than meant.
    if (files_.find(f) != files_.end()) {
      msgs.push_back(common::basename(f) + " was already loaded; its parts were added again");
      twk_service::LOG.info("file %s added again", f.c_str());
    }
    files_[f] = FileRecord{};
    twk_dxf::Loaded loaded;
    try {
      loaded = _load_file(f, units);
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
    parts_.insert(parts_.end(), loaded.parts.begin(), loaded.parts.end());
    msgs.insert(msgs.end(), loaded.notes.begin(), loaded.notes.end());
  }
  _changed();
  return msgs;
}

std::vector<std::string> PartsList::reload(const std::string& units,
                                           const std::optional<std::string>& only) {
  std::vector<std::string> msgs;
  std::vector<twk_core::Part> fresh;
  for (const auto& [f, record] : files_) {
    std::vector<twk_core::Part> old;
    for (const twk_core::Part& p : parts_)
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
      loaded = _load_file(f, units, qty);
    } catch (const std::exception& e) {
      // The drawing was read once already; its parts stay as they were.
      msgs.push_back(common::basename(f) + ": " + e.what());
      fresh.insert(fresh.end(), old.begin(), old.end());
      continue;
    }
    fresh.insert(fresh.end(), loaded.parts.begin(), loaded.parts.end());
    msgs.insert(msgs.end(), loaded.notes.begin(), loaded.notes.end());
  }
  parts_ = std::move(fresh);
  _changed();
  return msgs;
}

bool PartsList::set_qty(const std::vector<std::size_t>& rows, int qty) {
  bool any = false;
  for (std::size_t i : rows)
    if (i < parts_.size() && parts_[i].qty != qty) {
      parts_[i].qty = qty;
      any = true;
    }
  if (any) _changed();
  return any;
}

void PartsList::remove(const std::set<std::size_t>& rows) {
  if (rows.empty()) return;
  std::vector<twk_core::Part> kept;
  for (std::size_t i = 0; i < parts_.size(); ++i)
    if (!rows.count(i)) kept.push_back(parts_[i]);
  parts_ = std::move(kept);
  _changed();
}

void PartsList::clear() {
  parts_ = {};
  files_ = {};
  _changed();
}

void PartsList::assign(std::vector<twk_core::Part> parts) {
  parts_ = std::move(parts);
  _changed();
}

void PartsList::skip_layers(const std::string& drawing, std::set<std::string> layers) {
  if (auto it = files_.find(drawing); it != files_.end()) it->second.skip = std::move(layers);
}

}  // namespace twk_app
