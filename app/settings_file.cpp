// The settings panel's values kept between runs in the settings file.
#include <filesystem>

#include "app/app.hpp"
#include "common/files.hpp"
#include "common/json.hpp"

namespace twk_app {

void App::_save_cfg() {
  common::Json cfg = common::Json::object();
  for (const auto& [key, var] : {std::pair<const char*, const tk::StringVar*>{"preset", &v_preset},
                                 {"len", &v_len},
                                 {"wid", &v_wid},
                                 {"margin", &v_margin},
                                 {"gap", &v_gap},
                                 {"rot", &v_rot},
                                 {"sec", &v_sec},
                                 {"tab_len", &v_tab_len},
                                 {"tab_every", &v_tab_every}})
    cfg.set(key, var->get());
  cfg.set("tabs", v_tabs.get());
  cfg.set("order", v_order.get());
  cfg.set("arcs", v_arcs.get());
  try {
    std::filesystem::path path = CFG();
    std::filesystem::create_directories(path.parent_path());
    // Replaced whole, so a failure half-way leaves the old settings.
    common::atomic_write(path, cfg.dump(1));
  } catch (const std::exception&) {
    // Settings that cannot be written are not worth a message while the program closes.
  }
}

void App::_close() {
  _save_cfg();
  root.call({"destroy", "."});
}

}  // namespace twk_app
