#pragma once

// Stand-ins for the optimizer and the clock in the engine's tests; include only from tests.

#include <gtest/gtest.h>

#include <cstddef>
#include <deque>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/nester.hpp"

namespace twk_core::testing {

// A clock that moves only when told to.
struct FakeClock {
  double t = 1000.0;
  Clock clock() {
    return [this] { return t; };
  }
};

// Answers optimizer calls from a script, in order, and keeps what each call was asked. With a
// clock, every call moves it on by the call's time limit, as the real search would spend it.
class ScriptedSolver {
 public:
  struct Call {
    optimizer::StripPackingInstance instance;
    optimizer::StripPackingConfig config;
    std::stop_token stop;
  };

  explicit ScriptedSolver(FakeClock* clock = nullptr) : clock_(clock) {}

  // The next call returns this solution.
  void answer(std::vector<optimizer::PlacedItem> placed, double width) {
    script_.emplace_back(optimizer::StripPackingSolution{std::move(placed), width});
  }
  // The next call throws std::runtime_error with this text.
  void fail(std::string what) { script_.emplace_back(std::move(what)); }

  const std::vector<Call>& calls() const { return calls_; }

  // Each call's items as part index to demand, in the order sent.
  std::vector<Counts> sent() const {
    std::vector<Counts> out;
    for (const Call& call : calls_) {
      Counts c;
      for (const auto& item : call.instance.items)
        c[std::stoi(item.id)] = item.demand;
      out.push_back(c);
    }
    return out;
  }
  // Each call's time limit.
  std::vector<int> limits() const {
    std::vector<int> out;
    for (const Call& call : calls_)
      out.push_back(call.config.total_computation_time);
    return out;
  }

  // The solver to hand to a Nester; it refers to this object.
  Solver solver() {
    return [this](const optimizer::StripPackingInstance& instance,
                  const optimizer::StripPackingConfig& config,
                  std::stop_token stop) { return call(instance, config, stop); };
  }

 private:
  optimizer::StripPackingSolution call(const optimizer::StripPackingInstance& instance,
                                       const optimizer::StripPackingConfig& config,
                                       const std::stop_token& stop) {
    calls_.push_back({instance, config, stop});
    if (clock_) clock_->t += config.total_computation_time;
    if (script_.empty()) {
      ADD_FAILURE() << "optimizer called more often than scripted";
      return {};
    }
    auto next = std::move(script_.front());
    script_.pop_front();
    if (auto* what = std::get_if<std::string>(&next)) throw std::runtime_error(*what);
    return std::get<optimizer::StripPackingSolution>(std::move(next));
  }

  FakeClock* clock_;
  std::deque<std::variant<optimizer::StripPackingSolution, std::string>> script_;
  std::vector<Call> calls_;
};

// Outline areas 600, 250, 900, 100, 400, 400 mm² on a usable sheet of 100 × 50 mm.
inline std::vector<twk_core::Part> sized_parts() {
  return {{"a", geo::box(0, 0, 30, 20)}, {"b", geo::box(0, 0, 25, 10)},
          {"c", geo::box(0, 0, 30, 30)}, {"d", geo::box(0, 0, 10, 10)},
          {"e", geo::box(0, 0, 20, 20)}, {"f", geo::box(0, 0, 20, 20)}};
}

inline const Settings SMALL_SHEET{.sheet_length = 110, .sheet_width = 60, .margin = 5, .gap = 5};

// Pieces of the given parts, all at the origin: for the strategies, which weigh areas only.
inline PlacementList placements(const std::vector<int>& parts) {
  PlacementList out;
  for (int i : parts)
    out.push_back({i, 0.0, {0, 0}});
  return out;
}

// Pieces of 20 mm squares laid out in two rows at a pitch of 25 mm from x = x0: 5 mm apart,
// so a layout of them raises no gap warning.
inline std::vector<optimizer::PlacedItem> grid(const std::vector<int>& parts, double x0 = 0.0) {
  std::vector<optimizer::PlacedItem> out;
  for (std::size_t k = 0; k < parts.size(); ++k)
    out.push_back({std::to_string(parts[k]),
                   0.0,
                   {x0 + 25.0 * static_cast<double>(k / 2), 25.0 * static_cast<double>(k % 2)}});
  return out;
}

// Right end of such a grid of 20 mm squares.
inline double grid_length(std::size_t n, double x0 = 0.0) {
  return n == 0 ? 0.0 : x0 + 25.0 * static_cast<double>((n - 1) / 2) + 20.0;
}

}  // namespace twk_core::testing
