#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Numbers read and written the way the program's files and reports expect them, independent of
// the C locale.
namespace common {

// Parses a decimal or exponent float the way a strict reader should: surrounding white space is
// allowed, so are a sign and "_" between digits ("1_0" is 10). NaN, infinities (also a value too
// large for a double, "1e400"), an empty text and trailing junk are refused; a value too small
// for a double reads as zero. Returns nullopt on refusal.
std::optional<double> try_parse_float(std::string_view text);

// As try_parse_float, but throws std::invalid_argument with the message
// "not a number: '<text>'" on refusal.
double parse_float(std::string_view text);

// Parses a whole number (white space, sign and "_" digit groups allowed). Throws
// std::invalid_argument ("not a whole number: '<text>'") on refusal and
// std::out_of_range when it does not fit.
long long parse_int(std::string_view text);

// Rounds to `ndigits` decimals, ties to even, on the exact binary value (so 2.675 rounds to 2.67,
// 0.5 to 0, 1.5 to 2). A negative `ndigits` rounds to tens, hundreds, ... (1250 to -2 digits is
// 1200). Non-finite values come back unchanged; throws std::overflow_error when rounding up
// passes the largest double.
double round_half_even(double x, int ndigits = 0);

// Rounds to the nearest whole number, ties to even, as an integer. Throws std::domain_error for
// non-finite values and std::out_of_range when the result does not fit.
long long round_to_int(double x);

// Floor modulo and floor division: the result of mod has the sign of the divisor
// (floor_mod(-90, 180) == 90); a zero result has the divisor's sign. A zero divisor throws
// std::domain_error; floor_div(LLONG_MIN, -1) throws std::overflow_error.
double floor_mod(double a, double b);
long long floor_mod(long long a, long long b);
double floor_div(double a, double b);
long long floor_div(long long a, long long b);

// A running sum of doubles with Neumaier's compensation: the rounding error of every addition
// is collected apart and added back at the end, so long sums of mixed magnitudes stay exact to
// the last bits ([1e100, 1.0, -1e100] sums to 1.0). A compensation that is not finite is left
// out, so an overflowing sum stays infinite instead of turning into NaN.
class NeumaierSum {
 public:
  void add(double x);
  double value() const;

 private:
  double sum_ = 0.0;
  double compensation_ = 0.0;
};

// The Neumaier sum of the values in order.
template <class Range>
double neumaier_sum(const Range& values) {
  NeumaierSum s;
  for (double v : values)
    s.add(v);
  return s.value();
}

// Shortest text that reads back to the same double, with ".0" on whole numbers and an exponent
// outside 1e-4 <= |x| < 1e16 ("1e-05", "1e+16"); "nan", "inf", "-inf" for non-finite values.
std::string repr_float(double x);

// printf-style formatting into a std::string (C locale: "." is always the decimal point; "%.0f"
// of 120.5 gives "120", of 121.5 gives "122").
std::string strprintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace common
