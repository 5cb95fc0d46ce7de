#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "cli/parts_svg.hpp"
#include "optimizer/optimizer.hpp"

// tw_nest: the parts of one drawing packed onto a roll by the strip-packing optimizer, written as
// a new drawing. The optimizer sees each part's outer contour only; the other contours travel
// along with it.
namespace tw_nest {

using tw_raster::Contour;
using tw_raster::Part;
using tw_raster::Parts;
using tw_raster::Point;

// Settings of the process. solve() replaces those it is given for the rest of the process.
inline double ROLL_WIDTH = 1500.0;  // the optimizer's strip height, mm
inline double GAP = 3.0;            // least distance between parts, mm; 0 or less: none
inline double TIME_S = 15;          // optimizer time limit, s, when the command line gives none
inline std::vector<double> ROTATIONS{0, 90, 180, 270};
inline long long SEED = 1;

// The optimizer call, replaceable so that tests need not wait for a real search. A stop request
// asks it to return the best layout it has.
using Solver = std::function<optimizer::StripPackingSolution(
    const optimizer::StripPackingInstance&, const optimizer::StripPackingConfig&, std::stop_token)>;

optimizer::StripPackingSolution run_optimizer(const optimizer::StripPackingInstance& instance,
                                              const optimizer::StripPackingConfig& config,
                                              std::stop_token stop);

// Area enclosed by a contour taken as closed, never negative.
double _area(const Contour& poly);
// The contour of largest area; the first of equal ones.
const Contour& outer(const Part& part);
// One item per part, its id the part index in decimal; the parts named in `left_out`
// (ascending) get none. The outlines are taken as they are: check_outlines makes them fit.
std::vector<optimizer::Item> build_items(const Parts& parts,
                                         const std::vector<std::size_t>& left_out = {});

struct SolveOptions {
  std::optional<double> roll_width;
  std::optional<double> gap;
  std::optional<double> time_s;
  std::optional<std::vector<double>> rotations;
  std::optional<long long> seed;
  // When the run's time is up, the work before the search counted: the optimizer is asked to
  // stop then, and its limit is cut to the whole seconds left, rounded up.
  std::optional<std::chrono::steady_clock::time_point> deadline;
};

// Runs the optimizer once on all parts but those left out. Its failure becomes
// std::runtime_error "Nesting engine failed: <first line of its text, at most 200 characters>".
optimizer::StripPackingSolution solve(const Parts& parts, const SolveOptions& options = {},
                                      const Solver& solver = run_optimizer,
                                      const std::vector<std::size_t>& left_out = {});

// The part's contours turned by rotation_deg about (0, 0) as the optimizer turns items, then
// moved by the translation.
Part apply(const Part& part, double rotation_deg, Point translation);

// The drawing's text: the roll's frame, then every placed part with all its contours. Throws
// std::runtime_error for a placed id that is not the index of a part, or one placed twice.
std::string svg_text(const Parts& parts, const optimizer::StripPackingSolution& sol);
void write_svg(const Parts& parts, const optimizer::StripPackingSolution& sol,
               const std::filesystem::path& path);

// Indices of the parts that the solution does not place, ascending.
std::vector<std::size_t> unplaced(const Parts& parts, const optimizer::StripPackingSolution& sol);

// The program: arguments after its name (input, default "parts.svg"; output, default
// "nested.svg"; time limit in whole seconds, which the outline checks count against). The
// output is opened before the drawing is read, so a path that cannot be written fails at once.
// Parts without area are left out and named on `err`, as are parts the optimizer did not
// place; either makes the exit status a failure. Returns the exit status.
int main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
         const Solver& solver = run_optimizer);

}  // namespace tw_nest
