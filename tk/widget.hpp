#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tk/interp.hpp"

namespace tk {

// A widget's path name with the interpreter that owns it. Its word is the path, so it can stand
// in any command's word list; its own commands are called through call().
class Widget {
 public:
  Widget() = default;
  Widget(Interpreter& tcl, std::string path) : tcl_(&tcl), path_(std::move(path)) {}

  const std::string& path() const { return path_; }
  Interpreter& tcl() const { return *tcl_; }
  operator Word() const { return Word(path_); }

  // The path of a child: ".bar" under ".", ".bar.add" under ".bar".
  std::string child(std::string_view name) const;

  // `path word...`: the widget's own command.
  std::string call(std::initializer_list<Word> words) const;
  std::string call(const Words& words) const;
  std::string cget(std::string_view option) const { return call({"cget", option}); }
  void configure(const Words& options) const;
  // `pack path option...`
  void pack(const Words& options = {}) const;
  bool exists() const;

 private:
  Interpreter* tcl_ = nullptr;
  std::string path_;
};

// Creates a widget: `type path option...`, for example
// make(tcl, "ttk::button", ".bar.nest", {"-text", "NEST", "-command", cmd}).
Widget make(Interpreter& tcl, std::string_view type, std::string path, const Words& options = {});

// Creates a canvas item of `kind` ("polygon", "line", "rectangle", "text", ...) at the flat
// coordinates x1 y1 x2 y2 ..., passed as one list of numbers, and returns the item's id.
long long create_item(const Widget& canvas, const Word& kind,
                      const std::vector<double>& coords, const Words& options = {});

// A named font for drawing and measuring. It is deleted when this object goes; widgets and
// canvas items that still use it fall back to the default font.
class Font {
 public:
  // `description` is a font description such as the list ("Segoe UI", 9).
  Font(Interpreter& tcl, const Word& description);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The width of `text` in pixels.
  int measure(std::string_view text) const;
  // The line height in pixels.
  int linespace() const;
  // How far the tallest characters reach above the baseline, in pixels.
  int ascent() const;
  const std::string& name() const { return name_; }
  operator Word() const { return Word(name_); }

 private:
  Interpreter& tcl_;
  std::string name_;
};

}  // namespace tk
