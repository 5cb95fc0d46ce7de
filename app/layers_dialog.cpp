// The layer filter: a small modal window that lists the layers of one DXF drawing with their
// counts, so frames, text and dimensions can be left out of its parts.
#include <algorithm>

#include "app/constants.hpp"
#include "app/job_dialog.hpp"
#include "app/parts_pane.hpp"
#include "common/numbers.hpp"
#include "common/paths.hpp"
#include "common/text.hpp"

namespace twk_app {

// The open dialog: its window, the drawing it filters and one check box variable per layer
// (ticked: the layer is kept).
struct LayersDialog {
  explicit LayersDialog(tk::Interpreter& tcl) : ui(tcl) {}

  tk::Widget top;
  std::string path;
  std::vector<std::pair<std::string, tk::BoolVar>> layers;
  tk::Scope ui;  // last, so its commands go first
};

namespace {

bool skipped(const std::set<std::string>& skip, const std::string& layer) {
  std::string name = common::lower(layer);
  return std::any_of(skip.begin(), skip.end(),
                     [&](const std::string& s) { return common::lower(s) == name; });
}

}  // namespace

std::optional<std::string> PartsPane::_filtered_out() const {
  for (const auto& file : parts.files()) {
    if (file.second.skip.empty()) continue;
    const std::string& path = file.first;
    const auto from_here = [&path](const twk_core::Part& p) { return p.source == path; };
    if (std::none_of(parts.begin(), parts.end(), from_here)) return path;
  }
  return std::nullopt;
}

void PartsPane::layers_dialog() {
  // The drawing of the first selected row; else a drawing whose every part its filter left out,
  // which has no row to select, so that the filter can be undone; else that of the first part.
  std::set<std::size_t> chosen = selected();
  std::optional<std::string> hidden = _filtered_out();
  if (parts.empty() && !hidden) return;
  std::string path = !chosen.empty() ? parts[*chosen.begin()].source
                     : hidden        ? *hidden
                                     : parts[0].source;
  std::string name = common::basename(path);
  // A drawing that cannot be read any more fails here, before anything opens.
  auto counts = twk_dxf::layers(path);
  if (counts.empty()) {
    show_info(dialogs, name + " has no DXF layers.");
    return;
  }
  auto record = parts.files().find(path);
  const std::set<std::string> skip =
      record != parts.files().end() ? record->second.skip : std::set<std::string>{};

  if (_layers && _layers->top.exists()) root.call({"destroy", _layers->top});
  _layers.reset();
  auto d = std::make_shared<LayersDialog>(root);
  d->path = path;
  d->top = tk::make(root, "toplevel", ".layers");
  root.call({"wm", "title", d->top, "Layers \u2014 " + name});
  root.call({"wm", "transient", d->top, "."});
  tk::make(
      root, "ttk::label", d->top.child("intro"),
      {"-text", "Untick the layers to leave out (frames, text, dimensions\u2026):", "-padding", 8})
      .pack({"-anchor", "w"});

  std::vector<std::string> names;
  for (const auto& [layer, count] : counts)
    names.push_back(layer);
  std::sort(names.begin(), names.end());  // byte order of UTF-8 is code point order
  for (std::size_t i = 0; i < names.size(); ++i) {
    const twk_dxf::LayerCount& c = counts.find(names[i])->second;
    std::string text = common::strprintf("%s   \u2014 %d shape(s)", names[i].c_str(), c.usable);
    if (c.ignored != 0) text += common::strprintf(", %d text/dimension", c.ignored);
    tk::BoolVar keep(root, "layer", !skipped(skip, names[i]));
    tk::make(root, "ttk::checkbutton", d->top.child("layer" + std::to_string(i)),
             {"-text", text, "-variable", keep})
        .pack({"-anchor", "w", "-padx", 12});
    d->layers.emplace_back(names[i], std::move(keep));
  }

  tk::Widget buttons = tk::make(root, "ttk::frame", d->top.child("buttons"), {"-padding", 8});
  buttons.pack({"-fill", "x"});
  auto close = [this] {
    if (_layers && _layers->top.exists()) root.call({"destroy", _layers->top});
    _layers.reset();
  };
  auto ok = [this, close] {
    std::string drawing = _layers->path;
    std::set<std::string> skip;
    for (const auto& [layer, keep] : _layers->layers)
      if (!keep.get()) skip.insert(layer);
    parts.skip_layers(drawing, std::move(skip));
    close();
    reload_all(drawing);
    if (_filtered_out() == drawing)
      add_note(common::basename(drawing) +
               ": no part is left; \u201cLayers\u2026\u201d with no row selected opens its layers again");
  };
  tk::make(root, "ttk::button", buttons.child("ok"), {"-text", "OK", "-command", d->ui.command(ok)})
      .pack({"-side", "right"});
  tk::make(root, "ttk::button", buttons.child("cancel"),
           {"-text", "Cancel", "-command", d->ui.command(close)})
      .pack({"-side", "right", "-padx", 6});
  root.call({"wm", "protocol", d->top, "WM_DELETE_WINDOW", d->ui.command(close)});
  d->ui.bind(d->top, "<Escape>", [close](const tk::Event&) { close(); });
  d->ui.bind(d->top, "<Return>", [ok](const tk::Event&) { ok(); });
  _layers = d;

  // The main window takes no input while the dialog is open. Tk grabs only a window it shows;
  // until the window manager has mapped this one, the grab waits for it.
  try {
    root.call({"grab", "set", d->top});
  } catch (const tk::TclError&) {
    d->ui.bind(d->top, "<Map>", [this](const tk::Event& e) {
      if (_layers && e.widget == _layers->top.path()) root.call({"grab", "set", _layers->top});
    });
  }
}

}  // namespace twk_app
