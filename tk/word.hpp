#pragma once

#include <concepts>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct Tcl_Obj;

namespace tk {

// A Tcl command or Tk set-up that failed; the message is the interpreter's result text.
class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One word of a Tcl command, held as a Tcl value with its own reference. A word is never parsed
// as script: text with brackets, dollar signs or braces arrives exactly as it was given, and a
// list (canvas coordinates, combobox values, a font description) stays one word.
class Word {
 public:
  Word(std::string_view text);
  Word(const char* text) : Word(std::string_view(text)) {}
  Word(const std::string& text) : Word(std::string_view(text)) {}
  template <std::integral T>
  requires(!std::same_as<T, char>) Word(T value)
      : Word(static_cast<long long>(value), IntegerTag{}) {}
  Word(double value);
  // A list of numbers, such as the flat x1 y1 x2 y2 ... coordinates of a canvas item.
  Word(const std::vector<double>& numbers);
  // A list of texts, such as the values of a combobox.
  Word(const std::vector<std::string>& texts);
  // Takes a reference to an existing value.
  explicit Word(Tcl_Obj* obj);

  Word(const Word& other);
  Word(Word&& other) noexcept;
  Word& operator=(Word other) noexcept;
  ~Word();

  Tcl_Obj* obj() const { return obj_; }
  std::string text() const;

 private:
  struct IntegerTag {};
  Word(long long value, IntegerTag);

  Tcl_Obj* obj_ = nullptr;
};

using Words = std::vector<Word>;

// A list of words as one word: an option value like the font ("Segoe UI", 15, "bold") or the
// values of one tree row.
Word list(const Words& items);

namespace detail {
// Tells Tcl once where the program runs, which fixes its library folder and the system
// encoding; needed before the first interpreter and the first encoding conversion.
void start_tcl();
}  // namespace detail

// The elements of a Tcl list, as texts. Throws TclError when `value` is not a list.
std::vector<std::string> split_list(const Word& value);

}  // namespace tk
