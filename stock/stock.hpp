#pragma once

#include <filesystem>
#include <functional>
#include <optional>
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

// A change refused because the stock file exists but cannot be used: it could not be read, or
// what it holds could not all be read and the file could not be kept aside. Such a file is never
// written, so that the user's stock is not replaced by what little was read of it.
class StockUnavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The stock, as one window holds it. The file is the shop's record and may be shared by several
// windows, in one program or in several: each change below reads the file afresh under the
// stock's lock (an advisory lock on "<path>.lock" beside it), makes its one change by id or name
// there, writes the file whole through a temporary file and releases the lock. This object then
// holds the stock as the file does, other windows' changes included.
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

  // Reads `path` afresh, from the defaults up: invalid elements are skipped one by one, an
  // unreadable or malformed file leaves the defaults. Never fails. When it leaves out anything
  // the file holds, the file as it was is first kept beside it ("nest_stock.json.bad", or
  // ".bad.1", ".bad.2" ... when an earlier copy holds something else), and a note says so.
  void load();

  // Writes this copy of the stock whole in place of the file, under the lock, creating the
  // folder when needed. It does not merge other windows' changes: the changes below do. File
  // errors propagate, and so does a number that is not finite (the file would not read back);
  // the old file is then left as it was. Throws StockUnavailable while the file cannot be used.
  void save();

  // The first material of that exact name, or nullptr.
  Material* material(std::string_view name);
  // The names of the materials, in their order.
  std::vector<std::string> material_names() const;
  // The first entry of that id, or nullptr.
  StockSheet* sheet(long long sid);

  // Appends an entry with an id never given before and returns it; only in this copy.
  long long add_sheet(std::string material, double thickness, double length, double width,
                      long long qty, bool offcut = false);

  // "Stock: Steel 3 mm, sheet 3000 × 1500 (4 pcs)"; the window finds entries again by it.
  static std::string label(const StockSheet& s);

  // ---- Changes, each read from and written to the file under the lock ----------------------
  // Each throws StockUnavailable while the file cannot be used, and the file error when it
  // cannot be written; this object then holds the file's stock without the change.

  // A new plain sheet entry under the next id of the file; returns the id.
  long long add_entry(std::string material, double thickness, double length, double width,
                      long long qty);
  // Sets the pieces of the entries with these ids; ids no longer in stock are passed over.
  void set_qty(const std::vector<long long>& ids, long long qty);
  // Removes the entries with these ids.
  void remove_entries(const std::vector<long long>& ids);
  // Updates the first material of that name in place, or appends it.
  void put_material(const Material& m);
  // Removes, for each of `doomed`, the first material equal to it in name, density and price; one
  // that another window has changed or removed meanwhile stays as it is.
  void remove_materials(const std::vector<Material>& doomed);
  // Stores the rates.
  void set_rates(const Rates& r);
  // Takes the sheets of `result` off entry `sid`, puts the offcut of the last sheet back when it
  // is at least MIN_OFFCUT long, and saves. Returns the message for the status line. Refusals
  // throw BookingRefused, judged on the file's stock: an entry that another window has deleted
  // or booked down below the sheets the layout needs is refused.
  std::string book(long long sid, const twk_core::Result& result);

  // ---- What the last load found ------------------------------------------------------------

  // False while the file exists but cannot be used; every change is then refused.
  bool usable() const { return unusable_.empty(); }
  // A line for the window's notes box about the file, given once: how many entries could not be
  // read and where the file as it was is kept, or why the file cannot be used. A later load
  // that finds the same gives nothing.
  std::optional<std::string> take_note();

 private:
  struct Loaded;
  // Reads the file into this object; returns what it left out of it.
  Loaded read_in();
  // After read_in(): keeps the file aside when something was left out, or marks it unusable,
  // and sets the note.
  void settle(const Loaded& got);
  // Applies `edit` to the file's stock under the lock and writes it.
  void change(const std::function<void(Stock&)>& edit);
  void write_out() const;
  std::filesystem::path lock_path() const;
  void refuse_unusable() const;
  void set_note(std::string note);

  std::string unusable_;  // why the file cannot be used; empty when it can
  std::optional<std::string> note_;
  std::string last_note_;
};

}  // namespace twk_stock
