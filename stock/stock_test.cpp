#include "stock/stock.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <set>

#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/test_support.hpp"

namespace twk_stock {
namespace {

namespace fs = std::filesystem;
using common::TempDir;

void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A stock loaded from a file holding `json`.
Stock load_text(const TempDir& dir, const std::string& json) {
  write_text(dir / "nest_stock.json", json);
  return Stock(dir / "nest_stock.json");
}

std::vector<std::string> names(const Stock& s) {
  std::vector<std::string> out;
  for (const Material& m : s.materials)
    out.push_back(m.name);
  return out;
}

const std::vector<std::string> DEFAULT_NAMES{"Steel", "Stainless steel", "Aluminium", "Acrylic",
                                             "Plywood"};

TEST(StockFile, WithoutFileTheDefaultsAndTheFirstSaveWritesThem) {
  TempDir dir;
  fs::path path = dir / "Tarnwick" / "nest_stock.json";
  Stock s(path);
  EXPECT_EQ(s.materials, DEFAULT_MATERIALS);
  EXPECT_EQ(&MATERIALS, &DEFAULT_MATERIALS);
  EXPECT_TRUE(s.sheets.empty());
  EXPECT_EQ(s.rates, Rates{});
  EXPECT_EQ(s.next_id, 1);

  s.materials[0].price_kg = 9.0;  // a copy: the defaults stay as they are
  EXPECT_EQ(DEFAULT_MATERIALS[0].price_kg, 1.2);
  s.materials[0].price_kg = 1.2;

  s.add_sheet("Steel", 3.0, 3000.0, 1500.0, 4);
  s.save();  // the folder does not exist yet
  EXPECT_EQ(
      common::read_file(path),
      "{\n"
      " \"materials\": [\n"
      "  {\n   \"name\": \"Steel\",\n   \"density\": 7.85,\n   \"price_kg\": 1.2\n  },\n"
      "  {\n   \"name\": \"Stainless steel\",\n   \"density\": 7.9,\n   \"price_kg\": 4.5\n  },\n"
      "  {\n   \"name\": \"Aluminium\",\n   \"density\": 2.7,\n   \"price_kg\": 5.0\n  },\n"
      "  {\n   \"name\": \"Acrylic\",\n   \"density\": 1.19,\n   \"price_kg\": 6.0\n  },\n"
      "  {\n   \"name\": \"Plywood\",\n   \"density\": 0.6,\n   \"price_kg\": 2.5\n  }\n"
      " ],\n"
      " \"sheets\": [\n"
      "  {\n   \"id\": 1,\n   \"material\": \"Steel\",\n   \"thickness\": 3.0,\n"
      "   \"length\": 3000.0,\n   \"width\": 1500.0,\n   \"qty\": 4,\n   \"offcut\": false\n"
      "  }\n"
      " ],\n"
      " \"rates\": {\n"
      "  \"currency\": \"€\",\n  \"hour\": 60.0,\n  \"speed\": 3000.0,\n"
      "  \"pierce_s\": 1.0,\n  \"markup_mat\": 15.0,\n  \"markup_cut\": 20.0,\n"
      "  \"setup\": 10.0,\n  \"charge\": \"used\"\n"
      " },\n"
      " \"next_id\": 2\n"
      "}");
  // Nothing but the stock file and its lock is left in the folder: the temporary file was renamed.
  std::set<fs::path> left{fs::directory_iterator(path.parent_path()), fs::directory_iterator()};
  EXPECT_EQ(left, (std::set<fs::path>{path, path.string() + ".lock"}));

  s.sheets.clear();
  s.save();
  EXPECT_NE(common::read_file(path).find(" \"sheets\": [],\n"), std::string::npos);
}

TEST(StockFile, SaveAndLoadKeepEverythingExactly) {
  TempDir dir;
  Stock s(dir / "nest_stock.json");
  s.materials = {{"Messing \"Ms58\"\\x", 8.5, 0.1 + 0.2}};
  s.add_sheet("Messing \"Ms58\"\\x", 1.5, 1234.5678, 1e-7, 0, true);
  s.rates.currency = "Kč\ttab";
  s.rates.hour = 1e17;
  s.save();

  Stock t(dir / "nest_stock.json");
  EXPECT_EQ(t.materials, s.materials);
  EXPECT_EQ(t.sheets, s.sheets);
  EXPECT_EQ(t.rates, s.rates);
  EXPECT_EQ(t.next_id, 2);
}

TEST(StockFile, MaterialsLoadElementByElement) {
  struct Case {
    const char* json;
    std::vector<std::string> names;
  };
  const std::string mat_a = R"({"name": "A", "density": 1, "price_kg": "2.5"})";
  const std::string mat_c = R"({"name": "C", "density": true, "price_kg": 3})";
  const Case cases[] = {
      {R"({"materials": []})", DEFAULT_NAMES},
      {R"({"materials": [{"name": "A", "density": 1}, {"name": "B", "density": 2}]})",
       DEFAULT_NAMES},
      {R"({"materials": "Steel"})", DEFAULT_NAMES},
      {R"({"materials": {"name": "A", "density": 1, "price_kg": 2}})", DEFAULT_NAMES},
      {R"({"materials": 5})", DEFAULT_NAMES},
      {R"({"materials": true})", DEFAULT_NAMES},
      {R"({"materials": null})", DEFAULT_NAMES},
      {R"([{"name": "A", "density": 1, "price_kg": 2}])", DEFAULT_NAMES},
      {R"({"materials": [{"name": "A", "density": 1, "price_kg": "2,5"}]})", DEFAULT_NAMES},
  };
  for (const Case& c : cases) {
    TempDir dir;
    EXPECT_EQ(names(load_text(dir, c.json)), c.names) << c.json;
  }

  TempDir dir;
  Stock s = load_text(dir, R"({"materials": [)" + mat_a +
                               R"(, {"name": "B", "price_kg": 1}, 7, ["x"], )" + mat_c + "]}");
  EXPECT_EQ(s.materials, (std::vector<Material>{{"A", 1.0, 2.5}, {"C", 1.0, 3.0}}));
  // A name that is not a text is taken in its JSON form.
  s = load_text(dir, R"({"materials": [{"name": 12, "density": 1, "price_kg": 2}]})");
  EXPECT_EQ(names(s), std::vector<std::string>{"12"});
}

TEST(StockFile, SheetsLoadElementByElement) {
  TempDir dir;
  Stock s = load_text(dir, R"({"sheets": [
      {"id": 3.9, "material": "Steel", "thickness": 2, "length": 3000, "width": 1500},
      {"id": "7", "material": "Steel", "thickness": "2", "length": 100, "width": 50,
       "qty": 2, "offcut": "false", "colour": "red"},
      {"id": "7.0", "material": "Steel", "thickness": 2, "length": 100, "width": 50},
      {"id": 8, "material": "Steel", "thickness": 2, "length": 100},
      {"id": 9, "material": "Steel", "thickness": 2, "length": 100, "width": 50, "qty": null},
      {"id": 3, "material": "Steel", "thickness": 2, "length": 10, "width": 5, "qty": 1.7,
       "offcut": 0},
      "not an entry"]})");
  // An entry can do without its pieces: one whose quantity cannot be read has none.
  EXPECT_EQ(s.sheets, (std::vector<StockSheet>{{3, "Steel", 2.0, 3000.0, 1500.0, 0, false},
                                               {7, "Steel", 2.0, 100.0, 50.0, 2, true},
                                               {9, "Steel", 2.0, 100.0, 50.0, 0, false},
                                               {3, "Steel", 2.0, 10.0, 5.0, 1, false}}));
  EXPECT_EQ(s.next_id, 10);

