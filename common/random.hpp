#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace common {

// 32-bit Mersenne Twister (MT19937). Seeding from an integer goes through the reference
// key-array initialisation with the integer's 32-bit words (least significant first; 0 gives the
// key [0]; a negative seed uses its absolute value), so equal seeds give equal sequences on every
// platform. Make one per call from the tool's seed; never share one between threads.
class Random {
 public:
  explicit Random(long long seed = 1);
  // Seeded through the reference key-array initialisation with `key` itself (at least one
  // word), for a generator whose stream must differ from every integer-seeded one.
  explicit Random(const std::vector<std::uint32_t>& key);

  std::uint32_t next_u32();  // the reference genrand_int32 output

  // The reference 53-bit fraction in [0, 1): (a * 67108864 + b) / 9007199254740992 with a the
  // top 27 bits and b the top 26 bits of two successive outputs.
  double random();

  double uniform(double a, double b);  // a + (b - a) * random()

  // k random bits (0 <= k <= 64), drawn 32 bits at a time, low words first; for k <= 32 the top
  // k bits of one output.
  std::uint64_t getrandbits(int k);

  // Uniform integer in [0, n) by rejection on getrandbits(bit length of n); n > 0.
  std::uint64_t randbelow(std::uint64_t n);

  long long randint(long long a, long long b);  // uniform in [a, b], both ends included

  // Fisher-Yates from the back: for k = n-1 down to 1, swap element k with randbelow(k + 1).
  template <class T>
  void shuffle(std::vector<T>& items) {
    for (std::size_t k = items.size(); k-- > 1;) {
      std::size_t j = static_cast<std::size_t>(randbelow(k + 1));
      std::swap(items[k], items[j]);
    }
  }

 private:
  void init_genrand(std::uint32_t s);
  void init_by_array(const std::vector<std::uint32_t>& key);

  std::array<std::uint32_t, 624> mt_{};
  int mti_ = 625;
};

}  // namespace common
