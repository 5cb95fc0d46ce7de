#include "common/random.hpp"

#include <vector>

#include "common/test_support.hpp"

namespace common {
namespace {

// Draws recorded from the reference generator seeded with the same integers.
TEST(random, repeats_the_reference_sequences) {
  struct Case {
    long long seed;
    double draws[3];
    std::uint64_t bits7, bits32, bits33, bits64, below10, below1000003;
    long long randint;
    double uniform;
  } cases[] = {
      // clang-format off
      {42, {0x1.4762f307200c5p-1, 0x1.99c6b5eeb2060p-6, 0x1.19a1491f589dcp-2},
       28, 599310825, 3163119785, 13662908291426823533ULL, 8, 91161, 4, 0x1.360188c0822e9p+1},
      {-42, {0x1.4762f307200c5p-1, 0x1.99c6b5eeb2060p-6, 0x1.19a1491f589dcp-2},
       28, 599310825, 3163119785, 13662908291426823533ULL, 8, 91161, 4, 0x1.360188c0822e9p+1},
      {0, {0x1.b0580f98a7dbep-1, 0x1.84129978f9c1ap-1, 0x1.aeaa51052e978p-2},
       33, 4146640122, 2195908194, 16938433693753131896ULL, 4, 499748, 0, 0x1.4aac433e443dfp+1},
      {4294967301, {0x1.4218067c49768p-3, 0x1.21442cf1e9172p-2, 0x1.357affb575f81p-1},
       1, 1524997693, 2696275445, 17571132581927258294ULL, 7, 765789, 0, 0x1.77d8728c11e4dp+1},
      {9223372036854775807, {0x1.443e8e5409ca6p-2, 0x1.43346b887de9dp-1, 0x1.9b6b765f6b847p-1},
       58, 469192892, 6342776752, 15894570652892895378ULL, 9, 288951, -3, 0x1.5a8e8215c31d5p+1},
      // clang-format on
  };
  for (const auto& c : cases) {
    Random r(c.seed);
    for (double draw : c.draws)
      EXPECT_EQ(draw, r.random()) << c.seed;
    EXPECT_EQ(c.bits7, r.getrandbits(7)) << c.seed;
    EXPECT_EQ(c.bits32, r.getrandbits(32)) << c.seed;
    EXPECT_EQ(c.bits33, r.getrandbits(33)) << c.seed;
    EXPECT_EQ(c.bits64, r.getrandbits(64)) << c.seed;
    EXPECT_EQ(c.below10, r.randbelow(10)) << c.seed;
    EXPECT_EQ(c.below1000003, r.randbelow(1000003)) << c.seed;
    EXPECT_EQ(c.randint, r.randint(-5, 5)) << c.seed;
    EXPECT_EQ(c.uniform, r.uniform(2.0, 3.0)) << c.seed;
  }
}

// The integer seed goes through the key-array seeding, so a key of its word draws alike; one
// more word gives another stream.
TEST(random, key_seeding_matches_the_integer_seed_and_more_words_differ) {
  Random by_seed(42), by_key(std::vector<std::uint32_t>{42}), longer({42, 1});
  for (int i = 0; i < 5; ++i) {
    std::uint32_t expected = by_seed.next_u32();
    EXPECT_EQ(by_key.next_u32(), expected);
    EXPECT_NE(longer.next_u32(), expected);
  }
  EXPECT_THROW(Random(std::vector<std::uint32_t>{}), std::invalid_argument);
}

TEST(random, shuffles_and_draws_words_like_the_reference) {
  Random r(7);
  std::vector<int> items{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  r.shuffle(items);
  EXPECT_EQ((std::vector<int>{8, 3, 1, 4, 7, 0, 9, 6, 2, 5}), items);

  Random words(3);
  EXPECT_EQ(1022050301u, words.next_u32());
  EXPECT_EQ(2545373330u, words.next_u32());
  EXPECT_EQ(2337446730u, words.next_u32());
  EXPECT_EQ(Random().random(), Random(1).random());
  EXPECT_EQ(0u, words.getrandbits(0));
  EXPECT_THROW_MSG(words.randint(5, 3), std::invalid_argument,
                   "empty range for randrange() (5, 4, -1)");
}

}  // namespace
}  // namespace common