  // Members the loader does not know are gone after the next save.
  s.save();
  EXPECT_EQ(common::read_file(dir / "nest_stock.json").find("colour"), std::string::npos);
}

TEST(StockFile, NextIdGoesPastEveryId) {
  struct Case {
    const char* next_id;
    long long want;
  };
  const Case cases[] = {{"2", 10},    {"\"5\"", 10}, {"40", 40},  {"12.8", 12},
                        {"true", 10}, {"null", 10},  {"[50]", 10}};
  for (const Case& c : cases) {
    TempDir dir;
    Stock s = load_text(dir, std::string(R"({"sheets": [{"id": 9, "material": "Steel",
        "thickness": 2, "length": 3000, "width": 1500}], "next_id": )") +
                                 c.next_id + "}");
    EXPECT_EQ(s.next_id, c.want) << c.next_id;
  }
  TempDir dir;
  EXPECT_EQ(load_text(dir, R"({"next_id": "5"})").next_id, 1);
}

TEST(StockFile, RatesTakeWhatTheyCanRead) {
  TempDir dir;
  Stock s = load_text(dir, R"({"rates": {"hour": " 75 ", "speed": null, "tip": 5,
      "setup": "ten", "charge": "per piece", "currency": "CHF", "pierce_s": false}})");
  Rates want;
  want.hour = 75.0;
  want.currency = "CHF";
  want.charge = "per piece";
  want.pierce_s = 0.0;
  EXPECT_EQ(s.rates, want);

  EXPECT_EQ(load_text(dir, R"({"rates": [1, 2]})").rates, Rates{});
}

