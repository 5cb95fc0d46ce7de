#include "common/random.hpp"

#include <bit>
#include <stdexcept>
#include <string>

namespace common {

namespace {

constexpr int N = 624;
constexpr int M = 397;
constexpr std::uint32_t MATRIX_A = 0x9908b0dfU;
constexpr std::uint32_t UPPER_MASK = 0x80000000U;
constexpr std::uint32_t LOWER_MASK = 0x7fffffffU;

}  // namespace

Random::Random(long long seed) {
  // The magnitude as an unsigned value, so the most negative seed has one too.
  auto magnitude = seed < 0 ? 0ULL - static_cast<unsigned long long>(seed)
                            : static_cast<unsigned long long>(seed);
  std::vector<std::uint32_t> key{static_cast<std::uint32_t>(magnitude)};
  if (magnitude >> 32) key.push_back(static_cast<std::uint32_t>(magnitude >> 32));
  init_by_array(key);
}

Random::Random(const std::vector<std::uint32_t>& key) {
  if (key.empty()) throw std::invalid_argument("random: empty seeding key");
  init_by_array(key);
}

void Random::init_genrand(std::uint32_t s) {
  mt_[0] = s;
  for (int i = 1; i < N; ++i)
    mt_[i] = 1812433253U * (mt_[i - 1] ^ (mt_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
  mti_ = N;
}

void Random::init_by_array(const std::vector<std::uint32_t>& key) {
  init_genrand(19650218U);
  const auto length = static_cast<int>(key.size());
  int i = 1;
  int j = 0;
  for (int k = N > length ? N : length; k > 0; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1664525U)) + key[j] +
             static_cast<std::uint32_t>(j);
    ++i;
    ++j;
    if (i >= N) {
      mt_[0] = mt_[N - 1];
      i = 1;
    }
    if (j >= length) j = 0;
  }
  for (int k = N - 1; k > 0; --k) {
    mt_[i] = (mt_[i] ^ ((mt_[i - 1] ^ (mt_[i - 1] >> 30)) * 1566083941U)) -
             static_cast<std::uint32_t>(i);
    ++i;
    if (i >= N) {
      mt_[0] = mt_[N - 1];
      i = 1;
    }
  }
  mt_[0] = 0x80000000U;  // non-zero initial state guaranteed
}

std::uint32_t Random::next_u32() {
  if (mti_ >= N) {
    auto twist = [&](int k, int next, int far) {
      std::uint32_t y = (mt_[k] & UPPER_MASK) | (mt_[next] & LOWER_MASK);
      mt_[k] = mt_[far] ^ (y >> 1) ^ ((y & 1U) ? MATRIX_A : 0U);
    };
    int k = 0;
    for (; k < N - M; ++k)
      twist(k, k + 1, k + M);
    for (; k < N - 1; ++k)
      twist(k, k + 1, k + (M - N));
    twist(N - 1, 0, M - 1);
    mti_ = 0;
  }
  std::uint32_t y = mt_[mti_++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= (y >> 18);
  return y;
}

double Random::random() {
  std::uint32_t a = next_u32() >> 5;
  std::uint32_t b = next_u32() >> 6;
  return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

double Random::uniform(double a, double b) {
  return a + (b - a) * random();
}

std::uint64_t Random::getrandbits(int k) {
  if (k < 0 || k > 64) throw std::invalid_argument("getrandbits: k must be in 0..64");
  if (k == 0) return 0;
  if (k <= 32) return next_u32() >> (32 - k);
  std::uint64_t low = next_u32();
  std::uint64_t high = next_u32() >> (64 - k);
  return low | (high << 32);
}

std::uint64_t Random::randbelow(std::uint64_t n) {
  if (n == 0) return 0;
  int k = std::bit_width(n);
  std::uint64_t r = getrandbits(k);
  while (r >= n)
    r = getrandbits(k);
  return r;
}

long long Random::randint(long long a, long long b) {
  if (a > b) {
    // b + 1 <= a cannot overflow; the width b + 1 - a is written from its magnitude, which can.
    std::uint64_t minus_width = static_cast<std::uint64_t>(a) - static_cast<std::uint64_t>(b) - 1;
    std::string width = minus_width == 0 ? "" : "-";
    width += std::to_string(minus_width);
    throw std::invalid_argument("empty range for randrange() (" + std::to_string(a) + ", " +
                                std::to_string(b + 1) + ", " + width + ")");
  }
  // The width in unsigned arithmetic cannot overflow; only the full 64-bit range wraps to 0.
  std::uint64_t width = static_cast<std::uint64_t>(b) - static_cast<std::uint64_t>(a) + 1;
  std::uint64_t offset = width == 0 ? getrandbits(64) : randbelow(width);
  return static_cast<long long>(static_cast<std::uint64_t>(a) + offset);
}

}  // namespace common
