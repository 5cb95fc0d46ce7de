#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/ordered_map.hpp"
#include "engine/part.hpp"
#include "import/load.hpp"

namespace twk_app {

// A loaded drawing: the DXF layers to leave out of it, as the drawing spells them.
struct FileRecord {
  std::set<std::string> skip;
};

// The job's part types and the drawings they were read from, in load order. A part's position in
// the list is its part index, which placed parts and a result's unplaced pieces refer to. Every
// change of the list ends in the `changed` signal: whatever was computed from the old list (a
// layout, a running run) no longer holds.
class PartsList {
 public:
  const std::vector<twk_core::Part>& items() const { return parts_; }
  std::size_t size() const { return parts_.size(); }
  bool empty() const { return parts_.empty(); }
  const twk_core::Part& operator[](std::size_t i) const { return parts_[i]; }
  std::vector<twk_core::Part>::const_iterator begin() const { return parts_.begin(); }
  std::vector<twk_core::Part>::const_iterator end() const { return parts_.end(); }
  const common::OrderedMap<std::string, FileRecord>& files() const { return files_; }

  // The pieces of every part type together.
  long long _pcs() const;

  // Reads the drawings at `paths` in `units` (the import's unit code) and adds their parts at
  // the end, in order; a drawing added again forgets its layer choice. A drawing that cannot be
  // read adds nothing. Returns the notes for the user, each beginning with its drawing's file
  // name; what was read is logged.
  std::vector<std::string> add(const std::vector<std::string>& paths, const std::string& units);
  // Reads every drawing again (only the drawing `only`, when given) in `units`, its skipped
  // layers left out; quantities follow the part names. A drawing that cannot be read any more
  // keeps its parts. The parts come out grouped by drawing, in load order. Returns the notes.
  std::vector<std::string> reload(const std::string& units,
                                  const std::optional<std::string>& only = std::nullopt);
  // One quantity for the parts at `rows` (indices beyond the list are passed over). The list
  // changes only where a quantity does; returns whether it did.
  bool set_qty(const std::vector<std::size_t>& rows, int qty);
  // Removes the parts at `rows`, the others keeping their order; nothing changes without rows.
  void remove(const std::set<std::size_t>& rows);
  // No parts and no drawings.
  void clear();
  // The list becomes `parts`, the drawings stay as they are.
  void assign(std::vector<twk_core::Part> parts);
  // The layers to leave out of `drawing` from now on; a drawing cleared from the list meanwhile
  // has no record left to take them, and nothing happens.
  void skip_layers(const std::string& drawing, std::set<std::string> layers);

  // One drawing read through the import, with the drawing's skipped layers and the quantities
  // of `qty` by part name; its notes begin with the drawing's file name.
  twk_dxf::Loaded _load_file(const std::string& f, const std::string& units,
                             const std::map<std::string, int>& qty = {}) const;

  std::function<void()> changed;

 private:
  void _changed() const;

  std::vector<twk_core::Part> parts_;
  common::OrderedMap<std::string, FileRecord> files_;
};

}  // namespace twk_app