TEST(StockFile, NegativeRatesAreLeftOutAndTheDefaultStands) {
  TempDir dir;
  Stock s = load_text(dir, R"({"rates": {"hour": -90.0, "speed": 0, "markup_mat": 5}})");
  Rates want;
  want.speed = 0.0;  // zero is a rate like any other
  want.markup_mat = 5.0;
  EXPECT_EQ(s.rates, want);
  EXPECT_THAT(s.take_note().value_or(""), ::testing::HasSubstr(": 1 entry could not be read"));
  EXPECT_EQ(load_text(dir, R"({"rates": {"hour": 0}})").take_note(), std::nullopt);
}

// Values a lenient writer may have put in the file: the element holding one is skipped, the
// rest of the file loads.
TEST(StockFile, NonFiniteNumbersCountAsUnreadable) {
  TempDir dir;
  Stock s = load_text(dir, R"({"materials": [
      {"name": "A", "density": NaN, "price_kg": 1},
      {"name": "B", "density": 1e400, "price_kg": 1},
      {"name": "C", "density": 2, "price_kg": -Infinity},
      {"name": "NaN Infinity", "density": 2, "price_kg": 3}],
    "sheets": [{"id": Infinity, "material": "Steel", "thickness": 2, "length": 1, "width": 1},
               {"id": 4, "material": "Steel", "thickness": 2, "length": 1, "width": 1}],
    "rates": {"hour": Infinity, "speed": "inf", "setup": "nan"},
    "next_id": Infinity})");
  EXPECT_EQ(s.materials, (std::vector<Material>{{"NaN Infinity", 2.0, 3.0}}));
  ASSERT_EQ(s.sheets.size(), 1u);
  EXPECT_EQ(s.sheets[0].id, 4);
  EXPECT_EQ(s.next_id, 5);
  EXPECT_EQ(s.rates, Rates{});
}

TEST(StockFile, ByteOrderMarkIsSkipped) {
  TempDir dir;
  Stock s = load_text(dir, "\xEF\xBB\xBF{\"next_id\": 7}");
  EXPECT_EQ(s.next_id, 7);
  s.save();
  EXPECT_FALSE(fs::exists(dir / "nest_stock.json.bad"));
}

TEST(StockFile, NonFiniteNumbersAreNeverWritten) {
  TempDir dir;
  Stock s(dir / "nest_stock.json");
  s.save();
  std::string before = common::read_file(dir / "nest_stock.json");
  s.add_sheet("Steel", NAN, 100, 100, 1);
  EXPECT_THROW_MSG(s.save(), std::invalid_argument,
                   "cannot save the stock: a thickness is not a number");
  s.sheets.clear();
  s.rates.hour = INFINITY;
  EXPECT_THROW(s.save(), std::invalid_argument);
  EXPECT_EQ(common::read_file(dir / "nest_stock.json"), before);
}

TEST(StockFile, FailedSaveLeavesTheOldFile) {
  TempDir dir;
  Stock s(dir / "nest_stock.json");
  s.save();
  std::string before = common::read_file(s.path);
  // A folder where the file should be: the replacing rename is refused.
  Stock blocked(dir / "blocked");
  fs::create_directories(dir / "blocked" / "inside");
  EXPECT_THROW(blocked.save(), std::system_error);
  EXPECT_TRUE(fs::is_directory(dir / "blocked" / "inside"));

  // A file stands where its folder should be.
  Stock nowhere(dir / "nest_stock.json" / "sub" / "nest_stock.json");
  EXPECT_THROW(nowhere.save(), StockUnavailable);
  EXPECT_EQ(common::read_file(s.path), before);
}

