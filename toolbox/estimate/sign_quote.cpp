/*
 * Builds the full price of one letter sign and multiplies it by the number of signs. The artwork
 * is measured once, and those measures feed the material lines, the LED count, the cutting lengths
 * and the labour. Each part appends its lines before its subtotal is formed, and the subtotals
 * then pass through overhead, markup, discount and tax in that order. The helpers keep no state;
 * results gather in the SignQuote that is returned.
 */
#include "toolbox/estimate/sign_quote.hpp"

#include <algorithm>
#include <stdexcept>

#include "common/numbers.hpp"
#include "common/text.hpp"

namespace kd_tools {

namespace {

using common::strprintf;

// The material stored under exactly this name; an empty name or one the list lacks is none.
std::optional<PriceMaterial> resolve(const PriceMaterials& materials, const std::string& name) {
  // No material is an ordinary case here: _sq_buy turns it into a "not used" line of zero cost,
  // and sold_as keeps it from being cut.
  if (name.empty()) return std::nullopt;
  auto it = materials.find(name);
  if (it == materials.end()) return std::nullopt;
  return it->second;
}

bool sold_as(const std::optional<PriceMaterial>& m, std::string_view unit) {
  return m && m->unit == unit;
}

QuoteRow material_row(std::string label, const std::string& name,
                      const std::optional<PriceMaterial>& m, MaterialPurchase p) {
  return {std::move(label), m ? name : "—", p.qty, std::move(p.unit), p.cost, std::move(p.note)};
}

// Modes other than "count" and "area" fall through to the count by letter height, with no error.
long long count_leds(const SignMeasures& geo, const SignQuoteOptions& o) {
  if (o.led_mode == "count") return std::max(0LL, trunc_int(o.led_count));
  // ceil_count rounds up: 0.3 m² at 26 per m² is 7.8, so 8 modules.
  if (o.led_mode == "area") return geo.area_m2 > 0 ? ceil_count(geo.area_m2 * o.led_per_m2) : 0;
  long long leds = 0;
  // Rounded letter by letter, not on the sum, so that each letter gets at least one module. At 2.5
  // per dm, 100 mm gives 2.5 and so 2, while 20 mm gives 0.5, rounds to 0 and is raised to 1.
  for (double h : geo.heights)
    leds += std::max(1LL, round_int(h / 100.0 * o.led_per_dm));
  return leds;
}

std::string led_note(const std::string& mode) {
  if (mode == "height") return "by the height of each letter";
  if (mode == "area") return "per m² of face";
  if (mode == "count") return "from the module layout";
  // An unknown mode is still counted by height, but its line carries no note.
  return "";
}

struct WorkBase {
  std::string_view base;
  std::string_view unit;
};
// Serves both as the list of accepted bases and as the source of the printed unit; a new base also
// needs a branch in work_row unless it uses the work's own quantity.
constexpr WorkBase WORK_UNITS[] = {
    {"letter", "pcs"}, {"m2", "m²"}, {"m", "m"}, {"job", "job"}, {"hour", "h"}};

WorkRow work_row(const PriceWork& w, const SignMeasures& geo) {
  const WorkBase* found = std::find_if(std::begin(WORK_UNITS), std::end(WORK_UNITS),
                                       [&](const WorkBase& b) { return b.base == w.base; });
  // The works parser makes only these bases; a record made by hand may hold anything.
  if (found == std::end(WORK_UNITS))
    throw std::invalid_argument("sign_quote: work " + common::repr_str(w.name) +
                                " is charged by an unknown base " + common::repr_str(w.base));
  // Stays as it is for "job" and "hour"; the other bases replace it with a measure of the artwork.
  double q = w.qty;
  if (w.base == "letter")
    q = static_cast<double>(geo.n);
  else if (w.base == "m2")
    q = geo.area_m2;
  else if (w.base == "m")
    q = geo.perim_m;
  return {w.name, q, w.rate, q * w.rate, std::string(found->unit)};
}

}  // namespace

SignQuote sign_quote(const GeometryList& parts, const PriceMaterials& materials,
                     const std::vector<PriceWork>& works, const SignQuoteOptions& options) {
  const SignQuoteOptions& o = options;
  SignQuote q;
  q.geo = sq_geometry(parts);
  const double A = q.geo.area_m2;
  const double P = q.geo.perim_m;
  const long long N = q.geo.n;

  // Looked up once, as the same results decide both the purchase and the cutting further down.
  const auto face = resolve(materials, o.face);
  const auto back = resolve(materials, o.back);
  const auto ret = resolve(materials, o.ret);
  const auto face_film = resolve(materials, o.face_film);
  const auto return_film = resolve(materials, o.return_film);

  // Materials. Returns sold by area or sheet are strips `depth` wide; the return vinyl is
  // 20 mm wider than the return it covers.
  q.materials.push_back(
      material_row("Face", o.face, face, _sq_buy(face, A, 0.0, o.whole_sheets, o.face_sheets)));
  q.materials.push_back(
      material_row("Back", o.back, back, _sq_buy(back, A, 0.0, o.whole_sheets, o.back_sheets)));
  // For 1.6 m of contour and a depth of 50 mm the area is 0.08 m². A missing material takes the
  // length branch and comes back as "not used".
  MaterialPurchase returns = sold_as(ret, "sheet") || sold_as(ret, "m2")
                                 ? _sq_buy(ret, P * o.depth / 1000.0, 0.0, o.whole_sheets)
                                 : _sq_buy(ret, 0.0, P);
  q.materials.push_back(material_row("Returns", o.ret, ret, std::move(returns)));
  q.materials.push_back(material_row("Face vinyl", o.face_film, face_film, _sq_buy(face_film, A)));
  q.materials.push_back(material_row("Return vinyl", o.return_film, return_film,
                                     _sq_buy(return_film, P * (o.depth + 20.0) / 1000.0)));

  // Lighting and sundries.
  q.leds = count_leds(q.geo, o);
  q.load_w = static_cast<double>(q.leds) * o.led_watt * (1.0 + o.psu_reserve / 100.0);
  // A load of 20.8 W on 60 W supplies needs one. The test of psu_watt also keeps the division from
  // a zero rating.
  q.psus = q.leds != 0 && o.psu_watt > 0 ? ceil_count(q.load_w / o.psu_watt) : 0;
  const double leds = static_cast<double>(q.leds);
  const double psus = static_cast<double>(q.psus);
  q.materials.push_back({"LED modules", strprintf("%g W", o.led_watt), leds, "pcs",
                         leds * o.led_price, led_note(o.led_mode)});
  q.materials.push_back({"Power supplies", strprintf("%g W", o.psu_watt), psus, "pcs",
                         psus * o.psu_price,
                         strprintf("%.1f W load incl. %g%% reserve", q.load_w, o.psu_reserve)});
  q.materials.push_back({"Glue, wire, fixings", "", A, "m²", A * o.sundries_m2, "per m² of face"});
  // Has to follow the last material line, or that line's cost would be missing from the total.
  for (const QuoteRow& row : q.materials)
    q.mat_total += row.cost;

  // Cutting, of the materials sold by the sheet only.
  auto add_cut = [&](std::string label, const std::string& name, double len_m) {
    // The factor depends on the name alone, not on the price record.
    const double c = _sq_coef(name);
    q.cutting.push_back({std::move(label), name, len_m, c, len_m * o.cut_passes * o.cut_price * c});
  };
  if (sold_as(face, "sheet")) add_cut("Cut face", o.face, P);
  if (sold_as(back, "sheet")) add_cut("Cut back", o.back, P);
  if (sold_as(ret, "sheet")) {
    // Both long edges of every strip, and both ends of one strip per contour.
    const double ends = o.depth / 1000.0 * static_cast<double>(std::max(1LL, q.geo.contours));
    // With 1.6 m of contour, two contours and a depth of 50 mm this is 2 * (1.6 + 0.1) = 3.4 m.
    // Without contours one strip's ends still count.
    add_cut("Cut return strips", o.ret, 2 * (P + ends));
  }
  // Charged once however many cutting lines there are, so it is decided after the last of them.
  q.cut_setup = q.cutting.empty() ? 0.0 : o.cut_setup;
  for (const CutRow& row : q.cutting)
    q.cut_total += row.cost;
  q.cut_total += q.cut_setup;

  for (const PriceWork& w : works) {
    q.works.push_back(work_row(w, q.geo));
    q.work_total += q.works.back().cost;
  }

  // Totals of one sign, then of all.
  q.direct = q.mat_total + q.cut_total + q.work_total;
  // Each percentage applies to the result before it. Direct costs of 100 with 10% overhead make
  // 110, 50% markup 165, 20% discount 132, and 25% tax adds 33.
  q.overhead = q.direct * o.overhead / 100.0;
  q.cost = q.direct + q.overhead;
  q.price = q.cost * (1.0 + o.markup / 100.0);
  q.price_net = q.price * (1.0 - o.discount / 100.0);
  q.discount = q.price - q.price_net;
  q.tax = q.price_net * o.tax / 100.0;
  q.price_gross = q.price_net + q.tax;
  // 2.9 becomes 2, and zero or negative numbers become 1.
  q.sets = std::max(1LL, trunc_int(o.sets));
  q.total = (q.price_net + q.tax) * static_cast<double>(q.sets);
  // For one sign and before tax; it turns negative when the discount eats up more than the markup.
  q.profit = q.price_net - q.cost;
  q.per_letter = N != 0 ? q.price_net / static_cast<double>(N) : 0.0;
  return q;
}

}  // namespace kd_tools
