/*
 * Estimates how wide the strokes of a shape are and works out how many rows of round stones fit
 * across them. The stroke is an average over the shape's parts weighted by area; from it come the
 * rows for the requested size, the best of the offered sizes and, where possible, a tighter gap
 * that gains rows. Filler sizes are chosen separately, from the stone diameter alone.
 */
#include "toolbox/decoration/rhinestone_fit.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>

#include "common/numbers.hpp"
#include "toolbox/decoration/support.hpp"

namespace kd_tools {

namespace {

// The inset of `poly` at which a quarter of its area is left, over 0.375.
double member_stroke(const Geometry& poly, double area) {
  Bounds b = poly.bounds();
  double lo = 0.0;
  double hi = std::max(b.x1 - b.x0, b.y1 - b.y0);
  // Bisection, since the area left shrinks as the inset grows; 16 halvings narrow the range to
  // 1/65536 of the longer side. In a long strip 8 wide, an inset of 3 leaves a width of 2, a
  // quarter, and 3 / 0.375 returns 8.
  for (int i = 0; i < 16; ++i) {
    double mid = (lo + hi) / 2.0;
    if (geo::buffer(poly, -mid).area() > 0.25 * area)
      lo = mid;
    else
      hi = mid;
  }
  return lo / 0.375;
}

struct RowFit {
  long long rows;
  double slack;
};

// Rows of diameter d across the stroke w less the two edges, and what they leave.
RowFit fit_rows(double w, double d, double gap, double edge) {
  // n rows need n·d + (n - 1)·g, hence the added g in the division. A stroke of 10 with edge 0.5,
  // d = 2 and gap 0.5 gives 9.5 / 2.5, so 3 rows using 7 and a slack of 2.
  double g = std::max(0.0, gap);
  double avail = w - 2.0 * edge;
  // A shortfall of the edges themselves leaves no row, not a negative count.
  long long rows = std::max(0LL, _floordiv_int(avail + g, d + g));
  double used = static_cast<double>(rows) * d + static_cast<double>(std::max(0LL, rows - 1)) * g;
  return {rows, avail - used};
}

}  // namespace

ToolReport rhinestone_fit(const Geometry& shape, double size, const RhinestoneFitOptions& options) {
  const double gap = options.gap;
  const double edge = options.edge;
  common::NeumaierSum weighted;
  common::NeumaierSum total;
  bool any = false;
  for (const Geometry& poly : _parts_of(shape)) {
    double area = poly.area();
    // Skipping parts without area keeps the total above zero for the division below.
    if (!(area > 0.0)) continue;
    any = true;
    weighted.add(member_stroke(poly, area) * area);
    total.add(area);
  }
  if (!any) return {{"stroke", 0.0}, {"rows", 0}, {"slack", 0.0}, {"best", nullptr}};
  const double w = weighted.value() / total.value();

  RowFit main = fit_rows(w, size, gap, edge);

  ReportValue best;
  std::optional<std::array<double, 2>> best_score;
  for (const StoneSize& s : options.sizes) {
    RowFit f = fit_rows(w, s.diameter, gap, edge);
    if (f.rows < 1) continue;
    // The arrays compare first entry first, so 3 to 5 rows beat any other count, and slack
    // relative to the diameter decides only within a group. On a tie the earlier size stays.
    std::array<double, 2> score{f.rows >= 3 && f.rows <= 5 ? 0.0 : 1.0,
                                checked_div(f.slack, s.diameter)};
    if (!best_score || score < *best_score) {
      best_score = score;
      best = ReportValue::List{std::string(s.name), s.diameter, f.rows, f.slack};
    }
  }

  // More rows of `size` at the least gap of 0.2, if the gap they leave stays below `gap`.
  constexpr double GMIN = 0.2;
  const double avail = w - 2.0 * edge;
  long long n2 = size > 0.0 ? _floordiv_int(avail + GMIN, size + GMIN) : 0;
  ReportValue gap_alt;
  // Needing more than one row also keeps the divisor n2 - 1 above zero. With 9 available, size 2
  // and gap 0.8, 3 rows become 4 at a gap of 1 / 3, reported as 0.33.
  if (n2 > std::max(main.rows, 1LL) && n2 >= 2) {
    double g2 = (avail - static_cast<double>(n2) * size) / static_cast<double>(n2 - 1);
    if (g2 >= GMIN - 1e-9 && g2 < gap)
      gap_alt = ReportValue::List{n2, common::round_half_even(g2, 2)};
  }

  return {{"stroke", common::round_half_even(w, 2)},
          {"rows", main.rows},
          {"slack", common::round_half_even(main.slack, 2)},
          {"best", best},
          {"gap_alt", gap_alt}};
}

std::vector<double> rhinestone_fillers(double size, const RhinestoneFillersOptions& options) {
  std::vector<double> smaller;
  for (const StoneSize& s : options.sizes)
    if (s.diameter < size - 1e-09) smaller.push_back(s.diameter);

  constexpr std::array<double, 2> FACTORS{0.7, 0.5};
  // The upper limit matches the length of FACTORS, which f indexes.
  long long wanted = std::clamp(trunc_int(options.n), 0LL, 2LL);
  std::vector<double> out;
  for (long long f = 0; f < wanted; ++f) {
    double target = FACTORS[static_cast<std::size_t>(f)] * size;
    std::optional<double> pick;
    for (double d : smaller) {
      // A diameter is used once, so with a single smaller size the second round adds nothing.
      if (std::find(out.begin(), out.end(), d) != out.end()) continue;
      if (!pick || std::abs(d - target) < std::abs(*pick - target)) pick = d;
    }
    if (pick) out.push_back(*pick);
  }
  // Picks can come out ascending: for size 10 with 6 and 8.5 on offer, the target 7 takes 6 first.
  std::sort(out.begin(), out.end(), std::greater<>());
  return out;
}

}  // namespace kd_tools