// Whatever the load leaves out would be gone at the next save, so the file as it was is kept
// aside at once, and the window is told how much and where.
TEST(StockFile, WhatTheLoadLeavesOutIsKeptAsideFirst) {
  const std::string sheet = R"({"id": 1, "material": "Steel", "thickness": 2, "length": 3000,
      "width": 1500, "qty": 4})";
  struct Case {
    std::string json;
    int unread;
    std::size_t sheets, materials;  // what still loads
  };
  const Case cases[] = {
      {R"({"sheets": [{"id": 2, "material": "Steel", "thickness": NaN, "length": 1,
          "width": 1}, )" +
           sheet + "]}",
       1, 1, 5},
      {R"({"materials": [{"name": "A", "density": 1e400, "price_kg": 1},
          {"name": "B", "density": 2, "price_kg": 3}]})",
       1, 0, 1},
      {R"({"sheets": [{"id": 2, "material": "Steel", "thickness": 2, "length": 1}, )" + sheet +
           "]}",
       1, 1, 5},
      {R"({"sheets": [{"id": 2, "material": "Steel", "thickness": 2, "length": 1, "width": 1,
          "qty": "three"}]})",
       1, 1, 5},
      {R"({"sheets": {"first": )" + sheet + "}}", 1, 0, 5},
      // Every material unreadable: the defaults stand in, the user's list is kept aside.
      {R"({"materials": [{"name": "A", "density": "x", "price_kg": 1},
          {"name": "B", "price_kg": 1}, 7]})",
       3, 0, 5},
      {R"({"rates": {"hour": NaN, "speed": "fast", "setup": 5}})", 2, 0, 5},
      {R"({"rates": "per hour 60", "next_id": "many"})", 2, 0, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    TempDir dir;
    Stock s = load_text(dir, c.json);
    EXPECT_EQ(s.sheets.size(), c.sheets);
    EXPECT_EQ(s.materials.size(), c.materials);
    ASSERT_EQ(common::read_file(dir / "nest_stock.json.bad"), c.json);
    EXPECT_EQ(
        s.take_note(),
        common::strprintf("nest_stock.json: %d %s could not be read and %s left out; the "
                          "file as it was is kept as %s",
                          c.unread, c.unread == 1 ? "entry" : "entries",
                          c.unread == 1 ? "is" : "are", (dir / "nest_stock.json.bad").c_str()));
    EXPECT_EQ(s.take_note(), std::nullopt);  // said once
    s.add_entry("Steel", 1, 2, 3, 4);
    EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad"), c.json);
  }
}

TEST(StockFile, AKeptFileIsNeverWrittenOverNorKeptTwice) {
  TempDir dir;
  const std::string broken = R"({"sheets": [{"id": 1, "material": "Steel",}]})";
  write_text(dir / "nest_stock.json.bad", "an older one");
  Stock s = load_text(dir, broken);
  EXPECT_EQ(s.materials, DEFAULT_MATERIALS);
  EXPECT_TRUE(s.sheets.empty());
  EXPECT_EQ(s.take_note(),
            "nest_stock.json: could not be read, so the stock starts from the "
            "defaults; the file as it was is kept as " +
                (dir / "nest_stock.json.bad.1").string());
  EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad"), "an older one");
  EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad.1"), broken);

  // Loaded again, by this window or another, the same file is not kept again nor told again.
  s.load();
  EXPECT_EQ(s.take_note(), std::nullopt);
  Stock other(dir / "nest_stock.json");  // another window says it once too
  EXPECT_THAT(other.take_note().value_or(""), ::testing::EndsWith("nest_stock.json.bad.1"));
  EXPECT_FALSE(fs::exists(dir / "nest_stock.json.bad.2"));

  // Once written, the file loads whole and the copies stay as they are.
  s.add_entry("Steel", 1, 1, 1, 1);
  EXPECT_EQ(Stock(dir / "nest_stock.json").sheets.size(), 1u);
  EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad.1"), broken);

  // A top level that is not an object would be lost the same way.
  write_text(dir / "nest_stock.json", "[1, 2]");
  Stock listed(dir / "nest_stock.json");
  EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad.2"), "[1, 2]");
}

