#include "common/json.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace common {

namespace {

void append_u_escape(std::string& out, unsigned code) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\\u%04x", code);
  out += buf;
}

void append_quoted(std::string& out, std::string_view text) {
  out += '"';
  for (std::size_t pos = 0; pos < text.size();) {
    Utf8Char ch = utf8_next(text, pos);
    pos += ch.size;
    char32_t code = ch.valid ? ch.code : U'\uFFFD';
    switch (code) {
      case '"':
        out += "\\\"";
        continue;
      case '\\':
        out += "\\\\";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case '\t':
        out += "\\t";
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else if (code < 0x10000) {
      append_u_escape(out, code);
    } else {
      char32_t v = code - 0x10000;
      append_u_escape(out, 0xD800 | (v >> 10));
      append_u_escape(out, 0xDC00 | (v & 0x3FF));
    }
  }
  out += '"';
}

void newline(std::string& out, int indent, int level) {
  out += '\n';
  out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(level), ' ');
}

// The items of an array or the members of an object between their brackets: on one line with
// ", " between them, or with indent >= 0 one per line, "," at each line's end.
template <class Items, class WriteItem>
void write_list(std::string& out, std::string_view brackets, const Items& items, int indent,
                int level, WriteItem write_item) {
  out += brackets[0];
  for (std::size_t k = 0; k < items.size(); ++k) {
    if (k > 0) out += indent < 0 ? ", " : ",";
    if (indent >= 0) newline(out, indent, level + 1);
    write_item(items[k]);
  }
  if (indent >= 0 && !items.empty()) newline(out, indent, level);
  out += brackets[1];
}

long long checked_integer(unsigned long long i) {
  if (i > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
    throw std::out_of_range("Json: integer too large: " + std::to_string(i));
  return static_cast<long long>(i);
}

}  // namespace

Json::Json(unsigned long i) : value_(checked_integer(i)) {}

Json::Json(unsigned long long i) : value_(checked_integer(i)) {}

Json Json::array(Array items) {
  Json j;
  j.value_ = std::move(items);
  return j;
}

Json Json::object() {
  Json j;
  j.value_ = Object{};
  return j;
}

Json Json::object(Object members) {
  Json j;
  j.value_ = std::move(members);
  return j;
}

double Json::as_number() const {
  if (const long long* i = std::get_if<long long>(&value_)) return static_cast<double>(*i);
  return std::get<double>(value_);
}

const Json* Json::find(std::string_view key) const {
  const auto* members = std::get_if<Object>(&value_);
  if (!members) return nullptr;
  for (const Member& member : *members)
    if (member.first == key) return &member.second;
  return nullptr;
}

const Json& Json::operator[](const std::string& key) const {
  static const Json none;
  const Json* found = find(key);
  return found ? *found : none;
}

Json& Json::push_back(Json item) {
  if (is_null()) value_ = Array{};
  auto* items = std::get_if<Array>(&value_);
  if (!items) throw std::logic_error("Json::push_back on a value that is not an array");
  items->push_back(std::move(item));
  return *this;
}

Json& Json::set(std::string key, Json item) {
  (*this)[key] = std::move(item);
  return *this;
}

Json& Json::operator[](const std::string& key) {
  if (is_null()) value_ = Object{};
  auto* members = std::get_if<Object>(&value_);
  if (!members) throw std::logic_error("Json key access on a value that is not an object");
  for (auto& member : *members)
    if (member.first == key) return member.second;
  members->emplace_back(key, Json());
  return members->back().second;
}

std::size_t Json::size() const {
  if (const auto* items = std::get_if<Array>(&value_)) return items->size();
  if (const auto* members = std::get_if<Object>(&value_)) return members->size();
  return 0;
}

std::string Json::dump(int indent) const {
  std::string out;
  write(out, indent, 0);
  return out;
}

void Json::write(std::string& out, int indent, int level) const {
  if (std::holds_alternative<std::monostate>(value_)) {
    out += "null";
  } else if (const bool* b = std::get_if<bool>(&value_)) {
    out += *b ? "true" : "false";
  } else if (const long long* i = std::get_if<long long>(&value_)) {
    out += std::to_string(*i);
  } else if (const double* d = std::get_if<double>(&value_)) {
    if (!std::isfinite(*d))
      throw std::invalid_argument("Out of range float values are not JSON compliant");
    out += repr_float(*d);
  } else if (const std::string* s = std::get_if<std::string>(&value_)) {
    append_quoted(out, *s);
  } else if (const Array* items = std::get_if<Array>(&value_)) {
    write_list(out, "[]", *items, indent, level,
               [&](const Json& item) { item.write(out, indent, level + 1); });
  } else if (const Object* members = std::get_if<Object>(&value_)) {
    write_list(out, "{}", *members, indent, level, [&](const Member& member) {
      append_quoted(out, member.first);
      out += ": ";
      member.second.write(out, indent, level + 1);
    });
  }
}

std::string json_quote(std::string_view text) {
  std::string out;
  append_quoted(out, text);
  return out;
}

}  // namespace common
