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

#include <nlohmann/json.hpp>

#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "stock/stock.hpp"

namespace twk_stock {

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A stock file beyond this is not a stock file; it is treated like one that does not parse.
constexpr std::uintmax_t MAX_FILE_BYTES = 16u << 20;

// Deeper than this is no stock file (its own members nest three deep), and writing such a value
// back as text would recurse once per level.
constexpr int MAX_DEPTH = 64;

struct TooDeep : std::runtime_error {
  TooDeep() : std::runtime_error("the stock file is nested too deeply") {}
};

// ---- Tolerant parsing ----------------------------------------------------------------------

bool is_number_char(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Length of a NaN, Infinity or -Infinity literal at the start of `text`, or 0.
std::size_t non_finite_literal(std::string_view text) {
  for (std::string_view word : {"NaN", "Infinity", "-Infinity"})
    if (text.starts_with(word)) return word.size();
  return 0;
}

// Whether `literal` is a number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool is_json_number(std::string_view literal) {
  std::size_t i = 0;
  auto digits = [&] {
    std::size_t from = i;
    while (i < literal.size() && literal[i] >= '0' && literal[i] <= '9')
      ++i;
    return i > from;
  };
  if (i < literal.size() && literal[i] == '-') ++i;
  if (i < literal.size() && literal[i] == '0')
    ++i;
  else if (!digits())
    return false;
  if (i < literal.size() && literal[i] == '.') {
    ++i;
    if (!digits()) return false;
  }
  if (i < literal.size() && (literal[i] == 'e' || literal[i] == 'E')) {
    ++i;
    if (i < literal.size() && (literal[i] == '+' || literal[i] == '-')) ++i;
    if (!digits()) return false;
  }
  return i == literal.size();
}

// Older writers put NaN and Infinity into the file, and a number may be too large for a double.
// The JSON reader refuses the whole file for either, so such values become null here: the
// element or rate holding one is then skipped like any other value that cannot be read. A
// literal that is no number at all (a typo such as 3..0) is left as it is, so that the file
// still counts as malformed and is kept before it is written over.
std::string null_non_finite(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    std::size_t j = i + 1;
    if (c == '"') {  // a string literal is copied whole, escapes included
      while (j < text.size() && text[j] != '"')
        j += text[j] == '\\' ? 2 : 1;
      j = std::min(j + 1, text.size());
      out.append(text.substr(i, j - i));
    } else if (std::size_t n = non_finite_literal(text.substr(i))) {
      out += "null";
      j = i + n;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      while (j < text.size() && is_number_char(text[j]))
        ++j;
      std::string_view literal = text.substr(i, j - i);
      bool unreadable = !common::try_parse_float(literal) && is_json_number(literal);
      out += unreadable ? std::string_view("null") : literal;
    } else {
      out += c;
    }
    i = j;
  }
  return out;
}

enum class FileState { absent, unreadable, malformed, parsed };

struct FileRead {
  FileState state = FileState::absent;
  json doc;         // the file's object when parsed
  std::string why;  // the system's reason when unreadable
};

// The stock file parsed. A file that does not exist is absent; one that exists but cannot be
// read (no permission, a folder or a pipe in its place) is unreadable; one that is read but is
// no JSON object, or is far too large for a stock file, is malformed.
FileRead read_json(const fs::path& path) {
  std::string text;
  try {
    text = common::read_file(path, MAX_FILE_BYTES);
  } catch (const std::system_error& e) {
    if (e.code() == std::errc::no_such_file_or_directory) return {};
    if (e.code() == std::errc::file_too_large) return {FileState::malformed};
    return {FileState::unreadable, {}, e.code().message()};
  }
  std::string_view view = text;
  if (view.starts_with("\xEF\xBB\xBF")) view.remove_prefix(3);
  auto depth_cap = [](int depth, json::parse_event_t, json&) {
    if (depth > MAX_DEPTH) throw TooDeep();
    return true;
  };
  json parsed;
  try {
    parsed = json::parse(null_non_finite(view), depth_cap, false);
  } catch (const TooDeep&) {
    parsed = json(json::value_t::discarded);
  }
  if (parsed.is_discarded() || !parsed.is_object()) return {FileState::malformed};
  return {FileState::parsed, std::move(parsed)};
}

// ---- The loader's conversions --------------------------------------------------------------

std::optional<double> to_float(const json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
  if (v.is_number()) {
    double d = v.get<double>();
    return std::isfinite(d) ? std::optional(d) : std::nullopt;
  }
  if (v.is_string()) return common::try_parse_float(v.get_ref<const std::string&>());
  return std::nullopt;
}

// A whole double as an integer, when it fits one.
std::optional<long long> whole(double d) {
  if (!std::isfinite(d) || d < -0x1p63 || d >= 0x1p63) return std::nullopt;
  return static_cast<long long>(d);
}

