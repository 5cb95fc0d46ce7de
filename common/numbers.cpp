#include "common/numbers.hpp"

#include <locale.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <system_error>

#include "common/text.hpp"

namespace common {

namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// Reads a run of digits in which single underscores may separate digits ("1_000"), appending the
// digits to `out`. Returns the number of digits read, or -1 on a misplaced underscore.
int read_digits(std::string_view text, std::size_t& pos, std::string& out) {
  int count = 0;
  while (pos < text.size()) {
    char c = text[pos];
    if (is_digit(c)) {
      out += c;
      ++count;
      ++pos;
    } else if (c == '_' && count > 0 && pos + 1 < text.size() && is_digit(text[pos + 1])) {
      ++pos;
    } else {
      break;
    }
  }
  return count;
}

void read_sign(std::string_view text, std::size_t& pos, std::string& out) {
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    if (text[pos] == '-') out += '-';
    ++pos;
  }
}

// Checks the grammar [sign] (digits [. [digits]] | . digits) [(e|E) [sign] digits] and returns
// the text without white space, underscores and a plus sign, ready for std::from_chars. Also
// gives the decimal magnitude of the leading digit, to tell overflow from underflow.
std::optional<std::string> clean_float_text(std::string_view text, long long& magnitude) {
  std::string out;
  std::size_t pos = 0;
  read_sign(text, pos, out);
  std::size_t mantissa_start = out.size();
  int int_digits = read_digits(text, pos, out);
  int frac_digits = 0;
  if (pos < text.size() && text[pos] == '.') {
    out += '.';
    ++pos;
    frac_digits = read_digits(text, pos, out);
  }
  if (int_digits + frac_digits == 0) return std::nullopt;
  // The position of the first non-zero digit relative to the decimal point.
  std::size_t first = out.find_first_not_of("0.", mantissa_start);
  std::size_t point = out.find('.', mantissa_start);
  if (point == std::string::npos) point = out.size();
  magnitude = first == std::string::npos ? 0
              : first < point            ? static_cast<long long>(point - first)
                                         : -static_cast<long long>(first - point - 1);
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    out += 'e';
    ++pos;
    std::string exponent;
    read_sign(text, pos, exponent);
    if (read_digits(text, pos, exponent) == 0) return std::nullopt;
    out += exponent;
    // Any exponent beyond a million decides overflow or underflow alike; held to that, the sum
    // below cannot overflow however long the exponent is.
    constexpr long long EXP_LIMIT = 1'000'000;
    long long exp_value = 0;
    auto [end, ec] = std::from_chars(exponent.data(), exponent.data() + exponent.size(), exp_value);
    if (ec == std::errc::result_out_of_range)
      exp_value = exponent[0] == '-' ? -EXP_LIMIT : EXP_LIMIT;
    magnitude += std::clamp(exp_value, -EXP_LIMIT, EXP_LIMIT);
  }
  if (pos != text.size()) return std::nullopt;
  return out;
}

std::optional<std::string> clean_int_text(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  read_sign(text, pos, out);
  if (read_digits(text, pos, out) == 0 || pos != text.size()) return std::nullopt;
  return out;
}

// printf with "." as the decimal point whatever the process locale says: the C locale is
// switched in for this thread only.
class CLocaleScope {
 public:
  CLocaleScope() : previous_(c_locale() ? uselocale(c_locale()) : nullptr) {}
  ~CLocaleScope() {
    if (previous_) uselocale(previous_);
  }
  CLocaleScope(const CLocaleScope&) = delete;
  CLocaleScope& operator=(const CLocaleScope&) = delete;

 private:
  static locale_t c_locale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
  }
  locale_t previous_;
};

double from_decimal_text(const std::string& text) {
  double value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::result_out_of_range)
    throw std::overflow_error("rounded value too large to represent");
  return value;
}

// Rounds to a multiple of 10^k (k > 0), ties to even, on the exact value. The integer part of a
// double prints exactly with "%.0f"; whether a fraction remains decides ties.
double round_to_tens(double x, int k) {
  double whole = std::trunc(x);
  bool has_fraction = whole != x;
  std::string digits = strprintf("%.0f", std::fabs(whole));
  if (static_cast<std::size_t>(k) > digits.size()) return std::copysign(0.0, x);
  std::string head = digits.substr(0, digits.size() - static_cast<std::size_t>(k));
  std::string tail = digits.substr(head.size());
  std::string half(tail.size(), '0');
  half[0] = '5';
  int cmp = tail.compare(half);
  bool odd = !head.empty() && (head.back() - '0') % 2 == 1;
  bool up = cmp > 0 || (cmp == 0 && (has_fraction || odd));
  if (head.empty()) head.push_back('0');
  if (up) {
    std::size_t i = head.size();
    while (i > 0 && head[i - 1] == '9')
      head[--i] = '0';
    if (i == 0)
      head.insert(head.begin(), '1');
    else
      ++head[i - 1];
  }
  std::string text = std::signbit(x) ? "-" : "";
  text += head;
  text += 'e';
  text += std::to_string(k);
  return from_decimal_text(text);
}

}  // namespace

