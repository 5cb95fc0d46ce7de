#pragma once

// The radius profiles of the vent hole shapes, kept for the life of the process.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace kd_tools {

// Radius profiles of vent hole shapes, made once per key for the life of the process and
// shared read-only. Safe from any thread: the lookup and the making of a missing profile run
// under one lock, so a key is made exactly once.
class VentProfileCache {
 public:
  using Profile = std::shared_ptr<const std::vector<double>>;

  // The profile stored under (shape, slot rounded to 3 decimals, n); on the first use of that
  // key make() computes it and it is stored. make() runs under the lock and must not come back
  // to this cache. A slot that is not finite throws std::invalid_argument; an exception from
  // make() stores nothing.
  Profile get(std::string_view shape, double slot, long long n,
              const std::function<std::vector<double>()>& make);
  std::size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::tuple<std::string, double, long long>, Profile> profiles_;
};

namespace detail {
// The one cache of the process, filled by the vent hole routines.
inline VentProfileCache VENT_PROFILES;
}  // namespace detail

}  // namespace kd_tools
