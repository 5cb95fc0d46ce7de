/*
 * Looks up, numbers and edits the stock held in memory, and turns user actions into edits of the
 * shared file. Each action from `add_entry` to `book` hands a lambda to `change`, which reads the
 * file into this same object under the lock, runs the lambda on it and writes the result. Lambdas
 * therefore look entries up again by id or name, since that read replaces the lists and leaves
 * earlier pointers stale. `material`, `sheet` and `add_sheet` touch only this copy.
 */
#include "stock/stock.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <stdexcept>
#include <utility>

#include "common/files.hpp"
#include "common/numbers.hpp"

namespace twk_stock {

const std::vector<Material> DEFAULT_MATERIALS{
    {"Steel", 7.85, 1.2},   {"Stainless steel", 7.9, 4.5}, {"Aluminium", 2.7, 5.0},
    {"Acrylic", 1.19, 6.0}, {"Plywood", 0.6, 2.5},
};

std::filesystem::path PATH() {
  return common::user_dir() / "nest_stock.json";
}

Stock::Stock(std::filesystem::path path_) : path(std::move(path_)), materials(DEFAULT_MATERIALS) {
  load();
}

Material* Stock::material(std::string_view name) {
  // The pointer returned leads into `materials`, so it must not be kept across a load, a change or
  // an addition to the list.
  auto it = std::find_if(materials.begin(), materials.end(),
                         [&](const Material& m) { return m.name == name; });
  return it == materials.end() ? nullptr : &*it;
}

std::vector<std::string> Stock::material_names() const {
  std::vector<std::string> names;
  for (const Material& m : materials)
    names.push_back(m.name);
  return names;
}

StockSheet* Stock::sheet(long long sid) {
  auto it =
      std::find_if(sheets.begin(), sheets.end(), [&](const StockSheet& s) { return s.id == sid; });
  return it == sheets.end() ? nullptr : &*it;
}

long long Stock::add_sheet(std::string material, double thickness, double length, double width,
                           long long qty, bool offcut) {
  // Entries may have reached the list without an id from here (a load, the editor), so the new
  // id also goes past every id present.
  long long id = next_id;
  // With `next_id` 3 and an entry of id 7 present, the new entry gets 8 and `next_id` becomes 9.
  // The overflow check comes before either member is touched.
  for (const StockSheet& s : sheets)
    id = std::max(id, s.id + 1);
  if (id == LLONG_MAX) throw std::overflow_error("the stock has no id left for a new entry");
  next_id = id + 1;
  sheets.push_back({id, std::move(material), thickness, length, width, qty, offcut});
  return id;
}

std::string Stock::label(const StockSheet& s) {
  return common::strprintf("Stock: %s %g mm, %s %.0f × %.0f (%lld pcs)", s.material.c_str(),
                           s.thickness, s.offcut ? "offcut" : "sheet", s.length, s.width, s.qty);
}

namespace {

// An offcut entry that a new offcut of this size joins instead of making an entry of its own.
bool same_offcut(const StockSheet& e, const StockSheet& from, double length, double width) {
  // The limits are strict: a length of 1200 joins an entry of 1200.5 but not one of 1201. The
  // entry joined keeps its own size and only gains a piece.
  return e.offcut && e.material == from.material && e.thickness == from.thickness &&
         std::fabs(e.length - length) < 1.0 && std::fabs(e.width - width) < 1.0;
}

// Booking on the stock as the file holds it now; refusals throw before anything changes.
std::string take_sheets(Stock& stock, long long sid, const twk_core::Result& result) {
  StockSheet* s = stock.sheet(sid);
  if (!s) throw BookingRefused("This stock sheet no longer exists");
  auto n = static_cast<long long>(result.sheets.size());
  if (n > s->qty)
    throw BookingRefused(
        common::strprintf("Only %lld sheet(s) in stock, the layout needs %lld", s->qty, n));

  s->qty -= n;
  const StockSheet from = *s;  // `s` dangles once an entry is added
  std::string message = common::strprintf("Booked %lld sheet(s) of %s %g mm.", n,
                                          from.material.c_str(), from.thickness);
  std::optional<twk_core::Offcut> off = result.offcut();
  // The limit is tested before rounding, so 149.8 mm is not put back although it would round to
  // 150.
  if (off && off->length >= MIN_OFFCUT) {
    double length = common::round_half_even(off->length);
    auto match = std::find_if(stock.sheets.begin(), stock.sheets.end(), [&](const StockSheet& e) {
      return same_offcut(e, from, length, off->width);
    });
    if (match != stock.sheets.end())
      ++match->qty;
    else
      stock.add_sheet(from.material, from.thickness, length, off->width, 1, true);
    message += common::strprintf(" Offcut %.0f × %.0f mm added to stock.", off->length, off->width);
  }
  // This comes after the offcut is put back: if the booking emptied an offcut entry and the new
  // offcut matches it, that entry is back at 1 and keeps its id. Full sheet entries stay, even at
  // 0.
  std::erase_if(stock.sheets, [](const StockSheet& e) { return e.offcut && e.qty <= 0; });
  return message;
}

}  // namespace

std::filesystem::path Stock::lock_path() const {
  // A file of its own, because writing replaces the stock file and a lock held on that would not
  // cover its successor.
  std::filesystem::path lock = path;
  lock += ".lock";
  return lock;
}

void Stock::refuse_unusable() const {
  if (!unusable_.empty()) throw StockUnavailable(unusable_);
}

void Stock::set_note(std::string note) {
  // A repeated load with the same trouble stays silent; `settle` clears `last_note_` after a clean
  // read, so trouble that returns later is told again.
  if (note == last_note_) return;
  last_note_ = note;
  note_ = std::move(note);
}

std::optional<std::string> Stock::take_note() {
  std::optional<std::string> note = std::move(note_);
  // A moved-from optional still counts as holding a value, so without the reset the next call
  // would return a note again.
  note_.reset();
  return note;
}

long long Stock::add_entry(std::string material, double thickness, double length, double width,
                           long long qty) {
  long long id = 0;
  change([&](Stock& s) { id = s.add_sheet(material, thickness, length, width, qty); });
  return id;
}

void Stock::set_qty(const std::vector<long long>& ids, long long qty) {
  change([&](Stock& s) {
    for (long long id : ids)
      if (StockSheet* e = s.sheet(id)) e->qty = qty;
  });
}

void Stock::remove_entries(const std::vector<long long>& ids) {
  change([&](Stock& s) {
    std::erase_if(s.sheets, [&](const StockSheet& e) {
      return std::find(ids.begin(), ids.end(), e.id) != ids.end();
    });
  });
}

void Stock::put_material(const Material& m) {
  change([&](Stock& s) {
    if (Material* old = s.material(m.name))
      *old = m;
    else
      s.materials.push_back(m);
  });
}

void Stock::remove_materials(const std::vector<Material>& doomed) {
  change([&](Stock& s) {
    for (const Material& m : doomed) {
      // The whole material is compared, so a price changed from 1.2 to 1.3 in another window keeps
      // it in the list.
      auto it = std::find(s.materials.begin(), s.materials.end(), m);
      if (it != s.materials.end()) s.materials.erase(it);
    }
  });
}

void Stock::set_rates(const Rates& r) {
  change([&](Stock& s) { s.rates = r; });
}

std::string Stock::book(long long sid, const twk_core::Result& result) {
  std::string message;
  // A refusal or a failed write leaves `change` by exception, so the message is returned only once
  // the booking is in the file.
  change([&](Stock& s) { message = take_sheets(s, sid, result); });
  return message;
}

}  // namespace twk_stock
