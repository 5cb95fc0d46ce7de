// Reading and writing the stock file. Reading is lenient: the file is hand-edited by some users
// and older versions wrote looser values, so every element that can be understood is kept and
// the rest is skipped one element at a time. Whatever is skipped is counted, so that the file as
// it was can be kept aside before it is written over.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

#include "common/files.hpp"
#include "common/json.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "stock/stock.hpp"

namespace twk_stock {

namespace {

namespace fs = std::filesystem;
using common::Json;

// A stock file beyond this is not a stock file; it is treated like one that does not parse.
constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;

// Deeper than this is no stock file: its own members nest three deep.
constexpr int MAX_DEPTH = 64;

enum class FileState { absent, unreadable, malformed, parsed };

struct FileRead {
  FileState state = FileState::absent;
  Json doc;         // the file's object when parsed
  std::string why;  // the system's reason when unreadable
};

// The stock file parsed. A file that does not exist is absent; one that exists but cannot be
// read (no permission, a folder or a pipe in its place) is unreadable; one that is read but is
// no JSON object, or is far too large or deep for a stock file, is malformed. Older writers put
// NaN and Infinity into the file, and a number may be too large for a double: such values are
// read as numbers that are not finite, which the conversions below refuse one value at a time.
// A mistyped number (3..0) leaves the text no JSON, and the file malformed.
FileRead read_json(const fs::path& path) {
  std::string text;
  try {
    text = common::read_file(path, MAX_FILE_BYTES);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::no_such_file_or_directory) return {};
    if (e.code() == std::errc::file_too_large) return {FileState::malformed};
    return {FileState::unreadable, {}, e.code().message()};
  }
  Json parsed;
  try {
    parsed = common::parse_json(text, {.max_depth = MAX_DEPTH, .non_finite = true});
  } catch (const common::JsonError&) {
    return {FileState::malformed};
  }
  if (!parsed.is_object()) return {FileState::malformed};
  return {FileState::parsed, std::move(parsed)};
}

// ---- The loader's conversions --------------------------------------------------------------

std::optional<double> to_float(const Json& v) {
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  if (v.is_number()) {
    double d = v.as_number();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
  }
  if (v.is_string()) return common::try_parse_float(v.as_string());
  return std::nullopt;
}

// A whole double as an integer, when it fits one.
std::optional<long long> whole(double d) {
  if (!std::isfinite(d) || d < -0x1p63 || d >= 0x1p63) return std::nullopt;
  return static_cast<long long>(d);
}

// Integers are taken as the reader parsed them, never through a double, which would merge ids
// beyond 2^53.
std::optional<long long> to_int(const Json& v) {
  if (v.is_bool()) return v.as_bool() ? 1 : 0;
  if (v.is_integer()) return v.as_integer();
  if (v.is_real()) return whole(std::trunc(v.as_number()));
  if (v.is_string()) {
    try {
      return common::parse_int(v.as_string());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// A text as it stands, any other value in its JSON form; nothing for a value holding a number
// that is not finite, which has no JSON form.
std::optional<std::string> to_text(const Json& v) {
  if (v.is_string()) return v.as_string();
  try {
    return v.dump();
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// The elements of the array under `key`; anything but an array gives none. A value that is no
// array counts as left out, unless it holds nothing to lose (null, false, 0, an empty text, list
// or object).
const Json::Array& elements(const Json& doc, const char* key, int& unread) {
  static const Json::Array none;
  const Json* value = doc.find(key);
  if (!value) return none;
  if (value->is_array()) return value->items();
  if (common::truth(*value)) ++unread;
  return none;
}

std::optional<Material> read_material(const Json& m) {
  if (!m.is_object() || !m.contains("name") || !m.contains("density") || !m.contains("price_kg"))
    return std::nullopt;
  auto name = to_text(m["name"]);
  auto density = to_float(m["density"]);
  auto price = to_float(m["price_kg"]);
  if (!name || !density || !price) return std::nullopt;
  return Material{*name, *density, *price};
}

// An entry, or nullopt when it cannot be read. The entry can do without its pieces: a quantity
// that cannot be read (NaN from an older writer, a text that is no number) counts as one that is
// missing, 0, and as something left out.
std::optional<StockSheet> read_sheet(const Json& s, int& unread) {
  if (!s.is_object()) return std::nullopt;
  for (const char* key : {"id", "material", "thickness", "length", "width"})
    if (!s.contains(key)) return std::nullopt;
  auto id = to_int(s["id"]);
  auto material = to_text(s["material"]);
  auto thickness = to_float(s["thickness"]);
  auto length = to_float(s["length"]);
  auto width = to_float(s["width"]);
  // The largest id would leave no id for the next entry.
  if (!id || *id == LLONG_MAX || !material || !thickness || !length || !width) return std::nullopt;
  long long qty = 0;
  if (const Json* pieces = s.find("qty")) {
    std::optional<long long> read = to_int(*pieces);
    if (!read) ++unread;
    qty = read.value_or(0);
  }
  bool offcut = common::truth(s["offcut"]);  // false when missing
  return StockSheet{*id, *material, *thickness, *length, *width, qty, offcut};
}

// The rates; a rate that cannot be read keeps its default and counts as left out.
Rates read_rates(const Json& doc, int& unread) {
  Rates rates;
  const Json* r = doc.find("rates");
  if (!r) return rates;
  if (!r->is_object()) {
    if (common::truth(*r)) ++unread;
    return rates;
  }
  for (auto [key, field] : {std::pair{"currency", &rates.currency}, {"charge", &rates.charge}}) {
    const Json* value = r->find(key);
    if (!value) continue;
    if (std::optional<std::string> text = to_text(*value))
      *field = *text;
    else
      ++unread;
  }
  for (auto [key, field] : {std::pair{"hour", &rates.hour},
                            {"speed", &rates.speed},
                            {"pierce_s", &rates.pierce_s},
                            {"markup_mat", &rates.markup_mat},
                            {"markup_cut", &rates.markup_cut},
                            {"setup", &rates.setup}}) {
    const Json* value = r->find(key);
    if (!value) continue;
    // A negative rate would price every later quote below cost: it is left out like a value
    // that cannot be read, and the default stands.
    if (auto number = to_float(*value); number && *number >= 0)
      *field = *number;
    else
      ++unread;
  }
  return rates;
}

// ---- Writing -------------------------------------------------------------------------------

// A JSON string with the text's own characters: only quotes, backslashes and control
// characters are escaped, so the euro sign stays readable in the file.
std::string quote(std::string_view text) {
  std::string out = "\"";
  for (std::size_t pos = 0; pos < text.size();) {
    common::Utf8Char ch = common::utf8_next(text, pos);
    char32_t code = ch.valid ? ch.code : U'\uFFFD';
    pos += ch.size;
    switch (code) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        if (code < 0x20)
          out += common::strprintf("\\u%04x", static_cast<unsigned>(code));
        else
          common::utf8_append(out, code);
    }
  }
  return out + "\"";
}

std::string number(double value, const char* what) {
  if (!std::isfinite(value))
    throw std::invalid_argument(
        common::strprintf("cannot save the stock: %s is not a number", what));
  return common::repr_float(value);
}

// An object or array laid out one member per line, indented one blank per level. The values
// come already written for the level below.
using Members = std::vector<std::pair<std::string, std::string>>;

std::string block(char open, const std::vector<std::string>& items, int level) {
  std::string out(1, open);
  if (items.empty()) return out + (open == '{' ? '}' : ']');
  for (std::size_t k = 0; k < items.size(); ++k) {
    out += '\n';
    out.append(static_cast<std::size_t>(level + 1), ' ');
    out += items[k];
    if (k + 1 < items.size()) out += ',';
  }
  out += '\n';
  out.append(static_cast<std::size_t>(level), ' ');
  return out + (open == '{' ? '}' : ']');
}

std::string object(const Members& members, int level) {
  std::vector<std::string> items;
  for (const auto& [key, value] : members)
    items.push_back(quote(key) + ": " + value);
  return block('{', items, level);
}

std::string write_stock(const Stock& s) {
  std::vector<std::string> materials;
  for (const Material& m : s.materials)
    materials.push_back(object({{"name", quote(m.name)},
                                {"density", number(m.density, "a density")},
                                {"price_kg", number(m.price_kg, "a price per kg")}},
                               2));
  std::vector<std::string> sheets;
  for (const StockSheet& e : s.sheets)
    sheets.push_back(object({{"id", std::to_string(e.id)},
                             {"material", quote(e.material)},
                             {"thickness", number(e.thickness, "a thickness")},
                             {"length", number(e.length, "a sheet length")},
                             {"width", number(e.width, "a sheet width")},
                             {"qty", std::to_string(e.qty)},
                             {"offcut", e.offcut ? "true" : "false"}},
                            2));
  const Rates& r = s.rates;
  std::string rates = object({{"currency", quote(r.currency)},
                              {"hour", number(r.hour, "the hourly rate")},
                              {"speed", number(r.speed, "the cutting speed")},
                              {"pierce_s", number(r.pierce_s, "the pierce time")},
                              {"markup_mat", number(r.markup_mat, "the material markup")},
                              {"markup_cut", number(r.markup_cut, "the cutting markup")},
                              {"setup", number(r.setup, "the setup charge")},
                              {"charge", quote(r.charge)}},
                             1);
  return object({{"materials", block('[', materials, 1)},
                 {"sheets", block('[', sheets, 1)},
                 {"rates", rates},
                 {"next_id", std::to_string(s.next_id)}},
                0);
}

}  // namespace

struct Stock::Loaded {
  FileState state = FileState::absent;
  int unread = 0;  // elements and values of the file left out
  std::string why;

  bool lost_something() const { return state == FileState::malformed || unread > 0; }
};

Stock::Loaded Stock::read_in() {
  materials = DEFAULT_MATERIALS;
  sheets.clear();
  rates = Rates{};
  next_id = 1;
  FileRead file = read_json(path);
  Loaded got{file.state, 0, file.why};
  if (file.state != FileState::parsed) return got;
  const Json& doc = file.doc;

  std::vector<Material> loaded;
  for (const Json& m : elements(doc, "materials", got.unread)) {
    if (auto material = read_material(m))
      loaded.push_back(std::move(*material));
    else
      ++got.unread;
  }
  if (!loaded.empty()) materials = std::move(loaded);

  for (const Json& e : elements(doc, "sheets", got.unread)) {
    if (auto entry = read_sheet(e, got.unread))
      sheets.push_back(std::move(*entry));
    else
      ++got.unread;
  }

  if (const Json* stored = doc.find("next_id")) {
    if (stored->is_number() || stored->is_bool()) {
      std::optional<long long> read = to_int(*stored);
      if (!read) ++got.unread;
      next_id = read.value_or(1);
    } else if (common::truth(*stored)) {
      ++got.unread;
    }
  }
  for (const StockSheet& e : sheets)
    next_id = std::max(next_id, e.id + 1);

  rates = read_rates(doc, got.unread);
  return got;
}

void Stock::settle(const Loaded& got) {
  const std::string name = path.filename().string();
  unusable_.clear();
  if (got.state == FileState::unreadable) {
    unusable_ = common::strprintf("The stock file %s cannot be read (%s), so it is not changed.",
                                  path.string().c_str(), got.why.c_str());
    set_note(common::strprintf("%s: cannot be read (%s); the stock cannot be changed until it can",
                               name.c_str(), got.why.c_str()));
    return;
  }
  if (!got.lost_something()) {
    last_note_.clear();
    return;
  }
  fs::path kept;
  try {
    kept = common::keep_copy(path);
  } catch (const std::system_error& e) {
    const std::string why = e.code().message();
    unusable_ = common::strprintf(
        "The stock file %s could not be kept aside (%s), so it is not "
        "changed.",
        path.string().c_str(), why.c_str());
    set_note(
        common::strprintf("%s: could not be read in full, and could not be kept aside (%s); "
                          "the stock cannot be changed until it can",
                          name.c_str(), why.c_str()));
    return;
  }
  if (got.state == FileState::malformed)
    set_note(
        common::strprintf("%s: could not be read, so the stock starts from the defaults; the "
                          "file as it was is kept as %s",
                          name.c_str(), kept.string().c_str()));
  else
    set_note(
        common::strprintf("%s: %d %s could not be read and %s left out; the file as it was is "
                          "kept as %s",
                          name.c_str(), got.unread, got.unread == 1 ? "entry" : "entries",
                          got.unread == 1 ? "is" : "are", kept.string().c_str()));
}

void Stock::load() {
  Loaded got = read_in();
  if (got.lost_something()) {
    // Read again under the lock, so that the copy kept is of the file as read, not of a file
    // another window has written meanwhile. Without the lock the copy is still made.
    std::optional<common::FileLock> lock;
    try {
      lock.emplace(lock_path());
      got = read_in();
    } catch (const std::system_error&) {
    }
  }
  settle(got);
}

void Stock::write_out() const {
  std::string text = write_stock(*this);  // refuses non-finite numbers before touching files
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
  common::atomic_write(path, text);
}

namespace {

// The stock's contents, to go back to when a change does not go through.
struct Contents {
  std::vector<Material> materials;
  std::vector<StockSheet> sheets;
  Rates rates;
  long long next_id;

  explicit Contents(const Stock& s)
      : materials(s.materials), sheets(s.sheets), rates(s.rates), next_id(s.next_id) {}
  void put_back(Stock& s) {
    s.materials = std::move(materials);
    s.sheets = std::move(sheets);
    s.rates = std::move(rates);
    s.next_id = next_id;
  }
};

}  // namespace

void Stock::change(const std::function<void(Stock&)>& edit) {
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
  common::FileLock lock(lock_path());
  Contents held(*this);
  settle(read_in());
  if (!usable()) {
    held.put_back(*this);  // the last stock read stays on show; it cannot be changed
    refuse_unusable();
  }
  // A change that is refused, or cannot be written, leaves this copy as the file is.
  Contents on_file(*this);
  try {
    edit(*this);
    write_out();
  } catch (...) {
    on_file.put_back(*this);
    throw;
  }
}

void Stock::save() {
  refuse_unusable();
  write_stock(*this);  // a number that cannot be written is refused before the lock is taken
  if (!path.parent_path().empty()) fs::create_directories(path.parent_path());
  common::FileLock lock(lock_path());
  write_out();
}

}  // namespace twk_stock
