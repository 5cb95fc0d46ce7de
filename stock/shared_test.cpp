// Several windows, in one program or in several, share one stock file: each change is made on the
// file as it is at that moment, so none is lost and no sheet is booked twice.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "common/test_support.hpp"
#include "stock/stock.hpp"

namespace twk_stock {
namespace {

namespace fs = std::filesystem;
using common::TempDir;

// A layout of `n` sheets nested on a roll: booking takes `n` sheets and puts no offcut back.
twk_core::Result sheets(int n) {
  twk_core::Result r;
  r.settings.sheet_length = 0;
  r.settings.sheet_width = 1500.0;
  r.sheets.resize(static_cast<std::size_t>(n));
  return r;
}

TEST(SharedStock, TwoWindowsKeepEachOthersChanges) {
  TempDir dir;
  Stock a(dir / "nest_stock.json");
  Stock b(dir / "nest_stock.json");
  EXPECT_EQ(a.add_entry("Steel", 3, 3000, 1500, 4), 1);
  // b never saw entry 1, yet takes the next id of the file and keeps entry 1.
  EXPECT_EQ(b.add_entry("Acrylic", 5, 2000, 1000, 2), 2);
  EXPECT_EQ(b.sheets.size(), 2u);

  Rates r;
  r.hour = 75.0;
  a.set_rates(r);
  b.put_material({"Brass", 8.5, 6.0});
  a.remove_materials({{"Steel", 7.85, 1.2}, {"Plywood", 0.6, 9.9}});  // Plywood's price differs
  a.put_material({"Acrylic", 1.2, 7.0});
  b.remove_entries({1});
  a.set_qty({1, 2}, 7);  // entry 1 is gone: only 2 is set

  Stock file(dir / "nest_stock.json");
  EXPECT_EQ(file.rates, r);
  EXPECT_EQ(file.material_names(), (std::vector<std::string>{"Stainless steel", "Aluminium",
                                                             "Acrylic", "Plywood", "Brass"}));
  EXPECT_EQ(file.material("Acrylic")->price_kg, 7.0);
  EXPECT_EQ(file.sheets, (std::vector<StockSheet>{{2, "Acrylic", 5.0, 2000.0, 1000.0, 7, false}}));
  EXPECT_EQ(file.next_id, 3);
  // Each window holds the file's stock after its own change.
  EXPECT_EQ(a.sheets, file.sheets);
  EXPECT_EQ(a.materials, file.materials);
  EXPECT_NE(b.sheets, file.sheets);
  b.load();
  EXPECT_EQ(b.sheets, file.sheets);
}

TEST(SharedStock, BookingsFromTwoWindowsTakeEverySheet) {
  TempDir dir;
  Stock a(dir / "nest_stock.json");
  const long long id = a.add_entry("Steel", 3, 3000, 1500, 4);
  Stock b(dir / "nest_stock.json");
  a.book(id, sheets(1));
  b.book(id, sheets(1));
  EXPECT_EQ(Stock(a.path).sheet(id)->qty, 2);
  EXPECT_EQ(b.sheet(id)->qty, 2);

  // b still holds 2 sheets; a books them both first.
  a.book(id, sheets(2));
  EXPECT_THROW_MSG(b.book(id, sheets(1)), BookingRefused,
                   "Only 0 sheet(s) in stock, the layout needs 1");
  EXPECT_EQ(b.sheet(id)->qty, 0);  // a refusal leaves the window holding the file's stock

  b.set_qty({id}, 3);
  a.remove_entries({id});
  EXPECT_THROW_MSG(b.book(id, sheets(1)), BookingRefused, "This stock sheet no longer exists");
  EXPECT_EQ(Stock(a.path).sheets.size(), 0u);
}

// Two programs changing the stock at the same moment: every addition gets an id of its own and
// every booked sheet is taken off.
TEST(SharedStock, TwoProgramsAtOnceLoseNothing) {
  TempDir dir;
  const fs::path path = dir / "nest_stock.json";
  const long long shared = Stock(path).add_entry("Steel", 3, 3000, 1500, 200);
  constexpr int EACH = 40;
  auto work = [&](const char* material) {
    Stock s(path);
    for (int k = 0; k < EACH; ++k) {
      s.add_entry(material, 1, 100, 100, 1);
      s.book(shared, sheets(1));
    }
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    try {
      work("Acrylic");
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  work("Plywood");
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  Stock file(path);
  EXPECT_EQ(file.sheet(shared)->qty, 200 - 2 * EACH);
  ASSERT_EQ(file.sheets.size(), 1u + 2 * EACH);
  std::set<long long> ids;
  std::multiset<std::string> materials;
  for (const StockSheet& e : file.sheets) {
    ids.insert(e.id);
    materials.insert(e.material);
  }
  EXPECT_EQ(ids.size(), file.sheets.size());
  EXPECT_EQ(*ids.rbegin(), 1 + 2 * EACH);
  EXPECT_EQ(file.next_id, 2 + 2 * EACH);
  EXPECT_EQ(materials.count("Acrylic"), static_cast<std::size_t>(EACH));
  EXPECT_EQ(materials.count("Plywood"), static_cast<std::size_t>(EACH));
}

}  // namespace
}  // namespace twk_stock
