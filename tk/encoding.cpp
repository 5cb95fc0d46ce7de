/*
 * Converts names between UTF-8 and the system encoding, which Tcl picks when the encoding argument
 * is null; each conversion starts Tcl first and ends in take().
 */
#include "tk/encoding.hpp"

#include <tcl.h>

#include "tk/word.hpp"

namespace tk {

namespace {

std::string take(Tcl_DString* ds) {
  std::string out(Tcl_DStringValue(ds), static_cast<std::size_t>(Tcl_DStringLength(ds)));
  // The copy has to come first, since this releases the bytes.
  Tcl_DStringFree(ds);
  return out;
}

}  // namespace

std::string to_native(std::string_view text) {
  detail::start_tcl();
  Tcl_DString ds;
  Tcl_UtfToExternalDString(nullptr, text.data(), static_cast<int>(text.size()), &ds);
  return take(&ds);
}

std::string from_native(std::string_view bytes) {
  detail::start_tcl();
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(nullptr, bytes.data(), static_cast<int>(bytes.size()), &ds);
  return take(&ds);
}

}  // namespace tk
