#pragma once

#include <string>
#include <vector>

#include "engine/part.hpp"
#include "engine/records.hpp"

namespace twk_export {

// One labelled figure of a job, e.g. {"Sheet", "3000 × 1500 mm"}.
struct InfoLine {
  std::string label;
  std::string text;
  friend bool operator==(const InfoLine&, const InfoLine&) = default;
};

// One part type of a job: its number from 1, name, size text, pieces wanted and pieces placed.
struct PartRow {
  int number = 0;
  std::string name;
  std::string size;
  int qty = 0;
  int placed = 0;
  friend bool operator==(const PartRow&, const PartRow&) = default;
};

struct Summary {
  std::vector<InfoLine> info;  // seven lines, eight when the last sheet leaves an offcut
  std::vector<PartRow> rows;   // one per part, in the order of the parts list
};

// The figures of a job for the status line and the report, computed afresh from the result so
// that they follow manual edits. `parts` is the list the result was nested from.
Summary summary(const twk_core::Result& result, const std::vector<twk_core::Part>& parts);

}  // namespace twk_export
