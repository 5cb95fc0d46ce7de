#pragma once

// The answer of the measuring and planning tools: named values in a fixed order per tool.

#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/json.hpp"
#include "common/ordered_map.hpp"
#include "toolbox/core/core.hpp"

namespace kd_tools {

class ToolReport;

// One value of a ToolReport: None, a flag, an integer, a real, a text, a point, a geometry, a
// list of values (tuples too) or a nested report. Integers and reals stay apart: an integer
// is never read back as a real by the typed accessors, and the other way round.
class ReportValue {
 public:
  using List = std::vector<ReportValue>;

  ReportValue() = default;  // None
  ReportValue(std::nullptr_t) {}
  ReportValue(bool b) : value_(b) {}
  // Any integer type; an unsigned value above the largest long long throws std::out_of_range.
  template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>) ReportValue(T i)
      : value_(to_long_long(i)) {}
  ReportValue(double d) : value_(d) {}
  ReportValue(const char* s) : value_(std::string(s)) {}
  ReportValue(std::string s) : value_(std::move(s)) {}
  ReportValue(std::string_view s) : value_(std::string(s)) {}
  ReportValue(Coord p) : value_(p) {}
  ReportValue(Geometry g) : value_(std::move(g)) {}
  ReportValue(List items) : value_(std::move(items)) {}
  ReportValue(ToolReport record);

  // A list value from any vector whose items convert to a ReportValue.
  template <class T>
  static ReportValue list_of(const std::vector<T>& items) {
    List out;
    out.reserve(items.size());
    for (const auto& item : items)
      out.emplace_back(item);
    return ReportValue(std::move(out));
  }

  bool is_none() const { return std::holds_alternative<std::monostate>(value_); }
  bool is_integer() const { return std::holds_alternative<long long>(value_); }
  bool is_real() const { return std::holds_alternative<double>(value_); }

  // Typed reads; a value of another kind throws std::invalid_argument naming both kinds.
  bool as_flag() const;
  long long as_integer() const;
  double as_real() const;
  // An integer or a real, as a double (for arithmetic that accepts either).
  double as_number() const;
  const std::string& as_text() const;
  Coord as_point() const;
  const Geometry& as_geometry() const;
  const List& as_list() const;
  const ToolReport& as_record() const;

  // "None", "flag", "integer", "real", "text", "point", "geometry", "list" or "record".
  std::string_view kind() const;

  // Geometries compare by kind and exact coordinates, records entry by entry in order.
  friend bool operator==(const ReportValue& a, const ReportValue& b);

 private:
  template <class T>
  static long long to_long_long(T i);

  std::variant<std::monostate, bool, long long, double, std::string, Coord, Geometry, List,
               std::shared_ptr<const ToolReport>>
      value_;
};

// The answer of a measuring or planning tool: named values in the order the tool sets them.
// Setting a key again replaces its value in place.
class ToolReport {
 public:
  ToolReport() = default;
  ToolReport(std::initializer_list<std::pair<std::string, ReportValue>> items);

  ToolReport& set(const std::string& key, ReportValue value);

  bool contains(const std::string& key) const { return items_.contains(key); }
  std::size_t size() const { return items_.size(); }
  std::vector<std::string> keys() const { return items_.keys(); }
  // The value of a key; a missing key throws std::out_of_range naming it.
  const ReportValue& at(const std::string& key) const;

  // Typed reads of one key (see ReportValue); the error names the key.
  bool flag(const std::string& key) const;
  long long integer(const std::string& key) const;
  double real(const std::string& key) const;
  double number(const std::string& key) const;
  const std::string& text(const std::string& key) const;
  Coord point(const std::string& key) const;
  const Geometry& geometry(const std::string& key) const;
  const ReportValue::List& list(const std::string& key) const;
  const ToolReport& record(const std::string& key) const;
  bool is_none(const std::string& key) const { return at(key).is_none(); }
  // A list of integers, or of points, read item by item.
  std::vector<long long> integers(const std::string& key) const;
  std::vector<Coord> points(const std::string& key) const;

  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }

  friend bool operator==(const ToolReport& a, const ToolReport& b) { return a.items_ == b.items_; }

 private:
  template <class F>
  decltype(auto) typed(const std::string& key, F&& read) const;

  common::OrderedMap<std::string, ReportValue> items_;
};

// The report as JSON for a caller that shows or stores it: points as [x, y], geometries as
// WKT text, records as objects, None as null.
common::Json to_json(const ReportValue& value);
common::Json to_json(const ToolReport& report);

// ---- Templates --------------------------------------------------------------------------------

template <class T>
long long ReportValue::to_long_long(T i) {
  if constexpr (std::is_unsigned_v<T>) {
    if (i > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
      throw std::out_of_range("report value: integer too large");
  }
  return static_cast<long long>(i);
}

}  // namespace kd_tools
