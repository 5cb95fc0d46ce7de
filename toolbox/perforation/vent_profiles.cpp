#include "toolbox/perforation/vent_profiles.hpp"

#include <cmath>
#include <stdexcept>
#include <utility>

#include "common/numbers.hpp"

namespace kd_tools {

VentProfileCache::Profile VentProfileCache::get(std::string_view shape, double slot, long long n,
                                                const std::function<std::vector<double>()>& make) {
  // A NaN key would break the map's ordering.
  if (!std::isfinite(slot)) throw std::invalid_argument("vent profile: slot is not finite");
  auto key = std::make_tuple(std::string(shape), common::round_half_even(slot, 3), n);
  std::lock_guard lock(mutex_);
  auto it = profiles_.find(key);
  if (it != profiles_.end()) return it->second;
  Profile made = std::make_shared<const std::vector<double>>(make());
  profiles_.emplace(std::move(key), made);
  return made;
}

std::size_t VentProfileCache::size() const {
  std::lock_guard lock(mutex_);
  return profiles_.size();
}

}  // namespace kd_tools
