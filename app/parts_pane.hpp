#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/parts_list.hpp"
#include "tk/dialogs.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/vars.hpp"
#include "tk/widget.hpp"

namespace twk_app {

struct LayersDialog;

// The parts list as the left pane of the window shows it: the units box and the layer filter,
// one row per part type, the quantity editor in the cell and the quantity field, and the notes
// box under it. The rows follow the list (_rows); the commands change it through its own
// operations.
class PartsPane {
 public:
  // Builds the pane's widgets in the frame `left`.
  PartsPane(tk::Interpreter& root, tk::Dialogs& dialogs, PartsList& parts,
            const tk::StringVar& status, const tk::Widget& left);
  ~PartsPane();
  PartsPane(const PartsPane&) = delete;
  PartsPane& operator=(const PartsPane&) = delete;

  // Loading drawings: the file dialog, reading them in, and reading them again.
  void ask_files();
  // The import's unit code of the units box.
  std::string _units() const;
  void add_files(const std::vector<std::string>& paths);
  void reload_all(std::optional<std::string> only = std::nullopt);
  void layers_dialog();
  // The first drawing whose layer filter left none of its parts, if any.
  std::optional<std::string> _filtered_out() const;
  // "3 part types, 11 pieces": the list's counts as the status line gives them.
  std::string counts() const;

  // The rows anew from the list, the rows selected before selected again where they still exist.
  void _rows();
  // The notes box holds `msgs`, one line each; `add_note` puts one more line at its end.
  void _notes(const std::vector<std::string>& msgs);
  void add_note(const std::string& note);
  // The part indices of the selected rows.
  std::set<std::size_t> selected() const;

  // Quantities and removal.
  void _edit_qty(const tk::Event& e);
  void _set_qty_sel();
  // A quantity typed into `field` that could not be taken: the status line and the log say what
  // was typed, why it was refused and what happened instead (`outcome`).
  void _refuse_qty(const std::string& field, const std::string& typed, const std::string& outcome);
  void remove_sel();
  void clear();

  // The selection of rows changed.
  std::function<void()> selection_changed;

  tk::StringVar v_units, v_qty;
  tk::Widget tree, notes;

 private:
  tk::Interpreter& root;
  tk::Dialogs& dialogs;
  PartsList& parts;
  const tk::StringVar& v_status;
  // The layer filter dialog while it is open.
  std::shared_ptr<LayersDialog> _layers;
  tk::Scope ui;  // last, so its commands go first
};

}  // namespace twk_app
