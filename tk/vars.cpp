/*
 * Holds global Tcl variables through Tcl's C API, each owned by one Var until release() unsets it.
 * A move hands over the interpreter pointer, and a null pointer marks a Var that owns nothing. The
 * typed getters convert what value() returns, so text a user typed is checked when read, not when
 * stored.
 */
#include "tk/vars.hpp"

#include <tcl.h>

#include <atomic>
#include <utility>

namespace tk {

namespace {

// One count serves every hint and interpreter: after ::twk::qty_1 a variable hinted "name" becomes
// ::twk::name_2.
std::atomic<unsigned long long> g_var_counter{0};

}  // namespace

Var::Var(Interpreter& tcl, std::string_view hint, const Word& initial)
    : tcl_(&tcl), name_("::twk::" + std::string(hint) + "_" + std::to_string(++g_var_counter)) {
  assign(initial);
}

Var::Var(Var&& other) noexcept
    : tcl_(std::exchange(other.tcl_, nullptr)), name_(std::move(other.name_)) {}

Var& Var::operator=(Var&& other) noexcept {
  if (this != &other) {
    // The old variable is unset first, while its name is still known.
    release();
    tcl_ = std::exchange(other.tcl_, nullptr);
    name_ = std::move(other.name_);
  }
  return *this;
}

Var::~Var() {
  release();
}

void Var::release() noexcept {
  if (tcl_) Tcl_UnsetVar2(tcl_->raw(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY);
  tcl_ = nullptr;
}

Word Var::value() const {
  if (!tcl_) throw TclError("variable is not bound");
  Tcl_Obj* obj = Tcl_GetVar2Ex(tcl_->raw(), name_.c_str(), nullptr, TCL_GLOBAL_ONLY);
  if (!obj) {
    Tcl_ResetResult(tcl_->raw());
    return Word("");
  }
  return Word(obj);
}

void Var::assign(const Word& value) const {
  if (!tcl_) throw TclError("variable is not bound");
  if (!Tcl_SetVar2Ex(tcl_->raw(), name_.c_str(), nullptr, value.obj(),
                     TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG))
    throw TclError(Tcl_GetStringResult(tcl_->raw()));
}

long long IntVar::get() const {
  Word v = value();
  Tcl_WideInt out = 0;
  if (Tcl_GetWideIntFromObj(nullptr, v.obj(), &out) != TCL_OK)
    throw TclError("expected a whole number but got \"" + v.text() + "\"");
  return out;
}

bool BoolVar::get() const {
  Word v = value();
  int out = 0;
  // Tcl takes "yes" and "on" as true; unlike IntVar, unreadable text does not throw.
  if (Tcl_GetBooleanFromObj(nullptr, v.obj(), &out) != TCL_OK) return false;
  return out != 0;
}

}  // namespace tk
