#include <gtest/gtest.h>

#include "common/files.hpp"
#include "common/test_support.hpp"
#include "stock/stock.hpp"

namespace twk_stock {
namespace {

namespace fs = std::filesystem;
using common::TempDir;
using twk_core::Result;

// A layout of `n` sheets of 3000 × 1500 with a gap of 5 whose last sheet leaves an offcut of
// `offcut` mm (none when 0). Booking reads only the sheet count and the offcut.
Result layout(int n, double offcut) {
  Result r;
  r.settings.sheet_length = 3000.0;
  r.settings.sheet_width = 1500.0;
  r.settings.gap = 5.0;
  r.sheets.resize(static_cast<std::size_t>(n));
  r.sheets.back().used_length = offcut > 0 ? 3000.0 - 5.0 - offcut : 3000.0;
  return r;
}

struct BookTest : ::testing::Test {
  TempDir dir;
  Stock stock{dir / "nest_stock.json"};
  long long steel = stock.add_entry("Steel", 3.0, 3000.0, 1500.0, 3);
};

TEST_F(BookTest, LowersTheEntryAndReturnsTheOffcut) {
  std::string message = stock.book(steel, layout(2, 1234.6));
  EXPECT_EQ(message, "Booked 2 sheet(s) of Steel 3 mm. Offcut 1235 × 1500 mm added to stock.");
  EXPECT_EQ(stock.sheets, (std::vector<StockSheet>{{1, "Steel", 3.0, 3000.0, 1500.0, 1, false},
                                                   {2, "Steel", 3.0, 1235.0, 1500.0, 1, true}}));
  // The file holds the booking, the new entry and the next id.
  Stock reread(stock.path);
  EXPECT_EQ(reread.sheets, stock.sheets);
  EXPECT_EQ(reread.next_id, 3);
}

TEST_F(BookTest, WholeEntryBookedFullSheetsStayOffcutsGo) {
  EXPECT_EQ(stock.book(steel, layout(3, 0)), "Booked 3 sheet(s) of Steel 3 mm.");
  EXPECT_EQ(stock.sheet(steel)->qty, 0);

  long long off = stock.add_sheet("Steel", 3.0, 1000.0, 1500.0, 1, true);
  stock.save();
  stock.book(off, layout(1, 0));
  EXPECT_EQ(stock.sheet(off), nullptr);
  EXPECT_NE(stock.sheet(steel), nullptr);
}

TEST_F(BookTest, RefusalsChangeNothing) {
  stock.sheet(steel)->qty = 2;
  stock.save();
  std::string before = common::read_file(stock.path);
  EXPECT_THROW_MSG(stock.book(steel, layout(3, 500)), BookingRefused,
                   "Only 2 sheet(s) in stock, the layout needs 3");
  EXPECT_THROW_MSG(stock.book(99, layout(1, 500)), BookingRefused,
                   "This stock sheet no longer exists");
  EXPECT_EQ(stock.sheet(steel)->qty, 2);
  EXPECT_EQ(stock.sheets.size(), 1u);
  EXPECT_EQ(common::read_file(stock.path), before);
  // Callers catch the refusal as an invalid value.
  EXPECT_THROW(stock.book(99, layout(1, 0)), std::invalid_argument);
}

TEST_F(BookTest, OffcutLengthLimitAndRounding) {
  struct Case {
    double offcut;
    bool kept;
    double length;  // of the new entry
  };
  const Case cases[] = {
      {150.0, true, 150.0}, {149.9, false, 0.0}, {1234.5, true, 1234.0}, {1235.5, true, 1236.0}};
  for (const Case& c : cases) {
    TempDir d;
    Stock s(d / "nest_stock.json");
    long long id = s.add_entry("Steel", 3.0, 3000.0, 1500.0, 1);
    std::string message = s.book(id, layout(1, c.offcut));
    ASSERT_EQ(s.sheets.size(), c.kept ? 2u : 1u) << c.offcut;
    if (c.kept) {
      EXPECT_EQ(s.sheets[1].length, c.length);
      EXPECT_NE(message.find(" Offcut "), std::string::npos);
    } else {
      EXPECT_EQ(message, "Booked 1 sheet(s) of Steel 3 mm.");
    }
  }
}

TEST_F(BookTest, OffcutJoinsAnEqualEntry) {
  long long other_thickness = stock.add_sheet("Steel", 3.01, 1235.0, 1500.0, 1, true);
  long long other_material = stock.add_sheet("Stainless steel", 3.0, 1235.0, 1500.0, 1, true);
  long long same = stock.add_sheet("Steel", 3.0, 1235.4, 1500.0, 0, true);  // 0 still joins
  stock.save();
  stock.book(steel, layout(1, 1234.6));
  EXPECT_EQ(stock.sheets.size(), 4u);
  EXPECT_EQ(stock.sheet(same)->qty, 1);
  EXPECT_EQ(stock.sheet(other_thickness)->qty, 1);
  EXPECT_EQ(stock.sheet(other_material)->qty, 1);
  EXPECT_EQ(stock.next_id, same + 1);
}

TEST_F(BookTest, EmptyOffcutsAnywhereAreCleared) {
  long long unrelated = stock.add_sheet("Acrylic", 5.0, 800.0, 600.0, 0, true);
  long long negative = stock.add_sheet("Plywood", 9.0, 800.0, 600.0, -1, true);
  long long empty_sheet = stock.add_sheet("Acrylic", 5.0, 3000.0, 2000.0, 0);
  stock.save();
  stock.book(steel, layout(1, 0));
  EXPECT_EQ(stock.sheet(unrelated), nullptr);
  EXPECT_EQ(stock.sheet(negative), nullptr);
  EXPECT_NE(stock.sheet(empty_sheet), nullptr);
}

TEST_F(BookTest, RollBooksItsPiecesWithoutOffcut) {
  Result roll = layout(2, 0);
  roll.settings.sheet_length = 0;
  roll.sheets.back().used_length = 500;
  EXPECT_EQ(stock.book(steel, roll), "Booked 2 sheet(s) of Steel 3 mm.");
  EXPECT_EQ(stock.sheets.size(), 1u);
  EXPECT_EQ(stock.sheet(steel)->qty, 1);
}

// The button stays enabled after a failed save: pressing it again must not book twice.
TEST_F(BookTest, FailedSaveRestoresTheStock) {
  long long joined = stock.add_sheet("Steel", 3.0, 1235.0, 1500.0, 0, true);
  long long empty = stock.add_sheet("Acrylic", 5.0, 800.0, 600.0, 0, true);
  stock.save();
  const std::vector<StockSheet> before = stock.sheets;
  const long long next_before = stock.next_id;

  fs::permissions(stock.path, fs::perms::owner_read);  // read-only: it cannot be replaced
  EXPECT_THROW(stock.book(steel, layout(2, 1234.6)), std::system_error);
  EXPECT_EQ(stock.sheets, before);
  EXPECT_EQ(stock.next_id, next_before);
  EXPECT_EQ(Stock(stock.path).sheets, before);

  fs::permissions(stock.path, fs::perms::owner_read | fs::perms::owner_write);
  stock.book(steel, layout(2, 1234.6));
  EXPECT_EQ(stock.sheet(steel)->qty, 1);
  EXPECT_EQ(stock.sheet(joined)->qty, 1);
  EXPECT_EQ(stock.sheet(empty), nullptr);
  EXPECT_EQ(Stock(stock.path).sheets, stock.sheets);
}

}  // namespace
}  // namespace twk_stock
