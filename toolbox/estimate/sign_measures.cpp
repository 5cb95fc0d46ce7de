/*
 * Turns artwork into the numbers a sign quote needs, and a needed area or length into a purchase.
 * sq_geometry first filters the input into a list of letters and then measures that list alone, so
 * stray lines and slivers reach neither the sums nor the overall box. Buying and the cutting
 * factor don't depend on it: the caller passes the area or perimeter on. Apart from a constant
 * table, nothing is shared between calls.
 */
#include "toolbox/estimate/sign_measures.hpp"

#include <array>
#include <string_view>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace kd_tools {

namespace {

// Cutting-cost factors by lower-case fragment of a material name; the first fragment found
// wins, so the order matters ("composite" before "alumin").
struct CutCoef {
  // Must be lower case, since only the material name is lowered before the search.
  std::string_view fragment;
  double factor;
};
constexpr std::array<CutCoef, 7> SQ_CUT_COEF{{
    {"acryl", 1.35},
    {"plexi", 1.35},
    {"composite", 1.6},
    {"acm", 1.6},
    {"dibond", 1.6},
    {"alumin", 2.2},
    {"pet", 1.15},
}};

// Smaller polygons are slivers left by drawing programs, not letters.
constexpr double MIN_LETTER_AREA = 1e-6;

void add_if_letter(const Geometry& g, GeometryList& letters) {
  // The null test comes first, so the other questions are never put to a null geometry.
  if (g.is_null() || g.kind() != geo::Kind::polygon || g.is_empty()) return;
  if (g.area() > MIN_LETTER_AREA) letters.push_back(g);
}

}  // namespace

SignMeasures sq_geometry(const GeometryList& parts) {
  SignMeasures m;
  for (const Geometry& g : parts) {
    if (!g.is_null() && g.kind() == geo::Kind::multi_polygon) {
      for (const Geometry& member : g.members())
        add_if_letter(member, m.letters);
    } else {
      add_if_letter(g, m.letters);
    }
  }

  double area = 0.0;
  double perim = 0.0;
  for (const Geometry& letter : m.letters) {
    area += letter.area();
    for (const Geometry& ring : _rings(letter)) {
      perim += ring.length();
      ++m.contours;
    }
    Bounds b = letter.bounds();
    m.heights.push_back(b.y1 - b.y0);
  }
  m.n = static_cast<long long>(m.letters.size());
  // Lengths are in mm: 19700 mm² become 0.0197 m², and 840 mm become 0.84 m.
  m.area_m2 = area / 1000000.0;
  m.perim_m = perim / 1000.0;
  if (!m.letters.empty()) {
    Bounds all = _overall_bounds(m.letters);
    m.width = all.x1 - all.x0;
    m.height = all.y1 - all.y0;
  }
  return m;
}

MaterialPurchase _sq_buy(const std::optional<PriceMaterial>& mat, double need_m2, double need_m,
                         bool whole_sheets, double sheets_override) {
  using common::strprintf;
  if (!mat) return {0.0, "", 0.0, "not used"};
  const PriceMaterial& m = *mat;
  const double k = 1.0 + m.waste / 100.0;

  if (m.unit == "sheet") {
    const double sheet_area = m.sheet_w * m.sheet_h / 1000000.0;
    const double raw = sheet_area > 0.0 ? need_m2 * k / sheet_area : 0.0;
    double qty = raw;
    // An override wins over whole_sheets and is not rounded; the note still reports the computed
    // need.
    if (sheets_override > 0)
      qty = sheets_override;
    else if (whole_sheets)
      // Through an integer, so that a need of nothing buys +0.0 sheets, never -0.0.
      qty = static_cast<double>(ceil_count(raw));
    return {qty, "sheet", qty * m.price,
            strprintf("%.2f m² + %g%% waste = %.2f sheet", need_m2, m.waste, raw)};
  }
  if (m.unit == "m2") {
    const double qty = need_m2 * k;
    return {qty, "m²", qty * m.price, strprintf("%.2f m² + %g%% waste", need_m2, m.waste)};
  }
  // Units other than "sheet" and "m2" end here, and need_m2 is then ignored.
  const double qty = need_m * k;
  return {qty, "m", qty * m.price, strprintf("%.2f m + %g%% waste", need_m, m.waste)};
}

double _sq_coef(std::string_view name) {
  const std::string n = common::lower(name);
  for (const CutCoef& c : SQ_CUT_COEF)
    if (n.find(c.fragment) != std::string::npos) return c.factor;
  return 1.0;
}

}  // namespace kd_tools
