#include "tk/widget.hpp"

#include <atomic>
#include <charconv>
#include <cmath>

namespace tk {

namespace {

std::atomic<unsigned long long> g_font_counter{0};

// Coordinates as the text of a list, each number in its shortest exact form. Tk reads an item's
// coordinates as text (it looks for the first option among its words), so a list of numbers
// would be printed by Tcl at full precision, digit by digit: on a sheet of thousands of parts that
// printing took most of a redraw. Numbers that are not finite keep Tcl's own spelling.
Word coordinate_text(const std::vector<double>& coords) {
  std::string text;
  text.reserve(coords.size() * 12);
  char buf[32];
  for (double v : coords) {
    if (!std::isfinite(v)) return Word(coords);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    if (!text.empty()) text += ' ';
    text.append(buf, end);
  }
  return Word(text);
}

}  // namespace

std::string Widget::child(std::string_view name) const {
  return path_ == "." ? "." + std::string(name) : path_ + "." + std::string(name);
}

std::string Widget::call(std::initializer_list<Word> words) const {
  return call(Words(words));
}

std::string Widget::call(const Words& words) const {
  Words full{Word(path_)};
  full.insert(full.end(), words.begin(), words.end());
  return tcl_->call(full);
}

void Widget::configure(const Words& options) const {
  Words words{"configure"};
  words.insert(words.end(), options.begin(), options.end());
  call(words);
}

void Widget::pack(const Words& options) const {
  Words words{"pack", Word(path_)};
  words.insert(words.end(), options.begin(), options.end());
  tcl_->call(words);
}

bool Widget::exists() const {
  return tcl_ && tcl_->root_exists() && tcl_->call({"winfo", "exists", path_}) == "1";
}

Widget make(Interpreter& tcl, std::string_view type, std::string path, const Words& options) {
  Words words{type, path};
  words.insert(words.end(), options.begin(), options.end());
  tcl.call(words);
  return Widget(tcl, std::move(path));
}

long long create_item(const Widget& canvas, const Word& kind,
                      const std::vector<double>& coords, const Words& options) {
  Words words{canvas, "create", kind, coordinate_text(coords)};
  words.insert(words.end(), options.begin(), options.end());
  return canvas.tcl().call_int(words);
}

Font::Font(Interpreter& tcl, const Word& description)
    : tcl_(tcl), name_("::twk::font" + std::to_string(++g_font_counter)) {
  // `font create` takes options, not a description: copy the description's actual values.
  Words words{"font", "create", name_};
  for (const std::string& w : tcl.call_list({"font", "actual", description}))
    words.emplace_back(w);
  tcl.call(words);
}

Font::~Font() {
  try {
    tcl_.call({"font", "delete", name_});
  } catch (const TclError&) {
  }
}

int Font::measure(std::string_view text) const {
  return static_cast<int>(tcl_.call_int({"font", "measure", name_, text}));
}

int Font::linespace() const {
  return static_cast<int>(tcl_.call_int({"font", "metrics", name_, "-linespace"}));
}

int Font::ascent() const {
  return static_cast<int>(tcl_.call_int({"font", "metrics", name_, "-ascent"}));
}

}  // namespace tk
