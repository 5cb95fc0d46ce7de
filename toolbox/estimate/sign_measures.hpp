#pragma once

// What the sign quote is built from: the measures of a letter sign's artwork, the purchase of
// one material of the price list, and the cutting cost factor of a material.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/estimate/price_lists.hpp"

namespace kd_tools {

// The measures of a sign's artwork; every polygon is one letter.
struct SignMeasures {
  GeometryList letters;         // the letter polygons in input order
  long long n = 0;              // number of letters
  double area_m2 = 0.0;         // sum of the letters' areas, holes taken out
  double perim_m = 0.0;         // length of every ring of every letter, holes included
  long long contours = 0;       // those rings: one exterior per letter plus its holes
  std::vector<double> heights;  // mm, per letter: the height of its bounds
  double width = 0.0;           // mm, of all letters' bounds together; 0.0 without letters
  double height = 0.0;          // mm, likewise
};

// The letters are the Polygons of `parts`, a MultiPolygon contributing its members in order,
// that are not empty and whose area is above 1e-6 mm². Lines, points, collections (not
// opened) and smaller polygons are passed over; nothing fails.
SignMeasures sq_geometry(const GeometryList& parts);

// A purchase of one material.
struct MaterialPurchase {
  double qty = 0.0;  // in `unit`
  std::string unit;  // "sheet", "m²" or "m"; empty when there is no material
  double cost = 0.0;
  std::string note;  // how the quantity came about, or "not used"
  friend bool operator==(const MaterialPurchase&, const MaterialPurchase&) = default;
};

// Buys `mat` with its waste added (k = 1 + waste / 100):
//   sheet  raw = need_m2 · k / sheet area in m² (0.0 for a sheet area of 0 or less); the
//          quantity is sheets_override when above 0, else with whole_sheets ceil_count(raw),
//          else raw; note "%.2f m² + %g%% waste = %.2f sheet" of need_m2, waste and raw;
//   m2     need_m2 · k in "m²", note "%.2f m² + %g%% waste";
//   other  need_m · k in "m", note "%.2f m + %g%% waste".
// The cost is the quantity times the price. No material gives {0.0, "", 0.0, "not used"}.
MaterialPurchase _sq_buy(const std::optional<PriceMaterial>& mat, double need_m2 = 0.0,
                         double need_m = 0.0, bool whole_sheets = false,
                         double sheets_override = 0);

// The cutting cost factor of a material: the factor of the first fragment of the table in
// sign_measures.cpp found anywhere in the lower-cased name, else 1.0.
double _sq_coef(std::string_view name);

}  // namespace kd_tools
