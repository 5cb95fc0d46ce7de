// The common ground of the job dialogs, and how the main window keeps them while they are open.
#include "app/job_dialog.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace twk_app {

std::optional<double> read_number(std::string_view text) {
  std::string dotted(text);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return common::try_parse_float(dotted);
}

std::optional<double> read_any_number(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  if (std::optional<double> v = common::try_parse_float(text)) return v;
  std::string word = common::lower(common::strip(text));
  double sign = 1.0;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    sign = word[0] == '-' ? -1.0 : 1.0;
    word.erase(0, 1);
  }
  if (word == "inf" || word == "infinity") return sign * INFINITY;
  if (word == "nan") return NAN;
  if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.')) {
    double ignored = 0;
    const char* end = word.data() + word.size();
    auto [stop, ec] = std::from_chars(word.data(), end, ignored);
    // Too small a number already read as zero above, so out of range here means too large.
    if (ec == std::errc::result_out_of_range && stop == end) return sign * INFINITY;
  }
  return std::nullopt;
}

std::optional<long long> whole_number(double value) {
  double cut = std::trunc(value);
  // 2^63 is exact as a double: a long long holds -2^63 and every whole double above it that
  // is below 2^63.
  constexpr double LIMIT = 9223372036854775808.0;
  if (!(cut >= -LIMIT && cut < LIMIT)) return std::nullopt;
  return static_cast<long long>(cut);
}

std::string fmt_g(double value) {
  return common::strprintf("%g", value);
}

DialogWindow::DialogWindow(App& app_, const std::string& kind, const std::string& title,
                           const std::string& geometry)
    : app(app_),
      scope(app_.root),
      top(app_.root, app_.root.call({"toplevel", app_._dialog_path(kind)})) {
  app.root.call({"wm", "title", top, title});
  app.root.call({"wm", "transient", top, "."});
  app.root.call({"wm", "geometry", top, geometry});
  std::size_t x = geometry.find('x');
  width_ = std::stoi(geometry.substr(0, x));
  height_ = std::stoi(geometry.substr(x + 1));
}

void DialogWindow::fit_contents() const {
  app.root.call({"update", "idletasks"});
  int w = std::max(width_, static_cast<int>(app.root.call_int({"winfo", "reqwidth", top})));
  int h = std::max(height_, static_cast<int>(app.root.call_int({"winfo", "reqheight", top})));
  if (w != width_ || h != height_)
    app.root.call({"wm", "geometry", top, std::to_string(w) + "x" + std::to_string(h)});
}

tk::Widget DialogWindow::make(std::string_view type, std::string path, const tk::Words& options) {
  return tk::make(app.root, type, std::move(path), options);
}

void clear_rows(const tk::Widget& tree) {
  tree.call({"delete", tk::Word(tree.call({"children", ""}))});
}

tk::Widget DialogWindow::table(std::string path, const std::vector<Column>& columns, int height) {
  std::vector<std::string> keys;
  for (const Column& c : columns)
    keys.push_back(c.key);
  tk::Widget tree = make("ttk::treeview", std::move(path),
                         {"-columns", keys, "-show", "headings", "-height", height});
  for (const Column& c : columns) {
    tree.call({"heading", c.key, "-text", c.heading});
    tree.call({"column", c.key, "-width", c.width, "-anchor", c.anchor});
  }
  return tree;
}

tk::Widget DialogWindow::button(std::string path, const std::string& text,
                                std::function<void()> fn) {
  return make("ttk::button", std::move(path),
              {"-text", text, "-command", scope.command(std::move(fn))});
}

void DialogWindow::error(const std::string& text) const {
  app.dialogs.error(APP, text, top.path());
}

void DialogWindow::info(const std::string& text) const {
  app.dialogs.info(APP, text, top.path());
}

std::string App::_dialog_path(const std::string& kind) {
  return "." + kind + std::to_string(++_dialog_count[kind]);
}

void App::_keep_dialog(const tk::Widget& top, std::shared_ptr<void> dialog) {
  std::string path = top.path();
  _dialogs[path] = std::move(dialog);
  // The object goes once its window has gone, but not from inside the binding: the destruction
  // may have started in one of the object's own commands, which is still running.
  auto binding = std::make_shared<tk::Command>();
  *binding = ui.bind(top, "<Destroy>", [this, path, binding](const tk::Event& e) {
    if (e.widget != path) return;  // the widgets inside a toplevel report through it too
    ui.after(0, [this, path] { _dialogs.erase(path); });
    ui.forget(*binding);
  });
}

bool App::_still_shown(const std::shared_ptr<twk_core::Result>& layout,
                       const std::string& outcome) {
  if (layout && view_->result() == layout) return true;
  v_status.set("The layout changed while the question was open; " + outcome + ".");
  return false;
}

}  // namespace twk_app
