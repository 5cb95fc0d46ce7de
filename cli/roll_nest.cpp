#include "cli/roll_nest.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <iterator>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <thread>

#include "cli/roll_outlines.hpp"
#include "cli/svg_out.hpp"
#include "common/files.hpp"
#include "common/numbers.hpp"
#include "common/text.hpp"
#include "optimizer/failure.hpp"

namespace tw_nest {
namespace {

// Whole seconds, the fraction cut off.
int whole_seconds(double seconds) {
  if (!(seconds > static_cast<double>(INT_MIN))) return INT_MIN;
  if (!(seconds < static_cast<double>(INT_MAX))) return INT_MAX;
  return static_cast<int>(seconds);
}

// The third argument, in whole seconds; an error that names the argument otherwise.
long long time_argument(const std::string& text) {
  try {
    return common::parse_int(text);
  } catch (const std::logic_error&) {  // not a whole number, or none that fits
    throw std::runtime_error("the time limit must be a whole number of seconds: " +
                             common::repr_str(text));
  }
}

// The part index that an id names: exactly the decimal text build_items gave it.
std::optional<std::size_t> part_index(const std::string& id, std::size_t nparts) {
  if (id.empty() || id.size() > 18) return std::nullopt;
  std::size_t value = 0;
  for (char c : id) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::size_t>(c - '0');
  }
  if (std::to_string(value) != id || value >= nparts) return std::nullopt;
  return value;
}

// When a run of `seconds` that began at `start` is up; none for a limit longer than any run.
std::optional<std::chrono::steady_clock::time_point> deadline_of(
    std::chrono::steady_clock::time_point start, long long seconds) {
  constexpr long long YEAR = 365LL * 24 * 3600;
  if (seconds > YEAR) return std::nullopt;
  return start + std::chrono::seconds(std::max(seconds, 0LL));
}

// Requests a stop at a point in time, for as long as it lives.
class Alarm {
 public:
  explicit Alarm(std::chrono::steady_clock::time_point when)
      : thread_([this, when](std::stop_token gone) {
          std::mutex m;
          std::condition_variable_any cv;
          std::unique_lock lock(m);
          cv.wait_until(lock, gone, when, [] { return false; });
          if (!gone.stop_requested()) stop_.request_stop();
        }) {}
  std::stop_token token() const { return stop_.get_token(); }

 private:
  std::stop_source stop_;  // made before the thread and outlives it
  std::jthread thread_;
};

}  // namespace

optimizer::StripPackingSolution run_optimizer(const optimizer::StripPackingInstance& instance,
                                              const optimizer::StripPackingConfig& config,
                                              std::stop_token stop) {
  return instance.solve(config, stop);
}

double _area(const Contour& poly) {
  double sum = 0.0;
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    sum += a.x * b.y - b.x * a.y;
  }
  return std::abs(sum) / 2.0;
}

const Contour& outer(const Part& part) {
  if (part.empty()) throw std::invalid_argument("a part without contours has no outline");
  const Contour* best = &part.front();
  double best_area = _area(*best);
  for (const Contour& c : part) {
    double a = _area(c);
    if (a > best_area) {
      best = &c;
      best_area = a;
    }
  }
  return *best;
}

std::vector<optimizer::Item> build_items(const Parts& parts,
                                         const std::vector<std::size_t>& left_out) {
  std::vector<optimizer::Item> items;
  items.reserve(parts.size());
  auto skip = left_out.begin();
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (skip != left_out.end() && *skip == i) {
      ++skip;
      continue;
    }
    const Contour& outline = outer(parts[i]);
    optimizer::Item item{.id = std::to_string(i), .demand = 1, .allowed_orientations = ROTATIONS};
    for (const Point& p : outline)
      item.shape.push_back({p.x, p.y});
    items.push_back(std::move(item));
  }
  return items;
}

optimizer::StripPackingSolution solve(const Parts& parts, const SolveOptions& options,
                                      const Solver& solver,
                                      const std::vector<std::size_t>& left_out) {
  if (options.roll_width) ROLL_WIDTH = *options.roll_width;
  if (options.gap) GAP = *options.gap;
  if (options.time_s) TIME_S = *options.time_s;
  if (options.rotations) ROTATIONS = *options.rotations;
  if (options.seed) SEED = *options.seed;

  optimizer::StripPackingInstance instance{
      .name = "ppf", .strip_height = ROLL_WIDTH, .items = build_items(parts, left_out)};
  optimizer::StripPackingConfig config;
  config.total_computation_time = whole_seconds(TIME_S);
  if (GAP > 0) config.min_items_separation = GAP;
  config.seed = SEED;
  std::optional<Alarm> alarm;
  if (options.deadline) {
    // The optimizer paces its phases by its limit: it gets the seconds left, rounded up, and
    // the alarm stops it at the deadline itself.
    double left =
        std::chrono::duration<double>(*options.deadline - std::chrono::steady_clock::now()).count();
    config.total_computation_time =
        std::min(std::max(0, whole_seconds(std::ceil(left))), config.total_computation_time);
    alarm.emplace(*options.deadline);
  }
  try {
    return solver(instance, config, alarm ? alarm->token() : std::stop_token{});
  } catch (const std::exception& e) {
    throw std::runtime_error(optimizer::failure_message(e.what()));
  }
}

