// The strip-packing optimizer on small jobs. Ordinary jobs (star-shaped rings of workshop sizes
// on a strip of workshop height) must come back as layouts that pass the independent check,
// with every piece placed that fits the strip. Jobs of any numbers at all (huge, tiny,
// crossing rings, separations and heights out of all proportion) may be refused, but only with
// the optimizer's invalid-input error, and every piece placed must lie at a finite spot.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.hpp"
#include "optimizer/layout_check.hpp"
#include "optimizer/optimizer.hpp"

namespace {

using optimizer::Point;

double any_number(FuzzedDataProvider& in) {
  static const double PICKS[] = {0.0,
                                 -0.0,
                                 1.0,
                                 -1.0,
                                 1e-9,
                                 5e-324,
                                 1e-300,
                                 1e15,
                                 1e150,
                                 1e300,
                                 1.7e308,
                                 -1.7e308,
                                 1e-12,
                                 3e307,
                                 100.0,
                                 1500.0,
                                 std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN()};
  if (in.ConsumeBool()) return in.PickValueInArray(PICKS);
  return in.ConsumeFloatingPoint<double>();
}

double in_range(FuzzedDataProvider& in, double lo, double hi) {
  return in.ConsumeFloatingPointInRange(lo, hi);
}

// A ring whose points go round its centre at rising angles: simple whatever the radii.
std::vector<Point> star(FuzzedDataProvider& in, Point centre, double size, bool ordinary) {
  const int n = in.ConsumeIntegralInRange(3, 9);
  std::vector<Point> ring;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    const double r = ordinary ? size * in_range(in, 0.2, 1.0) : size * any_number(in);
    ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
  }
  return ring;
}

std::optional<std::vector<double>> turns(FuzzedDataProvider& in, bool ordinary) {
  if (in.ConsumeBool()) return std::nullopt;
  std::vector<double> out;
  const int n = in.ConsumeIntegralInRange(1, 4);
  for (int k = 0; k < n; ++k)
    out.push_back(ordinary ? 90.0 * in.ConsumeIntegralInRange(0, 3) : any_number(in));
  return out;
}

optimizer::StripPackingInstance job(FuzzedDataProvider& in, bool ordinary) {
  optimizer::StripPackingInstance inst;
  inst.name = "fuzz";
  inst.strip_height = ordinary ? in_range(in, 10, 1000) : any_number(in);
  const int items = in.ConsumeIntegralInRange(1, 4);
  for (int t = 0; t < items; ++t) {
    optimizer::Item item;
    item.id = std::to_string(t);
    item.demand = in.ConsumeIntegralInRange(1, 4);
    if (ordinary) {
      const Point centre{in_range(in, -1000, 1000), in_range(in, -1000, 1000)};
      item.shape = star(in, centre, in_range(in, 0.5, 200), true);
    } else if (in.ConsumeBool()) {
      item.shape = star(in, {any_number(in), any_number(in)}, any_number(in), false);
    } else {
      const int n = in.ConsumeIntegralInRange(0, 8);
      for (int k = 0; k < n; ++k)
        item.shape.push_back({any_number(in), any_number(in)});
    }
    item.allowed_orientations = turns(in, ordinary);
    inst.items.push_back(std::move(item));
  }
  return inst;
}

// The height of the ring turned by `degrees`.
double height_at(const std::vector<Point>& ring, double degrees) {
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const Point& p : ring) {
    const double y = optimizer::rotate(p, degrees).y;
    lo = std::min(lo, y);
    hi = std::max(hi, y);
  }
  return hi - lo;
}

// Items of an ordinary job that clearly fit the strip at one of their listed turns must be
// placed in full; under any angle, the quarter turns are among those tried.
void expect_all_placed(const optimizer::StripPackingInstance& inst,
                       const optimizer::StripPackingSolution& sol) {
  std::map<std::string, int> placed;
  for (const optimizer::PlacedItem& p : sol.placed_items)
    ++placed[p.id];
  for (const optimizer::Item& item : inst.items) {
    const std::vector<double> tried =
        item.allowed_orientations.value_or(std::vector<double>{0, 90, 180, 270});
    const bool fits = std::any_of(tried.begin(), tried.end(), [&](double a) {
      return height_at(item.shape, a) < inst.strip_height * (1 - 1e-6);
    });
    if (fits && placed[item.id] != item.demand)
      fuzz::fail("item " + item.id + " fits the strip but was not placed in full");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool ordinary = in.ConsumeBool();
  const optimizer::StripPackingInstance inst = job(in, ordinary);
  optimizer::StripPackingConfig cfg;
  cfg.workers = 1;
  cfg.seed = in.ConsumeIntegral<std::int64_t>();
  // A limit of 0 (the first layout only) or a few rounds of the search.
  if (in.ConsumeBool()) {
    cfg.total_computation_time = 0;
  } else {
    cfg.max_iterations = in.ConsumeIntegralInRange(0, 3);
  }
  if (in.ConsumeBool()) cfg.min_items_separation = ordinary ? in_range(in, 0, 20) : any_number(in);

  optimizer::StripPackingSolution sol;
  try {
    sol = inst.solve(cfg);
  } catch (const optimizer::InvalidInput&) {
    if (ordinary) fuzz::fail("an ordinary job was refused");
    return 0;
  } catch (const std::exception& e) {
    fuzz::fail(std::string("an error other than the invalid-input one: ") + e.what());
  }
  for (const optimizer::PlacedItem& p : sol.placed_items)
    if (!std::isfinite(p.rotation) || !std::isfinite(p.translation.x) ||
        !std::isfinite(p.translation.y))
      fuzz::fail("item " + p.id + " placed at a spot that is not finite");
  if (!ordinary) return 0;
  const optimizer::check::Report rep = optimizer::check::check_layout(inst, cfg, sol);
  if (!rep.ok())
    fuzz::fail("an ordinary job gave a layout that fails the check:\n" + rep.summary());
  expect_all_placed(inst, sol);
  return 0;
}
