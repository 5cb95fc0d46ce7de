#pragma once

#include <functional>
#include <string>
#include <utility>

#include "tk/scope.hpp"
#include "tk/widget.hpp"

namespace twk_app {

// A themed button at `path` whose command runs `fn`; the command goes with `scope`.
inline tk::Widget button(tk::Scope& scope, std::string path, const std::string& text,
                         std::function<void()> fn, const tk::Words& options = {}) {
  tk::Words all{"-text", text, "-command", scope.command(std::move(fn))};
  all.insert(all.end(), options.begin(), options.end());
  return tk::make(scope.tcl, "ttk::button", std::move(path), all);
}

}  // namespace twk_app
