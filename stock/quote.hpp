#pragma once

#include <string>
#include <vector>

#include "engine/part.hpp"
#include "engine/records.hpp"
#include "stock/stock.hpp"

namespace twk_stock {

// One part type of a quote.
struct QuoteRow {
  int number = 0;  // part index + 1
  std::string name;
  long long pieces = 0;  // placed pieces
  double unit_price = 0.0;
  double total = 0.0;
  friend bool operator==(const QuoteRow&, const QuoteRow&) = default;
};

// A priced result. Nothing is rounded; rounding happens only where a value becomes text.
struct Quote {
  std::vector<QuoteRow> rows;  // part types with a placed piece, by ascending part index
  double material_kg = 0.0;
  double material_cost = 0.0;  // markup included
  double cut_minutes = 0.0;
  double cut_cost = 0.0;  // markup included
  double setup = 0.0;
  double total = 0.0;              // material_cost + cut_cost + setup
  std::vector<std::string> lines;  // how material, cutting and setup were calculated
};

// Prices `result` (at least one sheet) nested from `parts`: material by weight, cutting by
// machine time, plus the setup charge, each with its markup. The total is shared out over the
// part types: material by outline area, cutting by each type's own machine time, setup by piece.
// density in g/cm³, price_kg in money per kg, thickness in mm.
Quote quote(const twk_core::Result& result, const std::vector<twk_core::Part>& parts,
            double density, double price_kg, double thickness, const Rates& rates);

}  // namespace twk_stock