// A stock file that exists but cannot be read is never written: the defaults the stock falls back
// on would replace the user's sheets.
TEST(StockFile, AnUnreadableFileIsNeverWritten) {
  TempDir dir;
  const fs::path path = dir / "nest_stock.json";
  fs::create_directories(path / "inside");  // a folder in its place
  Stock s(path);
  EXPECT_FALSE(s.usable());
  EXPECT_EQ(s.take_note(),
            "nest_stock.json: cannot be read (not a regular file); the stock "
            "cannot be changed until it can");
  const std::string refusal = "The stock file " + path.string() +
                              " cannot be read (not a regular file), so it is not changed.";
  EXPECT_THROW_MSG(s.add_entry("Steel", 1, 1, 1, 1), StockUnavailable, refusal);
  EXPECT_THROW_MSG(s.set_rates(Rates{}), StockUnavailable, refusal);
  EXPECT_THROW_MSG(s.book(1, twk_core::Result{}), StockUnavailable, refusal);
  EXPECT_THROW_MSG(s.save(), StockUnavailable, refusal);
  EXPECT_TRUE(fs::is_directory(path / "inside"));
  EXPECT_FALSE(fs::exists(dir / "nest_stock.json.bad"));

  // Readable again: the next change reads it and goes through.
  fs::remove_all(path);
  write_text(path, R"({"sheets": [{"id": 5, "material": "Steel", "thickness": 2,
      "length": 3000, "width": 1500, "qty": 1}]})");
  EXPECT_EQ(s.add_entry("Steel", 1, 1, 1, 1), 6);
  EXPECT_TRUE(s.usable());
  EXPECT_EQ(Stock(path).sheets.size(), 2u);

  // A pipe in its place does not hold the window at start.
  fs::remove(path);
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(Stock(path).usable());
}

// The case met in the field: a file the user may not read (mode 0200, or another owner). The
// tests may run as root, who reads anything, so the stock is loaded by a process that gave up
// root first.
TEST(StockFile, AFileThatMayNotBeReadIsNeverWritten) {
  TempDir dir;
  const fs::path path = dir / "nest_stock.json";
  const std::string text = R"({"next_id": 4})";
  write_text(path, text);
  fs::permissions(path, fs::perms::owner_write);
  fs::permissions(dir.path(), fs::perms::all);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
    Stock s(path);
    std::optional<std::string> note = s.take_note();
    bool refused = false;
    try {
      s.add_entry("Steel", 1, 1, 1, 1);
    } catch (const StockUnavailable&) {
      refused = true;
    }
    bool said = note && note->find("cannot be read (Permission denied)") != std::string::npos;
    ::_exit(!s.usable() && refused && said ? 0 : 11);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(common::read_file(path), text);
}

// A mistyped number is a file that does not parse, like any other typo: it must not load with
// the entry quietly dropped, which the next save would make final without a copy.
TEST(StockFile, MistypedNumberMakesTheFileMalformed) {
  for (const char* typo : {"3..0", "1.2.3", "-", "2e", "1e+", "-.5"}) {
    TempDir dir;
    const std::string text = std::string(R"({"sheets": [
        {"id": 1, "material": "Steel", "thickness": )") +
                             typo + R"(, "length": 3000, "width": 1500},
        {"id": 2, "material": "Steel", "thickness": 2, "length": 3000, "width": 1500}]})";
    write_text(dir / "nest_stock.json", text);
    Stock s(dir / "nest_stock.json");
    EXPECT_TRUE(s.sheets.empty()) << typo;
    s.save();
    ASSERT_TRUE(fs::exists(dir / "nest_stock.json.bad")) << typo;
    EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad"), text) << typo;
  }
}

// The stock loads while the window is built: a value nested without end must not bring the
// program down at every start. Such a file is no stock file; it is kept like a malformed one.
TEST(StockFile, DeeplyNestedValueMakesTheFileMalformed) {
  TempDir dir;
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  const std::string text = R"({"materials": [{"name": )" + deep +
                           R"(, "density": 1, "price_kg": 2}, {"name": "Brass", "density": 8.5,
                           "price_kg": 6}]})";
  write_text(dir / "nest_stock.json", text);
  Stock s(dir / "nest_stock.json");
  EXPECT_EQ(s.materials, DEFAULT_MATERIALS);
  s.save();
  ASSERT_TRUE(fs::exists(dir / "nest_stock.json.bad"));
  EXPECT_EQ(common::read_file(dir / "nest_stock.json.bad"), text);

  // The stock file's own depth, and a little more in a value, still loads.
  Stock t = load_text(dir, R"({"materials": [{"name": [[["x"]]], "density": 1, "price_kg": 2}]})");
  ASSERT_EQ(t.materials.size(), 1u);
  EXPECT_EQ(t.materials[0].name, R"([[["x"]]])");
}

