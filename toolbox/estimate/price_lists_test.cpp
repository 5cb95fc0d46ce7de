/*
 * Runs the number reader and the two list parsers over tables of single lines, where an absent
 * expected value means the text must be refused, and then the parsers over longer texts to pin
 * order, repeated names and line breaks. Parsed items are compared as whole records, so a wrong
 * unit, size, waste or quantity fails too. The starting lists are parsed as well, which ties their
 * text to the accepted format.
 */
#include "toolbox/estimate/price_lists.hpp"

#include <optional>

#include "common/test_support.hpp"

namespace kd_tools {

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in kd_tools with
// the type, outside the unnamed namespace below; without it a mismatch would print as raw bytes.
void PrintTo(const PriceMaterial& m, std::ostream* os) {
  *os << "('" << m.name << "', " << m.price << ", '" << m.unit << "', " << m.sheet_w << ", "
      << m.sheet_h << ", " << m.waste << ")";
}

void PrintTo(const PriceWork& w, std::ostream* os) {
  *os << "('" << w.name << "', " << w.rate << ", '" << w.base << "', " << w.qty << ")";
}

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A comma is a decimal sign, not a thousands separator: "2,050" is 2.05. White space is stripped
// at the ends only, so "1 200" is refused whole instead of being read as 1 or 1200.
TEST(SqNum, ReadsDecimalCommasAndFallsBackOnAnythingElse) {
  struct Case {
    const char* text;
    std::optional<double> value;  // absent: the default is returned
  } cases[] = {
      {"45,5", 45.5},
      {" \u00a0-3.25e1 ", -32.5},
      {"+1_000", 1000.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"2,050", 2.05},
      {"1.000,5", std::nullopt},  // two decimal points once the comma is one
      {"1 200", std::nullopt},
      {"€120", std::nullopt},
      {"15%", std::nullopt},
      {"", std::nullopt},
      {"1__0", std::nullopt},
      // Values that are not finite are no prices: they would make every total NaN or inf.
      {"inf", std::nullopt},
      {"-Infinity", std::nullopt},
      {"nan", std::nullopt},
      {"1e400", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Each text is read twice: the absent default shows whether it was refused, and 7.0, which
    // none of the good texts yields, shows the fallback.
    EXPECT_EQ(_sq_num(c.text, std::nullopt), c.value);
    EXPECT_EQ(_sq_num(c.text, 7.0), c.value.value_or(7.0));
  }
  EXPECT_EQ(_sq_num("abc"), 0.0);  // the default default
}

// A price that is no number makes the line bad, while such a waste only becomes 0.0. Size numbers
// also fall back to 0.0 but must be above 0, which refuses "100x" (empty second piece), "infx100"
// and "sheets 2050x3050", whose first piece is "s 2050".
TEST(SqParseMaterials, ReadsOneLineAtATime) {
  struct Case {
    const char* line;
    std::optional<PriceMaterial> material;  // absent: the line is bad
  } cases[] = {
      {"PVC 3 mm; 45,5; Sheet 2050 X 3050; 15",
       PriceMaterial{"PVC 3 mm", 45.5, "sheet", 2050, 3050, 15}},
      {"A; 1; sheet 2,050x3,050", PriceMaterial{"A", 1, "sheet", 2.05, 3.05, 0}},
      {"A; 1; sheet100×200", PriceMaterial{"A", 1, "sheet", 100, 200, 0}},
      {"A; 1; SHEET 100 * 200 ; 3", PriceMaterial{"A", 1, "sheet", 100, 200, 3}},
      {"Vinyl; 9; m²; 20", PriceMaterial{"Vinyl", 9, "m2", 0, 0, 20}},
      {"Vinyl; 9; SQM", PriceMaterial{"Vinyl", 9, "m2", 0, 0, 0}},
      {"Strip; 1,6; rm; 12; extra; fields", PriceMaterial{"Strip", 1.6, "m", 0, 0, 12}},
      {"Strip; 1.6; LM", PriceMaterial{"Strip", 1.6, "m", 0, 0, 0}},
      {"Free; -2; m; 15%", PriceMaterial{"Free", -2, "m", 0, 0, 0}},  // a waste that is no number
      {"Free; 0; m; -3", PriceMaterial{"Free", 0, "m", 0, 0, 0}},
      {"Free; 0; m;", PriceMaterial{"Free", 0, "m", 0, 0, 0}},
      {"Free; 0; m; nan", PriceMaterial{"Free", 0, "m", 0, 0, 0}},
      {"x # y; 1; m", PriceMaterial{"x # y", 1, "m", 0, 0, 0}},
      {"A; 1; sheet", std::nullopt},
      {"A; 1; sheet 0x100", std::nullopt},
      {"A; 1; sheet 100x200x3", std::nullopt},
      {"A; 1; sheets 2050x3050", std::nullopt},
      {"A; 1; sheet infx100", std::nullopt},
      {"A; 1; sheet 100x", std::nullopt},
      {"A; 1; kg", std::nullopt},
      {"A; 1; m2 # cheap", std::nullopt},
      {"A; 1", std::nullopt},
      {"; 1; m", std::nullopt},
      {"A; ; m", std::nullopt},
      {"A; abc; m", std::nullopt},
      {"A; €120; m", std::nullopt},
      {"A; 1 200; m", std::nullopt},
      {"A; nan; m", std::nullopt},
      {"A; inf; sheet 100x100", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParsedMaterials got = sq_parse_materials(c.line);
    if (c.material) {
      // Ends the test before at() is asked for a name that may not be there.
      ASSERT_EQ(got.materials.size(), 1u);
      EXPECT_EQ(got.materials.at(c.material->name), *c.material);
      EXPECT_THAT(got.bad, IsEmpty());
    } else {
      EXPECT_TRUE(got.materials.empty());
      EXPECT_THAT(got.bad, ElementsAre(c.line));
    }
  }
}

// CR LF, LF, vertical tab, U+2028 and \x1c all end a line here. B keeps its first place although
// its record comes from the later line, and "#A" is skipped, so A stays at 2.
TEST(SqParseMaterials, KeepsFirstPlacesLastValuesAndBadLinesAsTheyStood) {
  ParsedMaterials got = sq_parse_materials(
      "  # comment\r\n"
      "B; 1; m\n"
      "\u00a0 A; 2; m2 \v"
      "\n"
      "   bad line; x; m  \u2028"
      "B; 3; sheet 10x10; 5\x1c"
      "#A; 9; m");
  EXPECT_THAT(got.materials.keys(), ElementsAre("B", "A"));
  EXPECT_EQ(got.materials.at("B"), (PriceMaterial{"B", 3, "sheet", 10, 10, 5}));
  EXPECT_EQ(got.materials.at("A"), (PriceMaterial{"A", 2, "m2", 0, 0, 0}));
  // The outer spaces survive because the parser reports the raw line, not the stripped one it
  // reads.
  EXPECT_THAT(got.bad, ElementsAre("   bad line; x; m  "));

  for (const char* nothing : {"", "\n\n", "  \n# only comments\n\t#"}) {
    ParsedMaterials none = sq_parse_materials(nothing);
    EXPECT_TRUE(none.materials.empty());
    EXPECT_THAT(none.bad, IsEmpty());
  }
}

// The bases are narrower than the materials units: "sqm" and "lm" are good there but bad here. A
// second word that is no number gives 1, words after it are ignored, and "per" alone leaves no
// word at all, so the line is bad.
TEST(SqParseWorks, ReadsOneLineAtATime) {
  struct Case {
    const char* line;
    std::optional<PriceWork> work;  // absent: the line is bad
  } cases[] = {
      {"Packing; 18; per job", PriceWork{"Packing", 18, "job", 1}},
      {"Setup; 30; per hour 1,5", PriceWork{"Setup", 30, "hour", 1.5}},
      {"Fitting; 10; per hours x", PriceWork{"Fitting", 10, "hour", 1}},
      {"Wiring; 28; PER M²", PriceWork{"Wiring", 28, "m2", 1}},
      {"Bending; 1,2; m", PriceWork{"Bending", 1.2, "m", 1}},
      {"; 9; letter 3 more words", PriceWork{"", 9, "letter", 3}},
      {"Odd; 5; perhour\u00a02", PriceWork{"Odd", 5, "hour", 2}},  // "per" goes inside words
      {"Assembly; 9; per letters", std::nullopt},
      {"Wiring; 28; per sqm", std::nullopt},
      {"Bending; 1; per lm", std::nullopt},
      {"Job; 10; per", std::nullopt},
      {"Job; 10;", std::nullopt},
      {"Job; 10", std::nullopt},
      {"Job; ten; per job", std::nullopt},
      {"Job; inf; per job", std::nullopt},
      {"Odd; 5; ppererjob", std::nullopt},  // one pass of removal leaves "perjob"
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    ParsedWorks got = sq_parse_works(c.line);
    if (c.work) {
      EXPECT_THAT(got.works, ElementsAre(*c.work));
      EXPECT_THAT(got.bad, IsEmpty());
    } else {
      EXPECT_THAT(got.works, IsEmpty());
      EXPECT_THAT(got.bad, ElementsAre(c.line));
    }
  }
}

TEST(SqParseWorks, KeepsRepeatedNamesInOrder) {
  ParsedWorks got = sq_parse_works("A; 1; job\n# note\nx\nA; 2; hour\n");
  // Works form a list, not a map by name, so the second A does not replace the first as it would
  // among materials.
  EXPECT_THAT(got.works, ElementsAre(PriceWork{"A", 1, "job", 1}, PriceWork{"A", 2, "hour", 1}));
  // "x" has one field where three are needed; the line feed at the end of the text adds no bad
  // line.
  EXPECT_THAT(got.bad, ElementsAre("x"));
}

TEST(SqParse, DefaultListsAreAllGood) {
  ParsedMaterials materials = sq_parse_materials(SQ_MATERIALS);
  // The count catches what the bad list cannot: two good lines with the same name would leave one
  // entry fewer.
  EXPECT_EQ(materials.materials.size(), 10u);
  EXPECT_THAT(materials.bad, IsEmpty());
  EXPECT_EQ(materials.materials.at("Aluminium composite 3 mm"),
            (PriceMaterial{"Aluminium composite 3 mm", 85, "sheet", 1500, 3050, 15}));
  EXPECT_EQ(materials.materials.at("Translucent vinyl"),
            (PriceMaterial{"Translucent vinyl", 9, "m2", 0, 0, 20}));
  EXPECT_EQ(materials.materials.at("PVC return strip"),
            (PriceMaterial{"PVC return strip", 1.6, "m", 0, 0, 12}));
  ParsedWorks works = sq_parse_works(SQ_WORKS);
  EXPECT_THAT(works.works, ElementsAre(PriceWork{"Letter assembly", 9, "letter", 1},
                                       PriceWork{"LED mounting and wiring", 28, "m2", 1},
                                       PriceWork{"Return bending", 1.2, "m", 1},
                                       PriceWork{"Edge finishing", 0.7, "m", 1},
                                       PriceWork{"Packing", 18, "job", 1}));
  EXPECT_THAT(works.bad, IsEmpty());
}

}  // namespace
}  // namespace kd_tools
