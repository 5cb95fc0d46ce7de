#include "tk/widget.hpp"

#include <atomic>

namespace tk {

namespace {

std::atomic<unsigned long long> g_font_counter{0};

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

long long create_item(const Widget& canvas, std::string_view kind,
                      const std::vector<double>& coords, const Words& options) {
  Words words{canvas, "create", kind, Word(coords)};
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

}  // namespace tk
