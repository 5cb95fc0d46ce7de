#include "toolbox/perforation/vent_profiles.hpp"

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "common/test_support.hpp"

namespace kd_tools {
namespace {

TEST(VentProfileCache, MakesEachKeyOnceWithSlotRoundedToThreeDecimals) {
  VentProfileCache cache;
  int made = 0;
  auto make = [&] {
    ++made;
    return std::vector<double>{0.5, 0.5};
  };
  auto first = cache.get("Slot", 2.5, 120, make);
  EXPECT_EQ(cache.get("Slot", 2.5004, 120, make), first);  // same object, shared
  EXPECT_EQ(made, 1);
  cache.get("Slot", 2.5006, 120, make);
  cache.get("Slot", 2.5, 60, make);
  cache.get("slot", 2.5, 120, make);
  EXPECT_EQ(made, 4);
  EXPECT_EQ(cache.size(), 4u);

  EXPECT_THROW(cache.get("Slot", std::nan(""), 120, make), std::invalid_argument);
  EXPECT_THROW(cache.get("Star", 2.5, 120,
                         []() -> std::vector<double> { throw std::runtime_error("no profile"); }),
               std::runtime_error);
  EXPECT_EQ(cache.size(), 4u);  // a failed make stores nothing
}

TEST(VentProfileCache, ThreadsAskingForOneKeyMakeItOnce) {
  VentProfileCache cache;
  std::atomic<int> made{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        cache.get("Hexagon", 2.5, 120 + i % 3, [&] {
          ++made;
          return std::vector<double>(120, 0.5);
        });
      }
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(made.load(), 3);
}

}  // namespace
}  // namespace kd_tools
