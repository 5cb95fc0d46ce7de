#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tk/dialogs.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/widget.hpp"

// What the job dialogs share: reading and showing numbers, message boxes that are logged, and
// the window of a dialog.
namespace twk_app {

// A number typed into a dialog: every "," becomes "." (a decimal comma), blanks around it are
// allowed. Nothing for a text that is no finite number: "nan", "inf" and the like included.
std::optional<double> read_number(std::string_view text);

// A number typed into a dialog as read_number reads it, where the written forms of infinity and
// not-a-number read too, and so does a number too large for a double ("1e400"), as an infinity:
// for fields whose range check refuses such numbers by name rather than as no number at all.
std::optional<double> read_any_number(std::string text);

// A number cut toward zero to a whole number; nothing when it lies outside the range of one.
std::optional<long long> whole_number(double value);

// A stored number as the dialogs show it in a field or a cell: "%g", at most six significant
// digits.
std::string fmt_g(double value);

// A message box titled with the product name, over `parent` (a window path; the main window when
// empty), whose text also goes to the log: a problem report sends the log, not the screen.
void show_info(tk::Dialogs& dialogs, const std::string& text, const std::string& parent = "");
void show_error(tk::Dialogs& dialogs, const std::string& text, const std::string& parent = "");

// Removes every row of a tree view.
void clear_rows(const tk::Widget& tree);

// A column of a table: its key, heading, width in pixels and anchor ("w" or "e").
struct Column {
  const char* key;
  const char* heading;
  int width;
  const char* anchor;
};

// The window of one job dialog: a toplevel `path` over the main window that does not block it,
// and the commands its widgets call, which go with this object. The job actions keep the object
// while the window is open.
class DialogWindow {
 public:
  // `geometry` is the window's size ("780x540").
  DialogWindow(tk::Interpreter& root, tk::Dialogs& dialogs, const std::string& path,
               const std::string& title, const std::string& geometry);
  virtual ~DialogWindow() = default;
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Creates a widget `type` at `path` (a child path of the window) with the options.
  tk::Widget make(std::string_view type, std::string path, const tk::Words& options = {});
  // A tree view that shows `columns` as a table of `height` rows, headings only.
  tk::Widget table(std::string path, const std::vector<Column>& columns, int height);
  // A themed button whose command runs `fn`.
  tk::Widget button(std::string path, const std::string& text, std::function<void()> fn);

  // Widens and heightens the window where its contents ask for more than its given size, as
  // they do where the fonts are larger than those the sizes were chosen for. Call once built.
  void fit_contents() const;
  // Places the window centred over the main window, kept on the screen. Call once sized.
  void centre_over_main() const;
  // A vertical scrollbar at the right of `tree`, packed into the tree's own frame: call before
  // the tree is packed, after what the frame packs at its bottom.
  void scroll_bar(const tk::Widget& tree);

  // Message boxes standing over this window, titled with the product name.
  void error(const std::string& text) const;
  void info(const std::string& text) const;

  tk::Interpreter& root;
  tk::Dialogs& dialogs;
  tk::Scope scope;
  tk::Widget top;

 private:
  // The window's size: the given one, or larger where the contents ask for more.
  std::pair<int, int> size() const;

  int width_, height_;
};

}  // namespace twk_app