Part apply(const Part& part, double rotation_deg, Point translation) {
  Part out;
  out.reserve(part.size());
  for (const Contour& c : part) {
    Contour moved;
    moved.reserve(c.size());
    for (const Point& p : c) {
      optimizer::Point q = optimizer::rotate({p.x, p.y}, rotation_deg);
      moved.push_back({q.x + translation.x, q.y + translation.y});
    }
    out.push_back(std::move(moved));
  }
  return out;
}

std::string svg_text(const Parts& parts, const optimizer::StripPackingSolution& sol) {
  double length = sol.width;
  std::string text = tw_raster::svg_head(length, ROLL_WIDTH);
  text += '\n' + tw_raster::frame_line("0", length, ROLL_WIDTH);
  std::vector<bool> seen(parts.size(), false);
  for (const optimizer::PlacedItem& item : sol.placed_items) {
    std::optional<std::size_t> i = part_index(item.id, parts.size());
    if (!i)
      throw std::runtime_error("the optimizer placed an item whose id " +
                               common::repr_str(common::utf8_truncate(item.id, 40)) +
                               " is not a part index");
    if (seen[*i])
      throw std::runtime_error(common::strprintf("the optimizer placed part %zu twice", *i));
    seen[*i] = true;
    Point tr{item.translation.x, item.translation.y};
    for (const Contour& c : apply(parts[*i], item.rotation, tr))
      text += '\n' + tw_raster::polygon_line(c);
  }
  text += "\n</svg>";
  return text;
}

void write_svg(const Parts& parts, const optimizer::StripPackingSolution& sol,
               const std::filesystem::path& path) {
  common::atomic_write(path, svg_text(parts, sol));
}

std::vector<std::size_t> unplaced(const Parts& parts, const optimizer::StripPackingSolution& sol) {
  std::vector<bool> placed(parts.size(), false);
  for (const optimizer::PlacedItem& item : sol.placed_items)
    if (std::optional<std::size_t> i = part_index(item.id, parts.size())) placed[*i] = true;
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < parts.size(); ++i)
    if (!placed[i]) out.push_back(i);
  return out;
}

int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         const Solver& solver) {
  try {
    std::string input = args.size() > 0 ? args[0] : "parts.svg";
    std::string output = args.size() > 1 ? args[1] : "nested.svg";
    long long time_limit =
        args.size() > 2 ? time_argument(args[2]) : static_cast<long long>(TIME_S);
    common::OutputFile file = tw_raster::open_output(input, output);
    std::size_t short_polygons = 0;
    Parts parts = tw_raster::parse_svg(input, &short_polygons);
    const auto start = std::chrono::steady_clock::now();
    out << common::strprintf("Parts: %zu, solving %llds ...\n", parts.size(), time_limit)
        << std::flush;
    err << tw_raster::short_polygons_note(short_polygons);

    OutlineCheck check = check_outlines(parts);
    if (check.repaired == 1)
      out << "1 outline crossed itself by a hair and was repaired\n";
    else if (check.repaired > 1)
      out << check.repaired << " outlines crossed themselves by a hair and were repaired\n";
    for (std::size_t i : check.no_area)
      err << common::strprintf("Part %zu has no area: it is left out\n", i);
    out << std::flush;

    optimizer::StripPackingSolution sol = solve(parts,
                                                {.roll_width = ROLL_WIDTH,
                                                 .gap = GAP,
                                                 .time_s = static_cast<double>(time_limit),
                                                 .rotations = ROTATIONS,
                                                 .seed = SEED,
                                                 .deadline = deadline_of(start, time_limit)},
                                                solver, check.no_area);
    file.write(svg_text(parts, sol));
    file.commit();
    out << common::strprintf("Nest: length %.0f mm (%.2f m), density %.1f%%  -> %s\n", sol.width,
                             sol.width / 1000.0, sol.density * 100, output.c_str())
        << std::flush;

    std::vector<std::size_t> missing;
    std::ranges::set_difference(unplaced(parts, sol), check.no_area, std::back_inserter(missing));
    for (std::size_t i : missing)
      err << common::strprintf("Part %zu was not placed: the optimizer found no room for it\n", i);
    return missing.empty() && check.no_area.empty() ? 0 : tw_raster::FAILURE_STATUS;
  } catch (const std::exception& e) {
    err << "tw_nest: " << e.what() << '\n';
    return tw_raster::FAILURE_STATUS;
  }
}

}  // namespace tw_nest
