#pragma once

#include <string>
#include <string_view>

#include "tk/interp.hpp"

namespace tk {

// A global Tcl variable that widgets show and edit (-textvariable, -variable), read and written
// from C++. Each variable gets a name of its own in the ::twk namespace; the variable is unset
// when its owner goes. A default-made variable is bound to nothing until one is moved in.
class Var {
 public:
  Var() = default;
  Var(Var&& other) noexcept;
  Var& operator=(Var&& other) noexcept;
  ~Var();

  const std::string& name() const { return name_; }
  operator Word() const { return Word(name_); }
  bool bound() const { return tcl_ != nullptr; }

 protected:
  Var(Interpreter& tcl, std::string_view hint, const Word& initial);
  Word value() const;
  void assign(const Word& value) const;

 private:
  void release() noexcept;

  Interpreter* tcl_ = nullptr;
  std::string name_;
};

class StringVar : public Var {
 public:
  StringVar() = default;
  StringVar(Interpreter& tcl, std::string_view hint, std::string_view initial = "")
      : Var(tcl, hint, Word(initial)) {}
  std::string get() const { return value().text(); }
  void set(std::string_view text) const { assign(Word(text)); }
};

class IntVar : public Var {
 public:
  IntVar() = default;
  IntVar(Interpreter& tcl, std::string_view hint, long long initial = 0)
      : Var(tcl, hint, Word(initial)) {}
  // Throws TclError when the variable holds no whole number.
  long long get() const;
  void set(long long v) const { assign(Word(v)); }
};

// A truth value as Tk's check buttons keep it: 1 or 0, read with Tcl's rules for booleans.
class BoolVar : public Var {
 public:
  BoolVar() = default;
  BoolVar(Interpreter& tcl, std::string_view hint, bool initial = false)
      : Var(tcl, hint, Word(initial ? 1 : 0)) {}
  // A text that is no boolean reads as false.
  bool get() const;
  void set(bool v) const { assign(Word(v ? 1 : 0)); }
};

}  // namespace tk
