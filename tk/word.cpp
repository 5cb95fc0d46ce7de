/*
 * Converts texts, numbers and lists to reference-counted Tcl values and back. Constructors that
 * create a value start Tcl first, then take a reference that the destructor returns. Copies share
 * the value under a reference of their own, while a move leaves its source null.
 */
#include "tk/word.hpp"

#include <tcl.h>

#include <mutex>
#include <utility>

namespace tk {

void detail::start_tcl() {
  static std::once_flag once;
  std::call_once(once, [] { Tcl_FindExecutable(nullptr); });
}

// Values may be made before any interpreter exists, so every constructor makes sure Tcl (and
// with it its allocator) is set up first.
namespace {

// A new Tcl value starts with a count of zero, so it belongs to nobody until this call; for an
// existing value it adds one more owner.
Tcl_Obj* held(Tcl_Obj* obj) {
  Tcl_IncrRefCount(obj);
  return obj;
}

Tcl_Obj* fresh_list() {
  detail::start_tcl();
  return held(Tcl_NewListObj(0, nullptr));
}

}  // namespace

Word::Word(std::string_view text) {
  detail::start_tcl();
  obj_ = held(Tcl_NewStringObj(text.data(), static_cast<int>(text.size())));
}

Word::Word(long long value, IntegerTag) {
  detail::start_tcl();
  obj_ = held(Tcl_NewWideIntObj(value));
}

Word::Word(double value) {
  detail::start_tcl();
  obj_ = held(Tcl_NewDoubleObj(value));
}

// Tcl allows appending only to an unshared list, which holds here because obj_ is its sole
// reference.
Word::Word(const std::vector<double>& numbers) : obj_(fresh_list()) {
  for (double v : numbers)
    Tcl_ListObjAppendElement(nullptr, obj_, Tcl_NewDoubleObj(v));
}

Word::Word(const std::vector<std::string>& texts) : obj_(fresh_list()) {
  for (const std::string& t : texts)
    Tcl_ListObjAppendElement(nullptr, obj_, Tcl_NewStringObj(t.data(), static_cast<int>(t.size())));
}

Word::Word(Tcl_Obj* obj) : obj_(held(obj)) {}

Word::Word(const Word& other) : obj_(held(other.obj_)) {}

Word::Word(Word&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}

// The parameter is already a copy or a moved value, so after the swap its destructor releases the
// old one, and self-assignment works too.
Word& Word::operator=(Word other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}

Word::~Word() {
  if (obj_) Tcl_DecrRefCount(obj_);
}

std::string Word::text() const {
  int size = 0;
  // The buffer belongs to the Tcl value, so the text is copied out by its length.
  const char* data = Tcl_GetStringFromObj(obj_, &size);
  return std::string(data, static_cast<std::size_t>(size));
}

Word list(const Words& items) {
  detail::start_tcl();
  Tcl_Obj* obj = Tcl_NewListObj(0, nullptr);
  for (const Word& w : items)
    Tcl_ListObjAppendElement(nullptr, obj, w.obj());
  return Word(obj);
}

std::vector<std::string> split_list(const Word& value) {
  int count = 0;
  Tcl_Obj** items = nullptr;
  // Without an interpreter Tcl leaves no error message, so the exception supplies its own. The
  // items array belongs to the value and is only borrowed.
  if (Tcl_ListObjGetElements(nullptr, value.obj(), &count, &items) != TCL_OK)
    throw TclError("not a list: " + value.text());
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    out.push_back(Word(items[i]).text());
  return out;
}

}  // namespace tk
