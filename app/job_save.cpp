// Taking the layout out of the program: one DXF cutting file per sheet, and the PDF report.
#include <algorithm>
#include <cmath>
#include <set>

#include "app/constants.hpp"
#include "app/job_actions.hpp"
#include "app/job_dialog.hpp"
#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"
#include "export/cut_files.hpp"
#include "export/report.hpp"
#include "service/log.hpp"
#include "tk/encoding.hpp"

namespace twk_app {

namespace {

namespace fs = std::filesystem;

constexpr const char* NOTHING_SAVED = "nothing was saved";

// Sheet files named in a question; more are counted, so that the box stays on the screen.
constexpr std::size_t MAX_NAMED = 10;

// The file the cut-file writer gives sheet k (from 1) of a layout of several sheets.
std::string sheet_file(const std::string& base, std::size_t k) {
  return common::strprintf("%s_sheet%02zu.dxf", base.c_str(), k);
}

// The sheet number of a file that the writer names after `base`, or 0 for any other file
// ("job_sheet003.dxf" or "job_sheet03.dxf.bak" is none of ours).
std::size_t sheet_number(const std::string& name, const std::string& base) {
  const std::string head = base + "_sheet", tail = ".dxf";
  if (name.size() <= head.size() + tail.size() || !name.starts_with(head) || !name.ends_with(tail))
    return 0;
  std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
  if (digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return 0;
  std::size_t k = std::stoul(digits);
  return sheet_file(base, k) == name ? k : 0;
}

// What a save of `n` sheet files under `base` finds in `folder`: the files it will replace, and
// the sheet files of an earlier, longer job that no sheet of this layout writes, by number.
struct SheetFiles {
  std::vector<fs::path> replaced, leftover;
};

SheetFiles sheet_files_in(const fs::path& folder, const std::string& base, std::size_t n) {
  SheetFiles found;
  const fs::path dir = folder.empty() ? fs::path(".") : folder;
  std::error_code ec;
  for (std::size_t k = 1; k <= n; ++k)
    if (fs::path p = dir / sheet_file(base, k); fs::is_regular_file(p, ec))
      found.replaced.push_back(std::move(p));
  std::vector<std::pair<std::size_t, fs::path>> beyond;
  // A folder that cannot be read holds nothing to ask about; the writer reports it.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::size_t k = sheet_number(it->path().filename().string(), base);
    std::error_code kind;
    if (k > n && it->is_regular_file(kind)) beyond.emplace_back(k, it->path());
  }
  std::sort(beyond.begin(), beyond.end());
  for (auto& [k, path] : beyond)
    found.leftover.push_back(std::move(path));
  return found;
}

std::string shown_name(const fs::path& p) {
  return tk::from_native(p.filename().string());
}

std::string replace_question(const fs::path& folder, const SheetFiles& files) {
  std::string text = "These files are already in " +
                     (folder.empty() ? std::string(".") : tk::from_native(folder.string())) + ":";
  auto list = [&text](const std::vector<fs::path>& paths, const char* mark, const char* more) {
    for (std::size_t i = 0; i < paths.size() && i < MAX_NAMED; ++i)
      text += "\n" + shown_name(paths[i]) + mark;
    if (paths.size() > MAX_NAMED) text += common::strprintf(more, paths.size() - MAX_NAMED);
  };
  list(files.replaced, " (replaced)", "\n\u2026 and %zu more (replaced)");
  list(files.leftover, " (belongs to no sheet of this layout: removed)",
       "\n\u2026 and %zu more belonging to no sheet of this layout (removed)");
  return text + "\n\nReplace them?";
}

// Removes the files; answers "name (reason)" for each one that stays.
std::vector<std::string> remove_files(const std::vector<fs::path>& paths) {
  std::vector<std::string> kept;
  for (const fs::path& p : paths) {
    std::error_code ec;
    if (!fs::remove(p, ec) && ec) kept.push_back(shown_name(p) + " (" + ec.message() + ")");
  }
  return kept;
}

}  // namespace

std::string ShownJob::_base() const {
  std::set<std::string> names;
  for (const twk_core::Part& p : parts)
    names.insert(common::split_ext(common::basename(p.source)).root);
  return names.size() == 1 ? *names.begin() : "nest";
}

std::optional<std::string> ShownJob::_overwrites_drawing(
    const std::vector<fs::path>& outputs) const {
  for (const fs::path& out : outputs)
    for (const auto& [drawing, record] : parts.files())
      if (common::same_file(out, drawing))
        return shown_name(out) + ": the output would overwrite the drawing it reads";
  return std::nullopt;
}

void JobActions::save_dxf() {
  if (run.busy() || !job_.layout() || job_.layout()->sheets.empty()) return;
  // The layout asked about, kept whatever happens to the shown one while a question is open.
  const std::shared_ptr<twk_core::Result> layout = job_.layout();
  const twk_core::Result& r = *layout;

  std::size_t bad = 0;
  for (std::size_t si = 0; si < r.sheets.size(); ++si)
    bad += job_.view.conflicts(static_cast<int>(si)).size();
  if (bad != 0) {
    if (!dialogs.ask_yes_no(APP, common::strprintf("%zu part(s) are too close to another part or "
                                                   "outside the sheet (shown in red). Save anyway?",
                                                   bad)))
      return;
    if (!job_._still_shown(layout, NOTHING_SAVED)) return;
  }

  std::size_t n = r.sheets.size();
  std::string path = dialogs.save_file(
      {.title = n == 1
                    ? std::string("Save DXF")
                    : common::strprintf(
                          "Save DXF (%zu sheets: one file per sheet, _sheet01, _sheet02\u2026)", n),
       .filetypes = {{"DXF", {"*.dxf"}}},
       .initial_file = _base() + ".dxf",
       .default_extension = ".dxf"});
  if (path.empty()) return;
  if (!job_._still_shown(layout, NOTHING_SAVED)) return;
  fs::path chosen(path);
  fs::path folder = chosen.parent_path();
  std::string base = common::split_ext(chosen.filename().string()).root;

  const CutOptions cut = settings.cut_options();
  std::optional<twk_export::Tabs> tabs;
  if (cut.tabs) {
    std::optional<double> length = read_any_number(cut.tab_len);
    std::optional<double> spacing = read_any_number(cut.tab_every);
    if (!length || !spacing) {
      dialogs.error(APP, "Check the tab numbers.");
      return;
    }
    if (!(std::isfinite(*length) && std::isfinite(*spacing) && 0 < *length && *length < *spacing)) {
      dialogs.error(APP, "Tab length must be above 0 and shorter than the tab spacing.");
      return;
    }
    tabs = twk_export::Tabs{*length, *spacing};
  }

  // One file per sheet replaces the files of an earlier save of that name, and an earlier,
  // longer job would leave sheets of its own among the new ones.
  SheetFiles earlier = n == 1 ? SheetFiles{} : sheet_files_in(folder, base, n);
  std::vector<fs::path> touched;
  for (std::size_t k = 1; k <= n; ++k)
    touched.push_back(folder / (n == 1 ? base + ".dxf" : sheet_file(base, k)));
  touched.insert(touched.end(), earlier.leftover.begin(), earlier.leftover.end());
  if (std::optional<std::string> refusal = job_._overwrites_drawing(touched)) {
    show_error(dialogs, *refusal);
    return;
  }
  if (!earlier.replaced.empty() || !earlier.leftover.empty()) {
    if (!dialogs.ask_yes_no(APP, replace_question(folder, earlier))) return;
    if (!job_._still_shown(layout, NOTHING_SAVED)) return;
  }

  std::vector<fs::path> written;
  try {
    written = twk_export::write_dxf(r, folder, base, tabs, cut.order, cut.arcs);
  } catch (const std::exception& e) {
    twk_service::log_error("save DXF " + tk::from_native(path));
    dialogs.error(APP, std::string("Could not save: ") + e.what());
    return;
  }

  std::vector<std::string> paths, names;
  for (const fs::path& p : written) {
    paths.push_back(tk::from_native(p.string()));
    names.push_back(tk::from_native(p.filename().string()));
  }
  std::string tab_text =
      tabs ? "(" + common::repr_float(tabs->length) + ", " + common::repr_float(tabs->spacing) + ")"
           : "None";
  twk_service::LOG.info("saved DXF: %s (tabs %s, cut order %s, arcs %s)",
                        common::join(paths, ", ").c_str(), tab_text.c_str(),
                        common::repr_bool(cut.order).c_str(), common::repr_bool(cut.arcs).c_str());
  job_.status.set("Saved: " + common::join(names, ", ") + "  \u2192  " +
                  tk::from_native(folder.string()));
  std::vector<std::string> kept = remove_files(earlier.leftover);
  if (!kept.empty()) {
    std::string list = common::join(kept, ", ");
    twk_service::LOG.warning("save DXF: could not remove %s", list.c_str());
    dialogs.error(APP, "Could not remove " + list + ".");
  }
}

void JobActions::save_pdf() {
  if (run.busy() || !job_.layout()) return;
  const std::shared_ptr<twk_core::Result> layout = job_.layout();
  std::string path = dialogs.save_file({.title = "Save report",
                                        .filetypes = {{"PDF", {"*.pdf"}}},
                                        .initial_file = _base() + "_report.pdf",
                                        .default_extension = ".pdf"});
  if (path.empty()) return;
  // The parts list can only have changed together with the layout, which it drops.
  if (!job_._still_shown(layout, NOTHING_SAVED)) return;
  if (std::optional<std::string> refusal = job_._overwrites_drawing({fs::path(path)})) {
    show_error(dialogs, *refusal);
    return;
  }
  std::string shown = tk::from_native(path);
  try {
    twk_export::write_pdf(*layout, job_.parts.items(), path);
  } catch (const std::exception& e) {
    twk_service::log_error("save PDF " + shown);
    dialogs.error(APP, std::string("Could not save: ") + e.what());
    return;
  }
  twk_service::LOG.info("saved PDF report: %s", shown.c_str());
  job_.status.set("Report saved: " + shown);
}

}  // namespace twk_app
