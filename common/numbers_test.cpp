#include "common/numbers.hpp"

#include <clocale>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "common/test_support.hpp"

namespace common {
namespace {

// Same value and, for zeros, the same sign.
void expect_same(double expected, double actual, const std::string& context) {
  EXPECT_EQ(expected, actual) << context;
  EXPECT_EQ(std::signbit(expected), std::signbit(actual)) << context;
}

TEST(parse_float, accepts_what_a_strict_reader_accepts) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1.5", 1.5},
      {" \t1.5\n", 1.5},
      {"+1", 1.0},
      {"-1", -1.0},
      {"1_0", 10.0},
      {"1_000.000_1", 1000.0001},
      {"1e1_0", 1e10},
      {".5", 0.5},
      {"+.5", 0.5},
      {"5.", 5.0},
      {"1.e5", 1e5},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"00012", 12.0},
      {"-0", -0.0},
      {"0_0.0_0", 0.0},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"5e-324", 5e-324},
      {"0.1", 0.1},
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0e99999999999999999999", 0.0},
      {"5e-9223372036854775808", 0.0},  // exponents at the ends of a 64-bit integer
      {"0.05e-9223372036854775808", 0.0},
  };
  for (const auto& c : cases) {
    auto value = try_parse_float(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    expect_same(c.value, *value, c.text);
    expect_same(c.value, parse_float(c.text), c.text);
  }
}

TEST(parse_float, refuses_junk_and_non_finite_values) {
  // clang-format off
  const char* cases[] = {
      "", " ", ".", "e5", "1 2", "12abc", "1,5", "1.2.3", "0x10",   // not a number
      "nan", "NaN", "inf", "-inf", "infinity", "1e400", "-1e400",  // not finite
      "1e99999999999999999999", "5e9223372036854775807", "-5e9223372036854775807",
      "123.4e9223372036854775806",
      "1e", "1e+", "1.5e", "-.e1", "+-1", "--1",                    // broken sign or exponent
      "1__0", "_1", "1_", "1_.5", "1._5", "1e_10", "1_e5", "+_1",   // misplaced underscores
  };
  // clang-format on
  for (const char* text : cases)
    EXPECT_FALSE(try_parse_float(text).has_value()) << text;
  EXPECT_THROW_MSG(parse_float("12abc"), std::invalid_argument, "not a number: '12abc'");
  EXPECT_THROW_MSG(parse_float("it's"), std::invalid_argument, "not a number: \"it's\"");
  EXPECT_THROW_MSG(parse_float("a\nb"), std::invalid_argument, "not a number: 'a\\nb'");
}

