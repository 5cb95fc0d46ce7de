// Labels that cut their text short instead of wrapping it, and the whole text on pointing.
#include "app/cut_label.hpp"

#include <vector>

#include "common/text.hpp"

namespace twk_app {

// Finds the longest beginning that fits with its ellipsis by halving, which relies on longer
// beginnings never measuring less. With characters one unit wide, "abcdef" in 4 tries "abcd…",
// "ab…", then "abc…", which stays.
std::string cut_to(const std::string& text, const Measure& measure, double width) {
  if (measure(text) <= width) return text;
  std::vector<std::size_t> ends;  // the byte offsets where a character ends
  for (std::size_t pos = 0; pos < text.size();) {
    pos += common::utf8_next(text, pos).size;
    ends.push_back(pos);
  }
  // The result when not even one character fits, even if the ellipsis itself is wider than
  // `width`.
  std::string best = "\u2026";
  std::size_t lo = 0, hi = ends.size();
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    std::string trial = text.substr(0, ends[mid]) + "\u2026";
    if (measure(trial) <= width) {
      best = std::move(trial);
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return best;
}

Measure measure_in(const tk::Widget& w) {
  std::string font = w.cget("-font");
  // A label without a font of its own reports an empty one, which cannot be measured in.
  if (font.empty()) font = "TkDefaultFont";
  return [w, font](std::string_view t) {
    return static_cast<double>(w.tcl().call_int({"font", "measure", font, std::string(t)}));
  };
}

void whole_on_pointing(tk::Scope& scope, const tk::Widget& label, tk::StringVar& status,
                       std::function<std::string()> whole) {
  // The status line from before the pointer came, while it shows the whole text.
  auto before = std::make_shared<std::optional<std::string>>();
  scope.bind(label, "<Enter>", [label, &status, whole, before](const tk::Event&) {
    std::string text = whole();
    // Text shown whole leaves `before` empty, so leaving the label then changes nothing.
    if (label.cget("-text") == text) return;
    *before = status.get();
    status.set(text);
  });
  scope.bind(label, "<Leave>", [&status, whole, before](const tk::Event&) {
    // A message that replaced the whole text meanwhile stays; only the text put there by pointing
    // is taken back.
    if (*before && status.get() == whole()) status.set(**before);
    before->reset();
  });
}

CutLabel::CutLabel(tk::Interpreter& root, std::string path, tk::StringVar& status)
    : label_(tk::make(root, "ttk::label", std::move(path))), ui(root) {
  whole_on_pointing(ui, label_, status, [this] { return text_; });
}

void CutLabel::set(std::string text) {
  text_ = std::move(text);
  show();
}

void CutLabel::fit(int width) {
  width_ = width;
  show();
}

// Cuts from the full `text_`, not from what the label shows, so a wider label gets its characters
// back.
void CutLabel::show() {
  label_.configure({"-text", cut_to(text_, measure_in(label_), width_)});
}

}  // namespace twk_app
