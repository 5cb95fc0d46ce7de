// A result that has just arrived and is shown: its log line, the job summary in the status line,
// its notes and unplaced pieces in the notes box, and the output buttons.
#include "app/app.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "export/summary.hpp"
#include "service/log.hpp"

namespace twk_app {

void App::_after_nest() {
  const twk_core::Result& result = *view_->result();
  const twk_export::Summary summary = twk_export::summary(result, parts_.items());
  std::vector<std::string> pairs;
  for (const twk_export::InfoLine& l : summary.info)
    pairs.push_back(l.label + " " + l.text);
  std::vector<std::string> counts;
  for (const auto& [i, n] : result.unplaced)
    counts.push_back(common::strprintf("%d: %d", i, n));
  std::string unplaced = counts.empty() ? "none" : "{" + common::join(counts, ", ") + "}";
  std::string notes_text = result.notes.empty() ? "none" : common::join(result.notes, "; ");
  twk_service::LOG.info("result: %s; unplaced %s; notes: %s", common::join(pairs, ", ").c_str(),
                        unplaced.c_str(), notes_text.c_str());
  view_->_summary();

  std::vector<std::string> msgs = result.notes;
  for (const auto& [i, n] : result.unplaced) {
    bool known = i >= 0 && static_cast<std::size_t>(i) < parts_.size();
    std::string name =
        known ? parts_[static_cast<std::size_t>(i)].name : "#" + std::to_string(i + 1);
    msgs.push_back(common::strprintf("%s: %d not placed", name.c_str(), n));
  }
  pane_->_notes(msgs);

  jobs_->_output_buttons();
}

}  // namespace twk_app