TEST(parse_float, ignores_a_decimal_comma_locale) {
  const char* german[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE"};
  std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* found = nullptr;
  for (const char* name : german)
    if (std::setlocale(LC_ALL, name)) {
      found = name;
      break;
    }
  // scripts/setup.sh makes this locale; without it the test would prove nothing.
  ASSERT_NE(found, nullptr) << "no German locale: run scripts/setup.sh";
  double value = parse_float("1.5");
  auto comma = try_parse_float("1,5");
  std::string text = strprintf("%.2f", 2.5);
  std::string repr = repr_float(0.25);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_EQ(1.5, value);
  EXPECT_FALSE(comma.has_value());
  EXPECT_EQ("2.50", text);
  EXPECT_EQ("0.25", repr);
}

TEST(parse_int, reads_base_ten_whole_numbers) {
  struct Case {
    const char* text;
    long long value;
  } cases[] = {{"1_000", 1000},
               {"+5", 5},
               {"-0", 0},
               {"007", 7},
               {" 12 \n", 12},
               {"9223372036854775807", std::numeric_limits<long long>::max()},
               {"-9223372036854775808", std::numeric_limits<long long>::min()}};
  for (const auto& c : cases)
    EXPECT_EQ(c.value, parse_int(c.text)) << c.text;
  for (const char* text : {"", "1.0", "1e3", "1__0", "+_1", "0x10", "1 2"})
    EXPECT_THROW(parse_int(text), std::invalid_argument) << text;
  EXPECT_THROW_MSG(parse_int("1.0"), std::invalid_argument, "not a whole number: '1.0'");
  EXPECT_THROW(parse_int("9223372036854775808"), std::out_of_range);
  EXPECT_THROW(parse_int("-9223372036854775809"), std::out_of_range);
}

TEST(round_half_even, rounds_the_exact_binary_value_ties_to_even) {
  struct Case {
    double x;
    int ndigits;
    double expected;
  } cases[] = {
      {2.675, 2, 2.67},  // 2.675 is stored just below the tie
      {0.125, 2, 0.12},
      {0.375, 2, 0.38},
      {1.0005, 3, 1.0},
      {0.5, 0, 0.0},
      {1.5, 0, 2.0},
      {2.5, 0, 2.0},
      {-0.5, 0, -0.0},
      {120.5, 0, 120.0},
      {121.5, 0, 122.0},
      {-0.001, 2, -0.0},
      {2.5e-07, 7, 2e-07},
      {1.5, 1, 1.5},
      {1250.0, -2, 1200.0},
      {1350.0, -2, 1400.0},
      {1250.0000001, -2, 1300.0},  // just past the tie
      {-1250.0, -2, -1200.0},
      {5.0, -1, 0.0},
      {15.0, -1, 20.0},
      {-3.0, -2, -0.0},
      {0.7, -1, 0.0},
      {99999.5, -5, 100000.0},
      {50000.0, -5, 0.0},
      {150000.0, -5, 200000.0},
      {123.456, -1, 120.0},
      {9007199254740992.0, -1, 9007199254740990.0},
      {1e300, -299, 1e300},
      {1.7976931348623157e308, -300, 1.79769313e308},
      {1e-320, 320, 1e-320},
      {0.1, 400, 0.1},
      {12345.678, -400, 0.0},
      {-12345.678, -400, -0.0},
  };
  for (const auto& c : cases)
    expect_same(c.expected, round_half_even(c.x, c.ndigits),
                repr_float(c.x) + " to " + std::to_string(c.ndigits));
  EXPECT_TRUE(std::isnan(round_half_even(std::nan(""), 2)));
  EXPECT_EQ(-INFINITY, round_half_even(-INFINITY, 2));
  EXPECT_THROW_MSG(round_half_even(1.7976931348623157e308, -308), std::overflow_error,
                   "rounded value too large to represent");
}

TEST(round_to_int, rounds_ties_to_even_and_refuses_what_does_not_fit) {
  EXPECT_EQ(120, round_to_int(120.5));
  EXPECT_EQ(122, round_to_int(121.5));
  EXPECT_EQ(-2, round_to_int(-2.5));
  EXPECT_EQ(-3, round_to_int(-2.5000001));
  EXPECT_EQ(std::numeric_limits<long long>::min(), round_to_int(-9223372036854775808.0));
  EXPECT_THROW(round_to_int(9223372036854775808.0), std::out_of_range);
  EXPECT_THROW_MSG(round_to_int(std::nan("")), std::domain_error,
                   "cannot convert float NaN to integer");
  EXPECT_THROW(round_to_int(INFINITY), std::domain_error);
}

TEST(floor_mod, follows_the_sign_of_the_divisor) {
  struct Case {
    double a, b, mod, div;
  } cases[] = {
      {-90.0, 180.0, 90.0, -1.0},
      {5.0, -3.0, -1.0, -2.0},
      {-5.0, 3.0, 1.0, -2.0},
      {5.0, 3.0, 2.0, 1.0},
      {-0.0, 1.0, 0.0, -0.0},
      {0.0, -1.0, -0.0, -0.0},
      {6.0, -3.0, -0.0, -2.0},
      {-6.0, 3.0, 0.0, -2.0},
      {-0.0, -1.0, -0.0, 0.0},
      {370.0, 360.0, 10.0, 1.0},
      {1.0, 0.1, 0.09999999999999995, 9.0},
      {-1e-30, 360.0, 360.0, -1.0},  // the tiny step rounds up to the divisor itself
  };
  for (const auto& c : cases) {
    std::string context = repr_float(c.a) + " by " + repr_float(c.b);
    expect_same(c.mod, floor_mod(c.a, c.b), "mod " + context);
    expect_same(c.div, floor_div(c.a, c.b), "div " + context);
  }
  EXPECT_THROW_MSG(floor_mod(5.0, 0.0), std::domain_error, "float modulo");
  EXPECT_THROW_MSG(floor_div(5.0, -0.0), std::domain_error, "float floor division by zero");
}

TEST(floor_mod, integers_round_the_quotient_down) {
  struct Case {
    long long a, b, mod, div;
  } cases[] = {{-7, 2, 1, -4}, {7, -2, -1, -4}, {-7, -2, -1, 3},
               {7, 2, 1, 3},   {0, -3, 0, 0},   {-90, 180, 90, -1}};
  for (const auto& c : cases) {
    EXPECT_EQ(c.mod, floor_mod(c.a, c.b)) << c.a << " % " << c.b;
    EXPECT_EQ(c.div, floor_div(c.a, c.b)) << c.a << " // " << c.b;
  }
  constexpr long long MIN = std::numeric_limits<long long>::min();
  EXPECT_EQ(0, floor_mod(MIN, -1LL));
  EXPECT_THROW(floor_div(MIN, -1LL), std::overflow_error);
  EXPECT_THROW_MSG(floor_mod(5LL, 0LL), std::domain_error, "integer modulo by zero");
  EXPECT_THROW_MSG(floor_div(5LL, 0LL), std::domain_error, "integer division or modulo by zero");
}

TEST(neumaier_sum, keeps_the_low_bits_a_plain_sum_loses) {
  struct Case {
    std::vector<double> values;
    double sum;
  } cases[] = {
      {{}, 0.0},
      {{1e100, 1.0, -1e100}, 1.0},
      {{0.1, 0.2, 0.3}, 0.6},  // a plain sum gives 0.6000000000000001
      {{1.0, 1e-16, 1e-16}, 1.0000000000000002},
      {{1e308, 1e308, -1e308}, INFINITY},  // no NaN from the overflowed compensation
  };
  for (const auto& c : cases) {
    std::string context;
    for (double v : c.values)
      context += repr_float(v) + " ";
    EXPECT_EQ(c.sum, neumaier_sum(c.values)) << context;
  }
}

TEST(repr_float, writes_the_shortest_round_trip_text) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {
      {0.1, "0.1"},
      {0.30000000000000004, "0.30000000000000004"},
      {1.0 / 3.0, "0.3333333333333333"},
      {100.0, "100.0"},
      {-0.0, "-0.0"},
      {0.0, "0.0"},
      {123.456, "123.456"},
      {1e-4, "0.0001"},
      {1e-5, "1e-05"},
      {-2.5e-7, "-2.5e-07"},
      {1e15, "1000000000000000.0"},
      {9999999999999998.0, "9999999999999998.0"},
      {1e16, "1e+16"},
      {1e22, "1e+22"},
      {1152921504606846976.0, "1.152921504606847e+18"},
      {123456789012345678.0, "1.2345678901234568e+17"},
      {1.5e300, "1.5e+300"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {std::nan(""), "nan"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.text, repr_float(c.x));
}

TEST(strprintf, formats_like_printf_with_ties_to_even) {
  EXPECT_EQ("120", strprintf("%.0f", 120.5));
  EXPECT_EQ("122", strprintf("%.0f", 121.5));
  EXPECT_EQ("2.67", strprintf("%.2f", 2.675));
  EXPECT_EQ("Nesting failed: x 3 -0.50", strprintf("Nesting failed: %s %d %.2f", "x", 3, -0.5));
  std::string long_text(1000, 'a');
  EXPECT_EQ(long_text + "!", strprintf("%s!", long_text.c_str()));
  EXPECT_EQ("", strprintf("%s", ""));
}

}  // namespace
}  // namespace common