// Ids are whole numbers of the file; read through a double, those beyond 2^53 would merge.
TEST(StockIds, LargeIdsStayApart) {
  TempDir dir;
  auto entry = [](const std::string& id) {
    return R"({"id": )" + id + R"(, "material": "Steel", "thickness": 2, "length": 3000,
        "width": 1500, "qty": 1})";
  };
  Stock s =
      load_text(dir, R"({"sheets": [)" + entry("9007199254740993") + ", " +
                         entry("9007199254740992") + ", " + entry("\"9007199254740995\"") + ", " +
                         entry("9223372036854775807") + ", " + entry("9223372036854775808") + ", " +
                         entry("1e19") + ", " + entry("-9223372036854775808") + "]}");
  std::vector<long long> ids;
  for (const StockSheet& e : s.sheets)
    ids.push_back(e.id);
  // The largest id would leave none for the next entry; the next two do not fit at all.
  EXPECT_EQ(ids, (std::vector<long long>{9007199254740993, 9007199254740992, 9007199254740995,
                                         LLONG_MIN}));
  EXPECT_EQ(s.next_id, 9007199254740996);
  EXPECT_EQ(s.add_entry("Steel", 1, 1, 1, 1), 9007199254740996);
  Stock t(dir / "nest_stock.json");
  EXPECT_EQ(t.sheets, s.sheets);
  EXPECT_EQ(t.next_id, 9007199254740997);

  t.next_id = LLONG_MAX;
  EXPECT_THROW(t.add_sheet("Steel", 1, 1, 1, 1), std::overflow_error);
}

TEST(StockIds, NeverGivenTwice) {
  TempDir dir;
  Stock s(dir / "nest_stock.json");
  for (int k = 0; k < 3; ++k)
    s.add_sheet("Steel", 2, 3000, 1500, 1);
  EXPECT_EQ(s.next_id, 4);
  std::erase_if(s.sheets, [](const StockSheet& e) { return e.id == 3; });
  s.save();
  Stock t(dir / "nest_stock.json");
  EXPECT_EQ(t.add_sheet("Steel", 2, 3000, 1500, 1), 4);

  t.sheets.push_back({10, "Steel", 2, 3000, 1500, 1, false});
  t.next_id = 4;
  EXPECT_EQ(t.add_sheet("Acrylic", 5, 1000, 500, 2, true), 11);
  EXPECT_EQ(t.next_id, 12);
  EXPECT_EQ(t.sheets.back(), (StockSheet{11, "Acrylic", 5.0, 1000.0, 500.0, 2, true}));
}

TEST(StockLookup, FirstMatchOrNone) {
  TempDir dir;
  Stock s(dir / "nest_stock.json");
  s.materials.push_back({"Steel", 8.0, 2.0});
  ASSERT_NE(s.material("Steel"), nullptr);
  EXPECT_EQ(s.material("Steel"), &s.materials[0]);
  EXPECT_EQ(s.material("steel"), nullptr);
  s.material("Plywood")->price_kg = 3.0;  // callers edit in place
  EXPECT_EQ(s.materials[4].price_kg, 3.0);

  long long id = s.add_sheet("Steel", 2, 3000, 1500, 1);
  ASSERT_NE(s.sheet(id), nullptr);
  EXPECT_EQ(s.sheet(id)->material, "Steel");
  EXPECT_EQ(s.sheet(id + 1), nullptr);
}

TEST(StockLabel, Texts) {
  EXPECT_EQ(Stock::label({1, "Steel", 3.0, 3000.0, 1500.0, 4, false}),
            "Stock: Steel 3 mm, sheet 3000 × 1500 (4 pcs)");
  EXPECT_EQ(Stock::label({2, "Stainless steel", 1.5, 1234.0, 1500.0, 1, true}),
            "Stock: Stainless steel 1.5 mm, offcut 1234 × 1500 (1 pcs)");
}

TEST(StockPath, PerUserFolder) {
  const char* old = std::getenv("APPDATA");
  std::string saved = old ? old : "";
  ::setenv("APPDATA", "/tmp/roaming", 1);
  EXPECT_EQ(PATH(), fs::path("/tmp/roaming/Tarnwick/nest_stock.json"));
  if (old)
    ::setenv("APPDATA", saved.c_str(), 1);
  else
    ::unsetenv("APPDATA");
}

}  // namespace
}  // namespace twk_stock
