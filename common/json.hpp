#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace common {

// A JSON value, written out or read in. Objects keep their keys in insertion order (in the order
// of the text when read). Writing matches the files and request bodies the program exchanges:
// ", " and ": " separators, non-ASCII text as \uXXXX escapes (surrogate pairs above U+FFFF),
// floats as their shortest round-trip text with ".0" on whole numbers, integers without a
// fraction.
class Json {
 public:
  using Array = std::vector<Json>;
  using Member = std::pair<std::string, Json>;
  using Object = std::vector<Member>;

  Json() = default;  // null
  Json(std::nullptr_t) {}
  Json(bool b) : value_(b) {}
  Json(int i) : value_(static_cast<long long>(i)) {}
  Json(long i) : value_(static_cast<long long>(i)) {}
  Json(long long i) : value_(i) {}
  Json(unsigned i) : value_(static_cast<long long>(i)) {}
  // Sizes and counts (std::size_t); throws std::out_of_range above the largest long long.
  Json(unsigned long i);
  Json(unsigned long long i);
  Json(double d) : value_(d) {}
  Json(const char* s) : value_(std::string(s)) {}
  Json(std::string s) : value_(std::move(s)) {}
  Json(std::string_view s) : value_(std::string(s)) {}

  static Json array(Array items = {});
  static Json object();
  // An object of these members, whose keys must differ.
  static Json object(Object members);

  bool is_null() const { return std::holds_alternative<std::monostate>(value_); }
  bool is_bool() const { return std::holds_alternative<bool>(value_); }
  bool is_integer() const { return std::holds_alternative<long long>(value_); }
  bool is_real() const { return std::holds_alternative<double>(value_); }
  bool is_number() const { return is_integer() || is_real(); }
  bool is_string() const { return std::holds_alternative<std::string>(value_); }
  bool is_array() const { return std::holds_alternative<Array>(value_); }
  bool is_object() const { return std::holds_alternative<Object>(value_); }

  // The value of its kind; std::bad_variant_access for another kind. as_number gives an
  // integer as a double too.
  bool as_bool() const { return std::get<bool>(value_); }
  long long as_integer() const { return std::get<long long>(value_); }
  double as_number() const;
  const std::string& as_string() const { return std::get<std::string>(value_); }
  const Array& items() const { return std::get<Array>(value_); }
  const Object& members() const { return std::get<Object>(value_); }

  // The member of that key, or nullptr when there is none or this is no object.
  const Json* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // The member of that key, or null when there is none; the item at `index` of an array.
  const Json& operator[](const std::string& key) const;
  const Json& operator[](std::size_t index) const { return items().at(index); }
  Json& operator[](std::size_t index) { return std::get<Array>(value_).at(index); }

  // Appends to an array (a null value becomes an empty array first).
  Json& push_back(Json item);
  // Sets a key of an object (a null value becomes an empty object first); an existing key keeps
  // its place, a new key goes last. Returns *this so calls can be chained.
  Json& set(std::string key, Json item);
  // The value of a key, inserted as null at the end when absent.
  Json& operator[](const std::string& key);

  std::size_t size() const;  // members or items; 0 for scalars
  bool empty() const { return size() == 0; }

  // Same kind and value, members in the same order.
  friend bool operator==(const Json&, const Json&) = default;

  // The text of the value. indent < 0 writes one line; indent >= 0 writes one member or item per
  // line, indented by that many spaces per level, with "," and ": " as separators. Throws
  // std::invalid_argument("Out of range float values are not JSON compliant") for NaN and
  // infinities.
  std::string dump(int indent = -1) const;

 private:
  void write(std::string& out, int indent, int level) const;

  std::variant<std::monostate, bool, long long, double, std::string, Array, Object> value_;
};

// A JSON string literal of the text, quotes included, with ASCII escapes.
std::string json_quote(std::string_view text);

// How parse_json reads.
struct JsonReading {
  // Arrays and objects nested deeper than this are refused: no file or reply of ours comes
  // near, and a value nested without end would otherwise take the reader's stack.
  int max_depth = 64;
  // NaN, Infinity and -Infinity, which older writers of our files put there, and numbers too
  // large for a double read as non-finite numbers instead of failing the text.
  bool non_finite = false;
};

// A text that is no JSON, or nested too deeply; what() says what and at which byte.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The one reader of JSON files and replies: strict JSON in UTF-8 (a byte-order mark in front is
// skipped), with the leniency `how` allows. Of a key given twice in an object the last value
// counts, at the place of the first. Integers beyond a long long read as doubles. Throws
// JsonError.
Json parse_json(std::string_view text, const JsonReading& how = {});

// Whether a value counts as true: anything but null, false, a zero, an empty text, an empty
// array and an empty object (so the text "false" is true).
bool truth(const Json& value);

}  // namespace common
