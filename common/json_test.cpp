#include "common/json.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "common/test_support.hpp"

namespace common {
namespace {

TEST(json, writes_one_line_with_comma_space_and_colon_space) {
  Json doc;
  doc["a"] = Json::array({1, 2.0, "é"});
  doc["b"] = nullptr;
  doc["c"] = true;
  EXPECT_EQ(R"({"a": [1, 2.0, "\u00e9"], "b": null, "c": true})", doc.dump());

  std::vector<int> items{1, 2, 3};
  Json numbers = Json::array({123456789012345678LL, -5, 1.5e300, 5e-324, 100.0, 1e22, 0.1, false,
                              items.size(), Json::array(), Json::object()});
  EXPECT_EQ("[123456789012345678, -5, 1.5e+300, 5e-324, 100.0, 1e+22, 0.1, false, 3, [], {}]",
            numbers.dump());
}

TEST(json, keeps_key_order_and_the_place_of_a_reassigned_key) {
  Json doc = Json::object();
  doc.set("z", 1).set("a", 2).set("m", 3);
  doc.set("z", "again");
  doc["new"].push_back(1).push_back("two");
  EXPECT_EQ(R"({"z": "again", "a": 2, "m": 3, "new": [1, "two"]})", doc.dump());
  EXPECT_EQ(4u, doc.size());
  EXPECT_EQ(0u, Json(1.5).size());
  EXPECT_THROW(Json(1).push_back(2), std::logic_error);
}

TEST(json, escapes_controls_and_everything_beyond_ascii) {
  struct Case {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"q\"\\\n\r\t\b\f", R"("q\"\\\n\r\t\b\f")"},
      {"\x01\x1f\x7f /", R"("\u0001\u001f\u007f /")"},
      {"é€😀", R"("\u00e9\u20ac\ud83d\ude00")"},
      {"\xff\xc3(", R"("\ufffd\ufffd(")"},  // invalid bytes become U+FFFD each
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.quoted, json_quote(c.text)) << c.text;
    EXPECT_EQ(c.quoted, Json(c.text).dump()) << c.text;
  }
  EXPECT_EQ(R"({"\u00e9": 1})", Json::object().set("é", 1).dump());
  EXPECT_EQ(R"("a\u0000b")", json_quote(std::string_view("a\0b", 3)));
}

TEST(json, indents_one_member_per_line) {
  Json doc;
  doc["a"] = Json::array({1, Json::object().set("x", Json::array()), Json::object()});
  doc["b"] = Json::object().set("c", 1e16).set("d", 1e-05).set("e", -0.0).set("f", 0.1);
  EXPECT_EQ(
      "{\n  \"a\": [\n    1,\n    {\n      \"x\": []\n    },\n    {}\n  ],\n  \"b\": {\n"
      "    \"c\": 1e+16,\n    \"d\": 1e-05,\n    \"e\": -0.0,\n    \"f\": 0.1\n  }\n}",
      doc.dump(2));
  EXPECT_EQ("[\n[],\n{}\n]", Json::array({Json::array(), Json::object()}).dump(0));
  EXPECT_EQ("null", Json().dump(4));
}

TEST(json, refuses_non_finite_floats_and_oversized_counts) {
  constexpr double INF = std::numeric_limits<double>::infinity();
  for (double bad : {std::nan(""), INF, -INF}) {
    Json doc = Json::array({1, bad});
    EXPECT_THROW_MSG(doc.dump(), std::invalid_argument,
                     "Out of range float values are not JSON compliant");
  }
  EXPECT_THROW(static_cast<void>(Json(std::numeric_limits<unsigned long long>::max())),
               std::out_of_range);
}

// ---- reading

TEST(parse_json, reads_what_it_writes_and_keeps_the_order) {
  Json doc = Json::object();
  doc.set("z", Json::array({1, -2.5, "\u00e9\xf0\x9f\x98\x80\"\\\n", nullptr, true}))
      .set("a", Json::object().set("k", 123456789012345678LL))
      .set("e", Json::array());
  EXPECT_EQ(doc, parse_json(doc.dump()));
  EXPECT_EQ(doc, parse_json(doc.dump(1)));
  const Json read = parse_json(R"({"b": 1, "a": [2, 3.0], "b": "last"})");
  ASSERT_EQ(read.members().size(), 2u);
  EXPECT_EQ(read.members()[0].first, "b");  // a key twice: its first place, its last value
  EXPECT_EQ(read["b"], "last");
  EXPECT_TRUE(read["a"][0].is_integer());
  EXPECT_TRUE(read["a"][1].is_real());
  EXPECT_EQ(read["a"][1].as_number(), 3.0);
  EXPECT_TRUE(read["none"].is_null());
  EXPECT_EQ(read.find("none"), nullptr);
}

TEST(parse_json, values_as_the_standard_reads_them) {
  struct Case {
    std::string text;
    Json value;
  };
  const Case cases[] = {
      {"\xEF\xBB\xBF {\"a\": 1}\r\n", Json::object().set("a", 1)},  // byte-order mark
      {"-0", 0},
      {"9223372036854775807", 9223372036854775807LL},
      {"9223372036854775808", 9223372036854775808.0},  // beyond a long long: a double
      {"-9223372036854775808", std::numeric_limits<long long>::min()},
      {"1E2", 100.0},
      {"1e-400", 0.0},
      {"\"\\u00e9\\ud83d\\ude00\\/\"", "\u00e9\xf0\x9f\x98\x80/"},
      {"[]", Json::array()},
      {" [ [ ] , { } ] ", Json::array({Json::array(), Json::object()})},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.value, parse_json(c.text)) << c.text;
}

TEST(parse_json, refuses_what_is_no_json_saying_where) {
  const char* const texts[] = {
      "", " ", "{", "[1,]", "[1 2]", "{\"a\" 1}", "{a: 1}", "{\"a\": 1,}", "01", "1.", ".5",
      "-", "1e", "+1", "1 2", "tru", "nul", "NaN", "Infinity", "-Infinity", "1e400", "'a'",
      "\"\\x41\"", "\"\\ud800\"", "\"\\udc00\"", "\"\\ud800\\u0041\"", "\"\\u12\"",
      "\"a\nb\"", "\"\xff\"", "\"\xed\xa0\x80\"", "\"open",
  };
  for (const char* text : texts)
    EXPECT_THROW(parse_json(text), JsonError) << text;
  EXPECT_THROW_MSG(parse_json("[1, 2"), JsonError, "no ',' or ']' after an item at byte 5");
}

TEST(parse_json, caps_the_depth) {
  const auto nested = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_NO_THROW(parse_json(nested(64)));
  EXPECT_THROW_MSG(parse_json(nested(65)), JsonError, "nested deeper than 64 levels at byte 64");
  EXPECT_THROW(parse_json(nested(200000)), JsonError);  // no stack to spend
  EXPECT_NO_THROW(parse_json(nested(3), {.max_depth = 3}));
  EXPECT_THROW(parse_json("{\"a\": [[1]]}", {.max_depth = 2}), JsonError);
}

TEST(parse_json, reads_non_finite_numbers_only_when_asked) {
  const Json read = parse_json("[NaN, Infinity, -Infinity, 1e400, -1e400, 1]", {.non_finite = true});
  ASSERT_EQ(read.size(), 6u);
  EXPECT_TRUE(std::isnan(read[0].as_number()));
  for (std::size_t k : {1u, 3u})
    EXPECT_EQ(read[k].as_number(), std::numeric_limits<double>::infinity()) << k;
  for (std::size_t k : {2u, 4u})
    EXPECT_EQ(read[k].as_number(), -std::numeric_limits<double>::infinity()) << k;
  EXPECT_THROW(parse_json("[nan]", {.non_finite = true}), JsonError);
  EXPECT_THROW(parse_json("3..0", {.non_finite = true}), JsonError);
}

TEST(truth, only_empty_and_zero_values_are_false) {
  struct Case {
    const char* text;
    bool truth;
  };
  for (const Case& c : {Case{"null", false}, Case{"false", false}, Case{"0", false},
                        Case{"0.0", false}, Case{"-0.0", false}, Case{"\"\"", false},
                        Case{"[]", false}, Case{"{}", false}, Case{"true", true}, Case{"2", true},
                        Case{"-0.5", true}, Case{"\"false\"", true}, Case{"\"0\"", true},
                        Case{"[0]", true}, Case{"{\"a\": null}", true}})
    EXPECT_EQ(c.truth, truth(parse_json(c.text))) << c.text;
  EXPECT_TRUE(truth(parse_json("NaN", {.non_finite = true})));
}

}  // namespace
}  // namespace common
