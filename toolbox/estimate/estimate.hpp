#pragma once

// Estimating and quoting: the sign quote with its price lists, sign measures and material
// purchases, weight, measure and cost of parts, and the check before cutting. One header per
// group of tools in this folder; include the one you use:
//   price_lists.hpp    _sq_num, sq_parse_materials, sq_parse_works
//   sign_measures.hpp  sq_geometry, _sq_buy, _sq_coef
//   sign_quote.hpp     sign_quote
//   estimates.hpp      material_weight, measure, cost
//   cut_check.hpp      cut_check