std::optional<double> try_parse_float(std::string_view text) {
  long long magnitude = 0;
  auto clean = clean_float_text(strip(text), magnitude);
  if (!clean) return std::nullopt;
  double value = 0;
  auto [end, ec] = std::from_chars(clean->data(), clean->data() + clean->size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Past the largest double: refused like an infinity. Below the smallest: zero, as C does.
    if (magnitude > 0) return std::nullopt;
    return (*clean)[0] == '-' ? -0.0 : 0.0;
  }
  if (ec != std::errc() || end != clean->data() + clean->size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

double parse_float(std::string_view text) {
  auto value = try_parse_float(text);
  if (!value) throw std::invalid_argument("not a number: " + repr_str(text));
  return *value;
}

long long parse_int(std::string_view text) {
  auto clean = clean_int_text(strip(text));
  if (!clean) throw std::invalid_argument("not a whole number: " + repr_str(text));
  long long value = 0;
  auto [end, ec] = std::from_chars(clean->data(), clean->data() + clean->size(), value);
  if (ec == std::errc::result_out_of_range)
    throw std::out_of_range("integer out of range: " + repr_str(text));
  return value;
}

double round_half_even(double x, int ndigits) {
  // Beyond these every double is already rounded, or rounds to zero.
  constexpr int NDIGITS_MAX = 323;
  constexpr int NDIGITS_MIN = -308;
  if (!std::isfinite(x) || ndigits > NDIGITS_MAX) return x;
  if (ndigits < NDIGITS_MIN) return std::copysign(0.0, x);
  if (ndigits < 0) return round_to_tens(x, -ndigits);
  char buf[std::numeric_limits<double>::max_exponent10 + NDIGITS_MAX + 8];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, ndigits);
  if (ec != std::errc()) throw std::logic_error("round_half_even: buffer too small");
  double value = 0;
  std::from_chars(buf, end, value);
  return value;
}

long long round_to_int(double x) {
  if (std::isnan(x)) throw std::domain_error("cannot convert float NaN to integer");
  if (std::isinf(x)) throw std::domain_error("cannot convert float infinity to integer");
  double r = round_half_even(x, 0);
  // 2^63 is exact as a double; every double below it and at or above -2^63 fits.
  if (r >= 9223372036854775808.0 || r < -9223372036854775808.0)
    throw std::out_of_range("rounded value does not fit a 64-bit integer: " + repr_float(x));
  return static_cast<long long>(r);
}

double floor_mod(double a, double b) {
  if (b == 0) throw std::domain_error("float modulo");
  double mod = std::fmod(a, b);
  if (mod != 0) {
    if ((b < 0) != (mod < 0)) mod += b;
  } else {
    mod = std::copysign(0.0, b);
  }
  return mod;
}

double floor_div(double a, double b) {
  if (b == 0) throw std::domain_error("float floor division by zero");
  double mod = std::fmod(a, b);
  double div = (a - mod) / b;
  if (mod != 0 && (b < 0) != (mod < 0)) div -= 1.0;
  if (div == 0) return std::copysign(0.0, a / b);
  double floored = std::floor(div);
  if (div - floored > 0.5) floored += 1.0;
  return floored;
}

long long floor_mod(long long a, long long b) {
  if (b == 0) throw std::domain_error("integer modulo by zero");
  if (b == -1) return 0;  // LLONG_MIN % -1 overflows in C++
  long long mod = a % b;
  if (mod != 0 && ((mod < 0) != (b < 0))) mod += b;
  return mod;
}

long long floor_div(long long a, long long b) {
  if (b == 0) throw std::domain_error("integer division or modulo by zero");
  if (b == -1 && a == std::numeric_limits<long long>::min())
    throw std::overflow_error("integer division result too large");
  long long div = a / b;
  if (a % b != 0 && ((a < 0) != (b < 0))) --div;
  return div;
}

void NeumaierSum::add(double x) {
  double t = sum_ + x;
  // The smaller addend is the one whose low bits were lost.
  if (std::abs(sum_) >= std::abs(x))
    compensation_ += (sum_ - t) + x;
  else
    compensation_ += (x - t) + sum_;
  sum_ = t;
}

double NeumaierSum::value() const {
  if (compensation_ != 0.0 && std::isfinite(compensation_)) return sum_ + compensation_;
  return sum_;
}

std::string repr_float(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  // Shortest round-trip digits in scientific form: [-]d[.ddd]e(+|-)xx.
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  if (ec != std::errc()) throw std::logic_error("repr_float: buffer too small");
  std::string_view sci(buf, static_cast<std::size_t>(end - buf));
  std::size_t e = sci.find('e');
  std::string_view sign = sci[0] == '-' ? "-" : "";
  std::string digits;
  for (char c : sci.substr(sign.size(), e - sign.size()))
    if (c != '.') digits += c;
  int exp = 0;
  const char* exp_text = sci.data() + e + 1;
  if (*exp_text == '+') ++exp_text;
  std::from_chars(exp_text, end, exp);

  std::string out(sign);
  if (exp < -4 || exp >= 16) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += strprintf("e%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
  } else if (exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  } else {
    auto point = static_cast<std::size_t>(exp) + 1;
    if (digits.size() <= point) {
      out += digits + std::string(point - digits.size(), '0') + ".0";
    } else {
      out += digits.substr(0, point);
      out += '.';
      out += digits.substr(point);
    }
  }
  return out;
}

std::string strprintf(const char* fmt, ...) {
  CLocaleScope c_locale;
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  std::string out;
  if (size > 0) {
    out.resize(static_cast<std::size_t>(size));
    std::vsnprintf(out.data(), out.size() + 1, fmt, again);
  }
  va_end(again);
  if (size < 0) throw std::runtime_error("strprintf: bad format");
  return out;
}

}  // namespace common
