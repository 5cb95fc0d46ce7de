// The common ground of the job dialogs.
#include "app/job_dialog.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "app/constants.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "service/log.hpp"

namespace twk_app {

std::optional<double> read_number(std::string_view text) {
  std::string dotted(text);
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  return common::try_parse_float(dotted);
}

// Tries the plain reading first, then the words for infinity and not-a-number, and last a number
// too large for a double. A text that fits none of these gives nothing.
std::optional<double> read_any_number(std::string text) {
  std::replace(text.begin(), text.end(), ',', '.');
  if (std::optional<double> v = common::try_parse_float(text)) return v;
  std::string word = common::lower(common::strip(text));
  // The sign is taken off by hand because std::from_chars accepts no leading "+", and so that one
  // comparison covers "inf", "+inf" and "-inf".
  double sign = 1.0;
  if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
    sign = word[0] == '-' ? -1.0 : 1.0;
    word.erase(0, 1);
  }
  if (word == "inf" || word == "infinity") return sign * INFINITY;
  if (word == "nan") return NAN;
  // Asking for a digit or a point here refuses a second sign: std::from_chars takes a "-" itself,
  // so "--1e400" would otherwise pass as an infinity.
  if (!word.empty() && (std::isdigit(static_cast<unsigned char>(word[0])) || word[0] == '.')) {
    double ignored = 0;
    const char* end = word.data() + word.size();
    // The number must reach the end of the text: "1e400" becomes infinity, while "1e400mm" stops
    // early and gives nothing.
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
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  // Casting a double outside the range would be undefined behaviour. -2.7 gives -2.
  if (!(cut >= -LIMIT && cut < LIMIT)) return std::nullopt;
  return static_cast<long long>(cut);
}

std::string fmt_g(double value) {
  // Digits beyond the sixth are lost: 1234567 shows as "1.23457e+06", so a text read back may
  // differ from the stored number.
  return common::strprintf("%g", value);
}

DialogWindow::DialogWindow(tk::Interpreter& root_, tk::Dialogs& dialogs_, const std::string& path,
                           const std::string& title, const std::string& geometry)
    : root(root_), dialogs(dialogs_), scope(root_), top(root_, root_.call({"toplevel", path})) {
  root.call({"wm", "title", top, title});
  root.call({"wm", "transient", top, "."});
  root.call({"wm", "geometry", top, geometry});
  // "780x540" splits at index 3 into 780 and 540. std::stoi throws when either half does not start
  // with a number.
  std::size_t x = geometry.find('x');
  width_ = std::stoi(geometry.substr(0, x));
  height_ = std::stoi(geometry.substr(x + 1));
}

std::pair<int, int> DialogWindow::size() const {
  // Tk works out requested sizes when idle, so without this a window just built would not yet
  // report what its contents need.
  root.call({"update", "idletasks"});
  return {std::max(width_, static_cast<int>(root.call_int({"winfo", "reqwidth", top}))),
          std::max(height_, static_cast<int>(root.call_int({"winfo", "reqheight", top})))};
}

void DialogWindow::fit_contents() const {
  auto [w, h] = size();
  // Each side grows on its own: a given 780x540 whose contents ask for 820x500 becomes 820x540.
  if (w != width_ || h != height_)
    root.call({"wm", "geometry", top, std::to_string(w) + "x" + std::to_string(h)});
}

void DialogWindow::centre_over_main() const {
  auto [w, h] = size();
  auto main = [this](const char* what) {
    return static_cast<int>(root.call_int({"winfo", what, "."}));
  };
  // With the main window at 100 and 1200 wide, a dialog 780 wide starts at 100 + 210 = 310. A
  // dialog wider than the main window gets a negative offset and sticks out on both sides.
  int x = main("rootx") + (main("width") - w) / 2;
  int y = main("rooty") + (main("height") - h) / 2;
  // Kept on the screen; a window larger than the screen keeps its top left corner on it, and so
  // its title bar.
  x = std::max(0, std::min(x, main("screenwidth") - w));
  y = std::max(0, std::min(y, main("screenheight") - h));
  root.call({"wm", "geometry", top, common::strprintf("+%d+%d", x, y)});
}

void DialogWindow::scroll_bar(const tk::Widget& tree) {
  // The suffix adds no dot to the path, so the bar is a sibling of the tree and shares its parent
  // frame.
  tk::Widget bar = make("ttk::scrollbar", tree.path() + "_scroll",
                        {"-orient", "vertical", "-command", tk::list({tree.path(), "yview"})});
  // The link runs both ways: the bar scrolls the tree through yview, and the tree reports its
  // position back through set.
  tree.configure({"-yscrollcommand", tk::list({bar.path(), "set"})});
  bar.pack({"-side", "right", "-fill", "y"});
}

tk::Widget DialogWindow::make(std::string_view type, std::string path, const tk::Words& options) {
  return tk::make(root, type, std::move(path), options);
}

void clear_rows(const tk::Widget& tree) {
  // The empty item name is the root of the tree view, and its children go to delete as one list
  // argument.
  tree.call({"delete", tk::Word(tree.call({"children", ""}))});
}

tk::Widget DialogWindow::table(std::string path, const std::vector<Column>& columns, int height) {
  std::vector<std::string> keys;
  for (const Column& c : columns)
    keys.push_back(c.key);
  // Showing headings alone hides the tree view's built-in first column, so the given columns are
  // all that appears.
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
  // The callback is held by the dialog's scope, so whatever fn refers to must stay valid as long
  // as the dialog does.
  return make("ttk::button", std::move(path),
              {"-text", text, "-command", scope.command(std::move(fn))});
}

namespace {

// The log line of a message box: the text, after the path of the dialog it stands over.
std::string logged(const std::string& text, const std::string& parent) {
  return parent.empty() ? text : parent + ": " + text;
}

}  // namespace

void show_info(tk::Dialogs& dialogs, const std::string& text, const std::string& parent) {
  // The text goes in as an argument, not as the format, so a "%" in a message or file name is
  // printed as it stands.
  twk_service::LOG.info("%s", logged(text, parent).c_str());
  dialogs.info(APP, text, parent);
}

void show_error(tk::Dialogs& dialogs, const std::string& text, const std::string& parent) {
  // An error box is logged as a warning, and before the box opens, so the line does not wait for
  // the user to close it.
  twk_service::LOG.warning("%s", logged(text, parent).c_str());
  dialogs.error(APP, text, parent);
}

void DialogWindow::error(const std::string& text) const {
  // Passing the window's path places the box over this dialog and also puts that path in front of
  // the log line.
  show_error(dialogs, text, top.path());
}

void DialogWindow::info(const std::string& text) const {
  show_info(dialogs, text, top.path());
}

}  // namespace twk_app
