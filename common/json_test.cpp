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

}  // namespace
}  // namespace common
