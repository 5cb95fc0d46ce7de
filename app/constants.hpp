#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/ordered_map.hpp"

// The window program's constants and tables.
namespace twk_app {

// Product name: window title, title of every message box, first word of the version label.
inline constexpr const char* APP = "Tarnwick Nest";
inline constexpr const char* VERSION = "0.2.1";

// The settings file, "nest.json" in the per-user folder. A function rather than a constant so
// that it follows the environment at the moment it is used.
std::filesystem::path CFG();

inline constexpr const char* BG = "#eef1f5";     // canvas background
inline constexpr const char* PAPER = "#f8f9fb";  // sheet fill of the layout view
inline constexpr const char* PART = "#c7d3e3";   // part fill of the layout view
inline constexpr const char* EDGE = "#2f5f9a";   // part outline of the layout view
inline constexpr const char* SEPS = "_- .,;";    // where the parts overview shortens names

// A sheet or roll preset: length 0 is a roll of open length; "Custom" has no size and keeps the
// size typed.
struct Preset {
  std::string label;
  std::optional<int> length;
  std::optional<int> width;
};

extern const std::vector<Preset> PRESETS;

// Units of imported drawings: label -> the import's unit code.
extern const common::OrderedMap<std::string, std::string> UNITS;

// Rotation modes: label -> the engine's rotation code.
extern const common::OrderedMap<std::string, std::string> ROT;

// The main window's geometry on a screen of sw × sh pixels: at the top left corner, at most
// 1280 × 760 and 40 × 80 pixels smaller than the screen.
std::string window_geometry(int sw, int sh);

// A quantity typed by the user: a decimal number (point only) cut toward zero, 0 when negative.
// Nothing for a text that is no finite number, and for more than a million pieces, which no job
// asks for and which would keep the engine busy without end.
std::optional<int> read_qty(const std::string& text);
// Why read_qty refuses `text`: "is not a number" or "is more than 1000000".
std::string qty_refusal(const std::string& text);

// "1 piece", "2 pieces": a count with its noun in the singular (`one`) or the plural (`many`).
std::string counted(long long n, const char* one, const char* many);

inline constexpr int MAX_QTY = 1000000;

}  // namespace twk_app
