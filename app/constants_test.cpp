/*
 * Checks the start geometry and the reading of quantities against tables of cases, without opening
 * a window.
 */
#include "app/constants.hpp"

#include <gtest/gtest.h>

namespace twk_app {
namespace {

TEST(WindowGeometry, FitsTheScreenAtTheTopLeft) {
  struct Case {
    int sw, sh;
    const char* geometry;
  };
  // In turn: only the width capped, both sides capped, and neither, where 1024 × 600 gives 984 ×
  // 520.
  for (const Case& c : {Case{1366, 768, "1280x688+0+0"}, Case{1920, 1080, "1280x760+0+0"},
                        Case{1024, 600, "984x520+0+0"}})
    EXPECT_EQ(window_geometry(c.sw, c.sh), c.geometry) << c.sw << "x" << c.sh;
}

TEST(ReadQty, CutsTowardZeroAndRefusesWhatIsNoQuantity) {
  struct Case {
    const char* text;
    std::optional<int> qty;
  };
  // 1000000.9 and 1000001 sit on either side of the limit; "-1e400" is refused rather than read as
  // a negative and turned into 0.
  for (const Case& c :
       {Case{"2.9", 2}, Case{"-4", 0}, Case{" 7 ", 7}, Case{"1e2", 100}, Case{"-0.5", 0},
        Case{"12000", 12000}, Case{"1000000", 1000000}, Case{"1000000.9", 1000000},
        Case{"1000001", std::nullopt}, Case{"1e12", std::nullopt}, Case{"2,5", std::nullopt},
        Case{"", std::nullopt}, Case{"abc", std::nullopt}, Case{"nan", std::nullopt},
        Case{"inf", std::nullopt}, Case{"-1e400", std::nullopt}})
    EXPECT_EQ(read_qty(c.text), c.qty) << "\"" << c.text << "\"";
}

}  // namespace
}  // namespace twk_app
