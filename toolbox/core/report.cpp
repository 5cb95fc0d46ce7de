/*
 * Stores and reads back the named values of a tool's answer. Each typed read of a value goes
 * through expect, which refuses any other kind, and each typed read of a report finds the value by
 * key and passes it through typed, which puts the key in front of the error. Comparison and JSON
 * conversion walk the same structure and call themselves for lists and nested reports. The
 * position of a type in the variant ties the parts together, as kind() turns it into the name that
 * messages and to_json use.
 */
#include "toolbox/core/report.hpp"

#include <array>

#include "geometry/geometry.hpp"

namespace kd_tools {

// ---- ReportValue and ToolReport ---------------------------------------------------------------

namespace {

// Index order of the variant in ReportValue.
constexpr std::array<std::string_view, 9> KIND_NAMES{
    "None", "flag", "integer", "real", "text", "point", "geometry", "list", "record"};

}  // namespace

// A report holds values, so a value cannot hold a report directly; the pointer breaks that circle.
// Copies of the value share one nested report, which is const so that no copy can change it for
// the others.
ReportValue::ReportValue(ToolReport record)
    : value_(std::make_shared<const ToolReport>(std::move(record))) {}

// The table is read by variant index, so a type added to or moved in the variant needs its name at
// the same position.
std::string_view ReportValue::kind() const {
  return KIND_NAMES[value_.index()];
}

namespace {

// The match is by exact type with no conversion: reading the integer 3 as a real throws "expected
// a real, found integer". The reference points into the variant, so it lasts only as long as the
// value read.
template <class T>
const T& expect(const auto& variant, std::string_view wanted, std::string_view found) {
  if (const T* v = std::get_if<T>(&variant)) return *v;
  throw std::invalid_argument("expected " + std::string(wanted) + ", found " + std::string(found));
}

}  // namespace

bool ReportValue::as_flag() const {
  return expect<bool>(value_, "a flag", kind());
}
long long ReportValue::as_integer() const {
  return expect<long long>(value_, "an integer", kind());
}
double ReportValue::as_real() const {
  return expect<double>(value_, "a real", kind());
}
double ReportValue::as_number() const {
  // Integers are converted here because expect would refuse them. Beyond 2^53 the double may be
  // rounded. A flag is a kind of its own and is not accepted as a number.
  if (is_integer()) return static_cast<double>(std::get<long long>(value_));
  return expect<double>(value_, "a number", kind());
}
const std::string& ReportValue::as_text() const {
  return expect<std::string>(value_, "a text", kind());
}
Coord ReportValue::as_point() const {
  return expect<Coord>(value_, "a point", kind());
}
const Geometry& ReportValue::as_geometry() const {
  return expect<Geometry>(value_, "a geometry", kind());
}
const ReportValue::List& ReportValue::as_list() const {
  return expect<List>(value_, "a list", kind());
}
const ToolReport& ReportValue::as_record() const {
  return *expect<std::shared_ptr<const ToolReport>>(value_, "a record", kind());
}

bool operator==(const ReportValue& a, const ReportValue& b) {
  // Different kinds are never equal, so integer 1 differs from real 1.0. This also ensures that
  // the std::get below finds the type it asks for.
  if (a.value_.index() != b.value_.index()) return false;
  return std::visit(
      [&b](const auto& va) {
        using T = std::decay_t<decltype(va)>;
        const T& vb = std::get<T>(b.value_);
        if constexpr (std::is_same_v<T, Geometry>) {
          // Nulls are settled before kind and coordinates are asked for: two nulls are equal, a
          // null and a real geometry are not.
          if (va.is_null() || vb.is_null()) return va.is_null() && vb.is_null();
          return va.kind() == vb.kind() && geo::equals_exact(va, vb, 0.0);
        } else if constexpr (std::is_same_v<T, std::shared_ptr<const ToolReport>>) {
          // Compares what the reports hold, not the pointers, so two reports built separately can
          // be equal.
          return *va == *vb;
        } else {
          // Lists come back to this operator item by item. A real NaN is unequal even to itself,
          // so a report holding one does not equal its own copy.
          return va == vb;
        }
      },
      a.value_);
}

// Entries go through set in the order written, so a key given twice ends with its later value.
ToolReport::ToolReport(std::initializer_list<std::pair<std::string, ReportValue>> items) {
  for (const auto& [key, value] : items)
    set(key, value);
}

ToolReport& ToolReport::set(const std::string& key, ReportValue value) {
  items_[key] = std::move(value);
  return *this;
}

const ReportValue& ToolReport::at(const std::string& key) const {
  auto it = items_.find(key);
  if (it == items_.end()) throw std::out_of_range("report has no key '" + key + "'");
  return it->second;
}

// The decltype(auto) hands on exactly what read returns, reference or value, so texts, geometries
// and lists are not copied. A wrong kind is thrown again with the key, as in "report key 'n':
// expected a real, found text"; a missing key leaves at() before the try.
template <class F>
decltype(auto) ToolReport::typed(const std::string& key, F&& read) const {
  const ReportValue& value = at(key);
  try {
    return read(value);
  } catch (const std::invalid_argument& e) {
    throw std::invalid_argument("report key '" + key + "': " + e.what());
  }
}

bool ToolReport::flag(const std::string& key) const {
  return typed(key, [](const ReportValue& v) { return v.as_flag(); });
}
long long ToolReport::integer(const std::string& key) const {
  return typed(key, [](const ReportValue& v) { return v.as_integer(); });
}
double ToolReport::real(const std::string& key) const {
  return typed(key, [](const ReportValue& v) { return v.as_real(); });
}
double ToolReport::number(const std::string& key) const {
  return typed(key, [](const ReportValue& v) { return v.as_number(); });
}
// The lambda must state its reference return type. Left to deduction it would return a copy, and
// this method would hand back a reference to a temporary.
const std::string& ToolReport::text(const std::string& key) const {
  return typed(key, [](const ReportValue& v) -> const std::string& { return v.as_text(); });
}
Coord ToolReport::point(const std::string& key) const {
  return typed(key, [](const ReportValue& v) { return v.as_point(); });
}
const Geometry& ToolReport::geometry(const std::string& key) const {
  return typed(key, [](const ReportValue& v) -> const Geometry& { return v.as_geometry(); });
}
const ReportValue::List& ToolReport::list(const std::string& key) const {
  return typed(key, [](const ReportValue& v) -> const ReportValue::List& { return v.as_list(); });
}
const ToolReport& ToolReport::record(const std::string& key) const {
  return typed(key, [](const ReportValue& v) -> const ToolReport& { return v.as_record(); });
}

// Reading inside typed means that a value that is no list and an item that is no integer both
// report the key. One wrong item refuses the whole list; an empty list gives an empty vector.
std::vector<long long> ToolReport::integers(const std::string& key) const {
  return typed(key, [](const ReportValue& v) {
    std::vector<long long> out;
    for (const ReportValue& item : v.as_list())
      out.push_back(item.as_integer());
    return out;
  });
}

std::vector<Coord> ToolReport::points(const std::string& key) const {
  return typed(key, [](const ReportValue& v) {
    std::vector<Coord> out;
    for (const ReportValue& item : v.as_list())
      out.push_back(item.as_point());
    return out;
  });
}

// Kinds are told apart by the names in KIND_NAMES, so a name changed there must change here too.
// Whatever matches no branch is read as a record, which throws for any other kind.
common::Json to_json(const ReportValue& value) {
  if (value.is_none()) return common::Json();
  std::string_view kind = value.kind();
  if (kind == "flag") return common::Json(value.as_flag());
  if (kind == "integer") return common::Json(value.as_integer());
  if (kind == "real") return common::Json(value.as_real());
  if (kind == "text") return common::Json(value.as_text());
  if (kind == "point") {
    Coord p = value.as_point();
    return common::Json::array({p.x, p.y});
  }
  if (kind == "geometry") {
    const Geometry& g = value.as_geometry();
    // An absent geometry becomes null, just like None, so the two cannot be told apart in the
    // JSON.
    return g.is_null() ? common::Json() : common::Json(geo::to_wkt(g));
  }
  if (kind == "list") {
    common::Json out = common::Json::array();
    for (const ReportValue& item : value.as_list())
      out.push_back(to_json(item));
    return out;
  }
  return to_json(value.as_record());
}

// Keys are written in the report's own order, and each nested report comes back here through the
// overload for values.
common::Json to_json(const ToolReport& report) {
  common::Json out = common::Json::object();
  for (const auto& [key, value] : report)
    out.set(key, to_json(value));
  return out;
}

}  // namespace kd_tools