// Integers are taken as the reader parsed them, never through a double, which would merge ids
// beyond 2^53.
std::optional<long long> to_int(const json& v) {
  if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    return u <= static_cast<std::uint64_t>(LLONG_MAX) ? std::optional(static_cast<long long>(u))
                                                      : std::nullopt;
  }
  if (v.is_number_integer()) return v.get<std::int64_t>();
  if (v.is_number_float()) return whole(std::trunc(v.get<double>()));
  if (v.is_string()) {
    try {
      return common::parse_int(v.get_ref<const std::string&>());
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
  return std::nullopt;
}

std::string to_text(const json& v) {
  if (v.is_string()) return v.get<std::string>();
  return v.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool truth(const json& v) {
  if (v.is_boolean()) return v.get<bool>();
  if (v.is_number()) return v.get<double>() != 0.0;
  if (v.is_string() || v.is_array() || v.is_object()) return !v.empty();
  return false;
}

// The elements of the array under `key`; anything but an array gives none. A value that is no
// array counts as left out, unless it holds nothing to lose (null, false, 0, an empty text, list
// or object).
const json& elements(const json& doc, const char* key, int& unread) {
  static const json none = json::array();
  auto it = doc.find(key);
  if (it == doc.end()) return none;
  if (it->is_array()) return *it;
  if (truth(*it)) ++unread;
  return none;
}

std::optional<Material> read_material(const json& m) {
  if (!m.is_object() || !m.contains("name") || !m.contains("density") || !m.contains("price_kg"))
    return std::nullopt;
  auto density = to_float(m["density"]);
  auto price = to_float(m["price_kg"]);
  if (!density || !price) return std::nullopt;
  return Material{to_text(m["name"]), *density, *price};
}

// An entry, or nullopt when it cannot be read. The entry can do without its pieces: a quantity
// that cannot be read (NaN from an older writer, a text that is no number) counts as one that is
// missing, 0, and as something left out.
std::optional<StockSheet> read_sheet(const json& s, int& unread) {
  if (!s.is_object()) return std::nullopt;
  for (const char* key : {"id", "material", "thickness", "length", "width"})
    if (!s.contains(key)) return std::nullopt;
  auto id = to_int(s["id"]);
  auto thickness = to_float(s["thickness"]);
  auto length = to_float(s["length"]);
  auto width = to_float(s["width"]);
  // The largest id would leave no id for the next entry.
  if (!id || *id == LLONG_MAX || !thickness || !length || !width) return std::nullopt;
  long long qty = 0;
  if (s.contains("qty")) {
    std::optional<long long> read = to_int(s["qty"]);
    if (!read) ++unread;
    qty = read.value_or(0);
  }
  bool offcut = s.contains("offcut") && truth(s["offcut"]);
  return StockSheet{*id, to_text(s["material"]), *thickness, *length, *width, qty, offcut};
}

// The rates; a rate that cannot be read keeps its default and counts as left out.
Rates read_rates(const json& doc, int& unread) {
  Rates rates;
  auto it = doc.find("rates");
  if (it == doc.end()) return rates;
  if (!it->is_object()) {
    if (truth(*it)) ++unread;
    return rates;
  }
  const json& r = *it;
  for (auto [key, field] : {std::pair{"currency", &rates.currency}, {"charge", &rates.charge}})
    if (r.contains(key)) *field = to_text(r[key]);
  for (auto [key, field] : {std::pair{"hour", &rates.hour},
                            {"speed", &rates.speed},
                            {"pierce_s", &rates.pierce_s},
                            {"markup_mat", &rates.markup_mat},
                            {"markup_cut", &rates.markup_cut},
                            {"setup", &rates.setup}}) {
    if (!r.contains(key)) continue;
    // A negative rate would price every later quote below cost: it is left out like a value
    // that cannot be read, and the default stands.
    if (auto value = to_float(r[key]); value && *value >= 0)
      *field = *value;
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
  const json& doc = file.doc;

  std::vector<Material> loaded;
  for (const json& m : elements(doc, "materials", got.unread)) {
    if (auto material = read_material(m))
      loaded.push_back(std::move(*material));
    else
      ++got.unread;
  }
  if (!loaded.empty()) materials = std::move(loaded);

  for (const json& e : elements(doc, "sheets", got.unread)) {
    if (auto entry = read_sheet(e, got.unread))
      sheets.push_back(std::move(*entry));
    else
      ++got.unread;
  }

  auto it = doc.find("next_id");
  if (it != doc.end() && (it->is_number() || it->is_boolean())) {
    std::optional<long long> read = to_int(*it);
    if (!read) ++got.unread;
    next_id = read.value_or(1);
  } else if (it != doc.end() && truth(*it)) {
    ++got.unread;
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
