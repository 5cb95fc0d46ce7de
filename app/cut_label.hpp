#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/view.hpp"
#include "tk/interp.hpp"
#include "tk/scope.hpp"
#include "tk/vars.hpp"
#include "tk/widget.hpp"

namespace twk_app {

// The longest start of `text` that fits `width` pixels with an ellipsis after it; the text itself
// where it fits whole.
std::string cut_to(const std::string& text, const Measure& measure, double width);

// Text widths in pixels in the font of the label `w`.
Measure measure_in(const tk::Widget& w);

// Pointing at `label` while it shows less than whole() puts the whole text in `status`; leaving
// it gives the status line back, unless a message has replaced the text meanwhile.
void whole_on_pointing(tk::Scope& scope, const tk::Widget& label, tk::StringVar& status,
                       std::function<std::string()> whole);

// A one-line label that is given a width and cuts its text short there with an ellipsis, so
// that a long text neither wraps nor widens its row; pointing at a cut text shows the whole of it
// in the status line.
class CutLabel {
 public:
  // Makes the ttk::label at `path`.
  CutLabel(tk::Interpreter& root, std::string path, tk::StringVar& status);
  CutLabel(const CutLabel&) = delete;
  CutLabel& operator=(const CutLabel&) = delete;

  void set(std::string text);
  // The whole text, however much of it is shown.
  const std::string& text() const { return text_; }
  // The pixels the text may take from now on.
  void fit(int width);
  const tk::Widget& widget() const { return label_; }

 private:
  void show();

  tk::Widget label_;
  std::string text_;
  int width_ = 0;
  tk::Scope ui;  // last, so its commands go first
};

}  // namespace twk_app
