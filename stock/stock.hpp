#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/records.hpp"

// The user's stock of materials, sheets and offcuts, and the machine rates the quote uses. It
// lives in one JSON file in the per-user folder; lengths are mm.
namespace twk_stock {

struct Material {
  std::string name;
  double density = 0.0;   // g/cm³
  double price_kg = 0.0;  // money per kg, in the currency of the rates
  friend bool operator==(const Material&, const Material&) = default;
};

// One entry of sheets or offcuts on hand.
struct StockSheet {
  long long id = 0;      // stays with the entry for as long as the file lives
  std::string material;  // a material name; nothing ties it to the materials list
  double thickness = 0.0;
  double length = 0.0;  // along the nesting length (x)
  double width = 0.0;
  long long qty = 0;    // pieces on hand; may be 0
  bool offcut = false;  // a leftover put back by booking, not a full sheet
  friend bool operator==(const StockSheet&, const StockSheet&) = default;
};

struct Rates {
  std::string currency = "€";   // written after every amount
  double hour = 60.0;           // machine cost per hour of cutting
  double speed = 3000.0;        // cutting speed, mm per minute
  double pierce_s = 1.0;        // seconds per pierce
  double markup_mat = 15.0;     // percent added to the material cost
  double markup_cut = 20.0;     // percent added to the cutting cost
  double setup = 10.0;          // fixed charge per order
  std::string charge = "used";  // "used" (up to a straight cut after the last part) or "sheets"
  friend bool operator==(const Rates&, const Rates&) = default;
};

// Shortest offcut, in mm, that booking puts back into stock.
inline constexpr double MIN_OFFCUT = 150.0;

// The materials of a stock whose file names no valid material.
extern const std::vector<Material> DEFAULT_MATERIALS;
inline const std::vector<Material>& MATERIALS = DEFAULT_MATERIALS;

// The default stock file, "nest_stock.json" in the per-user folder. A function rather than a
// constant so that it follows the environment at the moment the stock is made.
std::filesystem::path PATH();

// Refusal of a booking; what() is the text shown to the user.
class BookingRefused : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

class Stock {
 public:
  // Starts from the defaults (five materials, no entries, default rates, next id 1) and takes
  // over whatever the file holds that is valid. Never fails on the file's content.
  explicit Stock(std::filesystem::path path = PATH());

  std::filesystem::path path;
  std::vector<Material> materials;
  std::vector<StockSheet> sheets;
  Rates rates;
  long long next_id = 1;  // greater than every id in `sheets` after a load and every addition

  // Receives warnings meant for the program log (the stock cannot see the log itself).
  std::function<void(const std::string&)> warn;

  // Reads `path` leniently: invalid elements are skipped one by one, an unreadable or malformed
  // file leaves the defaults. Reports nothing.
  void load();

  // Writes the whole stock through a temporary file that then replaces `path`, creating the
  // folder when needed. File errors propagate, and so does a number that is not finite (the
  // file would not read back); the old file is then left as it was. A file that existed but did
  // not parse at load is first kept beside it as "nest_stock.json.bad".
  void save();

  // The first material of that exact name, or nullptr.
  Material* material(std::string_view name);
  // The names of the materials, in their order.
  std::vector<std::string> material_names() const;
  // The first entry of that id, or nullptr.
  StockSheet* sheet(long long sid);

  // Appends an entry with an id never given before and returns it; does not save.
  long long add_sheet(std::string material, double thickness, double length, double width,
                      long long qty, bool offcut = false);

  // "Stock: Steel 3 mm, sheet 3000 × 1500 (4 pcs)"; the window finds entries again by it.
  static std::string label(const StockSheet& s);

  // Takes the sheets of `result` off entry `sid`, puts the offcut of the last sheet back when it
  // is at least MIN_OFFCUT long, and saves. Returns the message for the status line. Refusals
  // throw BookingRefused before anything changes; when the save fails the stock in memory is
  // restored as well, and the file error propagates, so a retry books only once.
  std::string book(long long sid, const twk_core::Result& result);

 private:
  bool keep_malformed_ = false;  // the file at `path` did not parse: keep a copy before saving
};

}  // namespace twk_stock
