#include "stock/quote.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "common/numbers.hpp"

namespace twk_stock {

namespace {

// What the placed pieces of one part type take.
struct Tally {
  long long n = 0;
  double area = 0.0;  // outer outlines, holes not subtracted: the scrap inside is paid for
  double min = 0.0;   // machine minutes
};

// Area inside the outer outline and cutting minutes of one placed piece.
void add_piece(Tally& t, const geo::Geometry& geom, double speed, double pierce_s) {
  t.n += 1;
  for (const geo::Geometry& poly : geom.members()) {
    if (poly.kind() != geo::Kind::polygon || poly.is_empty()) continue;
    geo::Geometry shell = poly.exterior_ring();
    double length = shell.length();
    for (const geo::Geometry& hole : poly.interior_rings())
      length += hole.length();
    t.area += std::fabs(geo::signed_area(shell));
    t.min += length / speed + static_cast<double>(poly.num_interior_rings() + 1) * pierce_s / 60.0;
  }
}

double or_one(double sum) {
  return sum == 0.0 ? 1.0 : sum;
}

}  // namespace

Quote quote(const twk_core::Result& result, const std::vector<twk_core::Part>& parts,
            double density, double price_kg, double thickness, const Rates& rates) {
  if (result.sheets.empty()) throw std::invalid_argument("a quote needs a result with sheets");
  const double L = result.settings.sheet_length;
  const double W = result.settings.sheet_width;
  const auto k = static_cast<long long>(result.sheets.size());

  double area = 0.0;
  std::string how;
  if (rates.charge == "sheets" && L > 0) {
    area = static_cast<double>(k) * L * W;
    how = common::strprintf("%lld whole sheet(s)", k);
  } else {
    double full = L > 0 ? static_cast<double>(k - 1) * L * W : 0.0;
    area = full + result.sheets.back().used_length * W;
    how = "used material up to a straight cut after the last part";
  }

  Quote q;
  q.material_kg = area * thickness * density / 1e6;
  q.material_cost = q.material_kg * price_kg * (1 + rates.markup_mat / 100);
  const double cut_length = result.cut_length();
  const int pierces = result.pierces();
  // A speed of 0 (or below) prices as endlessly slow rather than failing the quote.
  const double speed = std::max(rates.speed, 1e-9);
  q.cut_minutes = cut_length / speed + pierces * rates.pierce_s / 60;
  q.cut_cost = q.cut_minutes / 60 * rates.hour * (1 + rates.markup_cut / 100);
  q.setup = rates.setup;
  q.total = q.material_cost + q.cut_cost + q.setup;

  std::map<int, Tally> tallies;  // by ascending part index
  for (const twk_core::Sheet& sheet : result.sheets)
    for (const twk_core::Placed& p : sheet.placed)
      add_piece(tallies[p.part], p.geom, speed, rates.pierce_s);

  double area_sum = 0.0, min_sum = 0.0;
  long long pieces_sum = 0;
  for (const auto& [i, t] : tallies) {
    area_sum += t.area;
    min_sum += t.min;
    pieces_sum += t.n;
  }
  area_sum = or_one(area_sum);
  min_sum = or_one(min_sum);
  const double pieces = pieces_sum == 0 ? 1.0 : static_cast<double>(pieces_sum);

  for (const auto& [i, t] : tallies) {
    if (i < 0 || static_cast<std::size_t>(i) >= parts.size())
      throw std::out_of_range(common::strprintf("placed part %d is not in the parts list", i));
    double line = q.material_cost * t.area / area_sum + q.cut_cost * t.min / min_sum +
                  q.setup * static_cast<double>(t.n) / pieces;
    q.rows.push_back({i + 1, parts[static_cast<std::size_t>(i)].name, t.n,
                      line / static_cast<double>(t.n), line});
  }

  const char* c = rates.currency.c_str();
  q.lines.push_back(common::strprintf(
      "Material: %.2f kg (%s, %g mm, %.2f g/cm³) × %.2f %s/kg + %g %% = %.2f %s", q.material_kg,
      how.c_str(), thickness, density, price_kg, c, rates.markup_mat, q.material_cost, c));
  q.lines.push_back(common::strprintf(
      "Cutting: %.2f m at %g mm/min + %d pierces × %g s = %.1f min × %.2f %s/h + %g %% = %.2f %s",
      cut_length / 1000, rates.speed, pierces, rates.pierce_s, q.cut_minutes, rates.hour, c,
      rates.markup_cut, q.cut_cost, c));
  q.lines.push_back(common::strprintf("Setup: %.2f %s", q.setup, c));
  return q;
}

}  // namespace twk_stock
