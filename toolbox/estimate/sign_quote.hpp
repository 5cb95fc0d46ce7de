#pragma once

// The price of an illuminated letter sign: letters made of a face, a back and a return strip
// along every contour, lit by LED modules. Every line of the quote is kept so that the host
// can print it line by line; no amount is rounded.

#include <string>
#include <vector>

#include "toolbox/core/core.hpp"
#include "toolbox/estimate/price_lists.hpp"
#include "toolbox/estimate/sign_measures.hpp"

namespace kd_tools {

// One line of the materials part of the quote.
struct QuoteRow {
  std::string label;  // "Face", "Back", ..., "Glue, wire, fixings"
  std::string item;   // the material name, "—" for no material, a power, or empty
  double qty = 0.0;   // in `unit`; a whole number for "pcs"
  std::string unit;   // "sheet", "m²", "m", "pcs", or empty for no material
  double cost = 0.0;
  std::string note;
  friend bool operator==(const QuoteRow&, const QuoteRow&) = default;
};

// One line of the cutting part.
struct CutRow {
  std::string label;
  std::string item;    // the material name
  double len_m = 0.0;  // cut length
  double coef = 1.0;   // cutting cost factor of the material (_sq_coef)
  double cost = 0.0;
  friend bool operator==(const CutRow&, const CutRow&) = default;
};

// One line of the labour part.
struct WorkRow {
  std::string label;  // the work's name
  double qty = 0.0;   // in `unit`
  double rate = 0.0;  // money per unit
  double cost = 0.0;
  std::string unit;  // "pcs", "m²", "m", "job" or "h"
  friend bool operator==(const WorkRow&, const WorkRow&) = default;
};

struct SignQuote {
  SignMeasures geo;
  std::vector<QuoteRow> materials;  // always eight lines, in the order of sign_quote below
  std::vector<CutRow> cutting;      // zero to three lines
  double cut_setup = 0.0;           // set-up charge applied: 0.0 without cutting lines
  std::vector<WorkRow> works;       // one per work, in the order of the works list
  long long leds = 0;
  long long psus = 0;
  double load_w = 0.0;  // LED load with the reserve
  double mat_total = 0.0;
  double cut_total = 0.0;  // cutting lines plus set-up
  double work_total = 0.0;
  double direct = 0.0;
  double overhead = 0.0;  // amount
  double cost = 0.0;      // direct plus overhead, one sign
  double price = 0.0;     // one sign before discount
  double discount = 0.0;  // amount
  double price_net = 0.0;
  double tax = 0.0;  // amount
  double price_gross = 0.0;
  long long sets = 1;
  double total = 0.0;  // all signs with tax
  double profit = 0.0;
  double per_letter = 0.0;  // net price of one sign per letter; 0.0 without letters
};

struct SignQuoteOptions {
  // Material names in the price list; empty, or a name the list lacks, is no material.
  std::string face;
  std::string back;
  std::string ret;  // the returns, the sides of the letters
  std::string face_film;
  std::string return_film;
  double depth = 60.0;        // mm, height of the returns
  double sets = 1;            // identical signs; truncated, at least 1
  bool whole_sheets = false;  // face, back and returns sold by the sheet bought in whole sheets
  double face_sheets = 0;     // sheets of face material bought when above 0
  double back_sheets = 0;
  std::string led_mode = "height";  // "height", "area" or "count"
  double led_per_dm = 2.5;          // modules per dm of letter height
  double led_per_m2 = 26.0;         // modules per m² of face
  double led_count = 0;             // modules, for "count"; truncated
  double led_watt = 0.5;            // W per module
  double led_price = 0.35;
  double psu_watt = 60.0;     // W per power supply
  double psu_reserve = 30.0;  // % added to the LED load
  double psu_price = 15.0;
  double cut_price = 1.9;  // per m and pass
  double cut_setup = 12.0;
  double cut_passes = 1;
  double sundries_m2 = 4.0;  // glue, wire and fixings per m² of face
  double overhead = 8.0;     // % of the direct cost
  double markup = 60.0;      // % of the cost
  double discount = 0.0;     // % of the price
  double tax = 0.0;          // % of the net price
};

// Prices one sign from its letters (sq_geometry; A its area in m², P its contour length in m,
// N its letters) and the parsed price lists.
//
// Materials, each a _sq_buy with the label and the item added:
//   "Face"  face on A (whole_sheets, face_sheets); "Back" back on A (whole_sheets,
//   back_sheets); "Returns" ret on P · depth / 1000 m² (whole_sheets) when it is sold by
//   "sheet" or "m2", else on P m; "Face vinyl" face_film on A; "Return vinyl" return_film on
//   P · (depth + 20) / 1000 m².
// LED modules by led_mode: "count" max(0, trunc(led_count)); "area" ceil_count(A ·
// led_per_m2), 0 for A = 0; otherwise per letter max(1, height / 100 · led_per_dm rounded
// half to even). Load = leds · led_watt · (1 + psu_reserve / 100); power supplies
// ceil_count(load / psu_watt), none without LEDs or for psu_watt of 0 or less. Then the lines
// "LED modules", "Power supplies" and "Glue, wire, fixings" (A · sundries_m2).
// Cutting: "Cut face" and "Cut back" on P for a face or back sold by the sheet, "Cut return
// strips" on 2 · (P + depth / 1000 · max(1, contours)) for returns sold by the sheet; each
// costs length · cut_passes · cut_price · _sq_coef(name), and any cutting line brings the
// cut_setup charge.
// Works by base: "letter" N pcs, "m2" A m², "m" P m, "job" and "hour" the work's qty; a base
// outside these five throws std::invalid_argument.
// Totals: direct = materials + cutting + works; overhead, markup, discount and tax are
// percentages applied in that order; total = gross price · sets.
SignQuote sign_quote(const GeometryList& parts, const PriceMaterials& materials,
                     const std::vector<PriceWork>& works, const SignQuoteOptions& options = {});

}  // namespace kd_tools
